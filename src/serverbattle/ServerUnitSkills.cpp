// The skill releases, target changes, bullets, hit points, shields, buffs,
// CKL gauges and immunity marks of the server units.
#include "serverbattle/ServerUnitActions.h"

#include "battle/actors/ActorServices.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBuffManager.h"

namespace ZarnServerBattle {

using ZarnGamePlay::Actor;
using ZarnGamePlay::BattleManager;

namespace {

// The unit of an id; null without a coordinator or such a unit.
ServerActor* UnitOf(int actorId) {
  // The coordinator is looked up on each call instead of being kept, so a record that arrives
  // while no battle manager exists is simply dropped.
  const BattleManager* coordinator = BattleManager::Instance.Get();
  // An actor that exists but is not a ServerActor also gives null, because the cast lets only
  // server units through.
  return coordinator ? dynamic_cast<ServerActor*>(coordinator->GetActorByActorId(actorId)) : nullptr;
}

// Keeps the base Actor type, so an attacker or target may be an actor that is not a server unit.
// Callers pass a null result on to the unit instead of dropping the record.
Actor* AnyActor(int actorId) {
  const BattleManager* coordinator = BattleManager::Instance.Get();
  return coordinator ? coordinator->GetActorByActorId(actorId) : nullptr;
}

// Handlers built on this drop a record whose unit is already dead; those built on UnitOf still
// apply it.
ServerActor* LivingUnitOf(int actorId) {
  ServerActor* unit = UnitOf(actorId);
  return unit && !unit->IsDead() ? unit : nullptr;
}

// The buff mirror of a living unit; null when there is none.
ServerBuffManager* LivingMirrorOf(int actorId) {
  ServerActor* unit = LivingUnitOf(actorId);
  return unit ? unit->GetServerBuffManager() : nullptr;
}

// The one ShieldType that UpdateActorShieldValue sends to a method of its own.
constexpr int kSuckCureShield = 3;
// The generic immunity hint.
constexpr int kNormalImmunity = -1;

}  // namespace

void ServerUnitActions::ActorReleaseSkill(const Data::ActorReleaseSkillData& record) {
  ServerActor* unit = LivingUnitOf(record.ActorId);
  if (!unit) return;
  // Set before ReleaseSkill, so that the unit already holds this record's rotation target while
  // the release runs.
  unit->RotateTargetUID = record.RotateTargetUID;
  unit->ReleaseSkill(record);
}

void ServerUnitActions::ChangeSkillTarget(const Data::ChangeSkillTarget& record) {
  // Uses UnitOf, so the targets of a current skill can still change after its unit has died.
  if (ServerActor* unit = UnitOf(record.ActorId)) unit->ChangeCurrentSkillTargets(record);
}

void ServerUnitActions::ConfirmDefaultTarget(const Data::DefaultTargetData& record) {
  // An unknown TargetId reaches the unit as a null target; only a missing or dead unit drops the
  // record.
  if (ServerActor* unit = LivingUnitOf(record.ActorId)) unit->SetDefaultTarget(AnyActor(record.TargetId));
}

void ServerUnitActions::ActorStopAttack(const Data::ActorStopAttackData& record) {
  if (ServerActor* unit = LivingUnitOf(record.ActorId)) unit->StopAttack();
}

void ServerUnitActions::InstantiateBullets(const Data::BulletData& record) {
  // A dead unit still gets its bullets, as the lookup does not ask whether it lives.
  if (ServerActor* unit = UnitOf(record.ActorId)) unit->InstantiateBullets(record);
}

void ServerUnitActions::ChangeBulletTarget(const Data::ChangeBulletTarget& record) {
  // The bullet is addressed by its own key through the warhead service, so no unit has to be found
  // first.
  Actor::Services().Warheads->ChangeBulletTarget(record.BulletKey, record.LockedTargets);
}

// Hit points and shields are applied to dead units too.
void ServerUnitActions::UpdateActorHP(const Data::UpdateHPData& record) {
  if (ServerActor* unit = UnitOf(record.ActorId))
    unit->GetDamage(record.Damage, record.HP, AnyActor(record.AttackerId), ZarnGamePlay::DamageResultTypes::Normal,
                    ZarnGamePlay::BuffEffectType::None);
}

void ServerUnitActions::UpdateActorShieldValue(const Data::UpdateShieldHPData& record) {
  ServerActor* unit = UnitOf(record.ActorId);
  if (!unit) return;
  Actor* attacker = AnyActor(record.AttackerId);
  // Type 3 goes to UpdateSuckCureShieldData, which is not given the type; another type, say 1,
  // goes to GetShieldDamage with the type as its last argument.
  if (record.ShieldType == kSuckCureShield) unit->UpdateSuckCureShieldData(record.Damage, record.HP, attacker);
  else unit->GetShieldDamage(record.Damage, record.HP, attacker, ZarnGamePlay::DamageResultTypes::Normal, record.ShieldType);
}

// --- buffs, CKL gauges and immunity marks

void ServerUnitActions::ActorAddBuff(const Data::ActorAddBuffData& record) {
  if (ServerBuffManager* mirror = LivingMirrorOf(record.ActorId)) mirror->AddBuff(record);
}

void ServerUnitActions::ActorEffectBuff(const Data::ActorEffectBuffData& record) {
  if (ServerBuffManager* mirror = LivingMirrorOf(record.ActorId)) mirror->EffectBuff(record);
}

void ServerUnitActions::ActorDeleteBuff(const Data::ActorDeleteBuffData& record) {
  if (ServerBuffManager* mirror = LivingMirrorOf(record.ActorId)) mirror->DeleteBuff(record);
}

void ServerUnitActions::UpdateCKL(const Data::UpdateCKL& record) {
  ServerActor* unit = LivingUnitOf(record.ActorId);
  // The hero is checked as well as the unit. The gauge is set to the record's value, not raised by
  // it, so applying a record twice leaves the same result.
  if (unit && unit->GetHero()) unit->GetHero()->CKLValue = static_cast<float>(record.CKL);
}

void ServerUnitActions::ImmuneBuff(const Data::ImmuneBuffData& record) {
  // Only the unit's id is taken from the record; the hint shown is the generic one, whatever buff
  // was resisted.
  if (ServerActor* unit = LivingUnitOf(record.ActorId)) unit->ShowImmuneBuffFloating(kNormalImmunity);
}

// Each entry is [buff id, attacker actor id, layers]; a shorter one is skipped.
void ServerUnitActions::AddBirthBuffs(Actor& unit, const std::vector<std::vector<int>>& buffs) {
  // The pointer form of the cast gives null for another kind of actor, where the reference form
  // would throw.
  auto* server = dynamic_cast<ServerActor*>(&unit);
  ServerBuffManager* mirror = server ? server->GetServerBuffManager() : nullptr;
  if (!mirror) return;
  for (const std::vector<int>& buff : buffs) {
    // Checked before the three reads below; values after the third are ignored.
    if (buff.size() < 3) {
      zarn::engine::Log::Error("server unit {}: a birth buff of {} values instead of 3 is skipped", unit.ActorId,
                               buff.size());
      continue;
    }
    // An entry {1201, 7, 2} adds buff 1201 from attacker 7 with 2 layers, at level 0.
    mirror->DoAddBuffJob(buff[0], buff[1], buff[2], 0);
  }
}

}  // namespace ZarnServerBattle
