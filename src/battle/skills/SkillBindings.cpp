/*
 * Publishes skills to Lua by adding enum tables and class members to one script state. Members
 * given as plain field pointers read and write the C++ object directly, while lambdas adapt what
 * scripts cannot use as it stands, such as the scoped unlock enum or raw JSON. A hero's skill set
 * is not part of Hero, so the bound Hero members find it through SetOf each time they are called.
 * Description calls go through Described, which turns a skill into the value the formatter takes.
 */
#include "battle/skills/SkillBindings.h"

#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/PlotHero.h"
#include "battle/heroes/TeamSoulHero.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "config/DescriptionFormatter.h"
#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"
#include "records/skills/DescribedSkill.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ZarnGamePlay::Hero;
using ZarnGamePlay::HeroSkills;
using ZarnGamePlay::InstanceDataObject;
using ZarnGamePlay::Skill;
using zarn::io::Json;

// The hero's skill set; a script error for a hero that has none.
HeroSkills& SetOf(const Hero& hero) {
  // The lookup runs on each access, so a hero without a set fails when a script uses a member, not
  // when the bindings are registered.
  HeroSkills* set = HeroSkills::Of(hero);
  if (!set) throw std::logic_error("this hero has no skill set");
  return *set;
}

// Gives scripts a snapshot ordered by skill id. Its entries share the Skill objects, so changing a
// skill changes the hero's own, but adding or removing entries in the copy leaves the hero's set
// as it was.
std::map<int, std::shared_ptr<Skill>> AsMap(const HeroSkills::SkillMap& skills) {
  std::map<int, std::shared_ptr<Skill>> out;
  for (const auto& [id, skill] : skills) out.emplace(id, skill);
  return out;
}

// The numbers are written out by hand, so a change to a C++ enum has to be repeated here.
// SkillUnlockTypes, for instance, must match Skill::UnlockTypes, because the UnlockType property
// hands scripts the bare number: HeroStarLevel arrives as 1.
void BindEnums(lua_State* L) {
  zarn::script::Enum(L, "ZarnGamePlay", "SkillReleaseTypes",
                     {{"None", 0}, {"JobSkill", 1}, {"SmallSkill", 2}, {"BigSkill", 3}, {"PassiveSkill", 4},
                      {"BuffSkill", 5}, {"AuraSkill", 6}, {"ArtifactSkill", 7}, {"ImmediatePassiveSkill", 8},
                      {"BattleSkill", 9}});
  zarn::script::Enum(L, "ZarnGamePlay", "SkillUnlockTypes", {{"None", 0}, {"HeroStarLevel", 1}, {"ExclusiveEquipment", 2}});
  // Scripts find these members by their exact text, so the spelling SkillInintialCD is part of the
  // interface and cannot change on this side alone.
  zarn::script::Enum(L, "ZarnGamePlay", "IntensiveSkillType",
                     {{"None", 0}, {"SkillEffect", 1}, {"SkillCD", 2}, {"SkillInintialCD", 3}, {"SkillEffectCount", 4},
                      {"SkillEffectInterval", 5}, {"SkillTargetCount", 6}, {"ChangeSkillEffect", 7},
                      {"ChangeActionDuration", 8}, {"ChangeSingDuration", 9}, {"ChangeGuideDuration", 10}});
}

