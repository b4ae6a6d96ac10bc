// Births and revivals, deaths and moves of the server units.
#include "serverbattle/ServerUnitActions.h"

#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/actors/locomotion/Movable.h"
#include "battle/actors/locomotion/MovableBehaviour.h"
#include "battle/flow/BattleManager.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerTeamSoulActor.h"
#include "shell/CtrlUtilities.h"

#include <algorithm>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnGamePlay::Actor;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;

namespace {

constexpr const char* kSoulPrefix = "TeamSoulActor_";

// Takes both singletons once on entry to a handler and tests true only when both exist, so the
// code after the check can dereference either one.
struct Context {
  ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  BattleManager* coordinator = BattleManager::Instance.Get();
  explicit operator bool() const noexcept { return manager && coordinator; }
};

// The dynamic_cast yields null for a null actor and also for an actor that is not a ServerActor,
// so callers need only one test.
ServerActor* UnitOf(const BattleManager& coordinator, int actorId) {
  return dynamic_cast<ServerActor*>(coordinator.GetActorByActorId(actorId));
}

// Birth placement takes only x and z from the record; this supplies y, which is 0 while there is
// no team centre locator.
float LocatorHeight(const BattleManager& coordinator) {
  return coordinator.TeamCenterLocator ? coordinator.TeamCenterLocator->GetTransform().Position().y : 0.0f;
}

void AddOnce(std::vector<Actor*>& list, Actor& actor) {
  if (std::ranges::find(list, &actor) == list.end()) list.push_back(&actor);
}

}  // namespace

// --- the unit objects

ServerActor& ServerUnitActions::MakeUnitObject(const std::string& name, bool teamSoul) {
  SceneObject& object = SceneObject::Create(name);
  // The team soul carries its skills and target search but never moves.
  if (!teamSoul) object.AddComponent<zarn::engine::CharacterController>();
  // Both branches convert to ServerActor*, so the siblings below are added the same way for either
  // kind; InstantiateTeamSoul casts back to reach the soul's own methods.
  ServerActor* unit = teamSoul ? object.AddComponent<ServerTeamSoulActor>() : object.AddComponent<ServerActor>();
  object.AddComponent<ZarnGamePlay::FindAttackTargetsAI>();
  object.AddComponent<ZarnGamePlay::SkillEffectManager>();
  object.AddComponent<ZarnGamePlay::ActorSkillManager>();
  if (teamSoul) return *unit;
  object.AddComponent<AILocomotion::ActorMovement>();
  object.AddComponent<AILocomotion::Movable>();
  object.AddComponent<AILocomotion::Arrival>();
  return *unit;
}

// --- births

std::string ServerUnitActions::GetActorTag(Data::ActorBirthData& record, const ServerBattleManager& manager,
                                           const BattleManager& coordinator) {
  const int player = manager.Services().PlayerUid();
  const BattleTypes type = coordinator.CurrentBattleType();
  // MyCamp plays no part in PVP: ownership alone decides. With player uid 7, a record owned by 9
  // leaves here with Camp 2 and the tag "Enemy", whatever camp was sent.
  if (type == BattleTypes::PVP) {
    const bool own = record.OwnerUid == player;
    record.Camp = own ? 1 : 2;
    return own ? "Player" : "Enemy";
  }
  // In the own camp an owner uid of 0 means that no player owns the unit, which makes it an "Npc"
  // instead of an "Alliance" unit.
  if (record.Camp == manager.MyCamp) {
    if (record.OwnerUid == player) return "Player";
    return record.OwnerUid != 0 ? "Alliance" : "Npc";
  }
  // Only actor id 1 of an MPVE battle becomes the boss, and only when it is outside the own camp,
  // since that case has already returned.
  return type == BattleTypes::MPVE && record.ActorId == 1 ? "Boss" : "Enemy";
}

// Appends without looking for duplicates, so it must run once per unit; InstantiateActor ensures
// that by skipping revivals.
void ServerUnitActions::ArrangeActorsByUID(ServerBattleManager& manager, int uid, Actor& actor) {
  auto& teams = manager.TeamActors();
  auto team = teams.find(uid);
  if (team == teams.end()) {
    team = teams.emplace(uid, std::vector<Actor*>{}).first;
    team->second.reserve(5);
  }
  team->second.push_back(&actor);
}

