// The replay of a recorded PVP battle: the report and the scene meet in
// either order, key "0" bears the units, each later key plays after the
// recorded gap less 30 ms, the battle-end record opens "ArenaVictoryPanel"
// (or "BattleDefeatPanel") after the slow motion and at least 2 s, and the
// skip jumps to the last key and opens the panel at once.
#include "ServerBattleFixture.h"

namespace serverbattle_test {
namespace {

using zarn::engine::Time;

class PvpReplay : public ServerBattleTest {
protected:
  void SetUp() override {
    ServerBattleTest::SetUp();
    Battle(BattleTypes::PVP, BattleModules::PVP_Normal);
  }
  static Json Birth(int reportId, int actorId) {
    Json birth = Json::parse(R"([0, 1, 0, 1001, 30, [2, 7], 900, 800, [], [], 42, 0, [], [], 1, 12.5, 0, 3, 45, 0, 6])");
    birth[0] = reportId;
    birth[2] = actorId;
    return birth;
  }
  static Json Hit(int reportId, int actorId) { return Json::array({reportId, 15, actorId, 10, 90, 1}); }
  static Json End(int winner) { return Json::array({1, 99, winner}); }
  // Births at "0", hits 1000 ms apart, the end last.
  static Json Recorded(int winner) {
    return Json{{"0", Json::array({Birth(1, 1), Birth(2, 2)})},
                {"1000", Json::array({Hit(1, 1)})},
                {"2000", Json::array({Hit(1, 2)})},
                {"3000", Json::array({End(winner)})}};
  }
  // The preparation of the scene and the report, then the field; the units'
  // avatars are taken as in.
  void Prepare(const Json& report) {
    manager->PreparePreloadResources([this] { calls.push_back("prepared"); });
    manager->RecieveReportData(report);
    manager->SetupBattleField([this] { calls.push_back("avatars loaded"); });
    for (std::size_t i = 0; i < units->births.size(); ++i) coordinator->RefreshAvatarLoadedState();
  }
  // Frames until `what` is called; the game seconds it took.
  double RunUntil(const std::string& what, double limit = 20) {
    const double start = Time::Now();
    while (Time::Now() - start < limit) {
      engine->Frame(kDt);
      for (const std::string& c : calls)
        if (c == what) return Time::Now() - start;
    }
    ADD_FAILURE() << what << " not within " << limit << " s";
    return limit;
  }
};

TEST_F(PvpReplay, TheReportAfterTheSceneContinuesThePreparationOnce) {
  manager->PreparePreloadResources([this] { calls.push_back("prepared"); });
  EXPECT_TRUE(calls.empty());
  manager->RecieveReportData(Recorded(1));
  EXPECT_EQ(calls, Calls{"prepared"});
  EXPECT_EQ(coordinator->PreloadAvatarData.size(), 0u) << "hero 1001 has no record here";
  manager->RecieveReportData(Recorded(1));
  EXPECT_EQ(calls, Calls{"prepared"});
}

TEST_F(PvpReplay, TheSceneAfterTheReportContinuesAtOnce) {
  manager->RecieveReportData(Recorded(1));
  manager->PreparePreloadResources([this] { calls.push_back("prepared"); });
  EXPECT_EQ(calls, Calls{"prepared"});
}

TEST_F(PvpReplay, KeyZeroBearsTheUnitsAndTheirAvatarsOpenTheBattle) {
  manager->MyCamp = 2;
  manager->PreparePreloadResources(nullptr);
  manager->RecieveReportData(Recorded(1));
  manager->SetupBattleField([this] { calls.push_back("avatars loaded"); });
  EXPECT_EQ(manager->MyCamp, 1) << "the replay is seen from the attacking side";
  EXPECT_EQ(manager->ReportsTotalCount(), 4);
  EXPECT_EQ(manager->ReportsCounter(), 1);
  EXPECT_EQ(CallsOf("units."), (Calls{"units.Birth 1", "units.Birth 2"}));
  EXPECT_EQ(coordinator->Preload_Avatar_Count, 2);
  coordinator->RefreshAvatarLoadedState();
  EXPECT_TRUE(CallsOf("avatars").empty());
  coordinator->RefreshAvatarLoadedState();
  EXPECT_EQ(CallsOf("avatars"), Calls{"avatars loaded"});
  EXPECT_EQ(manager->ReportKeys().size(), 4u) << "a replay keeps its keys";
}

TEST_F(PvpReplay, MalformedBirthsAreNotWaitedFor) {
  Json report = Recorded(1);
  report["0"][1][5] = "far";  // not a pair
  Prepare(report);
  EXPECT_EQ(CallsOf("avatars"), Calls{"avatars loaded"}) << "one birth applied, one avatar in";
}

TEST_F(PvpReplay, PlaysEachKeyAfterTheRecordedGapToTheVictoryPanel) {
  Prepare(Recorded(1));
  manager->ReadyToPVPBattle();
  const double start = Time::Now();
  RunUntil("units.HP 1");
  const double first = Time::Now() - start;
  RunUntil("units.HP 2");
  const double second = Time::Now() - start;
  // The landing group completes 0.5 s after it starts; then 0.97 s a key.
  EXPECT_NEAR(first, 0.5 + 0.97, 0.025);
  EXPECT_NEAR(second - first, 0.97, 0.015);
  EXPECT_TRUE(coordinator->IsBattleStartTiming());

  RunUntil("end.StopBgMusic");
  EXPECT_EQ(manager->BattleResult, BattleResult::Attack_Win);
  EXPECT_EQ(CallsOf("end.Panel"), Calls{"end.Panel ArenaVictoryPanel []"});
  EXPECT_EQ(CallsOf("end.Close"), Calls{"end.Close TeamChatPanel"});
}

TEST_F(PvpReplay, TheEndWaitsForTheSlowMotionAndTwoSeconds) {
  Prepare(Json{{"0", Json::array()}, {"100", Json::array({End(2)})}});
  manager->ReadyToPVPBattle();
  while (manager->BattleResult == BattleResult::None && Time::Now() < 10) engine->Frame(kDt);
  EXPECT_EQ(manager->BattleResult, BattleResult::Defense_Win);
  // The slow motion: 0.15 s of game time at time scale 0.1; then 2 s.
  const double unscaled = Time::TimeSinceStartup();
  while (CallsOf("end.Panel").empty() && Time::TimeSinceStartup() - unscaled < 10) engine->Frame(kDt);
  EXPECT_NEAR(Time::TimeSinceStartup() - unscaled, 1.5 + 2, 0.05);
  EXPECT_EQ(CallsOf("end.Panel"), Calls{"end.Panel BattleDefeatPanel []"});
}

TEST_F(PvpReplay, TheSkipPlaysTheLastKeyAndOpensThePanelAtOnce) {
  Prepare(Recorded(1));
  manager->ReadyToPVPBattle();
  RunUntil("units.HP 1");
  manager->SkipPVPBattle();
  EXPECT_TRUE(manager->IsSkipingPVPBattle());
  EXPECT_EQ(CallsOf("end.Panel"), Calls{"end.Panel ArenaVictoryPanel []"});
  Run(5);
  EXPECT_EQ(CallsOf("units.HP"), Calls{"units.HP 1"}) << "the keys between are not played";
  EXPECT_EQ(CallsOf("end.Panel").size(), 1u);
  manager->SkipPVPBattle();
  EXPECT_EQ(CallsOf("end.Panel").size(), 1u) << "a skip after the end does nothing";
}

TEST_F(PvpReplay, ASkipAfterTheEndRecordDoesNothing) {
  Prepare(Json{{"0", Json::array()}, {"100", Json::array({End(1)})}, {"200", Json::array({Hit(1, 1)})}});
  manager->ReadyToPVPBattle();
  RunUntil("units.HP 1");
  manager->SkipPVPBattle();
  EXPECT_FALSE(manager->IsSkipingPVPBattle());
}

TEST_F(PvpReplay, AReportOfKeyZeroAloneEndsTheReplayAtOnce) {
  Prepare(Json{{"0", Json::array({Birth(1, 1)})}});
  EXPECT_EQ(CallsOf("avatars"), Calls{"avatars loaded"});
  manager->ReadyToPVPBattle();
  Run(2);
  EXPECT_EQ(manager->ReportsCounter(), 1);
  EXPECT_TRUE(CallsOf("end.").empty());
}

TEST_F(PvpReplay, AnEmptyReportEndsTheBattle) {
  Prepare(Json::object());
  ASSERT_TRUE(zarn::ui::DialogRecorder::Open());
  EXPECT_EQ(zarn::ui::DialogRecorder::Open()->text, "The battle could not be loaded.");
  EXPECT_EQ(coordinator->CurrentBattleType(), BattleTypes::None);
}

}  // namespace
}  // namespace serverbattle_test