void BindSkill(lua_State* L) {
  using S = Skill;
  // ChangeSkillLeftCD is overloaded, so its bare address is ambiguous; these typed pointers pick
  // out each form, and both are then bound under one script name. With a CurrentCD of 10, the
  // arguments (2, 0.5) mean 5 seconds, while the single argument 5 gives the seconds directly.
  void (S::*changeByType)(int, float) = &S::ChangeSkillLeftCD;
  void (S::*changeBySeconds)(float) = &S::ChangeSkillLeftCD;
  // Level writes through SetLevel, so the level-scaled cool-downs follow it. The properties bound
  // to plain fields have no such step: assigning LeftCD or IsReady changes that field alone and
  // neither moves the clock nor posts an event, which is the work of the bound methods. UnlockType
  // crosses as an int in both directions. SetOwner, BuffView and SendStartSkillEffect are not
  // bound, so they stay on the C++ side.
  zarn::script::Class<S>(L, "ZarnGamePlay", "Skill")
      .StaticMethod("New", [](int id) { return InstanceDataObject::Create<Skill>(id); })
      .ReadOnly("InstanceID", &S::InstanceID)
      .ReadOnly("ItemID", &S::ItemID)
      .ReadOnly("Item", [](const S& s) { return s.Item; })
      .Property("Level", &S::Level, &S::SetLevel)
      .ReadOnly("Owner", &S::Owner)
      .Property("CurrentCD", &S::CurrentCD)
      .Property("LeftCD", &S::LeftCD)
      .Property("SingDuration", &S::SingDuration)
      .Property("GuideDuration", &S::GuideDuration)
      .Property("ActionDuration", &S::ActionDuration)
      .Property("OriginationBulletKey", &S::OriginationBulletKey)
      .Property("ExpediteSpeed", &S::ExpediteSpeed)
      .Property("IsReady", &S::IsReady)
      .Property("ActorId", &S::ActorId)
      .ReadOnly("ItemIDToString", [](const S& s) { return s.ItemIDToString; })
      .Property("UnlockStarLevel", &S::UnlockStarLevel)
      .Property("MaxLevel", &S::MaxLevel)
      .Property("UnlockType", [](const S& s) { return static_cast<int>(s.UnlockType); },
                [](S& s, int type) { s.UnlockType = static_cast<Skill::UnlockTypes>(type); })
      .Property("LevelByStar", &S::LevelByStar)
      .Property("InterruptCount", &S::InterruptCount)
      .Property("ReleaseCount", &S::ReleaseCount)
      .Property("SkillMod", &S::SkillMod)
      .Property("CastCount", &S::CastCount)
      .Property("StartEffect", &S::StartEffect)
      .Property("CommonEffect", &S::CommonEffect)
      .Property("WarheadDisEffect", &S::WarheadDisEffect)
      .Property("CdReadyEffect", &S::CdReadyEffect)
      .Property("SkillCD", &S::SkillCD)
      .Property("SkillInitCD", &S::SkillInitCD)
      .Property("EffectCount", &S::EffectCount)
      .Property("EffectInterval", &S::EffectInterval)
      .Property("TargetCount", &S::TargetCount)
      .ReadOnly("IsUnlock", &S::IsUnlock)
      .ReadOnly("IsUnlockByNextStarLeve", &S::IsUnlockByNextStarLeve)
      .ReadOnly("BattlePoint", &S::BattlePoint)
      .ReadOnly("BattleFuturePoint", &S::BattleFuturePoint)
      .Method("SetItem", &S::SetItem)
      .Method("InitSkillInfo", &S::InitSkillInfo)
      .Method("SetSkillMod", &S::SetSkillMod)
      .Method("RefreshSkillCD", &S::RefreshSkillCD)
      .Method("InitSkillData", &S::InitSkillData)
      .Method("SetToCDState", &S::SetToCDState)
      .Method("SetSkillToReady", &S::SetSkillToReady)
      .Method("SetReleaseCount", &S::SetReleaseCount)
      .Method("ResetCDTimer", &S::ResetCDTimer)
      .Method("DisableSkillTimer", &S::DisableSkillTimer)
      .Method("ChangeSkillLeftCD", changeByType, changeBySeconds)
      .Method("SetServerBattleCDTimer", &S::SetServerBattleCDTimer)
      .Method("AddInterruptCount", &S::AddInterruptCount)
      .Method("ResetInterruptCount", &S::ResetInterruptCount)
      .Method("CanbeInterruptByInterruptCount", &S::CanbeInterruptByInterruptCount)
      .Method("RefreshLeftCD", &S::RefreshLeftCD)
      .Method("GetCurrentLeftCD", &S::GetCurrentLeftCD)
      .Method("GetCurrentCD", &S::GetCurrentCD)
      .Method("CalculateSingTime", &S::CalculateSingTime)
      .Method("CalculateGuideTime", &S::CalculateGuideTime)
      .Method("CalculateActionDuartion", &S::CalculateActionDuartion);
}

