#pragma once
// An engine per test with the built-in resources of the sample content (the
// debug window's templates among them), a persistent folder of its own and
// the main-thread queue.
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "shell/DoOnMainThread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace devtools_test {

namespace fs = std::filesystem;
using zarn::engine::SceneObject;

class DevToolsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarn-devtools-XXXXXX").string();
    persistent = mkdtemp(pattern.data());
    zarn::engine::EngineConfig config;
    config.application.screenWidth = 1280;
    config.application.screenHeight = 720;
    config.application.persistentDataPath = persistent.string();
    config.resourcesFolder = (fs::path(ZARN_CONTENT_DIR) / "Resources").string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    SceneObject::Create("MainThread").AddComponent<ZarnDaemon::DoOnMainThread>();
  }
  void TearDown() override {
    engine.reset();
    ZarnDaemon::DoOnMainThread::ClearThread();
    std::error_code ec;
    fs::remove_all(persistent, ec);
  }
  void Frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }

  fs::path persistent;
  std::unique_ptr<zarn::engine::Engine> engine;
};

}  // namespace devtools_test
