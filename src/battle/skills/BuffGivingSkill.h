#pragma once
// A skill as the buff engine reads it: the skill that gave a buff, with its
// level, record id and whether its record lets it choose its target.
#include "battle/heroes/buffs/BuffSkill.h"

#include <memory>

namespace ZarnGamePlay {

class Skill;

class BuffGivingSkill final : public BuffSkill {
public:
  explicit BuffGivingSkill(std::shared_ptr<Skill> skill) : _skill(std::move(skill)) {}
  // The view of a skill; null for none.
  [[nodiscard]] static std::shared_ptr<BuffSkill> Of(std::shared_ptr<Skill> skill);

  [[nodiscard]] int Level() const override;
  [[nodiscard]] int ItemID() const override;
  [[nodiscard]] bool CanChooseTarget() const override;
  [[nodiscard]] int ReleaseType() const override;
  [[nodiscard]] bool IsReady() const override;
  void SetSkillToReady() override;
  void ChangeSkillLeftCD(int valueType, float value) override;
  void SetCastCount(int count) override;
  [[nodiscard]] const std::shared_ptr<Skill>& GetSkill() const noexcept { return _skill; }

private:
  std::shared_ptr<Skill> _skill;
};

}  // namespace ZarnGamePlay
