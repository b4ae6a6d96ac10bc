/*
 * Gives the render tests an engine with a scripted device, a scene with a UI camera and a main
 * camera that carries the pipeline, and a comparison of frame logs with golden files. Capabilities
 * and missing shaders have to be settled before MakePipeline, because the pipeline examines the
 * device as soon as its component is added. After that a test runs frames and reads the log of the
 * current device. Restarting the engine replaces the device and the scene, so the pipeline has to
 * be made again.
 */
#include "PipelineFixture.h"

#include "render/PipelineShaders.h"

#include "platform/engine/Camera.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace render_test {

using zarn::engine::SceneObject;

PipelineTest::PipelineTest() {
  RestartEngine();
  LoadDeviceTables({});
}

void PipelineTest::RestartEngine(zarn::engine::RenderTextureFormatSet renderable,
                                 zarn::engine::RenderTextureFormatSet blendable) {
  pipeline = nullptr;
  // The old engine goes before the new one is built. Assigning the new one directly would
  // construct it while the old one still lived, and the device is reached through a global
  // accessor.
  engine.reset();
  zarn::engine::EngineConfig config;
  config.application.screenWidth = 1920;
  config.application.screenHeight = 1080;
  config.graphics.renderable = renderable;
  config.graphics.blendable = blendable;
  engine = std::make_unique<zarn::engine::Engine>(config);
}

std::vector<std::string> PipelineTest::LinesWith(const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : FrameLog()) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

PipelineTest::~PipelineTest() {
  engine.reset();
  LoadDeviceTables({});
}

zarn::engine::GraphicsCapabilities& PipelineTest::Capabilities() {
  return zarn::engine::GraphicsDevice::Current().Capabilities();
}

void PipelineTest::WithoutShader(std::string_view name) { missingShaders.emplace_back(name); }

ZarnRender::PellumarL6RenderMasterControl& PipelineTest::MakePipeline() {
  auto& device = zarn::engine::GraphicsDevice::Current();
  // The names left out are looked up only here, so dropping a shader after the pipeline was made
  // has no effect. The list outlives an engine restart.
  for (const std::string& name : ZarnRender::AllPipelineShaderNames()) {
    if (std::find(missingShaders.begin(), missingShaders.end(), name) == missingShaders.end()) device.AddShader(name);
  }

  // The UI camera comes before the pipeline, which looks for it by path while setting itself up.
  SceneObject& ui = SceneObject::Create("camera_ui");
  auto* uiCamera = SceneObject::Create("Camera", &ui).AddComponent<zarn::engine::Camera>();
  uiCamera->depth = 1;
  uiCamera->cullingMask = 256;
  SceneObject& main = SceneObject::Create("camera_main");
  main.AddComponent<zarn::engine::Camera>();
  pipeline = main.AddComponent<ZarnRender::PellumarL6RenderMasterControl>();
  return *pipeline;
}

void PipelineTest::Frame() { engine->Frame(0.02); }

std::vector<std::string> PipelineTest::FrameLog() { return zarn::engine::GraphicsDevice::Current().FrameLog(); }

void PipelineTest::ExpectGolden(const std::string& name, const std::string& text) {
  const std::string path = std::string(ZARN_GOLDEN_DIR) + "/" + name + ".log";
  // The temporary stream closes at the end of this statement, so the file is complete when it is
  // opened for reading just below.
  if (std::getenv("ZARN_WRITE_GOLDEN")) std::ofstream(path) << text;
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no golden file " << path << " (write it with ZARN_WRITE_GOLDEN=1 and read it through)";
  std::stringstream golden;
  golden << in.rdbuf();
  if (golden.str() == text) return;
  std::istringstream want(golden.str()), got(text);
  std::string wantLine, gotLine;
  // Reports only the first line that differs, since one extra call shifts all lines after it. A
  // log that ends early is shown as "(end)".
  for (int line = 1;; ++line) {
    const bool moreWanted = static_cast<bool>(std::getline(want, wantLine));
    const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
    if (!moreWanted && !moreGot) break;
    if (!moreWanted || !moreGot || wantLine != gotLine) {
      ADD_FAILURE() << name << ".log differs at line " << line << ":\n  golden: " << (moreWanted ? wantLine : "(end)")
                    << "\n  now:    " << (moreGot ? gotLine : "(end)");
      return;
    }
  }
}

void LoadDeviceTables(const DeviceTables& tables) {
  std::vector<records_test::TableRows> rows;
  if (tables.gpus) rows.push_back({"gpu_list_android", *tables.gpus});
  if (tables.ratings) rows.push_back({"devices_list_android", *tables.ratings});
  if (tables.configs) rows.push_back({"gfx_config_sets_android", *tables.configs});
  if (tables.corrections) rows.push_back({"gfx_config_sets_override_android", *tables.corrections});
  records_test::LoadTables(rows);
}

}  // namespace render_test
