#pragma once
// What the buff engine reads of the skill that gave a buff. Skills stand above
// the hero core, so the skills module hands its Skill in through this view.
namespace ZarnGamePlay {

class BuffSkill {
public:
  virtual ~BuffSkill() = default;
  // The skill's level; it scales most effect values.
  [[nodiscard]] virtual int Level() const = 0;
  [[nodiscard]] virtual int ItemID() const = 0;
  // The skill's record lets it choose its target (an initiative skill).
  [[nodiscard]] virtual bool CanChooseTarget() const = 0;
  // The skill's release type (1 the normal attack); 0 when unknown.
  [[nodiscard]] virtual int ReleaseType() const { return 0; }

  // --- the cool-down, for the rows that act on the carrier's skills (a view
  // without a clock keeps these defaults: ready, and nothing changes)
  [[nodiscard]] virtual bool IsReady() const { return true; }
  virtual void SetSkillToReady() {}
  // valueType 1: `value` seconds off the time left; 2: a share of the current cool-down.
  virtual void ChangeSkillLeftCD(int valueType, float value) {}
  virtual void SetCastCount(int count) {}
};

}  // namespace ZarnGamePlay
