#include "battle/actors/ActorBuffBattleServices.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/SkillConditionChecker.h"
#include "records/buffs/BuffItem.h"

namespace ZarnGamePlay {

namespace {

Actor* ActorOf(BuffCarrier* carrier) {
  auto* actorCarrier = dynamic_cast<ActorBuffCarrier*>(carrier);
  return actorCarrier ? actorCarrier->GetActor() : nullptr;
}

}  // namespace

bool ActorBuffBattleServices::IsBuffConditionReady(const BuffItem& item, BuffCarrier* attacker, BuffCarrier* carrier) const {
  Actor* giver = ActorOf(attacker);
  Actor* holder = ActorOf(carrier);
  return giver && holder && SkillConditionChecker::IsBuffConditionReady(*item, *giver, *holder);
}

bool ActorBuffBattleServices::IsBuffEffectReady(int conditionId, BuffCarrier* attacker, BuffCarrier* target) const {
  Actor* giver = ActorOf(attacker);
  return giver && SkillConditionChecker::IsBuffEffectReady(conditionId, *giver, ActorOf(target));
}

bool ActorBuffBattleServices::IsClientBattle() const { return Actor::Services().Battle->IsClientBattle(); }

BuffCarrier* ActorBuffBattleServices::CurrentBoss() const {
  return ActorBuffCarrier::Of(Actor::Services().Battle->CurrentBossActor());
}

}  // namespace ZarnGamePlay
