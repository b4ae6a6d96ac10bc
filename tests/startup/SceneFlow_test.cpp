// Scene changes on the sample content beyond the scenario: a missing bundle, a
// change begun at time scale 0, a milestone that never comes, the course of a
// battle's bar, and the client repair.
#include "SceneFlowFixture.h"

#include "platform/engine/Resources.h"
#include "platform/ui/UILabel.h"
#include "shell/ABManager.h"
#include "platform/ui/UIRoot.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

namespace zarn::test {
namespace {

using ZarnDaemon::AsyncLoadSceneManager;
using ZarnDaemon::BattleTypes;
using ZarnDaemon::Daemon;
using ZarnDaemon::SceneFlowSeams;

// A battle flow whose battle never reports its resources, or reports them
// when told.
struct SilentBattle : ZarnDaemon::BattleFlowSeam {
  void StartBattle() override { ++started; }
  void ReadyToBattle() override { ++readied; }
  void StartBattleImmediate() override { steps += "immediate "; }
  void RefreshBattleHudContainers() override { steps += "hud"; }
  void AbandonBattleStart(const std::string& reason) override {
    abandoned = reason;
    typeWhenAbandoned = CurrentBattleType;
  }
  std::string abandoned;
  BattleTypes typeWhenAbandoned = BattleTypes::None;
  int started = 0;
  int readied = 0;
  std::string steps;
};

struct FlowTest : SceneFlowFixture {
  void SetUp() override {
    SceneFlowFixture::SetUp();
    StartClient();
    ASSERT_TRUE(ReachMainScene());
    trace.clear();
    log.Clear();
  }
  static float Bar() { return Manager().CurrentProgress; }
};

TEST_F(FlowTest, AChangeToASceneWithoutItsBundleIsRefusedAndTheSceneInUseStays) {
  EXPECT_FALSE(Manager().AsyncLoadScene(std::string("NoSuchScene")));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the bundle of \"NoSuchScene\" is missing"));
  for (int i = 0; i < 30; ++i) engine->Frame(kDt);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainScene");
  EXPECT_NE(engine::SceneObject::Find("main_ui"), nullptr);
  EXPECT_FALSE(Panel()->IsShown());
  EXPECT_EQ(Manager().CurrentAsyncLoadScene, "MainScene");
  // Still usable: the next change goes through.
  ASSERT_TRUE(Manager().AsyncLoadScene(std::string("MainScene")));
  EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "LoadingScene"; }));
  EXPECT_TRUE(ReachMainScene());
}

TEST_F(FlowTest, ALoadingSceneThatCannotLoadEndsTheChangeWithTheSceneInUseIntact) {
  // A damaged download of the loading scene's bundle shadows the shipped one.
  const auto damaged = std::filesystem::path(AssetBundleManagement::ABManager::PersistentPath()) / "scenes/loadingscene";
  std::filesystem::create_directories(damaged.parent_path());
  std::ofstream(damaged) << "not a bundle";
  ASSERT_TRUE(Manager().AsyncLoadScene(std::string("MainScene")));
  EXPECT_TRUE(RunUntil([] { return !Panel()->IsShown(); }, 120));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the scene change to \"MainScene\" failed"));
  EXPECT_FALSE(Manager().IsLoadingScene());
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainScene");
  EXPECT_NE(engine::SceneObject::Find("main_ui"), nullptr);
}

