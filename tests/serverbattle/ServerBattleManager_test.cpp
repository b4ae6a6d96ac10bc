// The server battle manager's state and life cycle: the camps of a battle's
// players, the resets for a new battle, for a restart and at the end, and the
// coordinator's calls that it answers.
#include "ServerBattleFixture.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Template.h"
#include "records/skills/SkillEffectItem.h"
#include "shell/PoolManager.h"
#include "shell/SceneObjectProperties.h"

namespace serverbattle_test {
namespace {

// Drives one server battle manager through the stages of its life and checks what each reset
// clears and what it keeps. The tests set public fields or send in reports, call the method under
// test, then read the fields back or look at the recorded calls, which CallsOf picks out by a
// prefix such as "units.". A report record holds an id, a kind and its data: [1, 2, 7] shows up as
// "units.Dead 7" once it is played.
class ServerBattleLifeCycle : public ServerBattleTest {};

// Uid 42 is the own player here: its camp becomes MyCamp, and AODFlag is 1 while that camp is 1,
// the attacking one, and 0 when it is 2.
TEST_F(ServerBattleLifeCycle, CampsAndTeamNumbersFromThePlayers) {
  manager->ConfigBattleCamp(Json::parse(R"([{"uid": 7, "camp": 2}, {"uid": 42, "camp": 1}, {"uid": 9, "camp": 3},
                                            {"uid": 11}, {"uid": 12, "camp": 1}])"));
  EXPECT_EQ(manager->AttackCamp, (std::vector<ServerBattleManager::MemberCamp>{{42, 1}, {12, 1}}));
  EXPECT_EQ(manager->DefenseCamp, (std::vector<ServerBattleManager::MemberCamp>{{7, 2}}));
  EXPECT_EQ(manager->MyCamp, 1);
  EXPECT_EQ(manager->AODFlag, 1);
  // Position in the list, from 1; camp 3 is counted but in neither camp; a
  // player without a camp is left out and keeps its place.
  EXPECT_EQ(manager->TeamNumberDic, (std::map<int, int>{{7, 1}, {42, 2}, {9, 3}, {12, 5}}));
  EXPECT_EQ(manager->GetCampByUid(7), 2);
  EXPECT_EQ(manager->GetCampByUid(9), 0);
  EXPECT_EQ(manager->GetTeamNumberByUID(12), 5);
  EXPECT_EQ(manager->GetTeamNumberByUID(99), 0);

  // A second list without a reset in between shows what is rebuilt and what is added to. The team
  // numbers start over, so 42 moves from 2 to 1, while DefenseCamp holds 7 from the first list and
  // 42 from this one.
  manager->ConfigBattleCamp(Json::parse(R"([{"uid": 42, "camp": 2}])"));
  EXPECT_EQ(manager->MyCamp, 2);
  EXPECT_EQ(manager->AODFlag, 0) << "the own player defends";
  EXPECT_EQ(manager->TeamNumberDic, (std::map<int, int>{{42, 1}}));
  EXPECT_EQ(manager->DefenseCamp.size(), 2u) << "the camps are emptied by the reset, not here";
}

TEST_F(ServerBattleLifeCycle, ANewManagerWaitsForItsBattlesReports) {
  EXPECT_EQ(manager->AODFlag, 1);
  EXPECT_EQ(manager->MirrorFlag, 1);
  EXPECT_EQ(manager->BattleStage(), BattleStage::None);
  EXPECT_FALSE(manager->AllianceMovingState) << "made by the first team-centre record";
  Battle(BattleTypes::RPVP, BattleModules::PVP_RealTime);
  // Key 0 is due at time 0 and its record would kill unit 7, so the empty list of unit calls shows
  // that the report was held back.
  manager->ManagermentBattleReports(Report("0", Json::array({Json::array({1, 2, 7})})));
  manager->HandleBattleInfoEvents(0);
  EXPECT_FALSE(manager->IsBattleStart) << "an arriving key drives nothing before the battle's reports allow it";
  EXPECT_TRUE(CallsOf("units.").empty());
}

TEST_F(ServerBattleLifeCycle, InitBattleDataClearsTheBattleAndKeepsTheMission) {
  // The fields first get values other than their resting ones; a field still at its default would
  // pass the checks below even if InitBattleData did not touch it.
  manager->MissionId = 9801;
  manager->MyCamp = 2;
  manager->MirrorFlag = -1;
  manager->TeamNumberDic = {{42, 1}};
  manager->SetBattleStage(BattleStage::BattlingStage);
  manager->IsBattleStart = manager->IsReconnecting = manager->StartHandleBattleEvents = true;
  manager->SetBattleTime(5000);
  manager->ManagermentBattleReports(Report("100", Json::array({Json::array({1, 2, 7})})));
  manager->AttackCamp = {{42, 1}};
  manager->NeedControlEffects = {{900, 1}};
  manager->AllianceMovingState.emplace()[42] = {};
  manager->BattleResult = BattleResult::Attack_Win;
  manager->CurrentBattlePlayers = Json::array();
  client->CurrentState = ZarnGamePlay::BattleStates::StoryMode;
  manager->IsInRevivingState = true;
  manager->LastSurrenderTime = 12;

  manager->InitBattleData();
  EXPECT_FALSE(manager->IsInRevivingState);
  EXPECT_EQ(manager->LastSurrenderTime, 0);
  EXPECT_FALSE(manager->IsBattleStart || manager->IsReconnecting || manager->StartHandleBattleEvents);
  EXPECT_EQ(manager->BattleTime(), 0);
  EXPECT_TRUE(manager->ReportKeys().empty() && manager->BattleReports.empty());
  EXPECT_TRUE(manager->AttackCamp.empty() && manager->NeedControlEffects.empty());
  // The reset empties the states but leaves the optional filled, unlike a new manager, which has
  // no map at all.
  ASSERT_TRUE(manager->AllianceMovingState);
  EXPECT_TRUE(manager->AllianceMovingState->empty());
  EXPECT_EQ(manager->BattleResult, BattleResult::None);
  EXPECT_TRUE(manager->CurrentBattlePlayers.is_null());
  EXPECT_EQ(client->CurrentState, ZarnGamePlay::BattleStates::None);
  // Kept for the battle push of the mission whose scene is still in.
  EXPECT_EQ(manager->MissionId, 9801);
  EXPECT_EQ(manager->MyCamp, 2);
  EXPECT_EQ(manager->MirrorFlag, -1);
  EXPECT_EQ(manager->TeamNumberDic.size(), 1u);
  EXPECT_EQ(manager->BattleStage(), BattleStage::BattlingStage);
}

TEST_F(ServerBattleLifeCycle, AResetHandsTheShownSkillEffectsBackToThePool) {
  zarn::engine::SceneObject& poolObject = zarn::engine::SceneObject::Create("pool");
  auto* pool = poolObject.AddComponent<ZarnGamePlay::PoolManager>();
  ZarnGamePlay::PoolManager::Instance = pool;
  const zarn::engine::TemplateAsset effect("fx", zarn::engine::Template::Parse(R"({"name": "fx"})", "fx"));
  std::vector<zarn::engine::SceneObject*> shown;
  for (int instance : {900, 901}) {
    shown.push_back(pool->InstantiateTemplate(effect, {}, zarn::engine::Quaternion::Identity(), nullptr, true));
    ASSERT_TRUE(shown.back());
    manager->SkillEffectLoaded(instance, *shown.back(), ZarnGamePlay::SkillEffectItem());
  }
  ASSERT_EQ(manager->ShowingSkillEffects().size(), 2u);
  manager->InitBattleData();
  EXPECT_TRUE(manager->ShowingSkillEffects().empty());
  // The empty map alone could mean that the effects were merely forgotten. The idle mark on the
  // copies shows that they went back to the pool.
  for (zarn::engine::SceneObject* copy : shown) EXPECT_TRUE(copy->GetComponent<ZarnGamePlay::SceneObjectProperties>()->IsIdle);
  ZarnGamePlay::PoolManager::Instance.Reset();
}

TEST_F(ServerBattleLifeCycle, ASecondEffectOfTheSameInstanceReplacesTheFirst) {
  const ZarnGamePlay::SkillEffectItem item;
  zarn::engine::SceneObject& first = zarn::engine::SceneObject::Create("effect 1");
  zarn::engine::SceneObject& second = zarn::engine::SceneObject::Create("effect 2");
  manager->SkillEffectLoaded(900, first, item);
  manager->SkillEffectLoaded(900, second, item);
  ASSERT_EQ(manager->ShowingSkillEffects().size(), 1u);
  EXPECT_EQ(manager->ShowingSkillEffects().at(900).Get(), &second);
}

// Unlike InitBattleData, this reset also takes the stage back to None. The server report becomes
// null and the stored batches are dropped, so a restart has to be given its reports anew.
TEST_F(ServerBattleLifeCycle, ResetForARestartKeepsTheKeysButNotTheBatches) {
  manager->SetBattleStage(BattleStage::BattlingStage);
  manager->IsBattleStart = manager->StartHandleBattleEvents = true;
  manager->SetServerBattleReport(Json{{"res", 0}});
  manager->ManagermentBattleReports(Report("100", Json::array({Json::array({1, 2, 7})})));
  manager->ResetBattleData();
  EXPECT_EQ(manager->BattleStage(), BattleStage::None);
  EXPECT_FALSE(manager->IsBattleStart || manager->StartHandleBattleEvents);
  EXPECT_TRUE(manager->BattleReports.empty());
  EXPECT_TRUE(manager->ServerBattleReport().is_null());
}

TEST_F(ServerBattleLifeCycle, ARestartReplaysItsUnitsAgain) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  manager->IsBattleStart = true;
  manager->SetBattleTime(1000);
  const Json death = Json::array({1, 2, 7});
  manager->ManagermentBattleReports(Report("100", Json::array({death})));
  manager->ExcuteBattleEvents();
  manager->ResetBattleData();
  // ResetBattleData lowered IsBattleStart, so it is raised again. The same record under the same
  // key then plays a second time; if the reset left record 1 marked as played, the list would hold
  // a single death of unit 7.
  manager->IsBattleStart = true;
  manager->ManagermentBattleReports(Report("100", Json::array({death})));
  manager->ExcuteBattleEvents();
  EXPECT_EQ(CallsOf("units."), (Calls{"units.Dead 7", "units.Dead 7"}));
}

TEST_F(ServerBattleLifeCycle, EndBattleWithoutTeamCentresStillCompletes) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  // Completes the preload handshake, with no callback to run, so that EndBattle has a finished one
  // to undo at the end of the test.
  manager->PreparePreloadResources(nullptr);
  manager->AssemblingPreloadResourcesDataCompleted();
  manager->SetBattleStage(BattleStage::BattlingStage);
  coordinator->StartBattleTiming();
  manager->IsReconnecting = true;
  zarn::engine::Time::SetTimeScale(4);
  manager->EndBattle();
  EXPECT_FALSE(manager->IsReconnecting);
  EXPECT_EQ(zarn::engine::Time::TimeScale(), 1) << "the catch-up ended";
  EXPECT_EQ(manager->BattleStage(), BattleStage::None);
  EXPECT_FALSE(coordinator->IsBattleStartTiming());
  // The next battle's preparation waits for its data again.
  manager->PreparePreloadResources([this] { calls.push_back("prepared"); });
  EXPECT_TRUE(CallsOf("prepared").empty());
}

