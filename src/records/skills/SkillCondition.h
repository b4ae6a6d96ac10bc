#pragma once
// One condition that a skill or buff checks before it triggers (table
// "skill_condition"): a value compared on a number of targets of a side, with
// a chance. ConditionType holds a SkillEffectiveCondition code.
#include "records/ValueRecord.h"

#include <vector>

namespace ZarnGamePlay {

struct SkillConditionData {
  int ConditionID = 0;
  int TargetSide = 0;
  int TargetCount = 0;
  std::vector<std::vector<int>> TargetType;
  int ConditionType = 0;
  double ConditionValue = 0;
  float Chance = 0;
};

class SkillCondition : public ValueRecord<SkillConditionData> {
public:
  SkillCondition() = default;
  explicit SkillCondition(int id);
};

}  // namespace ZarnGamePlay