TEST_F(FlowTest, AChangeBegunAtTimeScaleZeroCompletes) {
  engine::Time::SetTimeScale(0.0f);
  ASSERT_TRUE(Manager().AsyncLoadScene(std::string("MainScene")));
  EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "LoadingScene"; }, 60));
  EXPECT_TRUE(ReachMainScene());
  EXPECT_FLOAT_EQ(Bar(), 1.0f);
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(FlowTest, AMilestoneThatNeverComesEndsInATimeOutAndTheSceneOfTheChange) {
  auto battle = std::make_shared<SilentBattle>();
  SceneFlowSeams::InstallBattle(battle);
  battle->CurrentBattleType = BattleTypes::PVE;
  ASSERT_TRUE(Manager().AsyncLoadScene(std::string("MainScene")));
  EXPECT_FLOAT_EQ(Manager().CurrentMaxProgress(), 0.5f);
  ASSERT_TRUE(RunUntil([&] { return battle->started == 1; }));
  // What the battle's scene put on the screen, beside a resident panel.
  engine::SceneObject* resident = SceneFlowSeams::Daemon.ResidentContainer();
  engine::SceneObject* destroyable = SceneFlowSeams::Daemon.DestroyableContainer();
  ASSERT_TRUE(resident && destroyable);
  engine::SceneObject::Create("ResidentPanel", resident);
  engine::SceneObject::Create("BattleWidget", destroyable);
  // Held at the resource part's cap while the battle stays silent.
  ASSERT_TRUE(RunUntil([] { return Bar() >= 0.96f; }, 300));
  EXPECT_FLOAT_EQ(Bar(), 0.96f);
  EXPECT_TRUE(Panel()->IsShown());
  const int frames = static_cast<int>(AsyncLoadSceneManager::MILESTONE_TIMEOUT / kDt) + 10;
  ASSERT_TRUE(RunUntil([] { return !Panel()->IsShown(); }, frames));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the battle's resources did not report loaded"));
  EXPECT_FALSE(Manager().IsLoadingScene());
  EXPECT_EQ(battle->CurrentBattleType, BattleTypes::None);
  EXPECT_EQ(battle->readied, 0);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainScene");
  // The battle flow was told while its battle was still set, and the
  // screen cleared as a change clears it: the widgets gone, resident panels
  // kept (hidden).
  EXPECT_EQ(battle->abandoned, "the battle's resources did not report loaded");
  EXPECT_EQ(battle->typeWhenAbandoned, BattleTypes::PVE);
  engine->Frame(kDt);
  EXPECT_EQ(destroyable->FindChild("BattleWidget"), nullptr);
  EXPECT_NE(resident->FindChild("ResidentPanel"), nullptr);
}

// A scene load of 40 s that moves all along: the bar sits at its cap far
// longer than the milestone time-out, yet the change is not abandoned.
struct SlowLoadTest : SceneFlowFixture {
  SlowLoadTest() { asyncLoadFrames = 40 * 60; }
};

TEST_F(SlowLoadTest, ASlowButMovingSceneLoadCompletesAndReleasesWhatItLeft) {
  StartClient();
  ASSERT_GT(40.0f, AsyncLoadSceneManager::MILESTONE_TIMEOUT + 3.0f);
  EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "MainScene" && Panel() && !Panel()->IsShown(); },
                       50 * 60));
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "did not report loaded"));
  // What the engine was asked to release, in the order of the change's steps.
  EXPECT_EQ(engine::Resources::HousekeepingRequests(), (std::vector<std::string>{"UnloadUnusedAssets", "CollectGarbage"}));
  // The scenes' bundles are released once they are in, the start-up scenes' kept.
  for (const char* released : {"scenes/loadingscene", "scenes/mainscene"})
    EXPECT_EQ(AssetBundleManagement::ABManager::GetLoadedAssetBundle(released), nullptr) << released;
}

TEST_F(FlowTest, ABattleBarWaitsForBothMilestonesAndThenStartsTheBattle) {
  auto battle = std::make_shared<SilentBattle>();
  SceneFlowSeams::InstallBattle(battle);
  battle->CurrentBattleType = BattleTypes::PVE;
  ASSERT_TRUE(Manager().AsyncLoadScene(std::string("MainScene")));
  EXPECT_FALSE(Manager().IsResourcesLoaded());
  ASSERT_TRUE(RunUntil([&] { return battle->started == 1; }));
  // The scene milestone came before the battle was started.
  EXPECT_TRUE(Manager().IsSceneLoaded());
  EXPECT_FLOAT_EQ(Manager().StepProgress(), 0.5f);
  RunUntil([] { return false; }, 120);
  EXPECT_LT(Bar(), 0.96f);
  EXPECT_GT(Bar(), 0.5f);
  Manager().EndingResourcesLoaded();
  ASSERT_TRUE(RunUntil([] { return !Panel()->IsShown(); }, 60));
  EXPECT_EQ(battle->readied, 1);
}

