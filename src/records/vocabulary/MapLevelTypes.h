#pragma once
// The game mode of a map level: the `type` column of "map_base". There are no
// 12, 29 and 30; table cells are taken as these codes unchecked, so other
// values occur too (IsMapLevelType tells them apart).
#include <cstdint>

namespace ZarnGamePlay {

enum class MapLevelTypes : std::int32_t {
  None = 0,
  Map_General = 1,
  Map_Elite = 2,
  Map_Arena = 3,
  Map_Team_Instance = 4,
  Map_Team3p_Instance = 5,
  Map_Secret = 6,
  Map_Crusade_Monster = 7,
  Map_Crusade_Hero = 8,
  Map_Training = 9,
  Map_Resources = 10,
  Map_BossChallenge = 11,
  Map_EndlessChallenge = 13,
  Map_AllianceBoss = 14,
  Map_RPVP = 15,
  Map_Race = 16,
  Map_Profession = 17,
  Map_Teach = 18,
  Map_DareArea = 19,
  Map_World_Boss = 20,
  Map_UltimateTraining = 21,
  Map_RaceChallenge = 22,
  Map_AllianceTeam = 23,
  Map_HolyTemple = 24,
  Map_Festival = 25,
  Map_MPVP = 26,
  Map_RichMan = 27,
  Map_AlliancePVP = 28,
  Map_TalentTemple = 31,
  Map_XPTemple = 32,
  Map_Spiling = 33,
  Map_EndlessTower = 34,
  Map_Bounty = 35,
  Map_RunningHero = 36,
  Map_AllianceBattle = 37,
  Map_Team5p_Instance = 38,
  Map_Team5p_Challenge = 39,
  Map_Chaos = 40,
};

// Whether the code is one of the enumeration's values.
[[nodiscard]] constexpr bool IsMapLevelType(int code) noexcept {
  return code >= 0 && code <= 40 && code != 12 && code != 29 && code != 30;
}

}  // namespace ZarnGamePlay
