// The server battle manager in the running client: on the start-up object,
// the battle coordinator's server runner, reached by the battle room's
// messages, the push handlers and the scripts; and a recorded PVP battle that
// the scripts hand over played from the scene load to its result panel.
#include "AllBindingsTest.h"
#include "SceneFlowFixture.h"

#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleHudServices.h"
#include "battle/hud/HudServices.h"
#include "net/push/NetWorkEventsListener.h"
#include "net/push/PushServices.h"
#include "platform/io/Bytes.h"
#include "platform/io/Json.h"
#include "platform/script/State.h"
#include "platform/ui/DialogRecorder.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/SeamRegistry.h"
#include "startup/AllBindings.h"

namespace zarn::test {
namespace {

using ZarnGamePlay::BattleManager;
using ZarnServerBattle::ServerBattleManager;
using ZarnServerBattle::ServerBattleUDPClient;
using Json = io::Json;

// Runs each test against the server battle manager of a client that has really started up and
// reached "MainScene", not against one built by hand. Tests feed it through the room's message
// callback, the push handlers, a script state or direct calls, then read the result back from the
// manager or from the services the battle screen uses. SetUp must reach the main scene before a
// test may use the manager pointer, and a replay's dialog listener must be gone before the locals
// it captures.
struct ServerBattleConnectionTest : SceneFlowFixture {
  void SetUp() override {
    SceneFlowFixture::SetUp();
    StartClient();
    ASSERT_TRUE(ReachMainScene());
    manager = ServerBattleManager::Instance.Get();
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    // The recorder is static state outside the engine, so its listener and its records are cleared
    // here before the base class takes the engine down.
    ui::DialogRecorder::SetListener(nullptr);
    ui::DialogRecorder::Reset();
    SceneFlowFixture::TearDown();
  }
  // A room message, as the receive thread hands it over, dispatched.
  void FromRoom(const Json& message) {
    // The callback only queues its work for the main thread. Running the queue here lets a test
    // check the manager straight after the call, without a frame.
    ServerBattleUDPClient::Instance().HandleProtocolCallBack(io::ToBytes(message.dump()));
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
  }
  // The scripts hand over the recorded report (a Lua table) and load the
  // battle scene; true once the arena's victory panel is shown.
  bool ReplayFromTheScripts(const std::string& report) {
    // The listener below captures this list by reference, so it has to be removed before the
    // function returns.
    std::vector<std::string> shown;
    ui::DialogRecorder::SetListener([&](const ui::ShownDialog& dialog) { shown.push_back(dialog.key); });
    script::State scripts;
    ZarnDaemon::RegisterAllBindings(scripts.L());
    // The raw string stops right after the opening bracket of the call, the report text is put in,
    // and the next raw string begins with the closing bracket. The report is therefore compiled as
    // part of this chunk and may call the local birth helper, whose rows have the 21 fields of a
    // birth report. The battle type and module are set before the scene change, since the change
    // depends on the battle ahead.
    const bool started = scripts.Run(R"(
      local B = ZarnGamePlay.BattleManager.Instance
      B.CurrentBattleType = ZarnGamePlay.BattleTypes.PVP
      B.CurrentBattleModule = ZarnGamePlay.BattleModules.PVP_Normal
      local function birth(id, actor, item, owner, camp)
        return {id, 1, actor, item, 1, {0, 4}, 500, 500, {}, {}, owner, 0, {}, {}, camp, 4.5, 0, 1, -1, 0, 0}
      end
      ZarnServerBattle.ServerBattleManager.Instance:RecieveReportData()" + report + R"()
      assert(ZarnDaemon.AsyncLoadSceneManager.Instance:AsyncLoadScene(9801), "the scene change was refused")
    )", "start replay");
    EXPECT_TRUE(started);
    // A failed script skips the wait. Otherwise the budget is 3000 frames of 1/60 s, which is 50 s
    // of game time for the scene load and the whole replay.
    const bool ended = started && RunUntil([&] { return std::find(shown.begin(), shown.end(), "ArenaVictoryPanel") != shown.end(); }, 3000);
    ui::DialogRecorder::SetListener(nullptr);
    return ended;
  }
  ServerBattleManager* manager = nullptr;
};

TEST_F(ServerBattleConnectionTest, TheManagerIsTheCoordinatorsServerRunner) {
  EXPECT_EQ(&manager->Object(), &BattleManager::Instance->Object());
  EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::ServerBattleServices));
  const ZarnGamePlay::ServerBattleRunner& runner = *BattleManager::Instance->Services().Server;
  EXPECT_FALSE(runner.IsBattleStart());
  // Flipping the manager's field after the runner was fetched shows that the runner reads the live
  // value and holds no copy.
  manager->IsBattleStart = true;
  EXPECT_TRUE(runner.IsBattleStart());
  manager->IsBattleStart = false;
}

