#pragma once
// An engine per test with a 1280 x 720 screen, the built-in resources of the
// sample content, a persistent folder of its own, the main-thread queue and
// the asset loader, and the UI: "camera_ui" (UIRoot of active height 720, so
// one UI unit is one pixel) with its camera and the two UI containers, which
// the shell's hooks hand out.
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UICamera.h"
#include "shell/AssetLoader.h"
#include "shell/DoOnMainThread.h"
#include "shell/SceneFlowSeams.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ui_test {

namespace fs = std::filesystem;
using zarn::engine::SceneObject;

class UiFixture : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarn-ui-XXXXXX").string();
    persistent = mkdtemp(pattern.data());
    zarn::engine::EngineConfig config;
    config.application.screenWidth = 1280;
    config.application.screenHeight = 720;
    config.application.persistentDataPath = persistent.string();
    config.resourcesFolder = (fs::path(ZARN_CONTENT_DIR) / "Resources").string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    ZarnDaemon::SceneFlowSeams::Reset();
    ZarnGameUI::UIManager::InstantiatedPanelDic.clear();
    SceneObject::Create("MainThread").AddComponent<ZarnDaemon::DoOnMainThread>();
    SceneObject::Create("AssetLoader").AddComponent<AssetBundleManagement::AssetLoader>();
    const auto ui = zarn::engine::Template::Parse(R"({"name": "camera_ui", "layer": 5,
        "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}],
        "children": [{"name": "Camera", "layer": 5, "components": [{"type": "UICamera"}]},
                     {"name": "UICanBeDestroyedContainer", "layer": 8},
                     {"name": "UIDoNotDestroyedContainer", "layer": 8}]})", "ui");
    SceneObject* root = zarn::engine::SceneManager::Instantiate(ui, nullptr);
    destroyable = root->FindChild("UICanBeDestroyedContainer");
    resident = root->FindChild("UIDoNotDestroyedContainer");
    ZarnDaemon::SceneFlowSeams::Daemon.DestroyableContainer = [this] { return destroyable; };
    ZarnDaemon::SceneFlowSeams::Daemon.ResidentContainer = [this] { return resident; };
  }
  void TearDown() override {
    ZarnGameUI::UIManager::InstantiatedPanelDic.clear();
    ZarnDaemon::SceneFlowSeams::Reset();
    engine.reset();
    ZarnDaemon::DoOnMainThread::ClearThread();
    std::error_code ec;
    fs::remove_all(persistent, ec);
  }

  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  // Frames until done() holds, with real time for background answers; false
  // after five seconds.
  bool FramesUntil(const std::function<bool()>& done, double dt = 0.02) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->Frame(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // A tap on the middle of the object, through the UI camera's hit test.
  static bool Tap(SceneObject& object) {
    const auto* camera = zarn::ui::UICamera::Main();
    if (!camera) return false;
    const auto p = camera->WorldToScreenPoint(object.GetTransform().Position());
    return zarn::ui::UICamera::Click({p.x, p.y});
  }

  fs::path persistent;
  std::unique_ptr<zarn::engine::Engine> engine;
  SceneObject* destroyable = nullptr;
  SceneObject* resident = nullptr;
};

}  // namespace ui_test
