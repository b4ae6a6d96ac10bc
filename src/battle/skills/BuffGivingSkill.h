#pragma once
// A skill as the buff engine reads it: the skill that gave a buff, with its
// level, record id and whether its record lets it choose its target. Every
// skill holds its own view, and a shared view shares the skill's ownership, so
// handing one to a buff costs no allocation and keeps the skill alive.
#include "battle/heroes/buffs/BuffSkill.h"

#include <memory>

namespace ZarnGamePlay {

class Skill;

class BuffGivingSkill final : public BuffSkill {
public:
  explicit BuffGivingSkill(Skill& skill) noexcept : _skill(&skill) {}
  BuffGivingSkill(const BuffGivingSkill&) = delete;
  BuffGivingSkill& operator=(const BuffGivingSkill&) = delete;
  // The view of a skill, owning the skill; null for none.
  [[nodiscard]] static std::shared_ptr<BuffSkill> Of(const std::shared_ptr<Skill>& skill);

  [[nodiscard]] int Level() const override;
  [[nodiscard]] int ItemID() const override;
  [[nodiscard]] bool CanChooseTarget() const override;
  [[nodiscard]] int ReleaseType() const override;
  [[nodiscard]] bool IsReady() const override;
  void SetSkillToReady() override;
  void ChangeSkillLeftCD(int valueType, float value) override;
  void SetCastCount(int count) override;
  [[nodiscard]] const Skill& Given() const noexcept { return *_skill; }
  [[nodiscard]] std::shared_ptr<Skill> GetSkill() const;

private:
  Skill* _skill;
};

}  // namespace ZarnGamePlay
