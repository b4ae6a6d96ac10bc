/*
 * Makes the server battle reachable from Lua under the name ZarnServerBattle: its enumerations,
 * three plain record types and the manager class. RegisterServerBattleManagerBindings is the
 * single entry; it registers the enumerations, then the records, then the manager that works with
 * them. Most script calls go straight to the manager's members, while a few pass through small
 * lambdas that adapt arguments. Reports given to ManagermentBattleReports and RecieveReportData
 * first go through ReportFromScripts, which restores the empty lists that Lua tables cannot
 * express. The quoted names are the ones scripts look up, so they must stay as spelled even where
 * the spelling is odd.
 */
#include "serverbattle/ServerBattleManagerBindings.h"

#include "battle/actors/Actor.h"
#include "platform/engine/Vector3.h"
#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerUnitActions.h"

namespace ZarnServerBattle {

namespace {

using zarn::io::Json;

// Each property is bound by member pointer, so scripts work with the C++ field itself under the
// quoted name. Renaming a C++ member needs a change only in the pointer; changing the string
// breaks the scripts that use it.
void BindRecords(lua_State* L) {
  using C = ServerBattleManager::MemberCamp;
  zarn::script::Class<C>(L, "ZarnServerBattle", "MemberCamp").Property("UID", &C::UID).Property("Camp", &C::Camp);
  using T = ServerBattleData::TeamMoveData;
  zarn::script::Class<T>(L, "ZarnServerBattle", "TeamMoveData")
      .Property("Pos", &T::Pos)
      .Property("IsMoving", &T::IsMoving)
      .Property("IsSliding", &T::IsSliding)
      .Property("IsFingerMove", &T::IsFingerMove)
      .Property("AroundAngle", &T::AroundAngle)
      .Property("MoveMode", &T::MoveMode)
      .Property("ServerPosX", &T::ServerPosX)
      .Property("ServerPosZ", &T::ServerPosZ)
      .Property("Speed", &T::Speed);
  using B = ServerBattleData::ActorBirthData;
  zarn::script::Class<B>(L, "ZarnServerBattle", "ActorBirthData")
      .Property("ReportId", &B::ReportId)
      .Property("ActorId", &B::ActorId)
      .Property("ItemId", &B::ItemId)
      .Property("Level", &B::Level)
      .Property("PosX", &B::PosX)
      .Property("PosZ", &B::PosZ)
      .Property("MaxHP", &B::MaxHP)
      .Property("HP", &B::HP)
      .Property("Speed", &B::Speed)
      .Property("UsingSkills", &B::UsingSkills)
      .Property("OwnerUid", &B::OwnerUid)
      .Property("SurvivalTime", &B::SurvivalTime)
      .Property("Camp", &B::Camp)
      .Property("Buffs", &B::Buffs)
      .Property("Talents", &B::Talents)
      .Property("Friendships", &B::Friendships)
      .Property("MapEnemyId", &B::MapEnemyId)
      .Property("TeamTag", &B::TeamTag)
      .Property("BirthAngle", &B::BirthAngle)
      .Property("IsHideHp", &B::IsHideHp)
      .Property("SkinId", &B::SkinId);
}

// Reports handed over by the scripts come through Lua tables, in which an
// empty list cannot be told from an empty object. A record is a list of
// values, never an object, so inside the records an empty object was an
// empty list: it is read as one.
void EmptyListsOfRecords(Json& value) {
  // Ends the recursion at numbers, strings and objects with members; such an object is left as it
  // is, insides included. For example [5, {}, [{}, 7]] becomes [5, [], [[], 7]]: the 5 returns
  // here, the first {} is replaced, and the inner list is handled by a further call.
  if (!value.is_array()) return;
  for (Json& element : value) {
    // The loop holds a reference, so the replacement lands in the record itself. A replaced
    // element needs no further visit, since the new list is empty.
    if (element.is_object() && element.empty()) element = Json::array();
    else EmptyListsOfRecords(element);
  }
}

// Takes the report by value because the bindings receive a const reference: the lists are changed
// in this copy and the caller's report stays as it was. With {"0": [[1, {}]]} the result is {"0":
// [[1, []]]}.
Json ReportFromScripts(Json report) {
  // The outer object maps keys to lists of records and has to remain an object, so the conversion
  // starts one level down. A report that is not an object, null included, passes through
  // unchanged.
  if (report.is_object())
    for (auto& [key, records] : report.items()) EmptyListsOfRecords(records);
  return report;
}

// Member pointers serve where the script's arguments match the C++ ones. Lambdas stand where they
// differ: PreparePreloadResources and SetupBattleField take a C++ continuation that scripts do not
// pass, a nil end record becomes a null pointer, and the circling calls go to ServerUnitActions
// with the manager as first argument. BattleStage is written through SetBattleStage rather than
// into the field, so a script's assignment runs that setter.
void BindManager(lua_State* L) {
  using M = ServerBattleManager;
  // Instance is bound as a getter and not as a value taken at registration, so the bindings can be
  // registered before a manager exists.
  zarn::script::Class<M>(L, "ZarnServerBattle", "ServerBattleManager")
      .StaticProperty("Instance", [] { return M::Instance.Get(); })
      // state and life cycle
      .Method("InitBattleData", &M::InitBattleData)
      .Method("ResetBattleData", &M::ResetBattleData)
      .Method("EndBattle", &M::EndBattle)
      .Method("GetCampByUid", &M::GetCampByUid)
      .Method("GetTeamNumberByUID", &M::GetTeamNumberByUID)
      .Method("CurrentAnalysisReportKey", &M::CurrentAnalysisReportKey)
      .Method("SyncServerDelayTime", &M::SyncServerDelayTime)
      .Method("CalculateBattlePosition", &M::CalculateBattlePosition)
      // preparation and the battle field
      .Method("CreatBattleUDPClient", &M::CreatBattleUDPClient)
      .Method("CreatBattleUDPClientForAllianceBoss", &M::CreatBattleUDPClientForAllianceBoss)
      .Method("ReadyToLoadScene", &M::ReadyToLoadScene)
      .Method("ReconnectToLoadScene", &M::ReconnectToLoadScene)
      .Method("RefreshMultiPlayersLoadingProgress", &M::RefreshMultiPlayersLoadingProgress)
      .Method("StartBattleCountDown", &M::StartBattleCountDown)
      .Method("StartBattleImmediate", &M::StartBattleImmediate)
      .Method("ReadyToMPVEBattle", &M::ReadyToMPVEBattle)
      .Method("SetMPVECameraState", &M::SetMPVECameraState)
      .Method("MoveTeamInBattleModeB", &M::MoveTeamInBattleModeB)
      .Method("StopMoveTeamInModeB", &M::StopMoveTeamInModeB)
      .Method("OnClickActorRequest", &M::OnClickActorRequest)
      .Method("OnCancelSkillRequest", &M::OnCancelSkillRequest)
      .Method("ChatInAllianceBossBattle", &M::ChatInAllianceBossBattle)
      .Method("ReviveActor", &M::ReviveActor)
      .Method("Surrender", &M::Surrender)
      .Method("PlayAgain", &M::PlayAgain)
      .Method("ChangeAutoBattle", &M::ChangeAutoBattle)
      .Method("PreparePreloadResources", [](M& m) { m.PreparePreloadResources(nullptr); })
      .Method("PreparePreloadResourcesNext", &M::PreparePreloadResourcesNext)
      .Method("AssemblingPreloadResourcesDataCompleted", &M::AssemblingPreloadResourcesDataCompleted)
      .Method("SetupBattleField", [](M& m) { m.SetupBattleField(); })
      .Method("InitMPVEReport", &M::InitMPVEReport)
      .Method("RequestEnterAllianceBattle", &M::RequestEnterAllianceBattle)
      .Method("OnRequestEnterAllianceCallBack", &M::OnRequestEnterAllianceCallBack)
      // the report timeline
      .Method("ManagermentBattleReports", [](M& m, const Json& report) { m.ManagermentBattleReports(ReportFromScripts(report)); })
      .Method("AnalysisBattleReport", &M::AnalysisBattleReport)
      .Method("HandleBattleInfoEvents", &M::HandleBattleInfoEvents)
      .Method("BattleResumeEnterForeground", &M::BattleResumeEnterForeground)
      .Method("AdjustReconnectingTimeScale", &M::AdjustReconnectingTimeScale)
      // the recorded PVP replay
      .Method("RecieveReportData", [](M& m, const Json& report) { m.RecieveReportData(ReportFromScripts(report)); })
      .Method("ReadyToPVPBattle", &M::ReadyToPVPBattle)
      .Method("SkipPVPBattle", &M::SkipPVPBattle)
      // the end: without a record (nil) for an end the game server pushed
      .Method("ExcuteBattleEndReport", [](M& m, const zarn::io::Json& record) { m.ExcuteBattleEndReport(record.is_null() ? nullptr : &record); })
      .Method("QuitAllianceBossBattle", &M::QuitAllianceBossBattle)
      .Method("AllianceBossEnd", &M::AllianceBossEnd)
      // team circling
      .Method("StartAroundByTeamUID",
              [](M& m, int uid, const ServerBattleData::TeamMoveData& state) { ServerUnitActions::StartAroundByTeamUID(m, uid, state); })
      .Method("AdjustActorPosition", [](M& m, int uid) { ServerUnitActions::AdjustActorPosition(m, uid); })
      .Property("StartHandleBattleEvents", &M::StartHandleBattleEvents)
      .Property("AllianceMovingState", &M::AllianceMovingState)
      .Property("MissionId", &M::MissionId)
      .Property("BattleResult", &M::BattleResult)
      .Property("MyCamp", &M::MyCamp)
      .Property("IsBattleStart", &M::IsBattleStart)
      .Property("AODFlag", &M::AODFlag)
      .Property("MirrorFlag", &M::MirrorFlag)
      .Property("CurrentBattlePlayers", &M::CurrentBattlePlayers)
      .Property("Enemies", &M::Enemies)
      .Property("AllActorsData", &M::AllActorsData)
      .Property("BattleReports", &M::BattleReports)
      .Property("NeedControlEffects", &M::NeedControlEffects)
      .Property("AttackCamp", &M::AttackCamp)
      .Property("DefenseCamp", &M::DefenseCamp)
      .Property("TeamNumberDic", &M::TeamNumberDic)
      .Property("IsReconnecting", &M::IsReconnecting)
      .Property("AllianceBossJoinBattleResult", &M::AllianceBossJoinBattleResult)
      .Property("IsInRevivingState", &M::IsInRevivingState)
      .Property("IsJoinAllianceBossBattle", &M::IsJoinAllianceBossBattle)
      .Property("LastSurrenderTime", &M::LastSurrenderTime)
      .Property("SubStage", &M::SubStage)
      .Property("SubStageRotation", &M::SubStageRotation)
      .Property("BattleStage", &M::BattleStage, &M::SetBattleStage)
      .Property(
          "ServerBattleReport", [](M& m) { return m.ServerBattleReport(); },
          [](M& m, const zarn::io::Json& report) { m.SetServerBattleReport(report); });
}

}  // namespace

// The enumeration tables below are written out by hand. A value added to or renumbered in the C++
// enumerations reaches the scripts only when the table here is changed as well.
void RegisterServerBattleManagerBindings(lua_State* L) {
  zarn::script::Enum(L, "ZarnServerBattle", "BattleStage", {{"None", 0}, {"LoadingStage", 1}, {"BattlingStage", 2}});
  // ShowEndBattlePanel counts only Attack_Win as won; None, Defense_Win and Time_Out all lead to
  // the lost outcome.
  zarn::script::Enum(L, "ZarnServerBattle", "BattleResult",
                     {{"None", 0}, {"Attack_Win", 1}, {"Defense_Win", 2}, {"Time_Out", 3}});
  // The numbers have gaps (8, 10, 12 and 25 are not listed, and 29 is followed by 97), so each
  // name carries its number explicitly and the position in the list means nothing.
  zarn::script::Enum(L, "ZarnServerBattle", "BattleActionTypes",
                     {{"None", 0},           {"ActorBirth", 1},         {"ActorDead", 2},
                      {"ActorMove", 3},      {"ActorReleaseSkill", 4},  {"BuffAdd", 5},
                      {"BuffEffect", 6},     {"BuffDelete", 7},         {"ActorAroundMove", 9},
                      {"TeamCenterPos", 11}, {"ConfirmDefaultTarget", 13}, {"ActorSimpleMove", 14},
                      {"UpdateHP", 15},      {"InstantiateBullet", 16}, {"ShowSkillEffect", 17},
                      {"HideSkillEffect", 18}, {"ChangeSkillTarget", 19}, {"ChangeBulletTarget", 20},
                      {"ActorStopMove", 21}, {"ActorStopAttack", 22},   {"ControlSkillEffect", 23},
                      {"UpdateActorShieldValue", 24}, {"SummonMove", 26}, {"UpdateCKL", 27},
                      {"ImmuneBuff", 28},    {"StartNextSection", 29},  {"ServerBattleState", 97},
                      {"PrepareInitialDataComplete", 98}, {"BattleEnd", 99}});
  BindRecords(L);
  BindManager(L);
}

}  // namespace ZarnServerBattle
