/*
 * Registers the hero classes, the attribute indices and the attribute manager with Lua, under the
 * name ZarnGamePlay. RegisterHeroBindings runs four binders in turn, and each describes its class
 * through the script library's chained calls. Script values arrive as Json and are wrapped into
 * JsonNode before they reach the hero code; node results go back as Json. Attribute arrays cross
 * the border as lists of floats: reading makes a copy, and assigning a list copies its numbers
 * into the existing array. Changing an entry of a list that was read therefore has no effect on
 * the hero or the manager until the list is assigned back.
 */
#include "battle/heroes/HeroBindings.h"

#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZarnGamePlay::AttributeArray;
using ZarnGamePlay::BattleAttributeManager;
using ZarnGamePlay::Hero;
using zarn::io::Json;
using zarn::io::JsonNode;

// An attribute array as a list, and a list written into the same array
// object (so arrays shared by several holders stay shared).
template <class T, AttributeArray T::*member> std::vector<float> GetArray(const T& owner) { return *(owner.*member); }
// Writes a script list of any length without changing the length of the array. For an array of 5,
// the list 1, 2, 3 gives 1, 2, 3, 0, 0, and a list of 7 loses its last two numbers. The handle
// must already hold an array, because it is dereferenced directly.
template <class T, AttributeArray T::*member> void SetArray(T& owner, std::vector<float> values) {
  std::vector<float>& target = *(owner.*member);
  // Fitting the list to the target first keeps the copy below inside the array. Entries the script
  // left out become zero; they do not keep their old value.
  values.resize(target.size(), 0.0f);
  // Copies element by element instead of replacing the handle; a new handle would cut the link to
  // other holders of the array.
  std::copy(values.begin(), values.end(), target.begin());
}

// The member pointer is a template argument, so each bound array gets its own pair of plain
// accessor functions that carry no state. A new array needs one more BindArray line and no
// accessor of its own.
template <class T, AttributeArray T::*member> void BindArray(zarn::script::Class<T>& bound, const char* name) {
  bound.Property(name, &GetArray<T, member>, &SetArray<T, member>);
}

// Lets the lambdas below take a Json from the script and call methods that expect a JsonNode.
JsonNode Node(const Json& value) { return JsonNode::FromJson(value); }

// Copies of the arrays of a map of attribute arrays.
std::map<int, std::vector<float>> ArrayCopies(const std::map<int, AttributeArray>& arrays) {
  std::map<int, std::vector<float>> copy;
  // Copies the numbers, not the handles, so a script that edits the returned map cannot reach the
  // live arrays. A key whose handle is null would break here, so each entry must hold an array.
  for (const auto& [key, array] : arrays) copy[key] = *array;
  return copy;
}

void BindHeroAttributes(lua_State* L) {
  // Each number is a position in the attribute arrays, so it must agree with the C++ side: the
  // alliance rating adds to 1, 2 and 5, and the extra getters below read 6 to 10 and 38 to 41.
  // Renumbering an entry would make scripts read another attribute without any error. The highest
  // index is 41, so an array needs 42 entries to hold them all. Spelling counts as well: the flat
  // value is MaxHp, the percentage MaxHPPercent.
  zarn::script::Enum(L, "ZarnGamePlay", "HeroAttributes",
                     {{"None", 0}, {"AttackDamage", 1}, {"AbilityPower", 2}, {"ArmorClass", 3}, {"SpellResist", 4}, {"MaxHp", 5},
                      {"AttackDamagePercent", 6}, {"AbilityPowerPercent", 7}, {"ArmorClassPercent", 8}, {"SpellResistPercent", 9},
                      {"MaxHPPercent", 10}, {"PhyDmgReducePercent", 11}, {"SpeDmgReducePercent", 12}, {"HitChancePercent", 13},
                      {"DodgeChancePercent", 14}, {"BlockChancePercent", 15}, {"BlockDamage", 16}, {"CriticalChancePercent", 17},
                      {"ResistCriticalChancePercent", 18}, {"CriticalEffectPercent", 19}, {"AttackIntervalPercent", 20},
                      {"DamageReducePercent", 21}, {"AOEDmgReducePercent", 22}, {"DamagePercent", 23}, {"CurePercent", 24},
                      {"BeCurePercent", 25}, {"PhyThroughPercent", 26}, {"SpeThroughPercent", 27}, {"PhySuckBloodPercent", 28},
                      {"SpeSuckBloodPercent", 29}, {"Hatred", 30}, {"ChangeSkillCdPercent", 31}, {"TenacityPercent", 32},
                      {"AttackRange", 33}, {"MoveSpeed", 34}, {"BuffHitChancePercent", 35}, {"BuffResistChancePercent", 36},
                      {"NormalAttackCriticalChance", 37}, {"HitChanceLevel", 38}, {"DodgeChanceLevel", 39},
                      {"CriticalChanceLevel", 40}, {"ResistCriticalChanceLevel", 41}});
}

