// The scene-loaded dispatcher: the screens after a battle, the milestone it
// reports, and a scene without its cut-scene camera.
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/LevelFinishedLoading.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/SceneFlowSeams.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::test {
namespace {

using ZarnDaemon::AfterBattleScreen;
using ZarnDaemon::LevelFinishedLoading;
using ZarnDaemon::PanelParams;
using ZarnDaemon::SceneFlowSeams;

// One combination of game mode, team data and guide, with the screen expected for it.
struct Row {
  int module;
  bool team;
  bool guide;
  std::optional<AfterBattleScreen> screen;  // nullopt: no screen
};

// D and R differ only in the canBeDestroyed flag, which Describe() prints as "destroyable" or
// "resident".
AfterBattleScreen D(std::string name, PanelParams params = {}) { return {std::move(name), true, std::move(params)}; }
AfterBattleScreen R(std::string name, PanelParams params = {}) { return {std::move(name), false, std::move(params)}; }

// The test sets this as the current level, so a row that lists it expects the dispatcher to pass
// the level on to the panel.
constexpr int kLevel = 1201;

// Every game mode, as played with and without team data and guide; a row
// without a team or guide split holds for all four combinations.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  // Whichever of the three helpers is used, a mode adds four rows, one for each combination of
  // team and guide.
  auto all = [&](int module, std::optional<AfterBattleScreen> screen) {
    for (bool team : {false, true})
      for (bool guide : {false, true}) rows.push_back({module, team, guide, screen});
  };
  // A running guide suppresses the screen, with or without a team.
  auto byGuide = [&](int module, std::optional<AfterBattleScreen> screen) {
    for (bool team : {false, true}) {
      rows.push_back({module, team, false, screen});
      rows.push_back({module, team, true, std::nullopt});
    }
  };
  // Passing std::nullopt as the last argument means that the mode opens a screen only when there
  // is team data.
  auto byTeam = [&](int module, std::optional<AfterBattleScreen> withTeam, std::optional<AfterBattleScreen> without) {
    for (bool guide : {false, true}) {
      rows.push_back({module, true, guide, withTeam});
      rows.push_back({module, false, guide, without});
    }
  };
  byGuide(1, R("LevelMapPanel"));
  all(2, D("CrusadeMainPanel", {false}));
  all(3, D("CrusadeMainPanel", {false}));
  all(4, D("TrainingPanel", {false}));
  all(5, D("MapResourcesPanel", {1}));
  byGuide(6, D("MapResourcesPanel", {2}));
  byTeam(7, D("InstanceZoneTeamPanel"), D("InstanceZoneRaidPanel"));
  byTeam(8, D("InstanceZoneTeamPanel"), D("InstanceZoneRaidPanel"));
  all(9, R("BigSecretMissionMapPanel"));
  all(10, D("EndlessChallengePanel"));
  byGuide(11, D("BossChallengePanel", {kLevel, 1}));
  all(12, D("AllianceBossPanel", {-1}));
  all(13, D("ArenaMainPanel"));
  all(29, D("ArenaMainPanel"));
  all(14, D("RankGameMainPanel"));
  all(15, D("UltimateChallengePanel", {true}));
  all(16, D("ProfessionChallengeMainPanel"));
  all(17, R("LevelMapPanel", {-1, 1}));
  all(19, D("MapResourcesPanel", {3}));
  all(20, D("MapResourcesPanel", {4}));
  all(21, D("WorldBossPanel"));
  all(22, D("UltimateTestPanel"));
  byTeam(23, D("DarkAreaPanel"), std::nullopt);
  all(24, D("RaceChallengeMainPanel", {false}));
  byTeam(25, D("AllianceInstanceZonePreparePanel"), std::nullopt);
  byTeam(44, D("AllianceInstanceZonePreparePanel"), std::nullopt);
  for (int m : {26, 35, 36}) all(m, D("HolyTempleMainPanel", {kLevel}));
  for (int m : {27, 37, 38}) byTeam(m, D("InstanceZoneTeamPanel"), D("HolyTempleMainPanel", {kLevel}));
  all(28, D("SimulatorPvpBattlePanel"));
  byTeam(30, D("MapFestivalTeamPanel"), std::nullopt);
  byTeam(31, D("MPVPPreparePanel"), std::nullopt);
  all(33, D("DuelMainPanel"));
  all(34, R("CampsitePanel", {1}));
  all(39, D("EndlessTowerPanel", {kLevel}));
  byTeam(40, D("InstanceZoneTeamPanel"), D("BountyMainPanel"));
  all(41, D("DailyActivityPanel"));
  all(42, D("AllianceBattleMainPanel", {kLevel}));
  byTeam(43, D("InstanceZoneTeamPanel"), D("Team5pMainPanel"));
  all(45, D("ChaosBattlePanel"));
  // Modes that open nothing, including -1. They take the path where the milestone comes at once.
  for (int m : {0, 18, 32, 46, -1}) all(m, std::nullopt);
  return rows;
}

// Records the screens asked for; a screen "shows" when Shown() is called.
struct RecordingPanels : ZarnDaemon::PanelManagerSeam {
  // Only records the request and does not report the panel as shown, so the dispatcher is left
  // waiting. The game mode test relies on that to see the waiting state.
  void ShowUIPanel(const std::string& name, bool canBeDestroyed, const PanelParams& params) override {
    opened.push_back({name, canBeDestroyed, params});
  }
  std::vector<AfterBattleScreen> opened;
};

struct Team : ZarnDaemon::PlayerDataSeam {
  bool team = false;
  int roomCleared = 0;
  bool HasTeamInfo() override { return team; }
  void ClearRoomInfo() override { ++roomCleared; }
};
struct Guide : ZarnDaemon::ScriptHostSeam {
  bool guide = false;
  bool IsInConstraintGuide() override { return guide; }
};

class DispatcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The seams are static, so whatever an earlier test installed is dropped before this fixture's
    // own objects go in.
    SceneFlowSeams::Reset();
    SceneFlowSeams::InstallPanels(panels);
    SceneFlowSeams::InstallPlayerData(team);
    SceneFlowSeams::InstallScriptHost(guide);
    // A name left over here would win over the game mode in the next dispatch.
    LevelFinishedLoading::ShowingPanelName.clear();
    // Tests that need the dispatcher component look this object up by its name, "daemon".
    auto& host = engine::SceneObject::Create("daemon");
    manager = host.AddComponent<ZarnDaemon::AsyncLoadSceneManager>();
  }
  // Releases the seams' hold on the fixture's objects, which would otherwise last into the next
  // test.
  void TearDown() override { SceneFlowSeams::Reset(); }

  // Members are built in this order and destroyed in reverse, so the engine exists before SetUp
  // creates scene objects and goes after the recorders below it.
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
  std::shared_ptr<RecordingPanels> panels = std::make_shared<RecordingPanels>();
  std::shared_ptr<Team> team = std::make_shared<Team>();
  std::shared_ptr<Guide> guide = std::make_shared<Guide>();
  // Points to a component that belongs to the "daemon" object; the fixture does not delete it.
  ZarnDaemon::AsyncLoadSceneManager* manager = nullptr;
};