// The skill set's members on Hero, where the scripts look for them.
void BindHeroSkillSet(lua_State* L) {
  using H = Hero;
  // SetOf returns a mutable set even for a const Hero, which lets the read-only properties and the
  // changing methods share one lookup. ConfigHeroSkills first converts the script's JSON to a
  // JsonNode, the form the set takes.
  zarn::script::Class<H>(L, "ZarnGamePlay", "Hero")
      .ReadOnly("Skills", [](const H& h) { return AsMap(SetOf(h).Skills); })
      .ReadOnly("ShowSkills", [](const H& h) { return AsMap(SetOf(h).ShowSkills); })
      .ReadOnly("ExtraSkills", [](const H& h) { return AsMap(SetOf(h).ExtraSkills); })
      .ReadOnly("UnLockSkillIds", [](const H& h) { return SetOf(h).UnLockSkillIds(); })
      .ReadOnly("CurrentSmallSkillId", [](const H& h) { return SetOf(h).CurrentSmallSkillId(); })
      .ReadOnly("CurrentBigSkillId", [](const H& h) { return SetOf(h).CurrentBigSkillId(); })
      .Method("ConfigHeroSkills",
              [](H& h, const Json& skillData) { SetOf(h).ConfigHeroSkills(zarn::io::JsonNode::FromJson(skillData)); })
      .Method("ConfigUsingSkillsForPveRace", [](H& h) { SetOf(h).ConfigUsingSkillsForPveRace(); })
      .Method("GetSkillByItemId", [](const H& h, int id) { return SetOf(h).GetSkillByItemId(id); })
      .Method("GetUsingSkillByItemId", [](const H& h, int id) { return SetOf(h).GetUsingSkillByItemId(id); })
      .Method("GetSkillByID", [](H& h, int id) { return SetOf(h).GetSkillByID(id); })
      .Method("IntensiveEffectBySkill", [](H& h, Skill& skill) { SetOf(h).IntensiveEffectBySkill(skill); })
      .Method("IntensiveSkill",
              [](H& h, const std::vector<float>& effect, Skill* skill, bool isAdd, int layers) {
                // The skill is a pointer here, so a nil from the script can arrive as null and is
                // passed on unchecked to the set. IntensiveEffectBySkill takes a reference instead
                // and needs a real skill.
                SetOf(h).IntensiveSkill(effect, skill, isAdd, layers);
              })
      .Method("RemoveValueInArray",
              [](const H&, const std::vector<int>& values, int value) { return HeroSkills::RemoveValueInArray(values, value); })
      .Method("CheckSkillUnlock", [](const H&, int heroQuality, int skillQuality) {
        // This rule and RemoveValueInArray are static and ignore the hero they are called on, so
        // they also work for a hero without a skill set.
        return HeroSkills::CheckSkillUnlock(heroQuality, skillQuality);
      });
}

