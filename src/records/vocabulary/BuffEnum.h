#pragma once
// The buff effect codes and their categories.
//
// Every effect row of a buff starts with a BuffEffectType code (the row's
// element 0 truncated toward zero); the code's category decides how a buff
// instance treats the row: a one-off action, or a state that is set while the
// buff lasts and undone when it ends. The category follows from the hundreds
// digit (1xx direct, 3xx abnormal, 4xx gain, 5xx timing, 6xx attribute, 7xx
// special), but only for the codes listed here: the codes are sparse, and any
// other number has no category.
#include <cstdint>

namespace ZarnGamePlay {

enum class BuffTypes : std::int32_t {
  None = 0,
  DirectType = 1,
  AbnormalType = 2,
  TimingType = 3,
  AttributeType = 4,
  SpecialType = 5,
  GainType = 6,
};

enum class BuffEffectType : std::int32_t {
  None = 0,
  // Direct
  Single_Physical_Damage = 101,
  AOE_Physical_Damage = 102,
  Single_Spell_Damage = 103,
  AOE_Spell_Damage = 104,
  Single_Holy_Damage = 105,
  AOE_Holy_Damage = 106,
  Single_Increase_HP = 107,
  AOE_Increase_HP = 108,
  SkillInterrupt = 109,
  Dispel_One_Buff = 110,
  Dispel_All_Buff = 111,
  Dispel_One_DeBuff = 112,
  Dispel_All_DeBuff = 113,
  Life_Steal = 114,
  Reset_Normal_Attack = 115,
  Effect_Hero_CKL = 117,
  Effect_Skill_CasteCount = 118,
  Reset_Skill_CD = 119,
  Change_Hero_Stage = 120,
  BeTaunt = 121,
  Dispel_Some_Buffs = 122,
  Change_All_Damage_Attr = 124,
  Change_Current_Damage_Attr = 125,
  Actor_Drop = 126,
  ItemFlyToUI = 127,
  Click_Damage_Grow = 128,
  Change_Skill_CD = 129,
  Change_Skill_CD_By_Type = 130,
  Actor_To_Dead = 131,
  Actor_Init_Hp_Percent = 132,
  Remove_Skill_Effect = 133,
  Clear_Energy_Ball = 134,
  Show_Energy_Ball = 135,
  SkillInterrupt_Force = 136,
  Devour = 137,
  CutDownBuffLayer = 138,
  CutDownBuffLayerAndAddBuff = 139,
  ChangeBuffLayerLayerByAttr = 140,
  Skill_Interrupt_By_ID = 141,
  // Abnormal
  Stun = 301,
  Sheep = 302,
  Blind = 303,
  Freeze = 304,
  Sleep = 305,
  Wind = 306,
  Fear = 307,
  Silence = 308,
  Fetter = 310,
  Burning = 313,
  Charm = 314,
  Disarm = 315,
  StrikeToFly = 316,
  Immobile = 317,
  SoarInAir = 318,
  ForceStun = 319,
  Poison = 320,
  Petrify = 321,
  // Gain
  Invincible = 401,
  Invisible = 402,
  NotDie = 403,
  // Timing
  Shield = 501,
  Shield_For_Count = 502,
  ImmuneGivenBuffs = 507,
  Damage_Rebounce = 513,
  Damage_Transfer = 514,
  Damage_Share = 515,
  Locked_SkillEffect_Target = 518,
  Shield_For_Click = 519,
  Change_Atrributes_By_HeroNum = 521,
  ChangeColor = 522,
  ChangeAavatar = 524,
  ChangeSkill = 525,
  ImplicationDamageLink = 526,
  AverageDamageLink = 527,
  ReboundBuff = 528,
  ExtraAttackBuff = 529,
  AddBuffLayer = 530,
  ChatBubble = 531,
  Change_Team_Attributes = 532,
  Push_Precedence_Targets = 533,
  Filter_Skill_By_Type = 534,
  NPC_Move_Buff = 535,
  Change_Avatar_Scale = 536,
  Play_Violent_Effect = 537,
  Robot_Move_Buff = 538,
  Change_Skill_Param = 539,
  Move_To_Target_Pos = 540,
  Change_Attributes_By_HP = 541,
  Rotation_Bullet_And_Actor = 542,
  Trigger_New_Effect_By_HP_Or_CKL_Change = 543,
  Change_Formula_Attr_By_Buff_Type = 544,
  Immune_Buff_By_Id = 545,
  Shield_For_Suck_Cure = 546,
  Attack_Enemy_By_Cure = 547,
  Cure_Enemy_By_GetDamage = 548,
  Extra_Skill_Effect_Param = 549,
  Move_Within_Bounds = 550,
  CanNot_Selected_By_Auto_Release = 551,
  Hide_HpBar = 552,
  Not_Selectable = 553,
  Show_HpBar_And_Floating = 554,
  CanNot_Selected_By_Random = 555,
  Be_Marked = 556,
  // Attribute
  Change_Atrributes = 600,
  // Special
  Summon_Actor = 701,
  Charge = 702,
  Telesport = 703,
  BeatBack = 704,
  TriggerNewEffect = 705,
  Summon_Trap = 706,
  TriggerStoryLine = 707,
  ChangeBattleSurvivalScore = 708,
  Play_Audio = 709,
  TransferSingle = 711,
  TransferTeam = 712,
  ExtendBuffTime = 713,
  TriggerNewEffectByType = 714,
  Rotation_Bullet_Angle = 715,
  Play_Dead_FX_Toggle = 716,
  Use_Attack_Range_In_ModeB = 717,
  Bron_Actor = 718,
};

// The code-to-category table. It is fixed at compile time, so it exists
// before any lookup and never changes.
class BuffEnum {
public:
  BuffEnum() = delete;

  // The category of a code, or BuffTypes::None for a number that is not one
  // of the codes (None itself included).
  [[nodiscard]] static constexpr BuffTypes CategoryOf(int code) noexcept {
    const int hundreds = code / 100;
    const int unit = code % 100;
    switch (hundreds) {
      case 1: return unit >= 1 && unit <= 41 && unit != 16 && unit != 23 ? BuffTypes::DirectType : BuffTypes::None;
      case 3:
        return unit >= 1 && unit <= 21 && unit != 9 && unit != 11 && unit != 12 ? BuffTypes::AbnormalType
                                                                                : BuffTypes::None;
      case 4: return unit >= 1 && unit <= 3 ? BuffTypes::GainType : BuffTypes::None;
      case 5: {
        const bool gap = (unit >= 3 && unit <= 6) || (unit >= 8 && unit <= 12) || unit == 16 || unit == 17 ||
                         unit == 20 || unit == 23;
        return unit >= 1 && unit <= 56 && !gap ? BuffTypes::TimingType : BuffTypes::None;
      }
      case 6: return unit == 0 ? BuffTypes::AttributeType : BuffTypes::None;
      case 7: return unit >= 1 && unit <= 18 && unit != 10 ? BuffTypes::SpecialType : BuffTypes::None;
      default: return BuffTypes::None;
    }
  }

  // The tolerant lookup: whether the code has a category, and which.
  [[nodiscard]] static constexpr bool TryGetBuffType(BuffEffectType code, BuffTypes& category) noexcept {
    category = CategoryOf(static_cast<int>(code));
    return category != BuffTypes::None;
  }

  // Whether a number is one of the codes (not None).
  [[nodiscard]] static constexpr bool IsCode(int code) noexcept { return CategoryOf(code) != BuffTypes::None; }
};

}  // namespace ZarnGamePlay
