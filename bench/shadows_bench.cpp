// The pipeline's shadow stages as a battle uses them, at 1920 x 1080 with
// Tier0 applied and 128 registered characters: a steady frame under blob
// shadows (the one blob mesh rebuilt from every locator), a steady frame
// under silhouette shadows with soft silhouettes (the casters' materials
// refreshed, the mask rendered and blurred), and a release and registration
// into the same slot. Goals: no command-buffer refill and no allocation in a
// steady frame's shadow stages, no allocation when registering into a used
// slot, and a steady frame under 100 us.
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PipelineShaders.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"

#include "CountingAllocator.h"
#include "GoalReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace zarn::engine;
using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::PellumarL6RenderMasterControl;
using ZarnRender::PlanarShadowMode;

constexpr double kGoalMicroseconds = 100;
constexpr int kCharacters = 128;

// The scene for one benchmark run. Engine is declared first, so it is destroyed after the other
// members; the raw pointers refer to scene objects that nothing here deletes.
struct Battle {
  Engine engine;
  Camera* camera = nullptr;
  PellumarL6RenderMasterControl* pipeline = nullptr;
  std::vector<Renderer*> bodies;
  std::vector<Transform*> grounds;

  explicit Battle(PlanarShadowMode mode) {
    GraphicsDevice& device = GraphicsDevice::Current();
    for (const std::string& name : ZarnRender::AllPipelineShaderNames()) device.AddShader(name);
    SceneObject& ui = SceneObject::Create("camera_ui");
    // 256 is 1 << 8, so this camera's mask has bit 8 alone set.
    SceneObject::Create("Camera", &ui).AddComponent<Camera>()->cullingMask = 256;
    SceneObject& main = SceneObject::Create("camera_main");
    camera = main.AddComponent<Camera>();
    pipeline = main.AddComponent<PellumarL6RenderMasterControl>();
    pipeline->ApplyDeviceSpecificGraphicsConfig({});
    pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
    pipeline->SetPlanarShadowMode(mode);
    // One Material object serves all 128 bodies, so the casters differ in transform but not in
    // material.
    auto material = std::make_shared<Material>(std::make_shared<Shader>("Body"), "body");
    for (int i = 0; i < kCharacters; ++i) {
      SceneObject& actor = SceneObject::Create("actor" + std::to_string(i));
      // Lays the actors out 16 to a row, with integer division choosing the row: actor 37 stands
      // at x = 5, z = 2. The 128 actors fill 16 x 8 places, and no two share one.
      actor.GetTransform().SetPosition({static_cast<float>(i % 16), 0, static_cast<float>(i / 16)});
      auto* body = SceneObject::Create("body", &actor).AddComponent<SkinnedMeshRenderer>();
      body->sharedMaterial = material;
      bodies.push_back(body);
      grounds.push_back(&actor.GetTransform());
      pipeline->AddPlanarShadowCaster(body, &actor.GetTransform(), 0, 0.5f, 2);
      // Soft silhouettes are registered in this mode alone, in index order.
      // BM_RegisterIntoAUsedSlot needs that, as it deletes by index and adds the body back.
      if (mode == PlanarShadowMode::ForceSilhouette) pipeline->AddSoftSilhouetteRenderer(body);
    }
    // Both frames run before a benchmark reads its starting counts, so the set-up work of a new
    // scene stays out of the per-frame figures.
    engine.Frame(0.02);  // the first frame refills the buffers and makes the targets
    engine.Frame(0.02);
  }
  // A running total over the three shadow stages, so a refill in any of them shows. It includes
  // the refills made during construction, so callers must compare two readings.
  [[nodiscard]] int Refills() const {
    return pipeline->Shadows().BlobShadowRefills() + pipeline->Shadows().PlanarShadowRefills() +
           pipeline->Silhouettes().SoftSilhouetteRefills();
  }
};

// Results handed from the benchmarks to main. Index 0 is the blob run and 1 the silhouette run;
// names[] in main must keep that order.
double gRefillsPerFrame[2] = {};
double gAllocationsPerFrame[2] = {};
double gAllocationsPerRegistration = 0;

