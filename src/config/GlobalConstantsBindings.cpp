// The game-wide constants for the scripts: every constant read-only, and the
// five values the scripts may overwrite read-write. The arrays are handed over
// as tables of their values and replaced whole by a table of the same length
// (writing into a table that was read changes nothing).
#include "config/ConfigBindings.h"
#include "config/GlobalConstants.h"
#include "platform/script/Class.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using ZarnAux::GlobalConstants;

// The template parameter refers to the array itself, so each instantiation is a plain function
// without arguments that BindArray can register as a getter. The parentheses matter: they copy the
// range of elements, whereas braces would deduce a vector holding the two iterators.
template <auto& Array> auto ArrayValues() { return std::vector(Array.begin(), Array.end()); }

// The setter half of the pair. decltype(Array) is a reference type, which has no nested
// value_type, so remove_cvref_t strips it first; the parameter then follows the array's element
// type without being spelled out per array.
template <auto& Array> void SetArrayValues(const std::vector<typename std::remove_cvref_t<decltype(Array)>::value_type>& values) {
  // Checked before the copy, so a refused table leaves the array untouched. A longer list would be
  // written past the end of the array, and a shorter one would leave old values in its tail: for
  // an array of 4, lists of 3 and of 5 both throw.
  if (values.size() != Array.size()) {
    throw std::invalid_argument(fmt::format("this array of GlobalConstants holds exactly {} values, not {}", Array.size(), values.size()));
  }
  std::copy(values.begin(), values.end(), Array.begin());
}

// Registers the getter and setter of one array under one script name. The name is passed
// separately because the template argument carries no text, so nothing but the caller keeps the
// two in step.
template <auto& Array> void BindArray(zarn::script::Class<GlobalConstants>& cls, const char* name) {
  cls.StaticProperty(name, &ArrayValues<Array>, &SetArrayValues<Array>);
}

}  // namespace