TEST_F(ServerBattleLifeCycle, EndBattleStopsTheOwnTeamsCircling) {
  auto& hero = zarn::engine::SceneObject::Create("Player_3");
  auto* actor = hero.AddComponent<ZarnGamePlay::Actor>();
  actor->ActorId = 3;
  coordinator->PlayerTeam = {actor};
  // Both rounds use the same module, team and moving state, so the battle type alone makes the
  // difference. The calls add up over the rounds: RPVP adds nothing and MPVE adds one stop for
  // actor 3, so one entry is the right total.
  for (BattleTypes type : {BattleTypes::RPVP, BattleTypes::MPVE}) {
    Battle(type, BattleModules::MPVE_Team_Instance);
    auto& state = manager->AllianceMovingState.emplace();
    state[kPlayer].IsMoving = true;
    manager->EndBattle();
    ASSERT_TRUE(manager->AllianceMovingState);
    EXPECT_TRUE(manager->AllianceMovingState->empty()) << "and the reset empties the states";
  }
  EXPECT_EQ(CallsOf("units."), Calls{"units.StopAround 3"}) << "only multiplayer PVE teams circle";
  coordinator->PlayerTeam.clear();
}

// The delay may come as text or as a number: "120.5" gives 120.5 and 80 gives 80. An array in its
// place, or no delay at all, leaves the last good value standing.
TEST_F(ServerBattleLifeCycle, TheDelayPushKeepsItsDelay) {
  manager->SyncServerDelayTime(Json{{"delay", "120.5"}});
  EXPECT_FLOAT_EQ(manager->ServerDelayTime(), 120.5f);
  manager->SyncServerDelayTime(Json{{"delay", Json::array()}});
  manager->SyncServerDelayTime(Json::object());
  EXPECT_FLOAT_EQ(manager->ServerDelayTime(), 120.5f);
  manager->SyncServerDelayTime(Json{{"delay", 80}});
  EXPECT_FLOAT_EQ(manager->ServerDelayTime(), 80);
}

