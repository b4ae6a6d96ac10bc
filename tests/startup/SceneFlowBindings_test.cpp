// The scene flow's script surface: the scene-change manager, the dispatcher's
// flags and the repair operations of the start-up object.
#include "AllBindingsTest.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/LevelFinishedLoading.h"
#include "shell/SceneFlowSeams.h"
#include "startup/Daemon.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZarnDaemon::LevelFinishedLoading;

// Puts a bare scene-change manager on an object of its own, with no scene loaded, so a script
// chunk can drive it and the C++ side can check the same object and statics afterwards.
struct SceneFlowBindingsTest : zarn::test::AllBindingsTest {
  SceneFlowBindingsTest() {
    ZarnDaemon::SceneFlowSeams::Reset();
    manager = zarn::engine::SceneObject::Create("daemon").AddComponent<ZarnDaemon::AsyncLoadSceneManager>();
  }
  // The panel name and the waiting flag are statics that the test's script writes, so they are put
  // back here or the next test would start with them.
  ~SceneFlowBindingsTest() override {
    ZarnDaemon::SceneFlowSeams::Reset();
    LevelFinishedLoading::ShowingPanelName.clear();
    LevelFinishedLoading::IsWaitingPanelLoading = false;
  }
  // Default member initialisers run before the constructor body, so the engine already exists when
  // the body creates the "daemon" object.
  std::unique_ptr<zarn::engine::Engine> engine = std::make_unique<zarn::engine::Engine>();
  ZarnDaemon::AsyncLoadSceneManager* manager = nullptr;
};

TEST_F(SceneFlowBindingsTest, ScriptsDriveTheSceneChangeAndTheDispatcherFlags) {
  Run(R"(
    local M = ZarnDaemon.AsyncLoadSceneManager.Instance
    M.CurrentAsyncLoadScene = "MainScene"
    M:EndingResourcesLoaded()
    M:EndingSceneLoaded()
    progress = M.CurrentProgress
    refused = M:AsyncLoadScene("NoSuchScene")
    noLevel = M:AsyncLoadScene(1101)
    local L = ZarnDaemon.LevelFinishedLoading
    L.ShowingPanelName = "FriendPanel"
    L.IsWaitingPanelLoading = true
    waiting = L.IsWaitingPanelLoading
    hasFix = type(ZarnDaemon.Daemon.FixClient) == "function"
  )");
  // The two refused changes came after the script set this name, so it also shows that a refusal
  // leaves the name alone.
  EXPECT_EQ(manager->CurrentAsyncLoadScene, "MainScene");
  EXPECT_TRUE(manager->IsSceneLoaded());
  // Both milestones lift the cap to 1, while the progress the script read right after them is
  // still 0: the cap moves at once, the bar does not.
  EXPECT_FLOAT_EQ(manager->CurrentMaxProgress(), 1.0f);
  EXPECT_FLOAT_EQ(Global<float>("progress"), 0.0f);
  EXPECT_FALSE(Global<bool>("refused"));
  EXPECT_FALSE(Global<bool>("noLevel"));  // no battle flow knows the level yet
  EXPECT_EQ(LevelFinishedLoading::ShowingPanelName, "FriendPanel");
  EXPECT_TRUE(Global<bool>("waiting"));
  EXPECT_TRUE(Global<bool>("hasFix"));
}

}  // namespace
