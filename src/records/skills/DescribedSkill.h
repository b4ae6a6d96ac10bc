#pragma once
// A skill as its description sees it: a skill record at a level, with the
// skill's current sing and guide durations. The records that its description
// rows name come from the record cache. The battle's skill object hands one of
// these to DescriptionFormatter::SkillDescFormat.
#include "records/skills/SkillItem.h"

#include "config/DescriptionFormatter.h"

namespace ZarnGamePlay {

class DescribedSkill final : public SkillDescriptionSource {
public:
  DescribedSkill(SkillItem item, int level, float singDuration, float guideDuration) noexcept
      : item_(std::move(item)), level_(level), singDuration_(singDuration), guideDuration_(guideDuration) {}

  [[nodiscard]] int Level() const override { return level_; }
  [[nodiscard]] float SingDuration() const override { return singDuration_; }
  [[nodiscard]] float GuideDuration() const override { return guideDuration_; }
  [[nodiscard]] std::span<const std::vector<std::string>> DescriptionRows() const override {
    return item_->DescComCalParams;
  }
  [[nodiscard]] SkillBaseNumbers SkillBase() const override;

  [[nodiscard]] SkillEffectNumbers SkillEffect(int id) const override;
  [[nodiscard]] BuffNumbers Buff(int id) const override;
  [[nodiscard]] SkillConditionNumbers SkillCondition(int id) const override;

private:
  SkillItem item_;
  int level_;
  float singDuration_;
  float guideDuration_;
};

}  // namespace ZarnGamePlay
