// The client battle's members that the scripts can use, as far as they are built.
#include "battle/flow/BattleFlowBindings.h"

#include "battle/actors/Actor.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "platform/io/Json.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/ScriptJson.h"

namespace ZarnGamePlay {

namespace {

using PositionRowArray = std::array<std::vector<int>, 4>;

// Copies the rows out, so a script that edits the list it read changes nothing in the manager
// until it assigns the whole property back through SetPositionRows. The result has four entries
// even when rows are empty: {1,2}, {}, {3}, {} comes back as four lists, two of them empty. The
// braces select the vector's iterator-range constructor, because an array iterator cannot convert
// to a row.
std::vector<std::vector<int>> PositionRows(const PositionRowArray& rows) { return {rows.begin(), rows.end()}; }

// The four rows of a formation; rows past the fourth are ignored, missing ones empty.
void SetPositionRows(PositionRowArray& into, const std::vector<std::vector<int>>& rows) {
  // The loop counts over the destination, not the input, which makes an assignment a full
  // replacement: rows left from an earlier formation are cleared, not merged. With rows =
  // {{5,6},{7}}, r = 0 and 1 copy {5,6} and {7}, then r = 2 and 3 fail the size test and store
  // empty vectors. The test also keeps rows[r] within bounds for a short or empty list. The length
  // of a single row is not limited here.
  for (std::size_t r = 0; r < into.size(); ++r) into[r] = r < rows.size() ? rows[r] : std::vector<int>{};
}

}  // namespace

// Registers everything in one chained expression. The quoted strings are the names scripts call,
// independent of the C++ names: "GetPlayerHeros" reaches PlayerHeroes(), and
// "GetBattleDamageStatistic" reaches BattleDamageStatisticAsInt. Renaming a C++ member is
// therefore harmless to scripts, while changing a string breaks its callers, odd spellings such as
// "ExcuteStoryLine" included. A member pointer is bound where the signature serves as it stands; a
// lambda steps in where an argument is fixed, a null must be caught or a type converted.
void BindClientBattleManager(lua_State* L) {
  using M = ClientBattleManager;
  // Instance is looked up through Get() when the lambda runs; a pointer captured here would stay
  // fixed at whatever it was during binding. Three lambdas below pass nullptr for an argument
  // scripts cannot supply: PreparePreloadResources, PlayerTeamStartPatrolling and ExcuteStoryLine.
  // Two accept a null object: IsPlayerTeamMember answers false, and GetSummonActorPosition returns
  // a default Vector3, which a script cannot tell from a real position of the same value.
  // ArenaEnemyData crosses as Json and is rebuilt as a JsonNode on assignment, so changes to the
  // Json a script has read need assigning back.
  zarn::script::Class<M>(L, "ZarnGamePlay", "ClientBattleManager")
      .StaticProperty("Instance", [] { return M::Instance.Get(); })
      .Method("PreparePreloadResources", [](M& m) { m.PreparePreloadResources(nullptr); })
      .Method("InitMapTaskData", &M::InitMapTaskData)
      .Method("InsertBattleDamageStatistics", &M::InsertBattleDamageStatistics)
      .Method("ClearBattleData", &M::ClearBattleData)
      .Method("InitMapLevelInfo", &M::InitMapLevelInfo)
      .Method("GenerateActorId", &M::GenerateActorId)
      .Method("SetCurrentBattleStatus", &M::SetCurrentBattleStatus)
      .Method("GetBattleStatus", &M::GetBattleStatus)
      .Method("SetExperienceCards", &M::SetExperienceCards)
      .Method("GetPlayerHeros", [](M& m) { return m.PlayerHeroes(); })
      .Method("SetupBattleField", [](M& m) { m.SetupBattleField(); })
      .Method("ResetBattleField", [](M& m) { m.ResetBattleField(); })
      .Method("SetPlayerMembersPosition", &M::SetPlayerMembersPosition)
      .Method("SetHostageNpcMembersPosition", &M::SetHostageNpcMembersPosition)
      .Method("SetCrusadeEnemiesPosition", &M::SetCrusadeEnemiesPosition)
      .Method("OnHostageNpcActorInstantiated", &M::OnHostageNpcActorInstantiated)
      .Method("OnBossBattleNpcActorInstantiated", &M::OnBossBattleNpcActorInstantiated)
      .Method("OnStratagemActorInstantiated", &M::OnStratagemActorInstantiated)
      .Method("OnTeachNpcActorInstantiated", &M::OnTeachNpcActorInstantiated)
      .Method("InstantiateProfessionBattleHeros", &M::InstantiateProfessionBattleHeros)
      .Method("InstantiateTeamSoulHero", &M::InstantiateTeamSoulHero)
      // The guide's scene object (the group, or its slot).
      .Method("GetPlayerPositionGuide",
              [](M& m, int pathIndex, int startIndex, int posIndex, BattleSide side) -> zarn::engine::SceneObject* {
                // The manager works with the guide's Transform, while scripts receive the scene
                // object it belongs to. The indices go through unchecked, so their valid ranges
                // are decided by the manager's method.
                zarn::engine::Transform* guide = m.GetPlayerPositionGuide(pathIndex, startIndex, posIndex, side);
                // Object() yields a reference, so the null test has to come before it: calling it
                // through a null guide would be undefined behaviour. Scripts get a null object
                // when there is no guide.
                return guide ? &guide->Object() : nullptr;
              })
      .Method("GetCurrentSectionEnemies", [](M& m) { return m.GetCurrentSectionEnemies(); })
      .Method("GetBattleSectionsCount", &M::GetBattleSectionsCount)
      .Method("GetTeamShortActorNumber", &M::GetTeamShortActorNumber)
      .Method("GetDirection", &M::GetDirection)
      // Counter `index` of an actor's damage statistics, clamped to the int range.
      .Method("GetBattleDamageStatistic", &M::BattleDamageStatisticAsInt)
      // The end of the battle: the mode's request (started as the battle's
      // routine), the stars of a mask, and the clearing on leaving.
      .Method("EndBattleRequest", [](M& m) { m.StartRoutine(m.EndBattleRequest()); })
      .Method("GetBattleStarState", [](M&, int starLevel) { return M::GetBattleStarState(starLevel); })
      .Method("EndBattle", &M::EndBattle)
      // Victory, defeat and the next section.
      .Method("WinOrLose", &M::WinOrLose)
      .Method("PlayerTeamAllDead", &M::PlayerTeamAllDead)
      .Method("EnemyAllDead", &M::EnemyAllDead)
      .Method("SetPlayerTeamStandBy", &M::SetPlayerTeamStandBy)
      .Method("SetEnemyTeamStandBy", &M::SetEnemyTeamStandBy)
      .Method("ReadyToSetPlayerToNextBattle", &M::ReadyToSetPlayerToNextBattle)
      .Method("CheckBattleState", &M::CheckBattleState)
      .Method("MissionAccomplished", &M::MissionAccomplished)
      .Method("BattleTimeOut", &M::BattleTimeOut)
      .Method("SetBattleState", &M::SetBattleState)
      .Method("GetPlayerByCId", &M::GetPlayerByCId)
      .Method("GetEnemyByMonsterId", &M::GetEnemyByMonsterId)
      .Method("IsPlayerTeamMember", [](M&, zarn::engine::SceneObject* object) { return object && M::IsPlayerTeamMember(*object); })
      .Method("EnemyDeathCount", &M::EnemyDeathCount)
      .Method("EnemyTotalCount", &M::EnemyTotalCount)
      .Method("HostageHPpercent", &M::HostageHPpercent)
      .Method("ReadyToBattle", &M::ReadyToBattle)
      // Patrol, checkpoints and sub-sections.
      .Method("SetBattleToPatrolling", &M::SetBattleToPatrolling)
      .Method("PlayerTeamStartPatrolling", [](M& m) { m.PlayerTeamStartPatrolling(nullptr); })
      .Method("SetStratagemResumeMove", &M::SetStratagemResumeMove)
      .Method("SetStratagemPauseMove", &M::SetStratagemPauseMove)
      .Method("PlayerAliveAndCanMoveCount", &M::PlayerAliveAndCanMoveCount)
      .Method("PlayerAliveCount", &M::PlayerAliveCount)
      .Method("EnemyAliveCount", &M::EnemyAliveCount)
      .Method("CheckPointBattleStart", &M::CheckPointBattleStart)
      .Method("AllActorsStartCheckPointBattle", &M::AllActorsStartCheckPointBattle)
      .Method("IsLastSection", &M::IsLastSection)
      .Method("GetCurrentBattleSection", &M::GetCurrentBattleSection)
      // The scene markers' paths reach the scripts as their scene objects:
      // the stratagem and thief paths' objects, a way point's object, and the
      // team's formation slots by path and way point.
      .Method("GetWayPointByIndex",
              [](M& m, int index) -> zarn::engine::SceneObject* {
                // The point is only read here, and the index is passed on without a range check.
                const ZarnAux::WayPoint* point = m.GetWayPointByIndex(index);
                // WPGo is a handle, so Get() already gives a pointer and no address is taken,
                // unlike the Transform case above.
                return point ? point->WPGo.Get() : nullptr;
              })
      .Method("GetPatrollingPaths",
              [](M& m) {
                // Built afresh for this call: the outer index is the path, the inner one the way
                // point. The entries are raw pointers, which do not keep the scene objects alive.
                std::vector<std::vector<zarn::engine::SceneObject*>> paths;
                for (const auto& path : m.GetPatrollingPaths()) {
                  // The inner list is added before any slot is read, so a path without slots still
                  // takes its place and later paths keep their index. The reference stays valid
                  // because the outer list does not grow again until the next pass.
                  auto& slots = paths.emplace_back();
                  // Whatever Get() returns is pushed without filtering. Skipping nulls would shift
                  // later slots and break the match between inner index and way point.
                  for (const auto& slot : path) slots.push_back(slot.Get());
                }
                return paths;
              })
      .Method("GetBattleStratagemPath",
              [](M& m) -> zarn::engine::SceneObject* {
                // The path is a behaviour component; scripts are handed the scene object that
                // carries it.
                ZarnAux::StratagemWayPointsBehaviour* path = m.GetBattleStratagemPath();
                // A battle without a stratagem path gives scripts null, so they must test the
                // result before using it.
                return path ? &path->Object() : nullptr;
              })
      .Method("GetBattleThiefPath",
              [](M& m, int pathNumber) -> zarn::engine::SceneObject* {
                // pathNumber is forwarded as given; how it is counted and which values are valid
                // is settled in GetBattleThiefPath.
                ZarnAux::ThiefWayPointsBehaviour* path = m.GetBattleThiefPath(pathNumber);
                // A null path becomes a null object, by the same rule as the stratagem path.
                return path ? &path->Object() : nullptr;
              })
      // Map tasks.
      .Method("ResetTask", &M::ResetTask)
      .Method("AddInterruptCount", &M::AddInterruptCount)
      .Method("AddStartSkillCount", &M::AddStartSkillCount)
      .Method("CheckHPSatisfy", &M::CheckHPSatisfy)
      .Method("CheckEnemyDeadTask", &M::CheckEnemyDeadTask)
      // Summons, traps, thieves and escorted units.
      .Method("InstantiateSummonTeam", &M::InstantiateSummonTeam)
      .Method("InstantiateSummonTrap", &M::InstantiateSummonTrap)
      .Method("GetSummonActorPosition", [](M& m, Actor* owner) { return owner ? m.GetSummonActorPosition(*owner) : zarn::engine::Vector3(); })
      .Method("OnThiefActorInstantiated", &M::OnThiefActorInstantiated)
      .Method("AddEscapeThiefCount", &M::AddEscapeThiefCount)
      .Method("GetEscapeThiefCount", &M::GetEscapeThiefCount)
      .Method("GetStratagemHeroesCount", &M::GetStratagemHeroesCount)
      .Method("GetPlayerThroughPathDistance", &M::GetPlayerThroughPathDistance)
      .Method("SetStratagemToMove", &M::SetStratagemToMove)
      .Method("HasStoryLine", [](const M& m, const std::string& key) { return m.HasStoryLine(key); })
      .Method("ExcuteStoryLine", [](M& m, const std::string& key) { m.ExcuteStoryLine(key, nullptr); })
      // Team movement in battle mode B.
      .Method("MoveTeamInBattleModeB", &M::MoveTeamInBattleModeB)
      .Method("StopMoveTeamInModeB", &M::StopMoveTeamInModeB)
      .Method("SetPlayerTeamStrategyMoving", &M::SetPlayerTeamStrategyMoving)
      // Teach mode, revive and plot hooks.
      .Method("OnActorDead", &M::OnActorDead)
      .Method("ResetBattleStateForTeach", &M::ResetBattleStateForTeach)
      .Method("ResetPosition", &M::ResetPosition)
      .Method("TeacherModeSetPlayerToNextBattle", &M::TeacherModeSetPlayerToNextBattle)
      .Method("ReviveActor", &M::ReviveActor)
      .Method("TerminateBattleByPlot", &M::TerminateBattleByPlot)
      .Method("FlashBattleToNextWaypoint", &M::FlashBattleToNextWaypoint)
      .Property("CurrentState", &M::CurrentState)
      .Property("CurrentOperationMode", &M::CurrentOperationMode)
      .Property("IsMovingTeam", &M::IsMovingTeam)
      .Property("BattleDirection", &M::BattleDirection)
      .Property("TeamSoulActor", &M::TeamSoulActor)
      .Property("SummonTeam", &M::SummonTeam)
      .Property("HostageTeam", &M::HostageTeam)
      .Property("BossBattleHostageTeam", &M::BossBattleHostageTeam)
      .Property("Stratagem", &M::Stratagem)
      .Property("CrusadeGridID", &M::CrusadeGridID)
      .Property("CrusadeModule", &M::CrusadeModule)
      .Property("TaskValue", &M::TaskValue)
      .Property("TeachModeNPC", &M::TeachModeNPC)
      .Property("IsInTeachGuide", &M::IsInTeachGuide)
      .Property("BigSecretNodeID", &M::BigSecretNodeID)
      .Property("CurrentLevelId", &M::CurrentLevelId)
      .Property("IsPlayAgain", &M::IsPlayAgain)
      .Property("LeftReviveTimes", &M::LeftReviveTimes)
      .Property("PlayerHeroDieCount", &M::PlayerHeroDieCount)
      .Property(
          "ArenaEnemyData", [](M& m) { return m.ArenaEnemyData.ToJson(); },
          [](M& m, const zarn::io::Json& data) { m.ArenaEnemyData = zarn::io::JsonNode::FromJson(data); })
      .Property("PVPSimulatorEnemyIds", &M::PVPSimulatorEnemyIds)
      .Property("PVPSimulatorHostageCids", &M::PVPSimulatorHostageCids)
      .Property("PVPSimulatorPlayerPositionCIds", [](M& m) { return PositionRows(m.PVPSimulatorPlayerPositionCIds); },
                [](M& m, const std::vector<std::vector<int>>& rows) { SetPositionRows(m.PVPSimulatorPlayerPositionCIds, rows); })
      .Property("PVPSimulatorEnemyPositionCIds", [](M& m) { return PositionRows(m.PVPSimulatorEnemyPositionCIds); },
                [](M& m, const std::vector<std::vector<int>>& rows) { SetPositionRows(m.PVPSimulatorEnemyPositionCIds, rows); });
}

}  // namespace ZarnGamePlay