// The kinds: each made by New, with its own fields and the Hero it is.
void BindHeroKinds(lua_State* L) {
  using ZarnGamePlay::EnemyHero;
  using ZarnGamePlay::PlotHero;
  using ZarnGamePlay::SummonHero;
  using ZarnGamePlay::TeamSoulHero;
  // The Hero property returns the same object under its Hero type, with shared ownership, so
  // holding the result keeps the unit alive. The getter sees a const object, hence the cast that
  // removes const. shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the
  // object, so units must not be built on the stack or held by value.
  zarn::script::Class<EnemyHero>(L, "ZarnGamePlay", "EnemyHero")
      .StaticMethod("New", [](int id) { return InstanceDataObject::Create<EnemyHero>(id); })
      .ReadOnly("Hero", [](const EnemyHero& h) { return std::const_pointer_cast<Hero>(h.shared_from_this()); })
      .ReadOnly("MapEnemyItem", [](const EnemyHero& h) { return h.MapEnemyItem(); })
      .Property("IsProfessionSuperHero", &EnemyHero::IsProfessionSuperHero);
  zarn::script::Class<SummonHero>(L, "ZarnGamePlay", "SummonHero")
      .StaticMethod("New", [](int id) { return InstanceDataObject::Create<SummonHero>(id); })
      .ReadOnly("Hero", [](const SummonHero& h) { return std::const_pointer_cast<Hero>(h.shared_from_this()); })
      .ReadOnly("MapEnemyItem", [](const SummonHero& h) { return h.MapEnemyItem(); })
      .Property("SkillLevel", &SummonHero::SkillLevel)
      .Property("OwnerActorID", &SummonHero::OwnerActorID);
  // MapEnemyItem is a data member on PlotHero but a function on EnemyHero and SummonHero; the
  // lambdas hide that difference, and scripts read the same property on all three.
  zarn::script::Class<PlotHero>(L, "ZarnGamePlay", "PlotHero")
      .StaticMethod("New", [](int id) { return InstanceDataObject::Create<PlotHero>(id); })
      .ReadOnly("Hero", [](const PlotHero& h) { return std::const_pointer_cast<Hero>(h.shared_from_this()); })
      .ReadOnly("MapEnemyItem", [](const PlotHero& h) { return h.MapEnemyItem; });
  zarn::script::Class<TeamSoulHero>(L, "ZarnGamePlay", "TeamSoulHero")
      .StaticMethod("New", [](int id) { return InstanceDataObject::Create<TeamSoulHero>(id); })
      .ReadOnly("Hero", [](const TeamSoulHero& h) { return std::const_pointer_cast<Hero>(h.shared_from_this()); })
      .ReadOnly("UID", [](const TeamSoulHero& h) { return h.UID; })
      .Method("RefreshAttributes", &TeamSoulHero::RefreshAttributes);
}

// The skill as its description reads it: its record at its level, with its
// current sing and guide durations.
ZarnGamePlay::DescribedSkill Described(const Skill* skill) {
  // A nil skill from a script arrives as a null pointer and must be stopped before the dereference
  // below. The message names SkillDescFormat because that is the call the script made.
  if (!skill) throw std::invalid_argument("SkillDescFormat: the skill is nil");
  // The durations come from the skill and not from its record, so a strengthened skill is
  // described as it now performs: with 2 seconds in the record and SingDuration lowered to 1.5,
  // the text is built from 1.5.
  return ZarnGamePlay::DescribedSkill(skill->Item, skill->Level(), skill->SingDuration, skill->GuideDuration);
}

void BindSkillDescFormat(lua_State* L) {
  
  // The two lambdas are the forms with and without an explicit level. In the longer one the level
  // travels beside the skill, and Described still carries the skill's own level. The hero pointer
  // goes on to the formatter unchecked, unlike the skill.
  zarn::script::Class<DescriptionFormatter>(L, "", "DescriptionFormatter")
      .Method("SkillDescFormat",
              [](DescriptionFormatter& f, const Hero* hero, const Skill* skill,
                 std::string_view key) { return f.SkillDescFormat(hero, Described(skill), key); },
              [](DescriptionFormatter& f, const Hero* hero, const Skill* skill,
                 std::string_view key, int level) { return f.SkillDescFormat(hero, Described(skill), key, level); });
}

}  // namespace

// The Bind functions are local to this source file, so a new group reaches the scripts only if it
// is called from here.
void RegisterSkillBindings(lua_State* L) {
  BindEnums(L);
  BindSkill(L);
  BindHeroSkillSet(L);
  BindHeroKinds(L);
  BindSkillDescFormat(L);
}