TEST_F(FlowTest, AReconnectedServerBattleStartsAtOnceWhenTheLoadingEnds) {
  auto battle = std::make_shared<SilentBattle>();
  SceneFlowSeams::InstallBattle(battle);
  battle->CurrentBattleType = BattleTypes::MPVE;
  battle->IsReconnecting = true;
  ASSERT_TRUE(Manager().AsyncLoadScene(std::string("MainScene")));
  ASSERT_TRUE(RunUntil([&] { return battle->started == 1; }));
  Manager().EndingResourcesLoaded();
  ASSERT_TRUE(RunUntil([] { return !Panel()->IsShown(); }, 60));
  EXPECT_EQ(battle->steps, "immediate hud");
  EXPECT_EQ(battle->readied, 0);
}

TEST_F(FlowTest, TheSceneMilestoneTwiceKeepsTheCapsAndTheRate) {
  auto battle = std::make_shared<SilentBattle>();
  SceneFlowSeams::InstallBattle(battle);
  battle->CurrentBattleType = BattleTypes::PVE;
  ASSERT_TRUE(Manager().AsyncLoadScene(std::string("MainScene")));
  ASSERT_TRUE(RunUntil([&] { return battle->started == 1; }));
  const float cap = Manager().CurrentMaxProgress();
  const float step = Manager().StepProgress();
  Manager().EndingSceneLoaded();
  EXPECT_FLOAT_EQ(Manager().CurrentMaxProgress(), cap);
  EXPECT_FLOAT_EQ(Manager().StepProgress(), step);
  Manager().EndingResourcesLoaded();
  EXPECT_TRUE(RunUntil([] { return !Panel()->IsShown(); }, 120));
}

TEST_F(FlowTest, TheUIRootAndTheWidgetHitTestLiveThroughSceneChanges) {
  ASSERT_TRUE(Daemon::UIRoot);
  EXPECT_EQ(&Daemon::UIRoot->Object(), Daemon::UiCamera.Get());
  EXPECT_TRUE(Daemon::UiCamera->IsPersistent());
  EXPECT_NE(engine::SceneObject::FindByPath("camera_ui/Camera"), nullptr);
  EXPECT_TRUE(static_cast<bool>(Daemon::WidgetHitTest));
  EXPECT_FALSE(Daemon::IsRaycastOnWidgets());
}

// Records which loading panel a change opens.
struct PanelChoice : ZarnDaemon::PanelManagerSeam {
  void ShowLoadingScenePanel() override { opened = "LoadingScenePanel"; }
  void ShowUIPanel(const std::string& name, bool canBeDestroyed, const ZarnDaemon::PanelParams&) override {
    opened = name + (canBeDestroyed ? " destroyable" : " resident");
  }
  std::string opened;
};

TEST_F(FlowTest, TheLoadingPanelFollowsTheBattleAhead) {
  struct Case {
    BattleTypes type;
    int module;
    bool reconnecting;
    const char* panel;
  };
  const Case cases[] = {
      {BattleTypes::None, 0, false, "LoadingScenePanel"},
      // A guide battle, whose team comes from its level: no hero of the player is needed.
      {BattleTypes::PVE, 18, false, "LoadingScenePanel"},
      {BattleTypes::RPVP, 31, false, "MultiPlayersLoadingPanel resident"},
      {BattleTypes::RPVP, 14, false, "RankingBattleLoadingPanel resident"},
      {BattleTypes::MPVE, 7, false, "MultiPlayersLoadingPanel resident"},
      {BattleTypes::MPVE, 7, true, "LoadingScenePanel"},
      {BattleTypes::RPVP, 31, true, "LoadingScenePanel"},
      {BattleTypes::MPVE, 12, false, "LoadingScenePanel"},  // the alliance boss always gets the standard one
      {BattleTypes::RPVP, 12, false, "LoadingScenePanel"},
      {BattleTypes::RPVP, 12, true, "LoadingScenePanel"},
  };
  auto panels = std::make_shared<PanelChoice>();
  SceneFlowSeams::InstallPanels(panels);
  auto& battle = SceneFlowSeams::Battle();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.panel) + " for mode " + std::to_string(c.module));
    battle.CurrentBattleType = c.type;
    battle.CurrentBattleModule = c.module;
    battle.IsReconnecting = c.reconnecting;
    panels->opened.clear();
    ASSERT_TRUE(Manager().AsyncLoadScene(std::string("MainScene")));
    EXPECT_EQ(panels->opened, c.panel);
    // Without a battle the resource part is done from the start and the cap is 0.96.
    EXPECT_EQ(Manager().IsResourcesLoaded(), c.type == BattleTypes::None);
    EXPECT_FLOAT_EQ(Manager().CurrentMaxProgress(), c.type == BattleTypes::None ? 0.96f : 0.5f);
  }
}

