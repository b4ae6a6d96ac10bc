#pragma once
// The client on the built sample content: the engine, the first scene, the
// offline sign-in, and a trace of the scene flow (scene changes, the steps the
// flow reports, the loading bar every 0.5 s while the loading panel shows).
#include "../platform/io/TestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FolderSceneSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "shell/AssetLoader.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/DoOnMainThread.h"
#include "shell/LevelFinishedLoading.h"
#include "shell/LoginHandOver.h"
#include "shell/SceneFlowSeams.h"
#include "startup/Daemon.h"
#include "startup/OfflineSignIn.h"
#include "ui/ConfirmCancelPanel.h"
#include "ui/LoadingScenePanel.h"
#include "ui/UIManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zarn::test {

class SceneFlowFixture : public ::testing::Test {
protected:
  static constexpr double kDt = 1.0 / 60.0;

  void SetUp() override {
    ZarnDaemon::Daemon::ResetRegistry();
    ZarnDaemon::SceneFlowSeams::Reset();
    ZarnDaemon::LevelFinishedLoading::IsWaitingPanelLoading = false;
    ZarnDaemon::LevelFinishedLoading::IsShowMainScenePanel = false;
    ZarnDaemon::LevelFinishedLoading::ShowingPanelName.clear();
    engine::EngineConfig config;
    config.application.persistentDataPath = (folder.Path() / "persistent").string();
    config.application.streamingAssetsPath = ZARN_CONTENT_DIR;
    config.resourcesFolder = (std::filesystem::path(ZARN_CONTENT_DIR) / "Resources").string();
    config.asyncLoadFrames = asyncLoadFrames;
    std::filesystem::create_directories(folder.Path() / "persistent");
    engine = std::make_unique<engine::Engine>(config);
    engine::SceneManager::AddSource(std::make_shared<engine::FolderSceneSource>(ZARN_CONTENT_DIR));
    signIn = std::make_shared<ZarnDaemon::OfflineSignIn>();
    ZarnDaemon::LoginHandOver::Install(signIn);
    ZarnDaemon::SceneFlowSeams::Trace = [this](const std::string& step) { Note(step); };
    token = engine::SceneManager::SubscribeSceneLoaded([this](const std::string& s) { Note("scene " + s); });
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const auto& line : trace) std::printf("trace: %s\n", line.c_str());
      for (const auto& line : log.Lines()) std::printf("log: %s\n", line.text.c_str());
    }
    engine::SceneManager::UnsubscribeSceneLoaded(token);
    AssetBundleManagement::AssetLoader::WaitForMerge();
    engine.reset();
    AssetBundleManagement::AssetLoader::Reset();
    ZarnDaemon::LoginHandOver::Install(nullptr);
    ZarnDaemon::SceneFlowSeams::Reset();
    ZarnDaemon::DoOnMainThread::ClearThread();
    ZarnDaemon::Daemon::ResetRegistry();
  }

  void Note(const std::string& step) { trace.push_back(fmt::format("{:7.3f} {}", engine::Time::TimeSinceStartup(), step)); }

  static ZarnDaemon::AsyncLoadSceneManager& Manager() { return *ZarnDaemon::AsyncLoadSceneManager::Instance.Get(); }
  // The loading panel, once the panel manager has made it.
  static ZarnGameUI::LoadingScenePanel* Panel() {
    return dynamic_cast<ZarnGameUI::LoadingScenePanel*>(ZarnGameUI::UIManager::GetUI(ZarnGameUI::PanelName::LoadingScenePanel));
  }

  // Presses the confirm button of the panel manager's confirm dialog.
  static void PressConfirm() {
    engine::SceneObject* object = ZarnGameUI::UIManager::Registered("ConfirmCancelPanel");
    auto* dialog = object ? object->GetComponent<ConfirmCancelPanel>() : nullptr;
    ASSERT_TRUE(dialog && object->ActiveSelf()) << "no confirm dialog is showing";
    dialog->OnConfirmClicked();
  }

  // Frames until the condition holds (true) or the frame budget ends (false);
  // the merge thread is awaited so that runs do not depend on its speed.
  template <class Condition> bool RunUntil(Condition done, int maxFrames = 2000, double dt = kDt) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      AssetBundleManagement::AssetLoader::WaitForMerge();
      engine->Frame(dt);
      SampleBar();
    }
    return done();
  }

  void StartClient() { ASSERT_TRUE(engine::SceneManager::LoadScene("Startup")); }

  bool ReachMainScene() {
    return RunUntil([] { return engine::SceneManager::ActiveSceneName() == "MainScene" && Panel() && !Panel()->IsShown(); });
  }

  int asyncLoadFrames = 2;  // set before SetUp for a slower scene load
  io::testing::TempFolder folder;
  std::unique_ptr<engine::Engine> engine;
  std::shared_ptr<ZarnDaemon::OfflineSignIn> signIn;
  std::vector<std::string> trace;
  engine::SceneLoadedToken token;
  engine::LogCapture log;

private:
  // The bar's value at every whole half second of game time while the panel shows.
  void SampleBar() {
    const double now = engine::Time::TimeSinceStartup();
    const auto half = static_cast<long>(std::floor(now * 2.0 + 1e-9));
    if (half == lastHalf_) return;
    lastHalf_ = half;
    if (auto* panel = Panel(); panel && panel->IsShown()) Note(fmt::format("bar {:.3f}", Manager().CurrentProgress));
  }
  long lastHalf_ = 0;
};

}  // namespace zarn::test
