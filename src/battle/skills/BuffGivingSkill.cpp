/*
 * Passes the buff engine's calls on to one Skill through a plain pointer, so a view must not
 * outlive its skill; the pointers made by Of see to that by owning the skill.
 */
#include "battle/skills/BuffGivingSkill.h"

#include "battle/skills/Skill.h"

namespace ZarnGamePlay {

std::shared_ptr<BuffSkill> BuffGivingSkill::Of(const std::shared_ptr<Skill>& skill) {
  // Shares the skill's own count: the view is a member of the skill.
  return skill ? std::shared_ptr<BuffSkill>(skill, &skill->BuffView()) : nullptr;
}

// Needs a skill that a shared_ptr already holds; shared_from_this throws std::bad_weak_ptr
// otherwise.
std::shared_ptr<Skill> BuffGivingSkill::GetSkill() const { return _skill->shared_from_this(); }

int BuffGivingSkill::Level() const { return _skill->Level(); }

int BuffGivingSkill::ItemID() const { return _skill->Item->ItemID; }

bool BuffGivingSkill::CanChooseTarget() const { return _skill->Item->CanChooseTarget; }

int BuffGivingSkill::ReleaseType() const { return static_cast<int>(_skill->Item->ReleaseType); }

bool BuffGivingSkill::IsReady() const { return _skill->IsReady; }

void BuffGivingSkill::SetSkillToReady() { _skill->SetSkillToReady(); }

void BuffGivingSkill::ChangeSkillLeftCD(int valueType, float value) { _skill->ChangeSkillLeftCD(valueType, value); }

void BuffGivingSkill::SetCastCount(int count) { _skill->CastCount = count; }

}  // namespace ZarnGamePlay
