// The coordinator's battle life cycle: the start, the three clocks with their
// time-outs, battle speed and pause, the end-of-battle slow motion, the scene
// render tier, the end and the in-place replay.
#include "FlowFixture.h"

#include "platform/ui/DialogRecorder.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

using zarn::engine::Time;
using ZarnNotification::Events;

constexpr int kLevel = 1001;
// A clock near its end is tested by starting it at kDuration - 0.5: one second at speed 1 would
// reach 100.5, so a result of exactly 100 shows the clamp.
constexpr float kDuration = 100;

// Gives each test a level table with one level that lasts kDuration. A test that needs other level
// data loads its own tables before it calls Start.
class BattleClockTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    LoadLevels({{kLevel, 1, kDuration, {}}});
  }
};

// The clock that runs on the client adds real time multiplied by both the battle's time scale and
// BattleTimingSpeed, holds still in story mode and never passes the level's total. Story mode
// stops the counting but not the time-out check: a clock already at 100 still times out there.
TEST_F(BattleClockTest, ClientClockFollowsSpeedStoryModeAndTimesOut) {
  struct Case {
    const char* name;
    BattleModules module;
    float timeScale;
    float timingSpeed;
    BattleStates state;
    float usedBefore;       // BattleUsedTime when the clock starts
    std::int64_t bossEnd;   // "worldBossEndTime" seconds after midnight
    float usedAfter;        // after one real second
    bool timesOut;
  };
  const Case cases[] = {
      {"speed 2 runs two seconds a second", BattleModules::PVE_Normal, 2, 1, BattleStates::CheckPointBattle, 0, 0, 2, false},
      {"timing speed 0.5 runs half", BattleModules::PVE_Normal, 1, 0.5f, BattleStates::CheckPointBattle, 0, 0, 0.5f, false},
      {"story mode freezes the clock", BattleModules::PVE_Normal, 1, 1, BattleStates::StoryMode, 10, 0, 10, false},
      {"a clock at its total times out in story mode", BattleModules::PVE_Normal, 1, 1, BattleStates::StoryMode, kDuration,
       0, kDuration, true},
      {"the clock stops at its total", BattleModules::PVE_Normal, 1, 1, BattleStates::CheckPointBattle, kDuration - 0.5f, 0,
       kDuration, true},
      {"world boss times out at the server end time", BattleModules::PVE_World_Boss, 1, 1,
       BattleStates::CheckPointBattle, 0, 10'000, 1, true},
      {"world boss before its end time", BattleModules::PVE_World_Boss, 1, 1, BattleStates::CheckPointBattle, 0, 10'001,
       1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->state = c.state;
    // The count is shared by all cases and tested with > 0, so a time-out left from one case would
    // fail a later one that expects none, such as the last.
    client->timeOuts = 0;
    // The end time is midnight plus this setting: 990'000 + 10'000 is exactly now, which already
    // counts as over, while 10'001 leaves one second. Run does not move the server time, so that
    // second is still left at the check. The normal battles carry 0, an end time long past, and
    // must not be affected by it.
    env->settings["worldBossEndTime"] = static_cast<float>(c.bossEnd);  // midnight 990'000, now 1'000'000
    Start(BattleTypes::PVE, c.module, kLevel);
    manager->BattleTimingSpeed = c.timingSpeed;
    manager->SetBattleTimeScale(c.timeScale);
    manager->BattleUsedTime = c.usedBefore;
    manager->StartBattleTiming();
    Run(1.0);
    EXPECT_NEAR(manager->BattleUsedTime, c.usedAfter, 1e-3);
    EXPECT_EQ(client->timeOuts > 0, c.timesOut);
  }
}

// In a race challenge the time left is the server's end time minus the server's time now, whatever
// BattleUsedTime or the level's duration say. The start only sends the request; the loading ends
// when the answer arrives, which the test delivers by calling the callback itself.
TEST_F(BattleClockTest, RaceChallengeLeftTimeComesFromTheServerEndTime) {
  Start(BattleTypes::PVE, BattleModules::PVE_RaceChallenge, kLevel);
  EXPECT_EQ(CallsOf("env.Request"), Calls{"env.Request connector.raceChallengeHandler.startRaceChallengeBattle"});
  EXPECT_TRUE(CallsOf("env.EndingResourcesLoaded").empty()) << "the loading waits for the server";
  manager->OnRequestEnterRaceChallengeCallBack(true, Json{{"endTime", env->serverTime + 30}});
  EXPECT_EQ(CallsOf("env.EndingResourcesLoaded").size(), 1u);
  // Were the time left counted from the used time, it would be 100 - 12 = 88 and not the 30
  // expected below.
  manager->BattleUsedTime = 12;  // whatever time passed before
  manager->StartBattleTiming();
  Run(0.5);
  EXPECT_FLOAT_EQ(manager->BattleLeftTime(), 30);
  env->serverTime += 10;
  Run(0.5);
  EXPECT_FLOAT_EQ(manager->BattleLeftTime(), 20);
}

TEST_F(BattleClockTest, AFailedRaceChallengeStartTellsThePlayerAndLeavesTheBattle) {
  Start(BattleTypes::PVE, BattleModules::PVE_RaceChallenge, kLevel);
  // Drops what the start recorded, so the checks below see only what the failed answer caused.
  calls.clear();
  manager->OnRequestEnterRaceChallengeCallBack(false, Json::object());
  EXPECT_TRUE(CallsOf("env.EndingResourcesLoaded").empty()) << "the loading is not ended as if it had started";
  ASSERT_TRUE(zarn::ui::DialogRecorder::Open());
  EXPECT_EQ(zarn::ui::DialogRecorder::Open()->text, "The race challenge could not be started.");
  EXPECT_EQ(CallsOf("env.LoadScene"), Calls{"env.LoadScene MainScene"});
  EXPECT_EQ(manager->CurrentBattleType(), BattleTypes::None);
}

TEST_F(BattleClockTest, AllianceBossRunsUntilTenAtNight) {
  Start(BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS, kLevel);
  // The level's own 100 seconds are replaced by the time left until 22:00 on the server: 990'000 +
  // 79'200 - 1'000'000 = 69'200 seconds.
  EXPECT_FLOAT_EQ(manager->BattleTotalDuration, static_cast<float>(env->midnight + 22 * 3600 - env->serverTime));
  EXPECT_EQ(CallsOf("server.JoinAllianceBoss"), Calls{"server.JoinAllianceBoss off"});
}

// This clock advances in fixed steps of game time, so the engine's time scale changes how many
// steps fit in a real second and not their length.
TEST_F(BattleClockTest, EngineTimeScaleDrivesTheServerClockStepsAndNoneAtZero) {
  std::vector<float> used;
  for (float scale : {1.0f, 4.0f, 0.0f}) {
    Start(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance, kLevel);
    manager->SetBattleTimeScale(scale);
    manager->StartBattleTiming();
    // Frames of 0.01 s make both cases visible: at scale 1 a step falls due every second frame, at
    // scale 4 each frame holds 0.04 s of game time, which is two steps.
    Run(1.0, 0.01);
    used.push_back(manager->BattleUsedTime);
  }
  // 0.02 s a step: 50 steps a real second at scale 1, 200 at scale 4, none at 0.
  EXPECT_NEAR(used[0], 1.0f, 1e-3);
  EXPECT_NEAR(used[1], 4.0f, 1e-3);
  // Compared exactly, since no step may run at all. It also shows that a new battle begins at 0,
  // as the one before it ended at 4.
  EXPECT_EQ(used[2], 0.0f);

  Start(BattleTypes::RPVP, BattleModules::PVP_RealTime, kLevel);
  client->state = BattleStates::StoryMode;
  manager->StartBattleTiming();
  Run(1.0);
  EXPECT_EQ(manager->BattleUsedTime, 0.0f) << "story mode holds the server clock too";
}

// Same numbers as the client clock's case that stops at its total, but here reaching 100 must not
// report a time-out to the client.
TEST_F(BattleClockTest, ReplayClockRunsWithoutTimeOut) {
  Start(BattleTypes::PVP, BattleModules::PVP_Normal, kLevel);
  manager->BattleUsedTime = kDuration - 0.5f;
  manager->StartBattleTiming();
  Run(1.0);
  EXPECT_FLOAT_EQ(manager->BattleUsedTime, kDuration);
  EXPECT_EQ(client->timeOuts, 0);
}

TEST_F(BattleClockTest, PingSignalStopsOnlyForPveAndPvp) {
  const std::pair<BattleTypes, Calls> cases[] = {
      {BattleTypes::PVE, {"env.Ping off", "env.Ping on"}},  {BattleTypes::PVP, {"env.Ping off", "env.Ping on"}},
      {BattleTypes::PLOT, {"env.Ping on"}},                 {BattleTypes::MPVE, {"env.Ping on"}},
      {BattleTypes::RPVP, {"env.Ping on"}},
  };
  for (const auto& [type, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(type));
    calls.clear();
    // The module is the same for all the types, so the battle type alone decides whether the
    // signal goes off. Ending the battle turns it on in every case, even where it was never turned
    // off.
    Start(type, BattleModules::PVE_Normal, kLevel);
    manager->EndBattle();
    EXPECT_EQ(CallsOf("env.Ping"), expected);
  }
}

TEST_F(BattleClockTest, PauseAndResumeKeepTheChosenSpeed) {
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, kLevel);
  manager->SetBattleTimeScale(2);
  manager->PauseBattleInGuide();
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_EQ(CallsOf("env.Music"), Calls{}) << "the guide's pause keeps the music";
  manager->ResumeBattle();
  EXPECT_EQ(Time::TimeScale(), 2.0f);
  manager->PauseBattle();
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  // The list covers the whole test: "on" comes from ResumeBattle, as nothing was recorded before
  // it, and "paused" from PauseBattle.
  EXPECT_EQ(CallsOf("env.Music"), (Calls{"env.Music on", "env.Music paused"}));
  // Unlike ResumeBattle, a reset gives up the chosen speed of 2: both the engine's scale and the
  // stored one become 1, even out of a pause.
  manager->ResetBattleTimeScale();
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(manager->BattleTimeScale, 1.0f);
}

TEST_F(BattleClockTest, EndSlowMotionWaitsGameTimeThenRunsAtOne) {
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, kLevel);
  manager->SetBattleTimeScale(2);
  int ended = 0;
  manager->AdjustTimeScaleForEndBattle([&] { ++ended; });
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.1f);
  Run(1.45);  // 0.145 s of game time
  EXPECT_EQ(ended, 0);
  // Brings the total to 1.55 s of real time, or 0.155 s of game time, just past the 0.15 s wait.
  // The callback must have run once.
  Run(0.1);
  EXPECT_EQ(ended, 1) << "0.15 s of game time at scale 0.1 is 1.5 s of real time";
  EXPECT_EQ(Time::TimeScale(), 1.0f) << "1, not the battle speed";
}

