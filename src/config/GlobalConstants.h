/*
 * Gives one name to each number, scene-object name and template path that separate parts of the
 * program must agree on. The constexpr members are fixed at compile time. The static inline ones
 * at the end are ordinary variables with one copy for the whole program, so a value written by a
 * script reaches every later reader. Nothing here locks them: a write must not overlap a read on
 * another thread, and code that keeps its own copy misses later changes.
 */
#pragma once
// Game-wide constants shared by the battle, HUD, scene and asset code, and the
// five values the scripts may overwrite.
#include "platform/engine/Vector3.h"

#include <array>
#include <string>

namespace ZarnAux {

// All members are static and are reached through the type name, so no object is needed. Being
// inline, they need no definition in a source file either; including the header is enough.
struct GlobalConstants {
  // The engine's file extension of scene-object templates inside the bundles;
  // the asset-to-bundle mapper files use the same one.
#define ZARN_TEMPLATE(path) path ".tmpl"

  static constexpr int MaxSectionsPerLevel = 50;
  // Equals twice OneSideActorsCount, 2 * 10, but is written out by hand: changing one does not
  // change the other.
  static constexpr int TotalActorsCount = 20;
  static constexpr int OneSideActorsCount = 10;
  static constexpr float AroundAngle = 0.5f;
  // Far below int's own limit of 2147483647, so it cannot stand for a value larger than any int.
  static constexpr int Max_Int_Count = 9999;
  static constexpr int MAX_SUIT_PARTS_COUNT = 6;
  static constexpr int MAX_STAR_LEVEL_BINARY = 7;
  // A hundred thousand times coarser than FLOAT_PRECISION, so swapping the two changes the outcome
  // of a comparison.
  static constexpr float ActorDisError = 0.1f;
  // As an absolute tolerance this suits small magnitudes. Neighbouring floats just above 1 lie
  // about 1.2e-7 apart, but from 16 upward at least 1.9e-6, so there two different floats are
  // never within it.
  static constexpr float FLOAT_PRECISION = 1e-6f;
  static constexpr int REVIVE_COIN_ITEM_ID = 14;
  // Ids of the server switches that turn revival off per map kind.
  static constexpr int REVIVE_NORMAL = 69;
  // The ids run from 69 to 74 without a gap, but the numbering belongs to the server: a new map
  // kind takes the id used there, and the existing ones cannot be renumbered here alone.
  static constexpr int REVIVE_ELITE = 70;
  static constexpr int REVIVE_BOSS_CHALLENGE = 71;
  static constexpr int REVIVE_INSTANCE_ZONE_2P = 72;
  static constexpr int REVIVE_INSTANCE_ZONE_3P = 73;
  static constexpr int REVIVE_WORLD_BOSS = 74;
  // Red 27, green ED, blue 42 and alpha FF, which is 39, 237, 66 and 255. The brackets are part of
  // the text; the last entry of JobColorHexCode has the same digits without them, so one cannot
  // simply replace the other.
  static constexpr const char* Color_Green = "[27ED42FF]";

