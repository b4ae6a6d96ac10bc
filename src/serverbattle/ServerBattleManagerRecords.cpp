// What each report record drives: its kind chooses the handler, which parses
// the record and hands it on (to the server units for the unit kinds).
#include "serverbattle/ServerBattleManager.h"

#include "platform/engine/Log.h"
#include "serverbattle/ServerUnitHandlers.h"

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::io::Json;
using Kind = BattleActionTypes;

// Turns a raw record into its typed form. On failure it logs the reason and returns nothing, so
// callers just test the result and one bad record does not stop the ones after it.
template <class R>
std::optional<R> ServerBattleManager::Parse(const Json& item) {
  std::string why;
  std::optional<R> record = ParseRecord<R>(item, CurrentReportPositions(), &why);
  if (!record) {
    // The head is read again on its own so the log can name the record even though its body
    // failed; if the head is unreadable too, id and kind are logged as 0.
    const auto head = ReadReportHead(item);
    const int kind = head ? head->kind : 0;
    Log::Error("server battle: record {} of kind {} ({}) under key {} is malformed ({}); it is not applied",
               head ? head->id : 0, kind, BattleActionName(static_cast<Kind>(kind)), _currentAnalysisReportKey, why);
  }
  return record;
}

namespace {

// A pointer to a unit handler taking one record type. Its parameter lets the compiler work out
// which record to parse from the handler alone.
template <class R>
using UnitHandler = void (ServerUnitHandlers::*)(const R&);

}  // namespace

// Dispatches one record by its kind. The key's time is needed only by ActorAroundMove, which is
// why that case is written out and does not use the shared lambda.
void ServerBattleManager::ExecuteRecord(const Json& record, int kind, float keyTime) {
  // A parsed record of kind R goes to the units' handler.
  const auto units = [this, &record]<class R>(UnitHandler<R> handler) {
    // Passing &U::ActorDead, for example, fixes R as that handler's record type, so the parser and
    // the handler cannot disagree. A malformed record ends here.
    if (const auto parsed = Parse<R>(record)) (units_.get()->*handler)(*parsed);
  };
  using U = ServerUnitHandlers;
  switch (static_cast<Kind>(kind)) {
    // Births, like the section, state, preparation and end kinds below, go to the manager's own
    // methods with the raw record, because they change the battle as a whole and not just a unit.
    case Kind::ActorBirth: return OnActorBirth(record);
    case Kind::ActorDead: return units(&U::ActorDead);
    case Kind::ActorMove: return units(&U::ActorMove);
    case Kind::ActorReleaseSkill: return units(&U::ActorReleaseSkill);
    case Kind::BuffAdd: return units(&U::ActorAddBuff);
    case Kind::BuffEffect: return units(&U::ActorEffectBuff);
    case Kind::BuffDelete: return units(&U::ActorDeleteBuff);
    case Kind::ActorAroundMove:
      if (const auto parsed = Parse<Data::ActorAroundMoveData>(record)) units_->ActorAroundMove(*parsed, keyTime);
      return;
    case Kind::TeamCenterPos: return units(&U::ConfigTeamsCenterPos);
    case Kind::ConfirmDefaultTarget: return units(&U::ConfirmDefaultTarget);
    case Kind::ActorSimpleMove: return units(&U::ActorSimpleMove);
    case Kind::UpdateHP: return units(&U::UpdateActorHP);
    case Kind::InstantiateBullet: return units(&U::InstantiateBullets);
    case Kind::ShowSkillEffect: return units(&U::ShowSkillEffect);
    case Kind::HideSkillEffect: return units(&U::HideSkillEffect);
    case Kind::ChangeSkillTarget: return units(&U::ChangeSkillTarget);
    case Kind::ChangeBulletTarget: return units(&U::ChangeBulletTarget);
    case Kind::ActorStopMove: return units(&U::ActorStopMove);
    case Kind::ActorStopAttack: return units(&U::ActorStopAttack);
    case Kind::ControlSkillEffect: return units(&U::ControlSkillEffect);
    case Kind::UpdateActorShieldValue: return units(&U::UpdateActorShieldValue);
    case Kind::SummonMove: return units(&U::SummonMove);
    case Kind::UpdateCKL: return units(&U::UpdateCKL);
    case Kind::ImmuneBuff: return units(&U::ImmuneBuff);
    case Kind::StartNextSection: return StartNextSection(record);
    case Kind::ServerBattleState: return SetServerBattleState(record);
    case Kind::PrepareInitialDataComplete: return PrepareInitialDataComplete(record);
    case Kind::BattleEnd: return ExcuteBattleEndReport(&record);
    // None and any number without a case both leave the switch and reach the warning. There is no
    // default label, so a compiler can still warn about an enumerator left out.
    case Kind::None: break;
  }
  Log::Warning("server battle: a record of kind {} under key {} has no handler; it is skipped", kind,
               _currentAnalysisReportKey);
}

// A birth record is kept in AllActorsData (replacing the unit's earlier one)
// before the units see it; a battle keeps at most kMaxActors units.
void ServerBattleManager::OnActorBirth(const Json& item) {
  auto record = Parse<Data::ActorBirthData>(item);
  if (!record) return;
  // The limit applies only to new ids. In a full battle, a repeated birth of a known unit still
  // replaces its record.
  if (!AllActorsData.contains(record->ActorId) && AllActorsData.size() >= kMaxActors) {
    Log::Error("server battle: the battle has {} units already; the birth of unit {} is not applied", kMaxActors,
               record->ActorId);
    return;
  }
  AllActorsData[record->ActorId] = *record;
  // Counts applied births, not units: a unit born twice adds 2 here but holds one entry in
  // AllActorsData.
  ++_appliedBirths;
  units_->InstantiateActor(*record);
}

// The body of Parse is visible only in this source file, so callers elsewhere need these
// instantiations to link. The types used by ExecuteRecord and OnActorBirth are instantiated by
// their use above.
template std::optional<ServerBattleData::StartNextSectionData> ServerBattleManager::Parse(const Json&);
template std::optional<ServerBattleData::ServerBattleStateData> ServerBattleManager::Parse(const Json&);
template std::optional<ServerBattleData::BattleEndData> ServerBattleManager::Parse(const Json&);

}  // namespace ZarnServerBattle