// The value records a hero holds: the scripts get copies and write them back whole.
void BindHeroValueRecords(lua_State* L) {
  using H = Hero;
  // The default constructor lets a script build an entry from nothing and place it in the list it
  // assigns to the Equips property of a hero.
  zarn::script::Class<ZarnGamePlay::EquipData>(L, "ZarnGamePlay", "EquipData")
      .Constructor<>()
      .Property("Id", &ZarnGamePlay::EquipData::Id)
      .Property("Level", &ZarnGamePlay::EquipData::Level)
      .Property("Quality", &ZarnGamePlay::EquipData::Quality)
      .Property("Star", &ZarnGamePlay::EquipData::Star)
      .Property("Enchant", &ZarnGamePlay::EquipData::Enchant)
      .Property("Critical", &ZarnGamePlay::EquipData::Critical)
      .Property("Item", &ZarnGamePlay::EquipData::Item);
  // The fields of this and the following records are bound straight to their members, so a write
  // runs no check: nothing here holds ShieldValue at or below MaxShieldValue, and a script that
  // changes one has to keep the other in step.
  zarn::script::Class<H::ShieldDataStruct>(L, "ZarnGamePlay", "ShieldDataStruct")
      .Constructor<>()
      .Property("ShieldValue", &H::ShieldDataStruct::ShieldValue)
      .Property("MaxShieldValue", &H::ShieldDataStruct::MaxShieldValue)
      .Property("ShieldType", &H::ShieldDataStruct::ShieldType)
      .Property("DamageType", &H::ShieldDataStruct::DamageType);
  zarn::script::Class<H::ShieldSuckCureStruct>(L, "ZarnGamePlay", "ShieldSuckCureStruct")
      .Constructor<>()
      .Property("ShieldValue", &H::ShieldSuckCureStruct::ShieldValue)
      .Property("MaxShieldValue", &H::ShieldSuckCureStruct::MaxShieldValue);
  zarn::script::Class<H::ShieldDataForClick>(L, "ZarnGamePlay", "ShieldDataForClick")
      .Constructor<>()
      .Property("ShieldValue", &H::ShieldDataForClick::ShieldValue)
      .Property("MaxShieldValue", &H::ShieldDataForClick::MaxShieldValue)
      .Property("ClickDamage", &H::ShieldDataForClick::ClickDamage)
      .Property("DamageGrow", &H::ShieldDataForClick::DamageGrow);
  // The name buffDataKey starts with a small letter, unlike its neighbours, and scripts must spell
  // it that way.
  zarn::script::Class<H::CountShieldDataClick>(L, "ZarnGamePlay", "CountShieldDataClick")
      .Constructor<>()
      .Property("ShieldValue", &H::CountShieldDataClick::ShieldValue)
      .Property("MaxShieldValue", &H::CountShieldDataClick::MaxShieldValue)
      .Property("buffDataKey", &H::CountShieldDataClick::buffDataKey);
  zarn::script::Class<H::DamageShareData>(L, "ZarnGamePlay", "DamageShareData")
      .Constructor<>()
      .Property("PercentValue", &H::DamageShareData::PercentValue)
      .Property("Attacker", &H::DamageShareData::Attacker);
}

