#pragma once
// The game mode of a battle. The values are shared with the game server and
// the scripts; the hero core, the skills, the buffs and the battle flow tell
// modes apart by them.
#include <cstdint>

namespace ZarnGamePlay {

enum class BattleModules : std::int32_t {
  None = 0,
  PVE_Normal = 1,
  PVE_Crusade_Monster = 2,
  PVE_Crusade_Hero = 3,
  PVE_Training = 4,
  PVE_Resources_Coin = 5,
  PVE_Resources_EXP = 6,
  MPVE_Team_Instance = 7,
  MPVE_Random_Instance = 8,
  PVE_BIG_SECRET = 9,
  PVE_ENDLESS_CHALLENGE = 10,
  PVE_BOSS_CHALLENGE = 11,
  MPVE_ALLIANCEBOSS = 12,
  PVP_Normal = 13,
  PVP_RealTime = 14,
  PVE_UltimateChallenge = 15,
  PVE_ProfessionChallenge = 16,
  PVE_Teach = 17,
  PVE_Guide = 18,
  PVE_Resources_Talent = 19,
  PVE_Resources_Dust = 20,
  PVE_World_Boss = 21,
  PVE_UltimateTraining = 22,
  MPVE_Dark_Area = 23,
  PVE_RaceChallenge = 24,
  MPVE_Alliance_Team = 25,
  PVE_Holy_Temple = 26,
  MPVE_Holy_Temple = 27,
  PVP_Simulator = 28,
  PVE_Arena = 29,
  MPVE_Festival_Instance = 30,
  MPVP_Ten = 31,
  PVP_Alliance = 32,
  PVE_DUEL = 33,
  PVE_Spiling = 34,
  PVE_Talent_Temple = 35,
  PVE_XP_Temple = 36,
  MPVE_Talent_Temple = 37,
  MPVE_XP_Temple = 38,
  PVE_Endless_Tower = 39,
  MPVE_Bounty = 40,
  PVE_RunningHero = 41,
  PVE_AllianceBattle = 42,
  MPVE_Team5p = 43,
  MPVE_Team5p_Challenge = 44,
  PVP_Chaos = 45,
};

}  // namespace ZarnGamePlay
