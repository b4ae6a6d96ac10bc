/*
 * Filters an actor's skills in stages: readiness and operation mode first, then priority order,
 * then the movement and condition checks in MayFire. Castable and buff queries both collect into
 * _skills, so each begins by clearing it and neither may run in the middle of the other.
 * ReserveFor belongs before both, because clearing a list keeps the room it already has.
 */
#include "battle/actors/TriggerSkillAI.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/SkillConditionChecker.h"
#include "battle/heroes/HeroBattleFacts.h"
#include "battle/skills/Skill.h"
#include "platform/engine/StableSort.h"

#include <algorithm>

namespace ZarnGamePlay {

TriggerSkillAI::SkillList TriggerSkillAI::_skills;
TriggerSkillAI::SkillList TriggerSkillAI::_buffSkills;

// The side is tested first, so enemies stay automatic in the teaching module too; the actor type
// plays no part in the choice.
OperationModes TriggerSkillAI::GetOperationMode(BattleSide side, ActorType) {
  if (side == BattleSide::Enemy) return OperationModes::Automatic;
  const ActorBattleServices& battle = *Actor::Services().Battle;
  if (battle.CurrentBattleModule() == static_cast<int>(BattleModules::PVE_Teach)) return OperationModes::Manually;
  return static_cast<OperationModes>(battle.CurrentOperationMode());
}

// Priorities 30 and 10 give -1, which the sort in GetTriggerSkill reads as "goes before".
int TriggerSkillAI::SortSkillBytPriority(const Skill& first, const Skill& second) {
  if (first.Item->Priority > second.Item->Priority) return -1;
  if (first.Item->Priority < second.Item->Priority) return 1;
  return 0;
}

bool TriggerSkillAI::MayFire(Actor& actor, const Skill& skill) {
  if (actor.IsTurnedOn(Actor::InCheckPointBattleState::MovingAroundTarget) && !skill.Item->CanMoveAttack) return false;
  return skill.Item->Conditions.empty() || SkillConditionChecker::IsSkillConditionReady(*skill.Item, actor);
}

// _skills gathers castable skills in one query and buff skills in the other, so the sum covers
// both: 4 castable and 3 buff skills make room for 7 in each list.
void TriggerSkillAI::ReserveFor(Actor& actor) {
  const ActorSkillManager* manager = ActorSkillManager::Of(actor);
  if (!manager) return;
  const std::size_t count = manager->Skills().size() + manager->BuffSkills().size();
  _skills.reserve(count);
  _buffSkills.reserve(count);
}

std::shared_ptr<Skill> TriggerSkillAI::GetTriggerSkill(Actor& actor, std::span<const Skill* const> released) {
  _skills.clear();
  const ActorSkillManager* manager = ActorSkillManager::Of(actor);
  if (!manager) return nullptr;
  const OperationModes mode = GetOperationMode(actor.Side, actor.Type);
  for (const auto& [id, skill] : manager->Skills()) {
    if (!skill || !skill->IsReady) continue;
    if (std::find(released.begin(), released.end(), skill.get()) != released.end()) continue;
    // Manual mode lets only passive skills through and automatic mode lets all through; None
    // matches neither test, so the result is null.
    if ((mode == OperationModes::Manually && skill->Item->ReleaseType == SkillReleaseTypes::PassiveSkill) ||
        mode == OperationModes::Automatic)
      _skills.push_back(skill);
  }
  // Equal priorities keep table order, so the choice is the same in every run.
  zarn::engine::StableSort(_skills.begin(), _skills.end(),
                           [](const auto& a, const auto& b) { return SortSkillBytPriority(*a, *b) < 0; });
  // Conditions are checked after sorting and only until one skill passes, so a blocked skill of
  // high priority gives way to the next.
  for (const auto& skill : _skills)
    if (MayFire(actor, *skill)) return skill;
  return nullptr;
}

const TriggerSkillAI::SkillList& TriggerSkillAI::GetTriggerBuffSkills(Actor& actor, SkillTriggerCondition condition) {
  _skills.clear();
  _buffSkills.clear();
  const ActorSkillManager* manager = ActorSkillManager::Of(actor);
  if (!manager) return _buffSkills;
  for (const auto& [id, skill] : manager->BuffSkills())
    if (skill && skill->IsReady) _skills.push_back(skill);
  for (const auto& skill : _skills)
    if (skill->Item->TriggerCondition == condition && MayFire(actor, *skill)) _buffSkills.push_back(skill);
  return _buffSkills;
}

}  // namespace ZarnGamePlay