  // Scene objects, locators, animation parameters and story keys.
  static constexpr const char* PathListSceneObjectName = "path_list";
  // The quoted text is what has to match the scene and animation data, letter for letter. Renaming
  // a constant concerns only the code, while changing its text needs the same change in that data.
  // Compare such constants as std::string_view, because == on two const char pointers compares
  // addresses.
  static constexpr const char* CrusadePathGoName = "crusade_path_list";
  static constexpr const char* StratagemPathListGoName = "stratagem_path_list";
  static constexpr const char* ThiefPathListSceneObjectName = "thief_path_list";
  static constexpr const char* MainCameraObjectName = "camera_main";
  static constexpr const char* UICameraObjectName = "camera_ui";
  static constexpr const char* UICanBeDestroyed = "CanBeDestroyed";
  static constexpr const char* UIDoNotDestroyed = "DoNotDestroyed";
  static constexpr const char* CutScenesCameraObjectName = "camera_cutscenes";
  static constexpr const char* EnemyLocationObjectName = "enemy_locations";
  static constexpr const char* BossLocationsObjectName = "boss_locations";
  static constexpr const char* PlotFlagName = "plot_manager";
  static constexpr const char* TeamCenterLocator = "teamCenterLocator";
  static constexpr const char* DaemonObjectName = "daemon";
  static constexpr const char* AvatarRenderName = "AvatarRender";
  static constexpr const char* WeaponRenderName = "WeaponRender";
  // Head, body and foot have two constants each: the Bone ones hold the plain names, and the three
  // below add the suffix _2. The compiler cannot notice a mix-up, as all of them have the same
  // type.
  static constexpr const char* Head_Bone_Locator = "head";
  static constexpr const char* Body_Bone_Locator = "body";
  static constexpr const char* Foot_Bone_Locator = "foot";
  static constexpr const char* Head_Locator = "head_2";
  static constexpr const char* Body_Locator = "body_2";
  static constexpr const char* Foot_Locator = "foot_2";
  static constexpr const char* AudioSceneObjectName = "audio";
  static constexpr const char* SceneTriggerController = "SceneTriggerController";
  // The quoted name differs from the constant's name, so search the scenes for the quoted text.
  static constexpr const char* SenceBattleAnimator = "Battle_Animatior_Manager";
  static constexpr const char* Actor_Animator_Stun = "BeStun";
  static constexpr const char* Actor_Animator_BeHit = "BeHit";
  static constexpr const char* Actor_Animator_AbnormalEnd = "AbnormalEnd";
  static constexpr const char* Actor_Animator_ChangeStage = "ChangeStage";
  static constexpr const char* Actor_Animator_HitRunLayer = "HitRunLayer";
  static constexpr const char* Actor_Animator_AttackSpeed = "AttackSpeed";
  static constexpr const char* BATTLE_BEFORE = "battle_before";
  // Ends in an underscore, unlike BATTLE_BEFORE, and so is a prefix rather than a whole key: with
  // the suffix 2 it would become sub_battle_before_2. Joining needs a std::string first, since two
  // character pointers cannot be added.
  static constexpr const char* SUB_BATTLE_BEFORE = "sub_battle_before_";
  static constexpr const char* SUB_BATTLE_END = "sub_battle_end_";
  static constexpr const char* BATTLE_END = "battle_end";