// Single values go through the macro and arrays through BindArray. The list is kept by hand: a
// member added to GlobalConstants is not registered here until it gets its own entry.
void RegisterGlobalConstantsBindings(lua_State* L) {
  zarn::script::Class<GlobalConstants> cls(L, "ZarnAux", "GlobalConstants");
// The script name is the member's own name turned into text, so renaming a member also renames it
// for the scripts. The same expansion serves read-only and read-write entries; they differ only in
// the member pointed to, so constness is decided in GlobalConstants and not here. The semicolon is
// part of the expansion, which lets the uses below stand side by side.
#define ZARN_CONSTANT(name) cls.StaticField(#name, &GlobalConstants::name);
  // A misspelt entry does not compile, since each name is also used as a member of
  // GlobalConstants.
  ZARN_CONSTANT(MaxSectionsPerLevel) ZARN_CONSTANT(TotalActorsCount) ZARN_CONSTANT(OneSideActorsCount)
  ZARN_CONSTANT(AroundAngle) ZARN_CONSTANT(Max_Int_Count) ZARN_CONSTANT(MAX_SUIT_PARTS_COUNT)
  ZARN_CONSTANT(MAX_STAR_LEVEL_BINARY) ZARN_CONSTANT(ActorDisError) ZARN_CONSTANT(FLOAT_PRECISION)
  ZARN_CONSTANT(REVIVE_COIN_ITEM_ID) ZARN_CONSTANT(REVIVE_NORMAL) ZARN_CONSTANT(REVIVE_ELITE)
  ZARN_CONSTANT(REVIVE_BOSS_CHALLENGE) ZARN_CONSTANT(REVIVE_INSTANCE_ZONE_2P) ZARN_CONSTANT(REVIVE_INSTANCE_ZONE_3P)
  ZARN_CONSTANT(REVIVE_WORLD_BOSS) ZARN_CONSTANT(Color_Green)
  ZARN_CONSTANT(PathListSceneObjectName) ZARN_CONSTANT(CrusadePathGoName) ZARN_CONSTANT(StratagemPathListGoName)
  ZARN_CONSTANT(ThiefPathListSceneObjectName) ZARN_CONSTANT(MainCameraObjectName) ZARN_CONSTANT(UICameraObjectName)
  ZARN_CONSTANT(UICanBeDestroyed) ZARN_CONSTANT(UIDoNotDestroyed) ZARN_CONSTANT(CutScenesCameraObjectName)
  ZARN_CONSTANT(EnemyLocationObjectName) ZARN_CONSTANT(BossLocationsObjectName) ZARN_CONSTANT(PlotFlagName)
  ZARN_CONSTANT(TeamCenterLocator) ZARN_CONSTANT(DaemonObjectName) ZARN_CONSTANT(AvatarRenderName)
  ZARN_CONSTANT(WeaponRenderName) ZARN_CONSTANT(Head_Bone_Locator) ZARN_CONSTANT(Body_Bone_Locator)
  ZARN_CONSTANT(Foot_Bone_Locator) ZARN_CONSTANT(Head_Locator) ZARN_CONSTANT(Body_Locator) ZARN_CONSTANT(Foot_Locator)
  ZARN_CONSTANT(AudioSceneObjectName) ZARN_CONSTANT(SceneTriggerController) ZARN_CONSTANT(SenceBattleAnimator)
  ZARN_CONSTANT(Actor_Animator_Stun) ZARN_CONSTANT(Actor_Animator_BeHit) ZARN_CONSTANT(Actor_Animator_AbnormalEnd)
  ZARN_CONSTANT(Actor_Animator_ChangeStage) ZARN_CONSTANT(Actor_Animator_HitRunLayer)
  ZARN_CONSTANT(Actor_Animator_AttackSpeed) ZARN_CONSTANT(BATTLE_BEFORE) ZARN_CONSTANT(SUB_BATTLE_BEFORE)
  ZARN_CONSTANT(SUB_BATTLE_END) ZARN_CONSTANT(BATTLE_END)
  ZARN_CONSTANT(Lock_Target_Circle) ZARN_CONSTANT(SkillLightParticleURL) ZARN_CONSTANT(StrategyParticleURL)
  ZARN_CONSTANT(CoinDropURL) ZARN_CONSTANT(BirthParticleURL) ZARN_CONSTANT(DisappearParticleURL)
  ZARN_CONSTANT(FlashScreenParticleURL) ZARN_CONSTANT(AntLineRed) ZARN_CONSTANT(AntLineGreen) ZARN_CONSTANT(AntCircleRed)
  ZARN_CONSTANT(AntCircleGreen) ZARN_CONSTANT(CastSkillHintGreen) ZARN_CONSTANT(CastSkillHintRed)
  ZARN_CONSTANT(AVATAR_DISAPPEAR_EFFECT) ZARN_CONSTANT(SkillNameShow) ZARN_CONSTANT(SkillIconShow)
  ZARN_CONSTANT(BigSkillReadyParticle) ZARN_CONSTANT(SmallSkillReadyParticle) ZARN_CONSTANT(SkillButtonURL)
  ZARN_CONSTANT(ArtifactSkillButtonURL) ZARN_CONSTANT(PlayerSkillProgressBarURL) ZARN_CONSTANT(EnemySkillProgressBarURL)
  ZARN_CONSTANT(ClickSkillButtonURL) ZARN_CONSTANT(Summon_Actor_Clock) ZARN_CONSTANT(Hero_Status_Bar)
  ZARN_CONSTANT(SkillButton_Operate_Hint) ZARN_CONSTANT(SkillIconShowParticleFXURL) ZARN_CONSTANT(TailParticleFXURL)
  ZARN_CONSTANT(Boss_Numbers_Floating) ZARN_CONSTANT(Hero_Numbers_Floating) ZARN_CONSTANT(Monster_Numbers_Floating)
  ZARN_CONSTANT(Hero_Chat_Bubble) ZARN_CONSTANT(LocatingActorBaseURL) ZARN_CONSTANT(Hero_Base_Avatar_URL)
  ZARN_CONSTANT(Summon_Hero_Avatar_URL) ZARN_CONSTANT(Server_Hero_Avatar_URL) ZARN_CONSTANT(Stratagem_Base_Avatar_URL)
  ZARN_CONSTANT(TeamSoul_Base_Avatar_URL) ZARN_CONSTANT(SERVER_TeamSoul_Base_Avatar_URL) ZARN_CONSTANT(Thief_Base_Avatar_URL)
  ZARN_CONSTANT(DicePlusParticleFXURL) ZARN_CONSTANT(DiceMinusParticleFXURL) ZARN_CONSTANT(HERO_DIEAD_FX_BLUE)
  ZARN_CONSTANT(HERO_DIEAD_FX_PURPLE) ZARN_CONSTANT(HERO_DIEAD_FX_ORANGE)
  // Not constants: read-write.
  ZARN_CONSTANT(PlayerTeamMemberNum) ZARN_CONSTANT(Vector3_OutSideWorld)
#undef ZARN_CONSTANT
  BindArray<GlobalConstants::BattleTimeScale>(cls, "BattleTimeScale");
  BindArray<GlobalConstants::JobColor>(cls, "JobColor");
  // Separate from JobColor: each setter writes only its own array, so replacing one of the two
  // leaves the other as it was.
  BindArray<GlobalConstants::JobColorHexCode>(cls, "JobColorHexCode");
}