// Two halves must meet before the callback runs: the assembled data and the request to prepare. In
// the first round the data is there already, so the request is answered at once; in the second the
// callback is kept until the data is complete.
TEST_F(ServerBattleLifeCycle, TheDataHandShakeGoesOnWhicheverHalfComesSecond) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  manager->SetServerBattleReport(Json{{"report", Json{{"0", Json::array()}}}});
  manager->AssemblingPreloadResourcesDataCompleted();
  EXPECT_TRUE(calls.empty());
  manager->PreparePreloadResources([this] { calls.push_back("prepared"); });
  EXPECT_EQ(calls, Calls{"prepared"});
  // EndBattle takes back the data half. Without that, "prepared again" would be recorded at once
  // on the strength of the previous battle's data.
  manager->EndBattle();
  manager->PreparePreloadResources([this] { calls.push_back("prepared again"); });
  EXPECT_EQ(calls, Calls{"prepared"});
  manager->AssemblingPreloadResourcesDataCompleted();
  EXPECT_EQ(calls, (Calls{"prepared", "prepared again"}));
}

TEST_F(ServerBattleLifeCycle, TheInitialReportBearsTheUnitsOfKeyZero) {
  Battle(BattleTypes::RPVP, BattleModules::PVP_RealTime);
  manager->SetBattleStage(BattleStage::LoadingStage);
  // The set-up plays the two deaths of key 0 in record order, 7 and then 8. Key 500 bears a third,
  // of unit 9, which must show up neither among the calls nor among the waiting keys.
  manager->SetServerBattleReport(Json::parse(R"({"report": {"0": [[1, 2, 7], [2, 2, 8]], "500": [[1, 2, 9]]}})"));
  // Going in, 0 marks the own side as the defender. The set-up turns that into a MirrorFlag of -1
  // and puts AODFlag back to 1, so afterwards AODFlag no longer tells the side.
  manager->AODFlag = 0;
  manager->SetupBattleField([this] { calls.push_back("avatars loaded"); });
  EXPECT_EQ(manager->MirrorFlag, -1) << "the defending side sees the battle mirrored";
  EXPECT_EQ(manager->AODFlag, 1);
  EXPECT_TRUE(manager->StartHandleBattleEvents);
  EXPECT_EQ(CallsOf("units."), (Calls{"units.Dead 7", "units.Dead 8"}));
  EXPECT_EQ(CallsOf("avatars"), Calls{"avatars loaded"}) << "no births to wait for";
  EXPECT_TRUE(manager->ReportKeys().empty()) << "a fresh join plays only key 0";
}

// The runner is fetched once and asked again after the manager has changed, so its answers have to
// come from the manager's present state and not from a copy.
TEST_F(ServerBattleLifeCycle, TheRunnerAnswersTheCoordinator) {
  const ZarnGamePlay::ServerBattleRunner& runner = *coordinator->Services().Server;
  EXPECT_FALSE(runner.IsBattleStart());
  manager->IsBattleStart = true;
  EXPECT_TRUE(runner.IsBattleStart());
  EXPECT_FALSE(runner.LocalAllianceMovingPosition());
  manager->AllianceMovingState.emplace()[kPlayer].Pos = {1, 2, 3};
  EXPECT_EQ(runner.LocalAllianceMovingPosition(), zarn::engine::Vector3(1, 2, 3));
  Battle(BattleTypes::PVP);
  // Comparing addresses shows that in a PVP battle the coordinator hands out the manager's own
  // list, so a change to Enemies is seen through EnemyTeam.
  EXPECT_EQ(&coordinator->EnemyTeam(), &manager->Enemies);
  coordinator->Services().Server->SetJoinAllianceBossBattle(true);
  EXPECT_TRUE(manager->IsJoinAllianceBossBattle);
}

}  // namespace
}  // namespace serverbattle_test
