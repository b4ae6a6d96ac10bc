// The skill releases, target changes, bullets, hit points and shields of the
// server units.
#include "serverbattle/ServerUnitActions.h"

#include "battle/actors/ActorServices.h"
#include "battle/flow/BattleManager.h"
#include "serverbattle/ServerActor.h"

namespace ZarnServerBattle {

using ZarnGamePlay::Actor;
using ZarnGamePlay::BattleManager;

namespace {

// The unit of an id; null without a coordinator or such a unit.
ServerActor* UnitOf(int actorId) {
  const BattleManager* coordinator = BattleManager::Instance.Get();
  return coordinator ? dynamic_cast<ServerActor*>(coordinator->GetActorByActorId(actorId)) : nullptr;
}

Actor* AnyActor(int actorId) {
  const BattleManager* coordinator = BattleManager::Instance.Get();
  return coordinator ? coordinator->GetActorByActorId(actorId) : nullptr;
}

ServerActor* LivingUnitOf(int actorId) {
  ServerActor* unit = UnitOf(actorId);
  return unit && !unit->IsDead() ? unit : nullptr;
}

constexpr int kSuckCureShield = 3;

}  // namespace

void ServerUnitActions::ActorReleaseSkill(const Data::ActorReleaseSkillData& record) {
  ServerActor* unit = LivingUnitOf(record.ActorId);
  if (!unit) return;
  unit->RotateTargetUID = record.RotateTargetUID;
  unit->ReleaseSkill(record);
}

void ServerUnitActions::ChangeSkillTarget(const Data::ChangeSkillTarget& record) {
  if (ServerActor* unit = UnitOf(record.ActorId)) unit->ChangeCurrentSkillTargets(record);
}

void ServerUnitActions::ConfirmDefaultTarget(const Data::DefaultTargetData& record) {
  if (ServerActor* unit = LivingUnitOf(record.ActorId)) unit->SetDefaultTarget(AnyActor(record.TargetId));
}

void ServerUnitActions::ActorStopAttack(const Data::ActorStopAttackData& record) {
  if (ServerActor* unit = LivingUnitOf(record.ActorId)) unit->StopAttack();
}

void ServerUnitActions::InstantiateBullets(const Data::BulletData& record) {
  if (ServerActor* unit = UnitOf(record.ActorId)) unit->InstantiateBullets(record);
}

void ServerUnitActions::ChangeBulletTarget(const Data::ChangeBulletTarget& record) {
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
  if (record.ShieldType == kSuckCureShield) unit->UpdateSuckCureShieldData(record.Damage, record.HP, attacker);
  else unit->GetShieldDamage(record.Damage, record.HP, attacker, ZarnGamePlay::DamageResultTypes::Normal, record.ShieldType);
}

}  // namespace ZarnServerBattle