void ServerUnitActions::InitActorRotation(SceneObject& object, const Data::ActorBirthData& record,
                                          const ServerBattleManager& manager, const BattleManager& coordinator) {
  // The unit must already stand at its birth position, because one of the cases below derives the
  // rotation from it.
  zarn::engine::Transform& transform = object.GetTransform();
  const bool ownCamp = record.Camp == manager.MyCamp;
  switch (coordinator.CurrentBattleType()) {
    case BattleTypes::MPVE:
      if (coordinator.CurrentBattleModule() == BattleModules::MPVE_Bounty) {
        // Without a locator a bounty unit keeps the rotation it has. With one, the own camp copies
        // the locator's rotation and the other camp gets it combined with a half turn about y.
        if (!coordinator.TeamCenterLocator) return;
        const Quaternion locator = coordinator.TeamCenterLocator->GetTransform().Rotation();
        transform.SetRotation(ownCamp ? locator : Quaternion::Euler(0, -180, 0) * locator);
      } else if (record.BirthAngle >= 0) {
        transform.SetRotation(Quaternion::Euler(0, record.BirthAngle, 0));
      } else if (ownCamp) {
        transform.SetRotation(ZarnAux::CtrlUtilities::LookRotationForXZ(Vector3::Zero(), transform.Position()));
      } else {
        transform.SetRotation(Quaternion::Euler(0, 180, 0));
      }
      return;
    case BattleTypes::PVP:
    // The side of x = 0 decides: a birth at x = -3 gets a yaw of 90, one at x = 3 or exactly 0
    // gets -90.
    case BattleTypes::RPVP: transform.SetRotation(Quaternion::Euler(0, record.PosX < 0 ? 90.0f : -90.0f, 0)); return;
    default: return;
  }
}

void ServerUnitActions::InstantiateActor(const Data::ActorBirthData& sent) {
  const Context c;
  if (!c) return;
  // An ItemId of -1 marks a team soul, which has its own tables and no tag, team list or revival.
  if (sent.ItemId == -1) return InstantiateTeamSoul(sent, *c.manager, *c.coordinator);
  // The PVP camps hold for this birth only; the stored record keeps the camp as sent.
  Data::ActorBirthData record = sent;
  // Must come before Birth and InitActorRotation, since in PVP it rewrites the Camp of the local
  // copy that both of them read.
  const std::string tag = GetActorTag(record, *c.manager, *c.coordinator);
  const Vector3 at(record.PosX, LocatorHeight(*c.coordinator), record.PosZ);
  const int player = c.manager->Services().PlayerUid();
  Actor* existing = c.coordinator->GetActorByActorId(record.ActorId);
  ServerActor* unit = dynamic_cast<ServerActor*>(existing);
  // The id belongs to an actor of another class. Returning here leaves that actor and every table
  // untouched.
  if (existing && !unit) {
    Log::Error("server battle: unit {} is not a server unit; its birth is not applied", record.ActorId);
    return;
  }
  // There is no revival flag in use: a birth whose actor id is already known counts as a revival
  // and reuses the existing object.
  const bool isRevive = unit != nullptr;
  if (isRevive) {
    unit->GetTransform().SetPosition(at);
    // Only the player's own revivals are counted, and each one takes the diamond and revive coin
    // balances anew.
    if (record.OwnerUid == player) {
      ++c.coordinator->ReviveCount;
      c.coordinator->DiamondBeforeBattle = c.manager->Services().PlayerDiamonds();
      c.coordinator->ReviveCoinBeforeBattle = c.manager->Services().InventoryCount(kReviveCoinItem);
    }
  } else {
    unit = &MakeUnitObject(tag + "_" + std::to_string(record.ActorId), false);
    unit->GetTransform().SetPosition(at);
    unit->Object().SetTag(tag);
  }
  SceneObject& object = unit->Object();
  object.SetName(tag + "_" + std::to_string(record.ActorId));
  // Revivals are in the lists already, and a unit with a positive SurvivalTime stays out of them.
  // A first birth with SurvivalTime 0 joins; one with 10 does not, though it still gets its flags
  // and its AllActors entry.
  const bool joinsTeams = !isRevive && record.SurvivalTime <= 0;
  if (tag == "Player") {
    unit->IsMyActor = true;
    if (joinsTeams) {
      c.coordinator->PlayerTeam.push_back(unit);
      ArrangeActorsByUID(*c.manager, record.OwnerUid, *unit);
    }
  } else if (tag == "Alliance") {
    unit->IsAlliance = true;
    if (joinsTeams) {
      c.coordinator->AllianceTeam.push_back(unit);
      ArrangeActorsByUID(*c.manager, record.OwnerUid, *unit);
    }
  } else if (tag == "Npc") {
    // Npcs join the alliance list but no list by uid, so the team circling, which walks
    // TeamActors, passes them by.
    if (joinsTeams) c.coordinator->AllianceTeam.push_back(unit);
  } else {
    // A revived enemy is not listed twice.
    AddOnce(c.manager->Enemies, *unit);
    if (tag == "Boss") c.coordinator->SetCurrentBossActor(unit);
  }
  // Registered before Birth, so a lookup by actor id made during Birth already finds the unit.
  c.coordinator->AllActors[record.ActorId] = unit;
  unit->Birth(record, isRevive);
  InitActorRotation(object, record, *c.manager, *c.coordinator);
}

