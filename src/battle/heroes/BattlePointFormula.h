#pragma once
// The battle point: one number that rates a hero's strength from an attribute
// array (indices are HeroAttributes). Offence, defence and skills are each
// raised to the setting's exponent and multiplied; five weighted attributes and
// the talents' points are added.
//
// The formula is kept finite and non-negative whatever the data: its divisors
// (the attack cycle, 1 - dodge, 1 - damage reduction) are clamped to a small
// positive value and the bases of its powers to at least 0, and the result is
// clamped to [0, INT_MAX] (NaN gives 0), so no screen shows NaN or a negative
// rating for unusual attributes.
#include "records/vocabulary/HeroEnum.h"

#include <vector>

namespace ZarnGamePlay {

struct BattlePointInputs {
  HeroDamageTypes damageType{};
  float attackCycle = 0;     // the job skill action duration plus the record's attack interval
  float skillPoints = 0;     // the sum of the counted skills' battle points
  float talentPoints = 0;
  float exponent = 0;        // the setting battlePointAdjustMod
  float armorClassMod = 0;   // the setting armorClassMod1
  const std::vector<float>* attrWeights = nullptr;  // the setting battlePointAttrMod (5 weights; missing ones 0)
};

// The battle point of an attribute array, rounded to the nearest int, halves to even.
[[nodiscard]] int ComputeBattlePoint(const std::vector<float>& attributes, const BattlePointInputs& inputs);

}  // namespace ZarnGamePlay
