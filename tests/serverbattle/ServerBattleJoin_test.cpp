// Joining a server battle (the push's room, the scene kept or loaded, the
// loading progress every 0.2 s), its count-down and immediate start, and the
// player's commands, on the manager with a room link of the test's own.
#include "RecordTables.h"
#include "ServerBattleFixture.h"

#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleSceneFlow.h"
#include "platform/engine/Log.h"
#include "serverbattle/ServerBattleRoomLink.h"
#include "serverbattle/ServerTeamSoulActor.h"

#include <fmt/format.h>

namespace serverbattle_test {
namespace {

using records_test::LoadTables;

// Writes each room call into the test's list; the progress is the test's.
struct RecordingRoom : ServerBattleRoomLink {
  Calls* calls = nullptr;
  bool open = true;
  float progress = 0;
  void Open(std::int64_t id, const std::string& host, int port, const std::string& code, int mission) override {
    calls->push_back(fmt::format("room.Open {} {}:{} {} {}", id, host, port, code, mission));
  }
  bool IsOpen() const override { return open; }
  void Send(const Json& message) override { calls->push_back("room.Send " + zarn::io::DumpJson(message)); }
  float LoadingProgress() const override { return progress; }
};

// Counts the own team's circling starts.
struct CirclingUnits : RecordingUnits {
  void StartTeamAround(int uid, const ServerBattleData::TeamMoveData& state) override {
    Add(fmt::format("units.StartAround mode {} speed {} team", state.MoveMode, state.Speed), uid);
  }
};

class ServerBattleJoin : public ServerBattleTest {
protected:
  void SetUp() override {
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
    units = std::make_shared<CirclingUnits>();
    ServerBattleTest::SetUp();
    room->calls = &calls;
    manager->SetRoomLink(room);
    // Map levels of a team instance (type 4), a real-time PVP (15) and a general one (1).
    LoadTables({{"map_base", Json::array({Json{{"id", 501}, {"type", 4}}, Json{{"id", 502}, {"type", 15}},
                                           Json{{"id", 503}, {"type", 1}}})},
               {"map_team", Json::array({Json{{"id", 501}, {"enemyIds", records_test::IntRows({{9001}})}}})},
               {"map_general", Json::array({Json{{"id", 503}}})}});
  }
  void TearDown() override {
    ServerBattleTest::TearDown();
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }
  static Json Push(int mission) {
    return Json{{"eventType", 1}, {"areaId", 77}, {"host", "127.0.0.1"}, {"port", 4100}, {"secretCode", "s3"},
                {"missionId", mission}, {"players", Json::array({Json{{"uid", kPlayer}, {"camp", 1}}, Json{{"uid", 9}, {"camp", 1}}})}};
  }
  std::shared_ptr<RecordingRoom> room = std::make_shared<RecordingRoom>();
};

TEST_F(ServerBattleJoin, APushOpensItsRoomAndAFreshJoinLoadsTheLevelsScene) {
  manager->CreatBattleUDPClient(Push(501), false);
  EXPECT_EQ(CallsOf("room."), Calls{"room.Open 77 127.0.0.1:4100 s3 0"});
  EXPECT_EQ(manager->MissionId, 501);
  EXPECT_EQ(manager->MyCamp, 1);
  EXPECT_EQ(manager->GetTeamNumberByUID(9), 2);
  manager->ReadyToLoadScene();
  EXPECT_EQ(manager->BattleStage(), BattleStage::LoadingStage);
  EXPECT_EQ(coordinator->CurrentBattleType(), BattleTypes::MPVE);
  EXPECT_EQ(coordinator->CurrentBattleModule(), BattleModules::MPVE_Team_Instance);
  EXPECT_EQ(client->CurrentLevelId, 501);
  EXPECT_EQ(CallsOf("env.LoadLevelScene"), Calls{"env.LoadLevelScene 501"});
}

TEST_F(ServerBattleJoin, TheMapTypeChoosesTheBattlesModuleAndType) {
  struct Case {
    int mission;
    BattleModules module;
    BattleTypes type;
  };
  // A level of another type keeps the module and is an MPVE battle.
  const Case cases[] = {{501, BattleModules::MPVE_Team_Instance, BattleTypes::MPVE},
                        {502, BattleModules::PVP_RealTime, BattleTypes::RPVP},
                        {503, BattleModules::MPVE_ALLIANCEBOSS, BattleTypes::MPVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    Battle(BattleTypes::None, BattleModules::MPVE_ALLIANCEBOSS);
    manager->MissionId = c.mission;
    manager->DoLoadSceneJob(true);
    EXPECT_EQ(coordinator->CurrentBattleModule(), c.module);
    EXPECT_EQ(coordinator->CurrentBattleType(), c.type);
  }
}

// A push for the loaded mission keeps the scene on a fresh join and restarts
// in place on a catch-up; a play-again push, or another mission, loads again.
TEST_F(ServerBattleJoin, TheLoadedSceneIsKeptOrRestartedAndAPlayAgainReloadsIt) {
  struct Case {
    int mission;
    bool playAgain;
    bool fresh;
    bool loads;
    bool restarts;
  };
  const Case cases[] = {{501, false, true, false, false}, {501, false, false, false, true},
                        {501, true, true, true, false},   {503, false, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("mission {} play-again {} fresh {}", c.mission, c.playAgain, c.fresh));
    manager->CreatBattleUDPClient(Push(501), false);
    manager->PreparePreloadResources(nullptr);  // the scene is in
    calls.clear();
    manager->CreatBattleUDPClient(Push(c.mission), c.playAgain);
    if (c.fresh) manager->ReadyToLoadScene();
    else manager->ReconnectToLoadScene();
    EXPECT_EQ(CallsOf("env.LoadLevelScene").size(), c.loads ? 1u : 0u);
    EXPECT_EQ(manager->IsRestarted(), c.restarts);
    EXPECT_EQ(coordinator->SceneFlow()->IsReconnecting, !c.fresh);
    manager->EndBattle();
  }
}

TEST_F(ServerBattleJoin, APushWithoutItsRoomOpensNothing) {
  for (const char* member : {"areaId", "host", "port", "secretCode"}) {
    SCOPED_TRACE(member);
    zarn::engine::LogCapture log;
    Json push = Push(501);
    push.erase(member);
    manager->CreatBattleUDPClient(push, false);
    EXPECT_TRUE(CallsOf("room.").empty());
    EXPECT_TRUE(log.Contains("no room is opened"));
  }
  Json push = Push(501);
  push["port"] = 70000;
  manager->CreatBattleUDPClient(push, false);
  EXPECT_TRUE(CallsOf("room.").empty());
}

TEST_F(ServerBattleJoin, TheAllianceBossRoomCarriesItsMissionAndTheOwnCamp) {
  manager->CreatBattleUDPClientForAllianceBoss(Json{{"roomId", 12}, {"host", "127.0.0.1"}, {"port", 4200}, {"secretCode", "b"}}, 8801);
  EXPECT_EQ(CallsOf("room."), Calls{"room.Open 12 127.0.0.1:4200 b 8801"});
  EXPECT_EQ(manager->MissionId, 8801);
  EXPECT_EQ(manager->CurrentBattlePlayers, Json::parse(R"([{"uid":42,"camp":1}])"));
  EXPECT_EQ(manager->MyCamp, 1);
}

// Act 2 every 0.2 s from 0.2 s after the start, the screen's progress times
// 100 truncated; none outside the loading stage, none in the alliance boss,
// none after the landing.
TEST_F(ServerBattleJoin, TheLoadingProgressGoesOutEveryFifthOfASecond) {
  manager->MissionId = 501;
  room->progress = 0.379f;
  manager->ReadyToLoadScene();
  Run(0.19);
  EXPECT_TRUE(CallsOf("room.Send").empty());
  Run(0.02);
  EXPECT_EQ(CallsOf("room.Send"), Calls{R"(room.Send {"act":2,"progress":37})"});
  room->progress = 1;
  Run(0.45);  // two periods, each within a frame of 0.2 s
  EXPECT_EQ(CallsOf("room.Send").size(), 3u);
  EXPECT_EQ(CallsOf("room.Send").back(), R"(room.Send {"act":2,"progress":100})");
  manager->SetBattleStage(BattleStage::None);
  Run(0.45);
  EXPECT_EQ(CallsOf("room.Send").size(), 3u) << "only while loading";
  manager->SetBattleStage(BattleStage::LoadingStage);
  manager->StartBattleCountDown();
  Run(0.45);
  EXPECT_EQ(CallsOf("room.Send").size(), 3u) << "stopped by the landing";

  calls.clear();
  manager->EndBattle();
  Battle(BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS);
  manager->MissionId = 503;
  manager->ReadyToLoadScene();
  Run(1);
  EXPECT_TRUE(CallsOf("room.Send").empty()) << "none in the alliance boss";
}

TEST_F(ServerBattleJoin, TheOtherPlayersProgressReachesTheScripts) {
  const auto scripts = zarn::test::ScriptEventSinkRecorder::Install();
  manager->RefreshMultiPlayersLoadingProgress(Json{{"act", 2}, {"uid", 9}, {"progress", 50}});
  ASSERT_EQ(scripts->calls.size(), 1u);
  EXPECT_EQ(scripts->calls[0].eventID, 42);
}

// The count-down of each battle type; a second one lands nobody again but
// repeats the presentation.
TEST_F(ServerBattleJoin, TheCountDownOfEachTypeAndASecondOne) {
  struct Case {
    BattleTypes type;
    Calls presentation;
  };
  const Case cases[] = {
      {BattleTypes::MPVE, {"PlayNemesisIncomingEffect"}},
      {BattleTypes::RPVP, {"end.Panel CountDownPanel []"}},
      {BattleTypes::PVP, {"PlayNemesisIncomingEffect"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    manager->EndBattle();
    Battle(c.type, BattleModules::None);
    auto panel = std::make_shared<ZarnGamePlay::RecordingBattleMainUI>();
    coordinator->SetBattleUI(panel);
    const auto scripts = zarn::test::ScriptEventSinkRecorder::Install();
    for (int i = 0; i < 2; ++i) {
      calls.clear();
      panel->Calls.clear();
      manager->StartBattleCountDown();
      EXPECT_EQ(manager->BattleStage(), BattleStage::BattlingStage);
      Calls shown = CallsOf("end.Panel");
      for (const std::string& call : panel->Calls)
        if (call == "PlayNemesisIncomingEffect") shown.push_back(call);
      EXPECT_EQ(shown, c.presentation);
      // The ready steps run once: the quit tip closed, event 41, the panel refreshed.
      EXPECT_EQ(CallsOf("end.Close QuitServerBattlePanel").size(), i == 0 ? 1u : 0u);
      const bool refreshed = std::find_if(panel->Calls.begin(), panel->Calls.end(), [](const std::string& call) {
                               return call.rfind("RefreshBattleMainUI", 0) == 0;
                             }) != panel->Calls.end();
      EXPECT_EQ(refreshed, i == 0);
    }
    ASSERT_EQ(scripts->calls.size(), 1u);
    EXPECT_EQ(scripts->calls[0].eventID, 41);
  }
}

// A catch-up starts at once at the reply's start time: the clock, the
// battle's used time and the catch-up's time scale.
TEST_F(ServerBattleJoin, ACatchUpStartsAtOnceAtItsStartTime) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  manager->MissionId = 501;
  manager->SetServerBattleReport(Json{{"act", 1}, {"res", 0}, {"areaStage", 2}, {"startPlayTime", "12500"}, {"report", Json::object()}});
  manager->ReconnectToLoadScene();
  EXPECT_TRUE(manager->IsReconnecting);
  EXPECT_EQ(manager->BattleTime(), 12500);
  manager->StartBattleImmediate();
  EXPECT_TRUE(manager->StartHandleBattleEvents);
  EXPECT_TRUE(manager->IsBattleStart);
  EXPECT_EQ(manager->BattleStage(), BattleStage::BattlingStage);
  EXPECT_FLOAT_EQ(coordinator->BattleUsedTime, 12.5f);
  EXPECT_FLOAT_EQ(zarn::engine::Time::TimeScale(), ServerBattleManager::TIME_SCALE_VALUE);
}

// The catch-up's battle camera follows the team centre in MPVE only.
TEST_F(ServerBattleJoin, ACatchUpTakesTheMultiplayerCameraOnlyInMpve) {
  zarn::engine::SceneObject::Create("camera_trigger_1");
  coordinator->TeamCenterLocator = &zarn::engine::SceneObject::Create("teamCenterLocator");
  for (const BattleTypes type : {BattleTypes::MPVE, BattleTypes::RPVP}) {
    SCOPED_TRACE(static_cast<int>(type));
    calls.clear();
    manager->EndBattle();
    Battle(type, BattleModules::None);
    manager->StartBattleImmediate();
    EXPECT_EQ(CallsOf("end.CameraTrigger"), type == BattleTypes::MPVE ? Calls{"end.CameraTrigger camera_trigger_1"} : Calls{});
  }
}

// A bounty battle preloads every map enemy of its level's waves (avatar and
// skills, not the player's own) before the births of key "0".
TEST_F(ServerBattleJoin, ABountyBattlePreloadsItsMapEnemiesBeforeTheBirths) {
  LoadTables({{"map_base", Json::array({Json{{"id", 601}, {"type", 35}}})},
              {"map_bounty_reward", Json::array({Json{{"id", 601}, {"enemyIds", records_test::IntRows({{7001, 7002}, {7001}})}}})},
              {"map_monster", Json::array({Json{{"id", 7001}, {"avatarId", 1001}, {"skills", records_test::IntRows({{1203, 1}})}},
                                           Json{{"id", 7002}, {"avatarId", 1002}}})},
              {"hero_base", Json::array({Json{{"id", 1001}, {"cid", 10}}, Json{{"id", 1002}, {"cid", 20}}})},
              {"hero_character", Json::array({Json{{"id", 10}, {"quality", 1}}, Json{{"id", 20}, {"quality", 1}}})},
              {"hero_quality", Json::array({Json{{"id", 1}}})}});
  coordinator->SetCurrentMapLevelItem(ZarnGamePlay::StaticConfigManager::GetInstance().GetMapLevelItemByItemID(601));
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Bounty);
  const Json own = Json::parse(R"([1, 1, 7, 1001, 30, [2, 7], 900, 800, [[1300, 0]], [], 42, 0, [], [], 1, 12.5, 0, 0, 45, 0, 0])");
  manager->SetServerBattleReport(Json{{"report", {{"0", Json::array({own})}}}});
  manager->ArrangePreloadResourcesData();
  using P = BattleManager::PreloadTemplateData;
  const auto entry = [](const std::map<int, P>& data, int id) { return data.contains(id) ? data.at(id) : P{-1, -1, -1}; };
  const auto same = [](const P& a, const P& b) { return a.Count == b.Count && a.UnloadMode == b.UnloadMode && a.SkinId == b.SkinId; };
  constexpr int normal = 0, resident = 1;
  EXPECT_TRUE(same(entry(coordinator->PreloadAvatarData, 10), P{3, resident, 0})) << "two waves' enemy, then the own hero";
  EXPECT_TRUE(same(entry(coordinator->PreloadAvatarData, 20), P{1, normal, 0}));
  EXPECT_TRUE(same(entry(coordinator->PreloadSkillData, 1203), P{2, normal, 0}));
  EXPECT_TRUE(same(entry(coordinator->PreloadSkillData, 1300), P{1, resident, 0}));
}

class ServerBattleCommands : public ServerBattleJoin {
protected:
  void SetUp() override {
    ServerBattleJoin::SetUp();
    Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
    manager->IsBattleStart = true;
    manager->AllianceMovingState.emplace();
    ServerBattleData::TeamMoveData own;
    own.Pos = {3, 0, 4};
    own.ServerPosX = 3;
    own.ServerPosZ = 4;
    (*manager->AllianceMovingState)[kPlayer] = own;
    soul = zarn::engine::SceneObject::Create("soul").AddComponent<ServerTeamSoulActor>();
    soul->Speed = 1.5f;
    manager->TeamSoulActors[kPlayer] = soul;
  }
  [[nodiscard]] Calls Sent() const { return CallsOf("room.Send"); }
  ServerBattleData::TeamMoveData& Own() { return manager->AllianceMovingState->at(kPlayer); }
  ServerTeamSoulActor* soul = nullptr;
};

TEST_F(ServerBattleCommands, EachCommandSendsItsMessageWhileTheBattleRunsAndARoomIsOpen) {
  const auto all = [&] {
    manager->OnClickActorRequest(21);
    manager->OnCancelSkillRequest(21, 1203);
    manager->ChatInAllianceBossBattle(Json(2));
    manager->ReviveActor(5);
    manager->Surrender(Json(1));
    manager->PlayAgain();
    manager->ChangeAutoBattle(true);
    manager->ChangeAutoBattle(false);
  };
  all();
  EXPECT_EQ(Sent(), (Calls{R"(room.Send {"act":7,"cid":21})", R"(room.Send {"act":14,"cid":21,"skillId":1203})",
                           R"(room.Send {"act":9,"type":2})", R"(room.Send {"act":10,"cid":5})", R"(room.Send {"act":13,"type":1})",
                           R"(room.Send {"act":15})", R"(room.Send {"backgroundHosting":1,"act":16})",
                           R"(room.Send {"backgroundHosting":0,"act":16})"}));
  calls.clear();
  manager->IsBattleStart = false;
  all();
  EXPECT_TRUE(Sent().empty()) << "before the battle starts";
  manager->IsBattleStart = true;
  room->open = false;
  all();
  EXPECT_TRUE(Sent().empty()) << "without a room";
}

TEST_F(ServerBattleCommands, ADragSendsItsDirectionOnceAndTurnsTheOwnTeamAtOnce) {
  manager->MoveTeamInBattleModeB(-2);
  manager->MoveTeamInBattleModeB(-3);  // the same drag goes on
  EXPECT_EQ(Sent(), Calls{R"(room.Send {"act":5,"direction":-1})"});
  EXPECT_EQ(manager->MoveDirection(), -1);
  EXPECT_TRUE(Own().IsMoving);
  EXPECT_TRUE(Own().IsFingerMove);
  EXPECT_FALSE(Own().IsSliding);
  EXPECT_EQ(Own().MoveMode, -1);
  EXPECT_FLOAT_EQ(Own().AroundAngle, 1.5f);
  EXPECT_FLOAT_EQ(Own().Speed, 1.5f);
  EXPECT_EQ(CallsOf("units.StartAround"), Calls{"units.StartAround mode -1 speed 1.5 team 42"});
  manager->MoveTeamInBattleModeB(0);  // reversed: angle 0 counts as 1
  EXPECT_EQ(Sent().back(), R"(room.Send {"act":5,"direction":1})");
  EXPECT_EQ(Sent().size(), 2u);

  manager->StopMoveTeamInModeB();
  EXPECT_EQ(Sent().back(), R"(room.Send {"act":5,"direction":0})");
  EXPECT_EQ(manager->MoveDirection(), 0);
  EXPECT_FALSE(Own().IsMoving || Own().IsFingerMove || Own().IsSliding);
  EXPECT_EQ(Own().MoveMode, 0);
  EXPECT_EQ(Own().Speed, 0);
  EXPECT_EQ(Own().AroundAngle, 0);
  EXPECT_EQ(Own().ServerPosX, 3);
  EXPECT_EQ(Own().Pos, (zarn::engine::Vector3{3, 0, 4}));
}

TEST_F(ServerBattleCommands, NoDragWhileCatchingUpOrWithoutTheOwnTeamCentre) {
  manager->IsReconnecting = true;
  manager->MoveTeamInBattleModeB(2);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(Own().IsMoving);
  manager->StopMoveTeamInModeB();
  EXPECT_EQ(Sent(), Calls{R"(room.Send {"act":5,"direction":0})"}) << "a release is still sent";
  manager->IsReconnecting = false;

  calls.clear();
  manager->AllianceMovingState->clear();
  manager->MoveTeamInBattleModeB(2);
  manager->StopMoveTeamInModeB();
  manager->AllianceMovingState.reset();
  manager->MoveTeamInBattleModeB(2);
  manager->StopMoveTeamInModeB();
  EXPECT_TRUE(Sent().empty());
}

// The coordinator's drag in a server battle reaches the manager.
TEST_F(ServerBattleCommands, TheCoordinatorsDragsAndRevivesGoToTheRoom) {
  const ZarnGamePlay::ServerBattleRunner& runner = *coordinator->Services().Server;
  auto& server = const_cast<ZarnGamePlay::ServerBattleRunner&>(runner);
  server.MoveTeamInBattleModeB(1);
  server.StopMoveTeamInModeB();
  server.ReviveActor(8);
  EXPECT_EQ(Sent(), (Calls{R"(room.Send {"act":5,"direction":1})", R"(room.Send {"act":5,"direction":0})",
                           R"(room.Send {"act":10,"cid":8})"}));
}

}  // namespace
}  // namespace serverbattle_test