struct RecordingStartUp : ZarnDaemon::LoginHandOver {
  void ShowSwitchNetworkPanel() override {}
  void InitGameAgain() override { ++restarts; }
  int restarts = 0;
};

TEST_F(FlowTest, TheRepairButtonFollowsCanFixClient) {
  auto* label = const_cast<ui::UILabel*>(Daemon::FixButtonLabel());
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(Daemon::FixClientButton);
  EXPECT_FALSE(Daemon::FixClientButton->ActiveSelf());
  Daemon::CanFixClient = false;
  label->SetText("caption before");
  Daemon::ConfigFixClientButton();
  EXPECT_FALSE(Daemon::FixClientButton->ActiveSelf());
  EXPECT_EQ(label->Text(), "caption before");
  Daemon::CanFixClient = true;
  Daemon::ConfigFixClientButton();
  EXPECT_TRUE(Daemon::FixClientButton->ActiveSelf());
  EXPECT_NE(label->Text(), "caption before");  // the localised caption
}

TEST_F(FlowTest, TheRepairDropsWorkBegunBeforeItAndRestartsTheStartUp) {
  auto startUp = std::make_shared<RecordingStartUp>();
  ZarnDaemon::LoginHandOver::Install(startUp);
  Daemon::CanFixClient = true;
  Daemon::ConfigFixClientButton();
  int fixEvents = 0;
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      ZarnNotification::Events::FIX_CLIENT,
      ZarnNotification::EventHandler({&fixEvents, nullptr}, [&](const std::any*, auto*) { ++fixEvents; }));
  const auto marker = std::filesystem::path(engine::Application::PersistentDataPath()) / "Binaries/table.bbb";
  std::filesystem::create_directories(marker.parent_path());
  std::ofstream(marker) << "x";

  // Work begun before the repair: one completion already queued, one that
  // its thread queues after the repair has begun.
  const auto before = ZarnDaemon::DoOnMainThread::Generation();
  int completions = 0;
  ZarnDaemon::DoOnMainThread::EnqueueForGeneration(before, [&] { ++completions; });

  Daemon::FixClient();
  PressConfirm();
  ZarnDaemon::DoOnMainThread::EnqueueForGeneration(before, [&] { ++completions; });
  ZarnDaemon::DoOnMainThread::EnqueueForGeneration(ZarnDaemon::DoOnMainThread::Generation(), [&] { ++completions; });
  engine->Frame(kDt);

  EXPECT_EQ(completions, 1);  // only the work begun after the repair
  EXPECT_EQ(fixEvents, 1);
  EXPECT_EQ(startUp->restarts, 1);
  EXPECT_FALSE(Daemon::CanFixClient);
  EXPECT_TRUE(Daemon::IsClientFixing);
  EXPECT_FALSE(Daemon::FixClientButton->ActiveSelf());
  EXPECT_TRUE(SceneFlowSeams::ScriptHost().NeedDisposeLuaState);
  EXPECT_FALSE(std::filesystem::exists(marker));
  ZarnNotification::NotificationCenter::GetInstance().RemoveEventHandler(
      ZarnNotification::Events::FIX_CLIENT, ZarnNotification::EventHandler({&fixEvents, nullptr}, nullptr));
}

}  // namespace
}  // namespace zarn::test
