/*
 * Supplies the numbers for a skill's description, from the skill record it holds and from effect,
 * buff and condition records that it fetches by id. The results are filled by position, so the
 * order of the values in each return must follow the members of the struct in
 * SkillDescriptionSource.
 */
#include "records/skills/DescribedSkill.h"

#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "records/skills/SkillCondition.h"
#include "records/skills/SkillEffectItem.h"

namespace ZarnGamePlay {

// CDTime and its growth rate are passed on as the record has them; the level is not applied here.
SkillDescriptionSource::SkillBaseNumbers DescribedSkill::SkillBase() const {
  return {item_->TargetCount, item_->AttackRange, item_->EffectInterval,
          item_->EffectCount, item_->CDTime,      item_->CDTimeGrowRate};
}

SkillDescriptionSource::SkillEffectNumbers DescribedSkill::SkillEffect(int id) const {
  const SkillEffectItem effect = StaticConfigManager::GetInstance().GetSkillEffectItemByItemID(id);
  return {effect->TargetCount, effect->EffectDuration, effect->EffectCount};
}

SkillDescriptionSource::BuffNumbers DescribedSkill::Buff(int id) const {
  const BuffItem buff = StaticConfigManager::GetInstance().GetBuffItemByItemID(id);
  return {buff->BuffDuration, buff->EffectCount, buff->MaxLayers, buff->CanEffectiveCount, buff->Chance, buff->Effects};
}

SkillDescriptionSource::SkillConditionNumbers DescribedSkill::SkillCondition(int id) const {
  // The type needs its namespace because inside this class the plain name SkillCondition means the
  // method.
  const ZarnGamePlay::SkillCondition condition = StaticConfigManager::GetInstance().GetSkillConditionByItemID(id);
  return {condition->TargetCount, condition->ConditionValue, condition->Chance};
}

}  // namespace ZarnGamePlay