void BindHero(lua_State* L) {
  using H = Hero;
  // Kept in a named variable because the getter tables and the arrays further down add to the same
  // class after this chain ends. Lambdas stand in where a bound method needs another argument
  // type, such as a Json turned into a node, or where a getter returns a node that must go out as
  // Json.
  zarn::script::Class<H> hero(L, "ZarnGamePlay", "Hero");
  // No constructor is bound for Hero, so scripts make one through New, which goes through
  // InstanceDataObject::Create. Some entries that look like plain reads do work: BaseBattlePoint,
  // BattlePointForAlliance and GetHolyStoneBattlePoint refill FutureAttributes. A script that
  // previews a level, star form or quality should read FutureBattlePoint or FutureAttributes
  // before it touches any of these, or the preview is lost.
  hero.StaticMethod("New", [](int id) { return ZarnGamePlay::InstanceDataObject::Create<Hero>(id); })
      .ReadOnly("InstanceID", &H::InstanceID)
      .ReadOnly("ItemID", &H::ItemID)
      .Method("SetHeroData", [](H& h, const Json& data, bool isMyHero) { return h.SetHeroData(Node(data), isMyHero); })
      .Method("SetItem", &H::SetItem)
      .Method("SetAttributes", [](H& h, const Json& attrs) { h.SetAttributes(Node(attrs)); })
      .Method("SetLevel", &H::SetLevel)
      .Method("SetXP", &H::SetXP)
      .Method("InitialHPPercent", &H::InitialHPPercent)
      .Method("InitHeroInfo", &H::InitHeroInfo)
      .Method("ClearBattleData", &H::ClearBattleData)
      .Method("RefreshBattleStartAttributes", &H::RefreshBattleStartAttributes)
      .Method("RefreshHeroAttributes", &H::RefreshHeroAttributes)
      .Method("ResetHeroHp", &H::ResetHeroHp)
      .Method("AnalysisTemporaryData", &H::AnalysisTemporaryData)
      .Method("SetBattleAttributes", &H::SetBattleAttributes)
      .Method("RefreshHeroBaseAttr", &H::RefreshHeroBaseAttr)
      .Method("GetPanelExtraAttributesByType", &H::GetPanelExtraAttributesByType)
      .Method("GetPanelTeamAttribute", &H::GetPanelTeamAttribute)
      .Method("GetTeamAttributesMod", &H::GetTeamAttributesMod)
      .Method("SetHeroQuality", &H::SetHeroQuality)
      .Method("CalculateQualityAttributes", &H::CalculateQualityAttributes)
      .Method("SetEquips", [](H& h, const Json& equips) { h.SetEquips(Node(equips)); })
      .Method("RefreshEquipmentsAttributes", &H::RefreshEquipmentsAttributes)
      .Method("SetEquipmentsAttributes", &H::SetEquipmentsAttributes)
      .Method("SetTalents", [](H& h, const Json& data) { h.SetTalents(Node(data)); })
      .Method("UpgradeTalent", &H::UpgradeTalent)
      .Method("SetFriendship", [](H& h, const Json& data) { h.SetFriendship(Node(data)); })
      .Method("ActivateFriendship", &H::ActivateFriendship)
      .Method("SetHolyPlate", [](H& h, const Json& data) { h.SetHolyPlate(Node(data)); })
      .Method("CalculateHolyStoneAttributes", &H::CalculateHolyStoneAttributes)
      .Method("SetDivineSoul", &H::SetDivineSoul)
      .Method("CalculateDivineSoulEffect", &H::CalculateDivineSoulEffect)
      .Method("SetSkin", &H::SetSkin)
      .Property("HP", [](H& h) { return h.HP(); }, [](H& h, float value) { h.SetHP(value); })
      .ReadOnly("MaxHP", &H::MaxHP)
      .ReadOnly("Level", &H::Level)
      .ReadOnly("XP", &H::XP)
      .ReadOnly("Talents", [](const H& h) { return h.Talents().ToJson(); })
      .ReadOnly("Friendships", [](const H& h) { return h.Friendships().ToJson(); })
      .ReadOnly("HolyPlate", [](const H& h) { return h.HolyPlate().ToJson(); })
      .ReadOnly("SuitId", &H::SuitId)
      .ReadOnly("IsMyHero", &H::IsMyHero)
      .Property("SkinId", &H::SkinId, &H::SetSkinId)
      .Property("BattlePoint", &H::BattlePoint, &H::SetBattlePoint)
      .ReadOnly("FutureBattlePoint", &H::FutureBattlePoint)
      .ReadOnly("BaseBattlePoint", [](H& h) { return h.BaseBattlePoint(); })
      .ReadOnly("BattlePointForAlliance", [](H& h) { return h.BattlePointForAlliance(); })
      .Method("GetHolyStoneBattlePoint", &H::GetHolyStoneBattlePoint)
      .Method("RefreshFutureAttributes", &H::RefreshFutureAttributes)
      .Method("CalculateNextLevelAttributes", &H::CalculateNextLevelAttributes)
      .Method("CalculateNextStarAttributes", &H::CalculateNextStarAttributes)
      .Method("CalculateNextQualityAttributes", &H::CalculateNextQualityAttributes)
      .ReadOnly("IsCalculateNextStar", &H::IsCalculateNextStar)
      .Property("UsingSkills", [](const H& h) { return h.UsingSkills; }, [](H& h, std::optional<std::vector<int>> ids) { h.UsingSkills = std::move(ids); })
      .Property("Item", &H::Item)
      .Property("CharacterItem", &H::CharacterItem)
      .Property("QualityItem", &H::QualityItem)
      .Property("Side", &H::Side)
      .Property("ActorId", &H::ActorId)
      .Property("Quality", &H::Quality)
      .Property("CrusadeIndex", &H::CrusadeIndex)
      .Property("JobSkillActionDuration", &H::JobSkillActionDuration)
      .Property("JobSkillRealDamage", &H::JobSkillRealDamage)
      .Property("DamageRebouncePercent", &H::DamageRebouncePercent)
      .Property("DamageRebounceValue", &H::DamageRebounceValue)
      .Property("CKLValue", &H::CKLValue)
      .Property("DamageTransferPercent", &H::DamageTransferPercent)
      .Property("SummonTrapEffectIds", &H::SummonTrapEffectIds)
      .Property("ShieldData", &H::ShieldData)
      .Property("ShieldSuckCureData", &H::ShieldSuckCureData)
      .Property("ClickShieldData", &H::ClickShieldData)
      .Property("CountShieldData", &H::CountShieldData)
      .Property("DamageShare", &H::DamageShare)
      .Property("Equips", [](const H& h) { return std::vector<ZarnGamePlay::EquipData>(h.Equips.begin(), h.Equips.end()); },
                [](H& h, std::vector<ZarnGamePlay::EquipData> equips) {
                  // The hero has a fixed number of equipment slots. With six slots, a list of two
                  // fills the first two and resets the other four to default entries, and a list
                  // of eight loses its last two.
                  equips.resize(h.Equips.size());
                  // Entry i of the list lands in slot i, so the order matters. Only the records
                  // are replaced; no equipment attributes are recalculated by this assignment.
                  std::copy(equips.begin(), equips.end(), h.Equips.begin());
                })
      .ReadOnly("TeamAttributes", [](const H& h) { return *h.TeamAttributes(); })
      // Battle getters.
      .ReadOnly("AttackDamage", &H::AttackDamage)
      .ReadOnly("AbilityPower", &H::AbilityPower)
      .ReadOnly("ArmorClass", &H::ArmorClass)
      .ReadOnly("SpellResist", &H::SpellResist)
      .ReadOnly("HitChance", &H::HitChance)
      .ReadOnly("DodgeChance", &H::DodgeChance)
      .ReadOnly("CriticalChance", &H::CriticalChance)
      .ReadOnly("ResistCriticalChance", &H::ResistCriticalChance)
      .ReadOnly("CriticalEffect", &H::CriticalEffect)
      .ReadOnly("AttackRange", &H::AttackRange)
      .ReadOnly("AttackInterval", &H::AttackInterval)
      .ReadOnly("PhyDmgReducePercent", &H::PhyDmgReducePercent)
      .ReadOnly("SpeDmgReducePercent", &H::SpeDmgReducePercent)
      .ReadOnly("BlockChance", &H::BlockChance)
      .ReadOnly("BlockDamage", &H::BlockDamage)
      .ReadOnly("AttackIntervalPercent", &H::AttackIntervalPercent)
      .ReadOnly("DamageReduction", &H::DamageReduction)
      .ReadOnly("AOEDmgReducePercent", &H::AOEDmgReducePercent)
      .ReadOnly("DamageBonus", &H::DamageBonus)
      .ReadOnly("CureBonus", &H::CureBonus)
      .ReadOnly("BeCuredBonus", &H::BeCuredBonus)
      .ReadOnly("PhyThrough", &H::PhyThrough)
      .ReadOnly("SpeThrough", &H::SpeThrough)
      .ReadOnly("PhySuckBloodPercent", &H::PhySuckBloodPercent)
      .ReadOnly("SpeSuckBloodPercent", &H::SpeSuckBloodPercent)
      .ReadOnly("Hatred", &H::Hatred)
      .ReadOnly("ChangeSkillCdPercent", &H::ChangeSkillCdPercent)
      .ReadOnly("TenacityPercent", &H::TenacityPercent)
      .ReadOnly("MoveSpeed", &H::MoveSpeed)
      .ReadOnly("BuffHitChance", &H::BuffHitChance)
      .ReadOnly("BuffResistChance", &H::BuffResistChance)
      .ReadOnly("NormalAttackCriticalChance", &H::NormalAttackCriticalChance);

  // Panel getters, each the panel value of its index.
  using A = ZarnGamePlay::HeroAttributes;
  // Pairs a script name with the index that PanelAttribute is asked for. The table covers 1 to 5,
  // 11 to 32 and 34 to 37; the percentages 6 to 10 and the levels 38 to 41 come from the second
  // table, and AttackRange (33) has only its battle getter. It is static constexpr so that the
  // lambdas below can use its entries without capturing anything.
  static constexpr std::pair<const char*, A> kPanel[] = {
      {"PanelAttackDamage", A::AttackDamage}, {"PanelAbilityPower", A::AbilityPower}, {"PanelArmorClass", A::ArmorClass},
      {"PanelSpellResist", A::SpellResist}, {"PanelMaxHP", A::MaxHp}, {"PanelPhyDmgReducePercent", A::PhyDmgReducePercent},
      {"PanelSpeDmgReducePercent", A::SpeDmgReducePercent}, {"PanelHitChance", A::HitChancePercent},
      {"PanelDodgeChance", A::DodgeChancePercent}, {"PanelBlockChance", A::BlockChancePercent}, {"PanelBlockDamage", A::BlockDamage},
      {"PanelCriticalChance", A::CriticalChancePercent}, {"PanelResistCriticalChance", A::ResistCriticalChancePercent},
      {"PanelCriticalEffect", A::CriticalEffectPercent}, {"PanelAttackIntervalPercent", A::AttackIntervalPercent},
      {"PanelDamageReduction", A::DamageReducePercent}, {"PanelAOEDmgReducePercent", A::AOEDmgReducePercent},
      {"PanelDamageBonus", A::DamagePercent}, {"PanelCureBonus", A::CurePercent}, {"PanelBeCuredBonus", A::BeCurePercent},
      {"PanelPhyThrough", A::PhyThroughPercent}, {"PanelSpeThrough", A::SpeThroughPercent},
      {"PanelPhySuckBloodPercent", A::PhySuckBloodPercent}, {"PanelSpeSuckBloodPercent", A::SpeSuckBloodPercent},
      {"PanelHatred", A::Hatred}, {"PanelMoveSpeed", A::MoveSpeed}, {"PanelChangeSkillCdPercent", A::ChangeSkillCdPercent},
      {"PanelTenacityPercent", A::TenacityPercent}, {"PanelBuffHitChance", A::BuffHitChancePercent},
      {"PanelBuffResistChance", A::BuffResistChancePercent}, {"PanelNormalAttackCriticalChance", A::NormalAttackCriticalChance}};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (hero.ReadOnly(kPanel[I].first, [](const H& h) { return h.PanelAttribute(kPanel[I].second); }), ...);
  }(std::make_index_sequence<std::size(kPanel)>());
  // The source sums of the percentage and level indices.
  static constexpr std::pair<const char*, int> kExtra[] = {
      {"AttackDamagePercent", 6}, {"AbilityPowerPercent", 7}, {"ArmorClassPercent", 8}, {"SpellResistPercent", 9},
      {"MaxHPPercent", 10}, {"HitChanceLevel", 38}, {"DodgeChanceLevel", 39}, {"CriticalChanceLevel", 40},
      {"ResistCriticalChanceLevel", 41}};
  // The same expansion over the second table, but through GetPanelExtraAttributesByType:
  // AttackDamagePercent asks for index 6. These names carry no Panel prefix, so they must not
  // collide with the battle getters bound above.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (hero.ReadOnly(kExtra[I].first, [](const H& h) { return h.GetPanelExtraAttributesByType(kExtra[I].second); }), ...);
  }(std::make_index_sequence<std::size(kExtra)>());

  // Assigning to one of these source arrays changes its numbers and nothing else. Attributes are
  // not rebuilt by the write, so the script has to ask for a refresh if the change should count.
  BindArray<H, &H::QualityAttributes>(hero, "QualityAttributes");
  BindArray<H, &H::EquipmentsAttributes>(hero, "EquipmentsAttributes");
  BindArray<H, &H::TalentAttributes>(hero, "TalentAttributes");
  BindArray<H, &H::FriendshipAttributes>(hero, "FriendshipAttributes");
  BindArray<H, &H::SuitAttributes>(hero, "SuitAttributes");
  BindArray<H, &H::HolyStoneAttributes>(hero, "HolyStoneAttributes");
  BindArray<H, &H::SkinAttributes>(hero, "SkinAttributes");
  BindArray<H, &H::HieronAttributes>(hero, "HieronAttributes");
  // For a hero that is not the player's own, BattlePoint is rated from this array, so a write
  // shows in the next read. The player's own hero keeps returning its stored battle point until
  // that is set again.
  BindArray<H, &H::Attributes>(hero, "Attributes");
  BindArray<H, &H::BattleStartAttributes>(hero, "BattleStartAttributes");
  BindArray<H, &H::BattleAttributes>(hero, "BattleAttributes");
  // Holds the result of the latest preview. PreviewBackup leaves it alone, and the next preview
  // writes into the same array, so a script comparing two previews must keep the list it read from
  // the first.
  BindArray<H, &H::FutureAttributes>(hero, "FutureAttributes");
}

