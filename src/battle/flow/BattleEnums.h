#pragma once
// The battle enumerations that the whole client and the scripts share (their
// values are part of the interface with the game server and the scripts), and
// the kind tests on them. The battle type and the mini-game kind are the scene
// flow's own (shell/SceneFlowSeams.h), so that the scene change and the
// coordinator read one value; the game modes and the star rules are the
// records' vocabulary.
#include "records/vocabulary/BattleFlowTypes.h"
#include "records/vocabulary/BattleModules.h"
#include "records/vocabulary/HeroEnum.h"
#include "shell/SceneFlowSeams.h"

#include <cstdint>

namespace ZarnGamePlay {

using BattleTypes = ZarnDaemon::BattleTypes;
using FunGameTypes = ZarnDaemon::FunGameTypes;

enum class BattleModes : std::int32_t {
  None = 0,
  BattleMode_A = 1,  // free fight; a skill button per hero
  BattleMode_B = 2,  // the heroes circle a boss; member buttons
};

// The outcome of a client battle.
enum class BattleStatus : std::int32_t { None = 0, InProgress = 1, Win = 2, Lose = 3 };

// The flow state of a client battle.
enum class BattleStates : std::int32_t {
  None = 0,
  LookingAround = 1,
  StandBy = 2,
  StoryMode = 3,
  Patrolling = 4,
  CheckPointBattle = 5,
};

// How the player's heroes choose their triggered skills.
enum class OperationModes : std::int32_t { None = 0, Manually = 1, Automatic = 2 };

enum class AroundDirection : std::int32_t { None = 0, Clockwise = 1, Anticlockwise = 2 };

// Indexes of the team movement values that team buffs write.
enum class TeamBuffAttribute : std::int32_t { None = 0, MoveSpeedPercent = 1, DisturbDirection = 2, InitialMovepeed = 3 };
inline constexpr int kTeamBuffAttributeCount = 4;

// The client simulates PVE and PLOT battles; the server plays every other type.
[[nodiscard]] constexpr bool IsClientBattleType(BattleTypes type) noexcept {
  return type == BattleTypes::PVE || type == BattleTypes::PLOT;
}

// The modes in which artifact skills may be used (the ultimate challenge
// depends on the chosen race buff and is decided by the coordinator).
[[nodiscard]] constexpr bool ModuleAllowsArtifactSkills(BattleModules module) noexcept {
  switch (module) {
    case BattleModules::PVE_Normal:
    case BattleModules::PVE_Crusade_Monster:
    case BattleModules::PVE_Crusade_Hero:
    case BattleModules::MPVE_Team_Instance:
    case BattleModules::MPVE_Random_Instance:
    case BattleModules::PVE_ENDLESS_CHALLENGE:
    case BattleModules::PVE_BOSS_CHALLENGE:
    case BattleModules::PVE_World_Boss:
    case BattleModules::MPVE_Dark_Area:
    case BattleModules::PVE_Holy_Temple:
    case BattleModules::MPVE_Holy_Temple:
    case BattleModules::PVE_Spiling:
    case BattleModules::PVE_Talent_Temple:
    case BattleModules::PVE_XP_Temple:
    case BattleModules::MPVE_Talent_Temple:
    case BattleModules::MPVE_XP_Temple:
    case BattleModules::PVE_Endless_Tower:
    case BattleModules::PVE_AllianceBattle:
      return true;
    default:
      return false;
  }
}

}  // namespace ZarnGamePlay