TEST_F(ServerBattleConnectionTest, TheRoomsMessagesReachTheManager) {
  FromRoom(Json{{"act", 1}, {"res", 0}, {"areaStage", 2}, {"report", {{"0", Json::array()}}}});
  EXPECT_EQ(manager->BattleStage(), ZarnServerBattle::BattleStage::BattlingStage);
  EXPECT_EQ(manager->SubStage, 2);
  EXPECT_EQ(manager->ServerBattleReport().value("areaStage", 0), 2);

  // The key list must be exactly "700": the key "0" that came with an empty list in the first
  // message does not appear in it.
  FromRoom(Json{{"act", 4}, {"report", {{"700", Json::array({Json::array({1, 2, 7})})}}}});
  EXPECT_EQ(manager->ReportKeys(), std::vector<std::string>{"700"});
  EXPECT_EQ(manager->BattleReports.at("700").size(), 1u);

  // The initial data completes the preparation that waits for it.
  bool prepared = false;
  // The callback is registered before the message is sent, and it runs inside FromRoom, while the
  // captured flag is still in scope.
  manager->PreparePreloadResources([&] { prepared = true; });
  FromRoom(Json{{"act", 11}, {"report", {{"0", Json::array({Json::array({1, 98})})}}}});
  EXPECT_TRUE(prepared);
  EXPECT_EQ(manager->ServerBattleReport()["report"]["0"].size(), 1u) << "the merged reply is the battle's report";
}

TEST_F(ServerBattleConnectionTest, PushesResetAndEndTheBattle) {
  auto& pushes = ZarnGamePlay::NetWorkEventsListener::ServerBattle();
  manager->StartHandleBattleEvents = true;
  EXPECT_TRUE(pushes.StartHandleBattleEvents());
  // Gives InitBattleData something to clear; without a stored report the check for an empty map
  // would prove nothing.
  manager->ManagermentBattleReports(Json{{"100", Json::array({Json::array({1, 2, 7})})}});
  pushes.InitBattleData();
  EXPECT_FALSE(pushes.StartHandleBattleEvents());
  EXPECT_TRUE(manager->BattleReports.empty());
  // Leaves None first, so that the stage found after EndBattle is a real change.
  manager->SetBattleStage(ZarnServerBattle::BattleStage::BattlingStage);
  pushes.EndBattle();
  EXPECT_EQ(manager->BattleStage(), ZarnServerBattle::BattleStage::None);
}

TEST_F(ServerBattleConnectionTest, ScriptsReadTheManager) {
  script::State scripts;
  ZarnDaemon::RegisterAllBindings(scripts.L());
  // User 8 is alone in camp 1 but second in the list, and the script expects team number 2 for it:
  // the number follows the place in the whole list, counted from 1, not the place within a camp.
  manager->ConfigBattleCamp(Json::parse(R"([{"uid": 7, "camp": 2}, {"uid": 8, "camp": 1}])"));
  // Only M is local. The other names are globals, which stay in the state for the two checking
  // chunks further down.
  ASSERT_TRUE(scripts.Run(R"(
    local M = ZarnServerBattle.ServerBattleManager.Instance
    M.MissionId = 9801
    number = M:GetTeamNumberByUID(8)
    camp = M:GetCampByUid(7)
    defenders = #M.DefenseCamp
    stage = M.BattleStage == ZarnServerBattle.BattleStage.None
    M.BattleResult = ZarnServerBattle.BattleResult.Time_Out
    kinds = {ZarnServerBattle.BattleActionTypes.StartNextSection, ZarnServerBattle.BattleActionTypes.BattleEnd}
  )", "read"));
  EXPECT_EQ(manager->MissionId, 9801);
  EXPECT_EQ(manager->BattleResult, ZarnServerBattle::BattleResult::Time_Out);
  EXPECT_TRUE(scripts.Run("assert(number == 2 and camp == 2 and defenders == 1 and stage)", "check"));
  // The recorded reports in this file write these kinds as plain numbers, such as the 99 in {1,
  // 99, 1}, so the values must not shift.
  EXPECT_TRUE(scripts.Run("assert(kinds[1] == 29 and kinds[2] == 99)", "kinds"));
}

TEST_F(ServerBattleConnectionTest, ABirthReportMakesAServerActorThatTheBattleScreenAndTheScriptsReach) {
  EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::ServerUnits));
  BattleManager::Instance->SetCurrentBattleType(ZarnGamePlay::BattleTypes::MPVE);
  manager->MyCamp = 1;
  // [id, kind, actor, item, level, position, max HP, HP, skills, buffs, owner,
  //  survival, talents, friendships, camp, speed, map enemy, team tag, angle, hide HP, skin]
  const Json birth = Json::parse(R"([1, 1, 21, 5, 3, [2, 4], 100, 100, [], [], 8, 0, [], [], 1, 4.5, 0, 2, -1, 0, 0])");
  // This only files the row under its key; the AnalysisBattleReport call that follows plays it and
  // makes the unit.
  manager->ManagermentBattleReports(Json{{"100", Json::array({birth})}});
  manager->AnalysisBattleReport("100");
  auto* unit = dynamic_cast<ZarnServerBattle::ServerActor*>(BattleManager::Instance->GetActorByActorId(21));
  ASSERT_NE(unit, nullptr);
  // The row's camp, its 15th field, is 1 and equals MyCamp set above, which makes the unit an
  // ally. The owner 8 and the team tag 2 checked below are its 11th and 18th fields.
  EXPECT_EQ(unit->Object().Tag(), "Alliance");
  const ZarnGameUI::HudServerBattle& server = *ZarnGameUI::Hud::Services().Server;
  EXPECT_TRUE(server.IsServerActor(*unit));
  EXPECT_EQ(server.OwnerUID(*unit), 8);
  EXPECT_EQ(server.TeamTag(*unit), 2);
  manager->AllianceMovingState.emplace();
  script::State scripts;
  ZarnDaemon::RegisterAllBindings(scripts.L());
  // User 8 owns the unit just born, while 12345 owns none. Both calls must get through without a
  // script error; the resulting position is not checked.
  ASSERT_TRUE(scripts.Run(R"(
    local M = ZarnServerBattle.ServerBattleManager.Instance
    M:AdjustActorPosition(8)
    M:AdjustActorPosition(12345)
  )", "circling"));
}