  // Templates of the common battle and HUD objects.
  static constexpr const char* Lock_Target_Circle = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/lock_target_circle");
  // ZARN_TEMPLATE relies on the compiler joining adjacent literals, so this is the single literal
  // ZarnTemplates/Auxiliary/shanguang.tmpl, built without any work at run time. Its argument must
  // be a literal, not a variable, and new paths belong above the #undef that ends the list.
  static constexpr const char* SkillLightParticleURL = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/shanguang");
  static constexpr const char* StrategyParticleURL = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/chuansong");
  static constexpr const char* CoinDropURL = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/coin_drop");
  static constexpr const char* BirthParticleURL = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/birth_particle");
  // Not the same template as AVATAR_DISAPPEAR_EFFECT further down, despite the similar name.
  static constexpr const char* DisappearParticleURL = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/disappear_particle");
  static constexpr const char* FlashScreenParticleURL = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/flash_screen_particle");
  static constexpr const char* AntLineRed = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/ant_line_red");
  static constexpr const char* AntLineGreen = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/ant_line_green");
  static constexpr const char* AntCircleRed = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/ant_circle_red");
  static constexpr const char* AntCircleGreen = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/ant_circle_green");
  static constexpr const char* CastSkillHintGreen = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/cast_skill_hint_green");
  static constexpr const char* CastSkillHintRed = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/cast_skill_hint_red");
  static constexpr const char* AVATAR_DISAPPEAR_EFFECT = ZARN_TEMPLATE("ZarnTemplates/Auxiliary/AvatarDisappearEffect");
  static constexpr const char* SkillNameShow = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/skill_name_show");
  static constexpr const char* SkillIconShow = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/skill_icon_show");
  static constexpr const char* BigSkillReadyParticle = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/big_skill_ready_effect");
  static constexpr const char* SmallSkillReadyParticle = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/small_skill_ready_effect");
  static constexpr const char* SkillButtonURL = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/SkillButton");
  static constexpr const char* ArtifactSkillButtonURL = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/ArtifactSkillButton");
  static constexpr const char* PlayerSkillProgressBarURL = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/Player_Skill_Progress");
  static constexpr const char* EnemySkillProgressBarURL = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/Enemy_Skill_Progress");
  // The path names a boss skill, which the constant's name does not show; the ordinary button is
  // SkillButtonURL.
  static constexpr const char* ClickSkillButtonURL = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/Boss_Skill_ClickButton");
  static constexpr const char* Summon_Actor_Clock = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/Clock");
  static constexpr const char* Hero_Status_Bar = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/HeroStatusBar");
  static constexpr const char* SkillButton_Operate_Hint = ZARN_TEMPLATE("ZarnTemplates/UI/BattleUI/SkillButton_operate_hint");
  // Lies in the ParticleFX folder and is a different template from SkillIconShow, which is under
  // BattleUI.
  static constexpr const char* SkillIconShowParticleFXURL = ZARN_TEMPLATE("ZarnTemplates/UI/ParticleFX/skill_icon_spread");
  static constexpr const char* TailParticleFXURL = ZARN_TEMPLATE("ZarnTemplates/UI/ParticleFX/tail_particleFX");
  static constexpr const char* Boss_Numbers_Floating = ZARN_TEMPLATE("ZarnTemplates/UI/NumbersFloating/BossNumbersFloating");
  static constexpr const char* Hero_Numbers_Floating = ZARN_TEMPLATE("ZarnTemplates/UI/NumbersFloating/HeroNumbersFloating");
  static constexpr const char* Monster_Numbers_Floating = ZARN_TEMPLATE("ZarnTemplates/UI/NumbersFloating/MonsterNumbersFloating");
  static constexpr const char* Hero_Chat_Bubble = ZARN_TEMPLATE("ZarnTemplates/UI/NumbersFloating/HeroChatBubble");
  static constexpr const char* LocatingActorBaseURL = ZARN_TEMPLATE("ZarnTemplates/Avatar/LocatingActorBase");
  static constexpr const char* Hero_Base_Avatar_URL = ZARN_TEMPLATE("ZarnTemplates/Avatar/HeroBase");
  static constexpr const char* Summon_Hero_Avatar_URL = ZARN_TEMPLATE("ZarnTemplates/Avatar/SummonHeroBase");
  // The hero and team soul bases each have a separate Server template, so a change to one template
  // does not reach its counterpart.
  static constexpr const char* Server_Hero_Avatar_URL = ZARN_TEMPLATE("ZarnTemplates/Avatar/ServerHeroBase");
  static constexpr const char* Stratagem_Base_Avatar_URL = ZARN_TEMPLATE("ZarnTemplates/Avatar/StratagemBase");
  static constexpr const char* TeamSoul_Base_Avatar_URL = ZARN_TEMPLATE("ZarnTemplates/Avatar/TeamSoulBase");
  static constexpr const char* SERVER_TeamSoul_Base_Avatar_URL = ZARN_TEMPLATE("ZarnTemplates/Avatar/ServerTeamSoulBase");
  static constexpr const char* Thief_Base_Avatar_URL = ZARN_TEMPLATE("ZarnTemplates/Avatar/ThiefBase");
  static constexpr const char* DicePlusParticleFXURL = ZARN_TEMPLATE("ZarnTemplates/Skills/Boss/Gambler/DiceContainer_Plus");
  static constexpr const char* DiceMinusParticleFXURL = ZARN_TEMPLATE("ZarnTemplates/Skills/Boss/Gambler/DiceContainer_Minus");
  static constexpr const char* HERO_DIEAD_FX_BLUE = ZARN_TEMPLATE("ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Blue");
  // The constant says purple and the file says violet; the blue and orange neighbours use the same
  // word in both places.
  static constexpr const char* HERO_DIEAD_FX_PURPLE = ZARN_TEMPLATE("ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Violet");
  static constexpr const char* HERO_DIEAD_FX_ORANGE = ZARN_TEMPLATE("ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Orange");
#undef ZARN_TEMPLATE

  // Set once at start-up; the scripts may overwrite them.
  static inline int PlayerTeamMemberNum = 5;
  // All three coordinates are 9999, which puts the point about 17319 units from the origin (9999
  // times the square root of 3). As a script may move it, compare a position with this variable
  // and not with a literal 9999.
  static inline zarn::engine::Vector3 Vector3_OutSideWorld{9999.0f, 9999.0f, 9999.0f};
  // Battle clock scale of speed steps x1, x2, x3: step s uses element s - 1.
  static inline std::array<float, 3> BattleTimeScale{1.0f, 1.4f, 1.8f};
  // Colour names by job number 1 to 12; element 0 is empty.
  static inline std::array<std::string, 13> JobColor{
      "", "sky_blue", "dark_gray", "dark_purple", "deep_red", "deep_blue", "fire_red",
      "leaf_green", "gray", "soil_yellow", "light_green", "white", "golden_yellow"};
  // RRGGBBAA colours of the floating skill names.
  static inline std::array<std::string, 4> JobColorHexCode{"24DAFFFF", "F94421FF", "26CCEDFF", "27ED42FF"};
};

}  // namespace ZarnAux
