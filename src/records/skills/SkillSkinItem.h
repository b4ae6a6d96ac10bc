#pragma once
// The presentation of a skill for one hero skin (table "skill_base_skin"): its
// action templates and target-warning effects.
#include "records/TextRows.h"
#include "records/ValueRecord.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

struct SkillSkinItemData {
  int ItemID = 0;
  std::vector<std::string> SkillAction;
  TextRows TargetWaringEffect;
};

class SkillSkinItem : public ValueRecord<SkillSkinItemData> {
public:
  SkillSkinItem() = default;
  explicit SkillSkinItem(int id);
};

}  // namespace ZarnGamePlay