TEST_F(ServerBattleConnectionTest, TheBattleScreenReadsTheBattlesPlayers) {
  manager->CurrentBattlePlayers = Json::parse(R"([{"uid": 7, "camp": 1, "roleName": "Ann"}, {"uid": 8, "camp": 1}])");
  manager->ConfigBattleCamp(manager->CurrentBattlePlayers);
  const ZarnGameUI::HudServerBattle& server = *ZarnGameUI::Hud::Services().Server;
  EXPECT_EQ(server.CurrentBattlePlayerCount(), 2);
  EXPECT_EQ(server.GetTeamNumberByUID(8), 2);
  // An unknown user gets 0, which no listed player has, as numbers start at 1. The id is wider
  // than 32 bits, so it also has to pass through the call uncut.
  EXPECT_EQ(server.GetTeamNumberByUID(std::int64_t{1} << 40), 0);
  EXPECT_EQ(server.PlayerRoleName(0), "Ann");
  EXPECT_EQ(server.PlayerRoleName(1), "") << "a player without a role name";
  // Unlike team numbers, this index starts at 0. With two players, 2 is one past the end, and it
  // and -1 both give an empty name.
  EXPECT_EQ(server.PlayerRoleName(2), "");
  EXPECT_EQ(server.PlayerRoleName(-1), "");
  manager->SubStage = 3;
  EXPECT_EQ(ZarnGameUI::BattleHudServices::Get().BountySubStage(), 3);
}

TEST_F(ServerBattleConnectionTest, ARecordedReplayFromTheScriptsEndsOnItsResultPanel) {
  ASSERT_TRUE(ReplayFromTheScripts(R"({["0"] = {{1, 98}}, ["1000"] = {{1, 99, 1}}})"));
  // ReportsCounter is 2 for a report of two keys with one row each, so the closing row was counted
  // along with the first.
  EXPECT_EQ(manager->BattleResult, ZarnServerBattle::BattleResult::Attack_Win);
  EXPECT_EQ(manager->ReportsCounter(), 2);
}

// A recorded report that the scripts hand over comes through Lua tables, in
// which the births' empty lists (skills, buffs, talents, friendships) read as
// empty objects: the units are born all the same and the replay plays on.
TEST_F(ServerBattleConnectionTest, AReplayFromTheScriptsBearsUnitsWithEmptyLists) {
  // The helper's arguments are row id, actor, item, owner and camp, so this bears actor 1 for user
  // 1001 in camp 1 and actor 10 for user 2002 in camp 2.
  ASSERT_TRUE(ReplayFromTheScripts(
      R"({["0"] = {birth(1, 1, 100, 1001, 1), birth(2, 10, 9101, 2002, 2)}, ["1000"] = {{3, 99, 1}}})"));
  // Both the manager's data and the coordinator's actor list must still hold the two units once
  // the result panel is up.
  EXPECT_EQ(manager->AllActorsData.size(), 2u);
  EXPECT_EQ(BattleManager::Instance->AllActors.size(), 2u);
}

}  // namespace
}  // namespace zarn::test