// The library may call this several times with growing iteration counts. Each call builds a new
// Battle and overwrites its slot, so main prints the figures of the last call.
void SteadyFrames(benchmark::State& state, PlanarShadowMode mode, int index) {
  Battle battle(mode);
  GraphicsDevice& device = GraphicsDevice::Current();
  // Both starting counts are read after the Battle is built; taken earlier, they would charge the
  // allocations of 128 actors to the frames.
  const int refillsBefore = battle.Refills();
  const long long allocationsBefore = zarn::bench::gAllocations.load();
  for (auto _ : state) {
    // Empties the device's log for each iteration, as a real frame would; otherwise entries would
    // carry over from one iteration to the next.
    device.BeginFrame();
    // Renders through the camera instead of calling engine.Frame, so the rest of an engine frame
    // is not timed.
    battle.camera->Render();
  }
  const auto frames = static_cast<double>(state.iterations());
  // Dividing by a double keeps the fraction, so one stray refill still counts: 1 in 10000 frames
  // gives 0.0001, which main prints as 0.000 but marks as missed, because it compares the
  // unrounded value with 0.
  gRefillsPerFrame[index] = (battle.Refills() - refillsBefore) / frames;
  gAllocationsPerFrame[index] = static_cast<double>(zarn::bench::gAllocations.load() - allocationsBefore) / frames;
  state.counters["refills_per_frame"] = benchmark::Counter(gRefillsPerFrame[index]);
  state.counters["allocations_per_frame"] = benchmark::Counter(gAllocationsPerFrame[index]);
}

void BM_BlobShadowFrame(benchmark::State& state) { SteadyFrames(state, PlanarShadowMode::ForceBlob, 0); }
void BM_SilhouetteShadowFrame(benchmark::State& state) { SteadyFrames(state, PlanarShadowMode::ForceSilhouette, 1); }

// Each iteration deletes entry 7 and registers the same body again, so the number of registered
// renderers is the same at the end of every pass. The silhouette mode is needed for entry 7 to
// exist.
void BM_RegisterIntoAUsedSlot(benchmark::State& state) {
  Battle battle(PlanarShadowMode::ForceSilhouette);
  const long long before = zarn::bench::gAllocations.load();
  for (auto _ : state) {
    battle.pipeline->DeleteSoftSilhouetteRenderer(7);
    benchmark::DoNotOptimize(battle.pipeline->AddSoftSilhouetteRenderer(battle.bodies[7]));
  }
  // The difference covers the deletion as well as the registration, so an allocation in either one
  // misses the goal.
  gAllocationsPerRegistration =
      static_cast<double>(zarn::bench::gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["allocations_per_registration"] = benchmark::Counter(gAllocationsPerRegistration);
}

BENCHMARK(BM_BlobShadowFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SilhouetteShadowFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterIntoAUsedSlot)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The times are looked up by these strings, so they must match the registered function names.
  const char* names[] = {"BM_BlobShadowFrame", "BM_SilhouetteShadowFrame"};
  std::printf("\n");
  for (int i = 0; i < 2; ++i) {
    const double us = reporter.Time(names[i]);
    std::printf("%s (%d characters): %.2f us a frame (goal at most %.0f us: %s), %.3f buffer refills a frame (goal 0: %s), "
                "%.1f allocations a frame (goal 0: %s)\n",
                names[i], kCharacters, us, kGoalMicroseconds, zarn::bench::AtMost(us, kGoalMicroseconds),
                gRefillsPerFrame[i], gRefillsPerFrame[i] == 0 ? "met" : "missed", gAllocationsPerFrame[i],
                gAllocationsPerFrame[i] == 0 ? "met" : "missed");
  }
  std::printf("BM_RegisterIntoAUsedSlot: %.2f allocations a registration (goal 0: %s)\n", gAllocationsPerRegistration,
              gAllocationsPerRegistration == 0 ? "met" : "missed");
  benchmark::Shutdown();
  return 0;
}