void ServerUnitActions::InstantiateTeamSoul(const Data::ActorBirthData& record, ServerBattleManager& manager,
                                            BattleManager& coordinator) {
  // One soul per owner: a repeated record is dropped, not treated as a revival.
  if (manager.TeamSoulActors.contains(record.OwnerUid)) return;
  auto* soul = dynamic_cast<ServerTeamSoulActor*>(&MakeUnitObject(kSoulPrefix + std::to_string(record.OwnerUid), true));
  // MakeUnitObject is virtual, so an override may return another kind of unit; in that case
  // nothing is registered.
  if (!soul) return;
  // Both tables hold the soul before Birth and AwakenSoul run, so it can be found by owner or by
  // actor id from there on.
  manager.TeamSoulActors[record.OwnerUid] = soul;
  coordinator.AllActors[record.ActorId] = soul;
  soul->Birth(record);
  soul->AwakenSoul(record.OwnerUid);
  soul->AddFingerDragDelegate();
  soul->IsMyActor = record.OwnerUid == manager.Services().PlayerUid();
}

// --- deaths and moves

void ServerUnitActions::ActorDead(const Data::ActorDeadData& record) {
  const Context c;
  if (!c) return;
  if (ServerActor* unit = UnitOf(*c.coordinator, record.ActorId)) unit->SetActorDead();
}

void ServerUnitActions::ActorMove(const Data::ActorMoveData& record) {
  const Context c;
  if (!c) return;
  // A move that arrives after the unit's death is ignored, so a late report cannot set a dead unit
  // walking.
  if (ServerActor* unit = UnitOf(*c.coordinator, record.ActorId); unit && !unit->IsDead()) unit->StartMove(record);
}

void ServerUnitActions::ActorSimpleMove(const Data::ActorSimpleMoveData& record) {
  const Context c;
  if (!c) return;
  if (ServerActor* unit = UnitOf(*c.coordinator, record.ActorId); unit && !unit->IsDead()) unit->StartSimpleMove(record);
}

void ServerUnitActions::ActorStopMove(const Data::ActorStopMoveData& record) {
  const Context c;
  if (!c) return;
  // Unlike the moves, a stop is also passed on to a dead unit.
  if (ServerActor* unit = UnitOf(*c.coordinator, record.ActorId)) unit->StopMove(record);
}

void ServerUnitActions::SummonMove(const Data::SummonMove& record) {
  const Context c;
  if (!c) return;
  ServerActor* unit = UnitOf(*c.coordinator, record.ActorId);
  if (!unit || unit->IsDead()) return;
  // The reported position is taken whole, y included, unlike a birth, which uses the locator's
  // height. The unit then either heads for its target position or starts circling in its buff's
  // direction.
  unit->GetTransform().SetPosition(record.Pos);
  if (unit->BuffMovesToTarget) unit->TurnOnBattleState(Actor::InCheckPointBattleState::MovingToTargetPosition);
  else unit->StartAroundTarget(unit->MoveAroundBuffDirection);
}

// --- the units' side of the life cycle

void ServerUnitActions::StopAroundTarget(Actor& unit, float posX, float posZ) {
  // The interface hands over a plain Actor; one that is not a ServerActor is skipped without a
  // log.
  if (auto* server = dynamic_cast<ServerActor*>(&unit)) server->StopAroundTarget(posX, posZ);
}

void ServerUnitActions::StartTeamAround(int uid, const Data::TeamMoveData& state) {
  // Only the manager is needed here, so a missing coordinator does not prevent the circling.
  if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) StartAroundByTeamUID(*manager, uid, state);
}

void ServerUnitActions::InterruptSimpleMove(Actor& unit) {
  if (auto* server = dynamic_cast<ServerActor*>(&unit)) server->InterruptSimpleMove();
}

void ServerUnitActions::SleepSoul(ServerTeamSoulActor& soul) { soul.SleepSoul(); }

void ServerUnitActions::StartUpSkills(ServerTeamSoulActor& soul) { soul.StartUpSkills(); }

}  // namespace ZarnServerBattle
