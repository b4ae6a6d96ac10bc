#pragma once
// The enumerations of the server-run battle. Their values are part of the
// interface with the battle room and the scripts.
#include <cstdint>
#include <string_view>

namespace ZarnServerBattle {

enum class BattleStage : std::int32_t { None = 0, LoadingStage = 1, BattlingStage = 2 };

// The winner of a finished recorded PVP or alliance-boss battle.
enum class BattleResult : std::int32_t { None = 0, Attack_Win = 1, Defense_Win = 2, Time_Out = 3 };

// The kinds of report records (element 1 of a record). There are no kinds 8,
// 10, 12 and 25.
enum class BattleActionTypes : std::int32_t {
  None = 0,
  ActorBirth = 1,
  ActorDead = 2,
  ActorMove = 3,
  ActorReleaseSkill = 4,
  BuffAdd = 5,
  BuffEffect = 6,
  BuffDelete = 7,
  ActorAroundMove = 9,
  TeamCenterPos = 11,
  ConfirmDefaultTarget = 13,
  ActorSimpleMove = 14,
  UpdateHP = 15,
  InstantiateBullet = 16,
  ShowSkillEffect = 17,
  HideSkillEffect = 18,
  ChangeSkillTarget = 19,
  ChangeBulletTarget = 20,
  ActorStopMove = 21,
  ActorStopAttack = 22,
  ControlSkillEffect = 23,
  UpdateActorShieldValue = 24,
  SummonMove = 26,
  UpdateCKL = 27,
  ImmuneBuff = 28,
  StartNextSection = 29,
  ServerBattleState = 97,
  PrepareInitialDataComplete = 98,
  BattleEnd = 99,
};

// The kind's name, for the log; "" for a value that is no kind.
[[nodiscard]] std::string_view BattleActionName(BattleActionTypes kind) noexcept;

}  // namespace ZarnServerBattle