// Device tiers 1 to 3 map to the scene tier of the same number and 0 is raised to 1. With the
// console flag off the tier stays 1 and no scene render call is made.
TEST_F(BattleClockTest, SceneRenderTierByDeviceTier) {
  struct Case {
    int deviceTier;
    bool console;
    int sceneTier;
    Calls enabled;
  };
  const Case cases[] = {
      {0, true, 1, {"env.EnableSceneRender 1 0"}},  // the best device draws the best group
      {1, true, 1, {"env.EnableSceneRender 1 0"}},
      {2, true, 2, {"env.EnableSceneRender 2 0"}},
      {3, true, 3, {"env.EnableSceneRender 3 0"}},
      {3, false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceTier);
    calls.clear();
    env->tier = c.deviceTier;
    env->console = c.console;
    // Set to a value other than 0 so that the check below proves the start resets it.
    manager->SceneRenderIndex = 1;
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, kLevel);
    EXPECT_EQ(manager->SceneRenderTiers, c.sceneTier);
    EXPECT_EQ(manager->SceneRenderIndex, 0);
    EXPECT_EQ(CallsOf("env.EnableSceneRender"), c.enabled);
  }
}

TEST_F(BattleClockTest, EndBattleResetsAndLoadsTheMainScene) {
  // Heard events go into the same list as the recorded calls, which lets the test check their
  // order among the calls.
  Listen(Events::CLEAR_ALL_BATTLE_EFFECT);
  Listen(Events::BATTLE_MODE_QUIT);
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, kLevel);
  manager->SetBattleTimeScale(2);
  manager->StartBattleTiming();
  calls.clear();
  manager->EndBattle();
  EXPECT_EQ(manager->CurrentBattleType(), BattleTypes::None);
  EXPECT_EQ(manager->CurrentBattleModule(), BattleModules::PVE_Normal) << "the scene loader reopens its screen";
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_FALSE(manager->IsBattleStartTiming());
  // The whole list is compared, so an added, missing or reordered call fails. The scene is loaded
  // last, after the client has ended its battle and the quit events have gone out.
  EXPECT_EQ(calls, (Calls{"env.Ping on", "client.EndBattle", "client.OperationMode 1",
                          "event clear_all_battle_effect", "event battle_mode_quit", "env.StopStory",
                          "env.LoadScene MainScene"}));
}

