#pragma once
// The battle-flow types that the map records carry: how the next wave of a path
// enters (SubSectionType, SubSectionInfo) and the kinds of star condition.
#include <cstdint>

namespace ZarnGamePlay {

enum class SubSectionType : std::int32_t {
  None = 0,
  Time = 1,
  LeftCount = 2,
  LocalBattle = 3,
};

// One battle sub-section (wave) of a path: when it enters, and after what value
// (a time, a count of enemies left). Zeroed, it is None with value 0.
struct SubSectionInfo {
  int Type = 0;  // a SubSectionType code
  float TypeValue = 0;

  friend bool operator==(const SubSectionInfo&, const SubSectionInfo&) = default;
};

enum class BattleStarRuleTypes : std::int32_t {
  None = 0,
  MissionComplete = 1,
  Time_Limited = 2,
  Hero_Death_Count_Limited = 3,
  Revive_Count_Limited = 4,
  Hostage_Death_Count_Limited = 5,
  Thief_Escape_Count_Limited = 6,
  Boss_HP_Limited = 7,
};

}  // namespace ZarnGamePlay
