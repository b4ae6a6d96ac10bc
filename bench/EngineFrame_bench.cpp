// Per-frame cost of the engine stand-in: a frame over many running
// components, many waiting routines, and instantiating a template.
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace zarn::engine;

namespace {

// Times engine frames over many ticking objects, over one object holding many suspended routines,
// and over a template copy made and destroyed each iteration. Each benchmark builds its own Engine
// before creating objects, and Ticker serves as the minimal component in all three.
class Ticker : public Component {
public:
  int ticks = 0;

protected:
  void OnFrame() override { ++ticks; }
};

// The template JSON below names its component by this registered type.
ZARN_COMPONENT(Ticker);

// At 0.02 s a frame, a 1000 s wait spans about 50,000 frames, so nearly every frame finds the
// routines still waiting.
Routine Waiting() {
  while (true) co_await WaitSeconds(1000.0);
}

void FrameOverComponents(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < state.range(0); ++i) SceneObject::Create("o" + std::to_string(i)).AddComponent<Ticker>();
  // Keeps the components' first frame out of the timing.
  engine.Frame(0.02);
  for (auto _ : state) engine.Frame(0.02);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameOverComponents)->Arg(100)->Arg(1000)->Arg(10000);

void FrameOverWaitingRoutines(benchmark::State& state) {
  Engine engine;
  auto* owner = SceneObject::Create("owner").AddComponent<Ticker>();
  for (int i = 0; i < state.range(0); ++i) owner->StartRoutine(Waiting());
  for (auto _ : state) engine.Frame(0.02);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameOverWaitingRoutines)->Arg(100)->Arg(1000);

void InstantiateTemplate(benchmark::State& state) {
  Engine engine;
  // Parsed once, untimed; each copy makes six objects, one with a Ticker.
  Template t = Template::Parse(R"({"name": "hero", "components": [{"type": "Ticker"}], "children": [
    {"name": "body"}, {"name": "weapon"}, {"name": "hud", "children": [{"name": "bar"}, {"name": "label"}]}]})",
                               "hero");
  for (auto _ : state) {
    SceneObject* copy = SceneManager::Instantiate(t);
    SceneObject::Destroy(copy);
    // Timed too, so the figure covers the whole create-and-destroy cycle.
    engine.Frame(0.0);
  }
}
BENCHMARK(InstantiateTemplate);

}  // namespace

BENCHMARK_MAIN();
