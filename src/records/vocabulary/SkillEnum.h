#pragma once
// The enumerations of the skill records: the kind, slot and trigger of a skill,
// how its conditions combine and what they test, its special arguments, its
// rotation and the hint shown for an enemy skill. Table cells are taken as
// these codes without a range check, so a value outside a list can occur.
#include <cstdint>

namespace ZarnGamePlay {

enum class SkillReleaseTypes : std::int32_t {
  None = 0,
  JobSkill = 1,  // the normal attack
  SmallSkill = 2,
  BigSkill = 3,
  PassiveSkill = 4,
  BuffSkill = 5,
  AuraSkill = 6,
  ArtifactSkill = 7,
  ImmediatePassiveSkill = 8,
  BattleSkill = 9,
};

// How a list of conditions combines.
enum class LogicalOperators : std::int32_t {
  None = 0,
  Or = 1,
  And = 2,
};

// What a skill condition (SkillCondition::ConditionType) tests. There is no 5.
enum class SkillEffectiveCondition : std::int32_t {
  None = 0,
  HP = 1,
  Effective_By_AbnormalState = 2,
  Effective_By_Actor_Arounding = 3,
  Effective_By_BuffLayers = 4,
  Distance_InSide = 6,
  Distance_OutSide = 7,
  CKL_Value = 8,
};

// What triggers a triggered skill or buff. An attribute change triggers with
// 1000 plus the attribute's index; Trigger_By_Attr_Change is the first of them.
enum class SkillTriggerCondition : std::int32_t {
  None = 0,
  Trigger_By_CastSkill = 1,
  Trigger_By_EnemyDead = 2,
  Trigger_By_PlayerDead = 3,
  Trigger_By_Before_MySelfDead = 4,
  Trigger_By_After_MySelfDead = 5,
  Trigger_By_After_NormalAttack = 6,
  Trigger_By_Target_Critical_Damage = 7,
  Trigger_By_Attacker_Critical_Damage = 8,
  Trigger_By_GetDamage_Percent_30 = 9,
  Trigger_By_After_GetDamage = 10,
  Trigger_By_Cure = 11,
  Trigger_By_Miss = 12,
  Trigger_By_Block = 13,
  Trigger_By_EnemysNum = 14,
  Trigger_By_TeamMemberNum = 15,
  Trigger_By_GetDamage_Spell = 16,
  Trigger_By_GetDamage_Physical = 17,
  Trigger_By_Skill_Interrupt = 18,
  Trigger_By_Click_Actor = 19,
  Trigger_By_After_HpChange = 20,
  Trigger_By_CKL_Change = 21,
  Trigger_By_Kill_Hero = 22,
  Trigger_By_Attr_Change = 1001,
};

// The skill slot of a hero.
enum class SkillPosType : std::int32_t {
  JobSkill = 0,
  BigSkill = 1,
  SmallSkill = 2,
  PassiveSkill1 = 3,
  PassiveSkill2 = 4,
  PassiveSkill3 = 5,
  PassiveSkill4 = 6,
  PassiveSkill5 = 7,
  PassiveSkill6 = 8,
};

// The hint shown on the cast bar of an enemy skill.
enum class SkillOperationHint : std::int32_t {
  None = 0,
  Interrupt = 1,
  Avoid = 2,
  Stun = 3,
  Dispel = 4,
  Increase_HP = 5,
  Damage_Reduction = 6,
  BeTaunt = 7,
};

// The direction of a rotating skill or warhead.
enum class RotationTypes : std::int32_t {
  None = 0,
  Clockwise = 1,
  Anticlockwise = 2,
  RandomRotate = 3,
  FollowTarget = 4,
};

// The kind of a skill's special arguments (the first value of their first row).
enum class SkillSpecialArgTypes : std::int32_t {
  None = 0,
  Rotation = 1,
  BulletPosInfo = 2,
  LimitBulletCount = 3,
  GamblerBossDice = 4,
  ReLockTargets = 5,
  Shuttle = 6,
};

}  // namespace ZarnGamePlay
