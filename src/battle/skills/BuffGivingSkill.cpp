#include "battle/skills/BuffGivingSkill.h"

#include "battle/skills/Skill.h"

namespace ZarnGamePlay {

std::shared_ptr<BuffSkill> BuffGivingSkill::Of(std::shared_ptr<Skill> skill) {
  return skill ? std::make_shared<BuffGivingSkill>(std::move(skill)) : nullptr;
}

int BuffGivingSkill::Level() const { return _skill ? _skill->Level() : 1; }

int BuffGivingSkill::ItemID() const { return _skill ? _skill->Item->ItemID : 0; }

bool BuffGivingSkill::CanChooseTarget() const { return _skill && _skill->Item->CanChooseTarget; }

int BuffGivingSkill::ReleaseType() const { return _skill ? static_cast<int>(_skill->Item->ReleaseType) : 0; }

bool BuffGivingSkill::IsReady() const { return !_skill || _skill->IsReady; }

void BuffGivingSkill::SetSkillToReady() {
  if (_skill) _skill->SetSkillToReady();
}

void BuffGivingSkill::ChangeSkillLeftCD(int valueType, float value) {
  if (_skill) _skill->ChangeSkillLeftCD(valueType, value);
}

void BuffGivingSkill::SetCastCount(int count) {
  if (_skill) _skill->CastCount = count;
}

}  // namespace ZarnGamePlay
