/*
 * Answers the buff engine's questions about the battle in terms of actors. Carriers coming in are
 * turned into the actors behind them, the question goes to the condition checker, the battle
 * service or the giver's effect manager, and actors coming back are turned into carriers again.
 * The class keeps no state of its own in these methods.
 */
#include "battle/actors/ActorBuffBattleServices.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/SkillConditionChecker.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/skills/BuffGivingSkill.h"
#include "records/buffs/BuffItem.h"

namespace ZarnGamePlay {

namespace {

// Null comes back for a null carrier, for a carrier of another type and for one whose actor has
// gone.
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
  // Only the giver is required here. The target may be null and is passed on as such, unlike the
  // holder in IsBuffConditionReady.
  return giver && SkillConditionChecker::IsBuffEffectReady(conditionId, *giver, ActorOf(target));
}

bool ActorBuffBattleServices::IsClientBattle() const { return Actor::Services().Battle->IsClientBattle(); }

BuffCarrier* ActorBuffBattleServices::CurrentBoss() const {
  return ActorBuffCarrier::Of(Actor::Services().Battle->CurrentBossActor());
}

bool ActorBuffBattleServices::IsBattleModeB() const { return Actor::Services().Battle->IsBattleModeB(); }

std::vector<BuffCarrier*> ActorBuffBattleServices::GetBattleCampTargetsBySide(const BuffCarrier& view, bool enemies) const {
  const auto* own = dynamic_cast<const ActorBuffCarrier*>(&view);
  const Actor* viewer = own ? own->GetActor() : nullptr;
  if (!viewer) return {};
  std::vector<BuffCarrier*> camp;
  const BattleSide side = enemies ? BattleSide::Enemy : BattleSide::Player;
  for (Actor* actor : Actor::Services().Battle->GetBattleCampTargetsBySide(viewer->Side, side)) {
    // Actors without a buff carrier are left out, so the list can be shorter than the camp.
    if (ActorBuffCarrier* carrier = ActorBuffCarrier::Of(actor)) camp.push_back(carrier);
  }
  return camp;
}

void ActorBuffBattleServices::HandleEffectItems(BuffCarrier& attacker, const std::vector<int>& effectIds, BuffCarrier& target,
                                                const std::shared_ptr<BuffSkill>& skill, zarn::engine::Vector3 warHeadPos) {
  Actor* giver = ActorOf(&attacker);
  auto* effects = giver ? giver->GetComponent<SkillEffectManager>() : nullptr;
  // Without an actor or its effect manager, the base class handles the effects.
  if (!effects) return PoolBuffBattleServices::HandleEffectItems(attacker, effectIds, target, skill, warHeadPos);
  const auto* giving = dynamic_cast<const BuffGivingSkill*>(skill.get());
  // A skill that is not a BuffGivingSkill is passed on as null; the effects still run.
  effects->HandleEffectItems(effectIds, ActorOf(&target), giving ? giving->GetSkill() : nullptr, nullptr, warHeadPos, 0);
}

}  // namespace ZarnGamePlay
