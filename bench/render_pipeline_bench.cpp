// The render pipeline's frame as the engine drives it: the main camera's
// render with the pipeline's three hooks, the composition and the UI camera's
// render, at 1920 x 1080 with the tier Tier0 applied (a scene target, linear
// rendering), with the scene blurred, with the HDR bloom, and in safe mode. Goals: no render
// target created in a steady frame (the device's counter), and the
// pipeline's frame under 50 us.
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PipelineShaders.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/SceneObject.h"

#include "GoalReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace zarn::engine;
using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::PellumarL6RenderMasterControl;

constexpr double kGoalMicroseconds = 50;
double gCreationsPerFrame[4] = {};

enum class Scene { Normal, Blurred, SafeMode, Bloom };

void RunFrames(benchmark::State& state, Scene scene) {
  Engine engine;
  GraphicsDevice& device = GraphicsDevice::Current();
  for (const std::string& name : ZarnRender::AllPipelineShaderNames()) device.AddShader(name);
  SceneObject& ui = SceneObject::Create("camera_ui");
  SceneObject::Create("Camera", &ui).AddComponent<Camera>()->cullingMask = 256;
  SceneObject& main = SceneObject::Create("camera_main");
  auto* camera = main.AddComponent<Camera>();
  auto* pipeline = main.AddComponent<PellumarL6RenderMasterControl>();
  pipeline->ApplyDeviceSpecificGraphicsConfig({});
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  pipeline->BlurMainCamera(scene == Scene::Blurred);
  pipeline->ToggleBloom(scene == Scene::Bloom);
  pipeline->ToggleGraphicsPipelineSafeMode(scene == Scene::SafeMode);
  engine.Frame(0.02);  // the first frame makes the targets
  const auto before = device.Counters().targetCreations;
  for (auto _ : state) {
    device.BeginFrame();  // as each frame does: the log starts empty
    camera->Render();
  }
  const double creations = static_cast<double>(device.Counters().targetCreations - before) /
                           static_cast<double>(state.iterations());
  gCreationsPerFrame[static_cast<int>(scene)] = creations;
  state.counters["target_creations_per_frame"] = benchmark::Counter(creations);
}

void BM_PipelineFrame(benchmark::State& state) { RunFrames(state, Scene::Normal); }
void BM_PipelineFrameBlurred(benchmark::State& state) { RunFrames(state, Scene::Blurred); }
void BM_PipelineFrameSafeMode(benchmark::State& state) { RunFrames(state, Scene::SafeMode); }
void BM_PipelineFrameBloom(benchmark::State& state) { RunFrames(state, Scene::Bloom); }
BENCHMARK(BM_PipelineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineFrameBlurred)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineFrameSafeMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineFrameBloom)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const char* names[] = {"BM_PipelineFrame", "BM_PipelineFrameBlurred", "BM_PipelineFrameSafeMode",
                         "BM_PipelineFrameBloom"};
  std::printf("\n");
  for (int i = 0; i < 4; ++i) {
    const double us = reporter.Time(names[i]);
    std::printf("%s: %.2f us a frame (goal at most %.0f us: %s), %.3f render-target creations a frame (goal 0: %s)\n",
                names[i], us, kGoalMicroseconds, zarn::bench::AtMost(us, kGoalMicroseconds), gCreationsPerFrame[i],
                gCreationsPerFrame[i] == 0 ? "met" : "missed");
  }
  benchmark::Shutdown();
  return 0;
}