// Both sides are compared as text, so a failure prints the screen readably. A bool prints as
// "true" and a number as "1", which keeps the parameter lists {true} and {1} apart.
std::string Describe(const std::optional<AfterBattleScreen>& s) {
  if (!s) return "no screen";
  std::string text = s->name + (s->canBeDestroyed ? " destroyable" : " resident");
  for (const auto& p : s->params)
    text += std::holds_alternative<bool>(p) ? (std::get<bool>(p) ? " true" : " false") : " " + std::to_string(std::get<int>(p));
  return text;
}

TEST_F(DispatcherTest, EveryGameModeReopensItsScreenAfterTheBattle) {
  for (const auto& row : Rows()) {
    SCOPED_TRACE("mode " + std::to_string(row.module) + (row.team ? " team" : "") + (row.guide ? " guide" : ""));
    panels->opened.clear();
    // Starts each row with the scene milestone open again; otherwise a row without a screen would
    // leave it set for the next.
    manager->InitData();
    team->team = row.team;
    guide->guide = row.guide;
    auto& battle = SceneFlowSeams::Battle();
    battle.CurrentBattleModule = row.module;
    battle.CurrentMapLevelItemID = kLevel;
    LevelFinishedLoading::ShowUIPanelAfterBattle();

    std::optional<AfterBattleScreen> opened;
    if (!panels->opened.empty()) opened = panels->opened.front();
    // Only the first panel is compared, so this makes sure that a second one can't go unnoticed.
    EXPECT_LE(panels->opened.size(), 1u);
    EXPECT_EQ(Describe(opened), Describe(row.screen));
    // Without a screen the milestone comes at once; with one it waits.
    EXPECT_EQ(LevelFinishedLoading::IsWaitingPanelLoading, row.screen.has_value());
    EXPECT_EQ(LevelFinishedLoading::IsShowMainScenePanel, !row.screen.has_value());
    EXPECT_EQ(manager->IsSceneLoaded(), !row.screen.has_value());
    // The dispatch uses up the battle's module and type, so a later scene does not reopen the same
    // screen.
    EXPECT_EQ(battle.CurrentBattleModule, ZarnDaemon::BattleModules::None);
    EXPECT_EQ(battle.CurrentBattleType, ZarnDaemon::BattleTypes::None);
  }
}