TEST_F(BattleClockTest, RestartReplaysInPlaceAndStopsTheSlowMotion) {
  Listen(Events::BATTLE_MODE_QUIT);
  Listen(Events::PLAY_AGAIN);
  assets->freshCopies = true;
  // The level with a battle-editor template, which the replay makes again.
  records_test::LoadTables({{"map_base", Json::array({Json{{"id", kLevel}, {"type", 1}, {"battleDuration", kDuration},
                                                          {"battleEditorId", "level_1001"}}})},
                            {"map_general", Json::array({Json{{"id", kLevel}}})}});
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, kLevel);
  int ended = 0;
  manager->AdjustTimeScaleForEndBattle([&] { ++ended; });
  calls.clear();
  manager->RestartBattle();
  // Long enough for the slow motion to have ended, which takes 1.5 s of real time, so a routine
  // that outlived the restart would have raised the count.
  Run(2.0);
  EXPECT_EQ(ended, 0) << "the replay stops the coordinator's routines";
  // The quit and replay events go out before the battle data is cleared, and the client is made
  // ready last. No scene load is in the list: the replay uses the scene already there.
  EXPECT_EQ(calls, (Calls{"event battle_mode_quit", "event play_again", "env.DestroyBattlePanel",
                          "env.CallScript CloseGuidePanel", "assets.Instantiate ZarnTemplates/BattleLevel/level_1001",
                          "env.StopStory", "client.ClearBattleData replay", "client.ResetBattleField", "env.ShowBattlePanel",
                          "client.ReadyToBattle"}))
      << "the battle-editor copy is made again";

  calls.clear();
  // Only the type is switched, without a new start: RestartBattle looks at the current type, and
  // for this one it asks the server to reset the battle.
  manager->SetCurrentBattleType(BattleTypes::MPVE);
  manager->RestartBattle();
  EXPECT_EQ(CallsOf("server"), Calls{"server.ResetBattleData"});
}

}  // namespace
}  // namespace flow_test
