#pragma once
// The particle effect of a skill effect for one hero skin (table
// "skill_effect_skin").
#include "records/ValueRecord.h"

#include <string>

namespace ZarnGamePlay {

struct SkillEffectSkinItemData {
  int ItemID = 0;
  std::string ParticleURL;
};

class SkillEffectSkinItem : public ValueRecord<SkillEffectSkinItemData> {
public:
  SkillEffectSkinItem() = default;
  explicit SkillEffectSkinItem(int id);
};

}  // namespace ZarnGamePlay