// The steps of the dispatch after the scene, in order, each with whether the
// scene milestone was in when it was taken ("+") or not ("-").
struct Steps {
  ZarnDaemon::AsyncLoadSceneManager* manager = nullptr;
  std::vector<std::string> taken;
  // The milestone is read at the moment of the call, so the sign shows on which side of it the
  // step fell.
  void Take(const std::string& step) { taken.push_back(step + (manager->IsSceneLoaded() ? " +" : " -")); }
};
struct StepBattle : ZarnDaemon::BattleFlowSeam {
  explicit StepBattle(Steps& s) : steps(s) {}
  void StartBattle() override { steps.Take("StartBattle"); }
  // A reference, as in the other two recorders: all three write to one list, which makes the order
  // between them visible.
  Steps& steps;
};
struct StepRender : ZarnDaemon::RenderSeam {
  explicit StepRender(Steps& s) : steps(s) {}
  void SetPlotCameraState() override { steps.Take("PlotCamera"); }
  Steps& steps;
};
struct StepScripts : ZarnNotification::ScriptEventSink {
  explicit StepScripts(Steps& s) : steps(s) {}
  // Scripts count as started, so the event of the last case below can reach this sink.
  bool IsLuaStartupSuccess() const override { return true; }
  void DistributeCSEvents(int eventID, const ZarnNotification::ScriptArgs*) override {
    steps.Take("event " + std::to_string(eventID));
  }
  void DistributeIGBEvents(int, const ZarnNotification::ScriptArgs&) override {}
  Steps& steps;
};

TEST_F(DispatcherTest, TheBattleTypeOfTheLoadedSceneChoosesTheSteps) {
  using ZarnDaemon::BattleTypes;
  using ZarnDaemon::FunGameTypes;
  struct Case {
    BattleTypes type;
    FunGameTypes fun;
    std::vector<std::string> steps;
    std::string panel;
  };
  // The signs fix the order around the milestone: the camera is set up before it, the battle
  // starts after it. In the RPVP row the battle type wins over the fun game type, which counts
  // only when the battle type is None.
  const Case cases[] = {
      // A plot battle sets up its camera and is fought like a PVE battle.
      {BattleTypes::PLOT, FunGameTypes::None, {"PlotCamera -", "StartBattle +"}, ""},
      {BattleTypes::PVE, FunGameTypes::None, {"StartBattle +"}, ""},
      {BattleTypes::RPVP, FunGameTypes::RunningHero, {"StartBattle +"}, ""},
      {BattleTypes::None, FunGameTypes::RunningHero, {}, "RunningHeroBattleUI"},
      {BattleTypes::None, FunGameTypes::None, {"event 995 +"}, ""},
  };
  Steps steps{manager, {}};
  auto battle = std::make_shared<StepBattle>(steps);
  SceneFlowSeams::InstallBattle(battle);
  SceneFlowSeams::InstallRender(std::make_shared<StepRender>(steps));
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  bus.SetScriptEventSink(std::make_shared<StepScripts>(steps));
  auto* dispatcher = engine::SceneObject::Find("daemon")->AddComponent<LevelFinishedLoading>();
  for (const auto& c : cases) {
    // The number only tells the cases apart in a failure message, with the battle type in front
    // and the fun game type added.
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.fun));
    steps.taken.clear();
    panels->opened.clear();
    battle->CurrentBattleType = c.type;
    battle->CurrentFunGameType = c.fun;
    // Mode 0 has no after-battle screen, so a panel seen here can only come from the fun game
    // type.
    battle->CurrentBattleModule = 0;
    manager->InitData();
    // The manager is given the same scene name that the dispatcher is then told has loaded.
    manager->CurrentAsyncLoadScene = "Battle01";
    dispatcher->OnLevelFinishedLoading("Battle01");
    EXPECT_EQ(steps.taken, c.steps);
    EXPECT_TRUE(manager->IsSceneLoaded());
    EXPECT_EQ(panels->opened.empty() ? "" : panels->opened.front().name, c.panel);
  }
  // The notification center outlives this test while the sink refers to the local steps, so the
  // sink has to be taken out before they go.
  bus.SetScriptEventSink(nullptr);
}

