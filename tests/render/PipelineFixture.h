#pragma once
// An engine with the main camera carrying the render pipeline and the UI
// camera at "camera_ui/Camera", a device whose capabilities each test scripts
// before the pipeline is set up, the pipeline's shaders, and the device tables
// of the graphics configuration written per test.
#include "render/PellumarL6RenderMasterControl.h"

#include "RecordTables.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GraphicsCapabilities.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace render_test {

using records_test::Json;

class PipelineTest : public ::testing::Test {
protected:
  PipelineTest();
  ~PipelineTest() override;

  // Makes the main camera, the UI camera and the pipeline (which sets itself
  // up), with the capabilities as scripted by then.
  ZarnRender::PellumarL6RenderMasterControl& MakePipeline();
  // Runs one frame; the log then holds its calls.
  void Frame();
  [[nodiscard]] static std::vector<std::string> FrameLog();
  // The lines of the frame log that contain the text.
  [[nodiscard]] static std::vector<std::string> LinesWith(const std::string& part);
  // Fails the test when the log differs from golden/<name>.log, and says
  // where they part (ZARN_WRITE_GOLDEN=1 rewrites the file).
  static void ExpectGolden(const std::string& name, const std::string& text);

  // A new engine with the fixture's screen and a device that renders and
  // blends those formats (for tables of cases); the pipeline is gone with the old one.
  void RestartEngine(zarn::engine::RenderTextureFormatSet renderable = zarn::engine::GraphicsCapabilities{}.renderable,
                     zarn::engine::RenderTextureFormatSet blendable = zarn::engine::GraphicsCapabilities{}.blendable);

  zarn::engine::GraphicsCapabilities& Capabilities();
  // Drops every pipeline shader the device knows of that name.
  void WithoutShader(std::string_view name);

  std::unique_ptr<zarn::engine::Engine> engine;
  ZarnRender::PellumarL6RenderMasterControl* pipeline = nullptr;
  std::vector<std::string> missingShaders;
};

// The four device tables, each given as rows (an empty list for a table that
// is there but empty); tables left out are not loaded.
struct DeviceTables {
  std::optional<Json> gpus = std::nullopt;
  std::optional<Json> ratings = std::nullopt;
  std::optional<Json> configs = std::nullopt;
  std::optional<Json> corrections = std::nullopt;
};
void LoadDeviceTables(const DeviceTables& tables);

}  // namespace render_test