void BindBattleAttributeManager(lua_State* L) {
  using M = BattleAttributeManager;
  zarn::script::Class<M> manager(L, "ZarnGamePlay", "BattleAttributeManager");
  // Hands the script a shared handle to the one manager, not a copy. The manager must itself be
  // owned by a shared_ptr, otherwise shared_from_this throws std::bad_weak_ptr.
  manager.StaticMethod("GetInstance", [] { return M::GetInstance().shared_from_this(); })
      .StaticMethod("Median", &M::Median)
      .StaticProperty("AttributesCount", [] { return M::AttributesCount; })
      .Method("CalculateBattleTeamAttributes", &M::CalculateBattleTeamAttributes)
      .Method("CalculateMapLevelAttributes", &M::CalculateMapLevelAttributes)
      .Method("CalculateNPCAttributeBonus",
              [](M& m, const std::vector<Hero*>& heroes) {
                // The manager wants shared handles while the script list arrives as raw pointers.
                // The handles made here also keep each hero alive until the calculation returns.
                std::vector<std::shared_ptr<Hero>> shared;
                // Empty entries are dropped, not passed on: a list of hero, null, hero reaches the
                // manager as two heroes, so positions in the script's list do not carry over. Each
                // hero must be owned by a shared_ptr for shared_from_this to work.
                for (Hero* hero : heroes)
                  if (hero) shared.push_back(hero->shared_from_this());
                m.CalculateNPCAttributeBonus(shared);
              })
      .Method("DoSecretAttributesJob", &M::DoSecretAttributesJob)
      .Method("CalculateCrusadeTeamAttributes", &M::CalculateCrusadeTeamAttributes)
      .Method("CalculateTrainingTeamAttributes", &M::CalculateTrainingTeamAttributes)
      .Method("CalculateSecretTeamAttributes", &M::CalculateSecretTeamAttributes)
      .Method("CalculateWorldBossTeamAttributes", &M::CalculateWorldBossTeamAttributes)
      .Method("CalculateRaceBattleTeamAttributes", &M::CalculateRaceBattleTeamAttributes)
      .Method("CalculatePanelTeamAttributes", &M::CalculatePanelTeamAttributes)
      .Method("RefreshPanelTeamAttributes", &M::RefreshPanelTeamAttributes)
      .Method("RefreshHeroSupportAttributes", &M::RefreshHeroSupportAttributes)
      .Method("RefreshMagicAcademyAttributes", &M::RefreshMagicAcademyAttributes)
      .Method("CalculateHeroSupportAttributes", &M::CalculateHeroSupportAttributes)
      .Method("CalculateSingleSupportAttrbute", [](M& m, const Json& obj) { m.CalculateSingleSupportAttrbute(Node(obj)); })
      .Method("CalculateHandBookAttributes", &M::CalculateHandBookAttributes)
      .Method("GetHandBookLevel", &M::GetHandBookLevel)
      .Method("GetHeroSupportBattlePoint", &M::GetHeroSupportBattlePoint)
      .Method("GetHandBookBattlePoint", &M::GetHandBookBattlePoint)
      .Method("GetMagicAcademyBattlePoint", &M::GetMagicAcademyBattlePoint)
      .Method("ActivateSingleHandBook", &M::ActivateSingleHandBook)
      .Method("CalculateMagicAcademyAttribute", &M::CalculateMagicAcademyAttribute)
      .Method("GetMagicAcademyAttributeById", &M::GetMagicAcademyAttributeById)
      .Method("CalculateHieronAttributes", &M::CalculateHieronAttributes)
      .Method("CalculateSingleHeroHieronAttrbute", &M::CalculateSingleHeroHieronAttrbute)
      .Method("CalculateSingleHeroHieronAttrbuteByHeroCid", &M::CalculateSingleHeroHieronAttrbuteByHeroCid)
      .Method("CalculateAllArtifactAttributes", &M::CalculateAllArtifactAttributes)
      .Method("CalculateSingleArtifactAttrbute", [](M& m, const Json& data) { m.CalculateSingleArtifactAttrbute(Node(data)); })
      .Method("StrengthArtifactAttribute", &M::StrengthArtifactAttribute)
      .Method("GetNextLevelArtifactAttribute", &M::GetNextLevelArtifactAttribute)
      .Method("GetNextStarArtifactAttribute", &M::GetNextStarArtifactAttribute)
      .Method("CalculateStarSoulAttributes", &M::CalculateStarSoulAttributes)
      .Method("RefreshStarSoulAttributes", &M::RefreshStarSoulAttributes)
      .Method("CalculateSoulGroupAttriutes", &M::CalculateSoulGroupAttriutes)
      .Method("DoSoulGroupEffectJob", &M::DoSoulGroupEffectJob)
      .Method("GetStarSoulByStrengthLevel",
              [](M& m, int part, int level, int over) { return m.GetStarSoulByStrengthLevel(part, level, over); })
      .Method("GetStarSoulByStarLevel", [](M& m, int part, int star) { return m.GetStarSoulByStarLevel(part, star); })
      .Method("GetHolyStoneLevel", [](const M& m, const Json& stone) { return m.GetHolyStoneLevel(Node(stone)); })
      .Property("MapLevelDebuffAttackPercent", &M::MapLevelDebuffAttackPercent)
      .Property("MapLevelDebuffHpPercent", &M::MapLevelDebuffHpPercent)
      .Property("MapLevelEnemyDebuffAttackPercent", &M::MapLevelEnemyDebuffAttackPercent)
      .Property("MapLevelEnemyDebuffAbilityPercent", &M::MapLevelEnemyDebuffAbilityPercent)
      .Property("MapLevelEnemyDebuffHpPercent", &M::MapLevelEnemyDebuffHpPercent)
      .Property("HandBookXP", &M::HandBookXP)
      .Property("EnemyTeamSkills", &M::EnemyTeamSkills)
      .Property("NPCAttributesBonus", [](const M& m) { return std::vector<float>(m.NPCAttributesBonus.begin(), m.NPCAttributesBonus.end()); },
                [](M& m, std::vector<float> values) {
                  // The same rule as for the attribute arrays: missing entries become zero and
                  // surplus ones are cut, so a script cannot raise a single bonus by sending a
                  // shorter list without clearing the entries after it.
                  values.resize(m.NPCAttributesBonus.size(), 0.0f);
                  // Fills the existing container, whose size stays as the manager declared it.
                  std::copy(values.begin(), values.end(), m.NPCAttributesBonus.begin());
                })
      .ReadOnly("HandBookAttributes", [](const M& m) { return ArrayCopies(m.HandBookAttributes); })
      .ReadOnly("EachArtifactAttribute", [](const M& m) { return ArrayCopies(m.EachArtifactAttribute); })
      .Property("ArtifactStarSoulGroup", &M::ArtifactStarSoulGroup)
      .Property("HieronCidDic", &M::HieronCidDic)
      .ReadOnly("SoulGroupState", [](const M& m) {
        // Builds a plain map of suit to count for the script, converting each stored count to int
        // on the way. Edits to the copy do not reach SoulGroupState, and no setter is bound for
        // it.
        std::map<int, int> copy;
        for (const auto& [suit, count] : m.SoulGroupState) copy[suit] = count;
        return copy;
      });
  // The manager's arrays use the same accessors as the hero's. A write goes into the live array,
  // so it is seen at once by whoever holds the same handle, without running any of the Calculate
  // methods.
  BindArray<M, &M::PlayerTeamAttributes>(manager, "PlayerTeamAttributes");
  BindArray<M, &M::EnemyTeamAttributes>(manager, "EnemyTeamAttributes");
  BindArray<M, &M::TrainingTeamAttributes>(manager, "TrainingTeamAttributes");
  BindArray<M, &M::StarSoulAttributes>(manager, "StarSoulAttributes");
  // Written directly, these numbers stand apart from SoulGroupState: assigning them does not
  // change the counts, which scripts can only read.
  BindArray<M, &M::SoulGroupAttributes>(manager, "SoulGroupAttributes");
  BindArray<M, &M::ArtifactAttributes>(manager, "ArtifactAttributes");
  BindArray<M, &M::HieronSuperAttributes>(manager, "HieronSuperAttributes");
  BindArray<M, &M::HeroSupportAttributes>(manager, "HeroSupportAttributes");
  BindArray<M, &M::MagicAcademyAttributes>(manager, "MagicAcademyAttributes");
  // As with the other arrays, reading gives a snapshot; after a refresh of the panel values a
  // script has to read the property again to see new numbers.
  BindArray<M, &M::PanelTeamAttributes>(manager, "PanelTeamAttributes");
}

}  // namespace

namespace ZarnGamePlay {

// Run this on a Lua state before any script on it uses these names. It keeps nothing of its own
// between calls, so each new state needs its own call.
void RegisterHeroBindings(lua_State* L) {
  BindHeroAttributes(L);
  // Registers the record classes ahead of Hero, whose Equips property hands lists of EquipData to
  // scripts.
  BindHeroValueRecords(L);
  BindHero(L);
  BindBattleAttributeManager(L);
}

}  // namespace ZarnGamePlay