TEST_F(DispatcherTest, AResourceMilestoneBeforeTheSceneLiftsTheCapButKeepsTheSceneRate) {
  SceneFlowSeams::Battle().CurrentBattleType = ZarnDaemon::BattleTypes::PVE;
  manager->InitData();
  // While a battle scene loads, the bar may reach only half until a milestone lifts the cap.
  EXPECT_FLOAT_EQ(manager->CurrentMaxProgress(), 0.5f);
  manager->EndingResourcesLoaded();
  EXPECT_FLOAT_EQ(manager->CurrentMaxProgress(), 1.0f);
  // Moves engine time on by 0.1 s per frame, then lets the manager update the bar from it.
  const auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      engine->Frame(0.1);
      manager->RefreshLoadingProgress();
    }
  };
  step(20);  // 2 s at 1/3 per second, past the half a battle's bar stops at
  // Two seconds at 1/3 per second give 2/3. Stopping at 0.5 would mean the cap was still on; a
  // higher value would mean the faster rate had started too early.
  EXPECT_NEAR(manager->CurrentProgress, 2.0f / 3.0f, 1e-4);
  manager->EndingSceneLoaded();
  step(1);  // then 1/0.3 per second
  // One frame adds 0.1 / 0.3 = 1/3, and 2/3 + 1/3 fills the bar exactly.
  EXPECT_NEAR(manager->CurrentProgress, 1.0f, 1e-4);
}

TEST_F(DispatcherTest, AChosenScreenWinsOverTheGameModesAndIsUsedOnce) {
  LevelFinishedLoading::ShowingPanelName = "FriendPanel";
  // Mode 13 alone would open ArenaMainPanel, so the result shows which of the two wins.
  SceneFlowSeams::Battle().CurrentBattleModule = 13;
  LevelFinishedLoading::ShowUIPanelAfterBattle();
  ASSERT_EQ(panels->opened.size(), 1u);
  EXPECT_EQ(Describe(panels->opened[0]), "FriendPanel destroyable");
  EXPECT_TRUE(LevelFinishedLoading::ShowingPanelName.empty());
  // The mode is cleared although the chosen name was used, so it can't open its own screen on the
  // next dispatch.
  EXPECT_EQ(SceneFlowSeams::Battle().CurrentBattleModule, 0);
  EXPECT_EQ(team->roomCleared, 1);
}

TEST_F(DispatcherTest, TheStandInPanelManagerReportsTheAwaitedScreenAtOnce) {
  SceneFlowSeams::InstallPanels(nullptr);
  SceneFlowSeams::Battle().CurrentBattleModule = 10;
  LevelFinishedLoading::ShowUIPanelAfterBattle();
  EXPECT_FALSE(LevelFinishedLoading::IsWaitingPanelLoading);
  EXPECT_TRUE(manager->IsSceneLoaded());
}

TEST_F(DispatcherTest, ASceneWithoutItsCutSceneCameraIsLoggedAndTheDispatchGoesOn) {
  engine::LogCapture log;
  // A non-null marker that is never dereferenced. It lets the check below tell a call that passed
  // null from no call at all.
  engine::SceneObject* given = reinterpret_cast<engine::SceneObject*>(1);
  int activated = 0;
  SceneFlowSeams::Daemon.SetCutSceneCamera = [&](engine::SceneObject* camera) { given = camera; };
  SceneFlowSeams::Daemon.ActivateMainCamera = [&] { ++activated; };
  manager->CurrentAsyncLoadScene = "MainScene";
  auto* dispatcher = engine::SceneObject::Find("daemon")->AddComponent<LevelFinishedLoading>();
  dispatcher->OnLevelFinishedLoading("MainScene");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no \"camera_cutscenes\""));
  EXPECT_EQ(given, nullptr);
  // The main camera is switched on exactly once even though the cut-scene camera was not found.
  EXPECT_EQ(activated, 1);
  EXPECT_TRUE(manager->IsSceneLoaded());
}

}  // namespace
}  // namespace zarn::test
