// The panel values of a hero and the refresh that writes them into an array.
#include "battle/heroes/AttributeMath.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "config/GlobalSetting.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"
#include "records/heroes/HeroAttributeItem.h"

#include <exception>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;
using A = HeroAttributes;

namespace {

// Catches the failure instead of passing it on, so one missing record does not stop
// DoRefreshAttributesJob from filling the remaining attributes.
int DisplayFormat(A k) {
  try {
    return StaticConfigManager::GetInstance().GetHeroAttributeItemByItemID(static_cast<int>(k))->Format;
  } catch (const std::exception& error) {
    Log::Error("attribute {} has no display record ({}); its panel value is 0", static_cast<int>(k), error.what());
    return 0;
  }
}

// The base field of the hero record for the indices that have one.
float RecordBase(const HeroItemData& item, A k) {
  switch (k) {
    case A::BlockChancePercent: return item.BlockChance;
    case A::BlockDamage: return item.BlockDamage;
    case A::Hatred: return item.Hatred;
    case A::ChangeSkillCdPercent: return item.ColdDown;
    case A::TenacityPercent: return item.Tenacity;
    case A::MoveSpeed: return item.Speed;
    default: return 0.0f;
  }
}

// Indices 6 to 10 are left out because they are written as plain sums, not through PanelAttribute.
// For them and for 33, PanelAttribute returns 0.
bool HasPanelGetter(A k) {
  const int i = static_cast<int>(k);
  return (i >= 1 && i <= 5) || (i >= 11 && i <= 32) || (i >= 34 && i <= 37);
}

}  // namespace

// In the race challenge the player's heroes take fixed values from their record; in other cases
// the base fields are zeroed. GrowthPanelValue tests the same condition and returns these fields,
// so the two conditions must stay alike and this must run first.
void Hero::RefreshHeroBaseAttr() {
  if (CurrentModule() == BattleModules::PVE_RaceChallenge && Side == BattleSide::Player) {
    const TableObject<float>& attrs = Item->ChampionshipsAttr;
    // The order matters: the targets pair with the record's keys "1" to "5".
    float* targets[] = {&_baseAttackDamage, &_baseAbilityPower, &_baseArmorClass, &_baseSpellResist, &_baseHP};
    for (int i = 0; i < 5; ++i) {
      const float* value = attrs.Find(std::to_string(i + 1));
      if (!value) Log::Error("hero record {}: race-challenge attribute \"{}\" is missing; it counts 0", Item->ItemID, i + 1);
      *targets[i] = value ? *value : 0.0f;
    }
    return;
  }
  _baseAttackDamage = _baseAbilityPower = _baseArmorClass = _baseSpellResist = _baseHP = 0;
}

// Writes the panel values into the caller's array. The base fields are refreshed first because
// PanelAttribute may read them. The array is only ever lengthened, and entries past
// kAttributesCount are not touched.
void Hero::DoRefreshAttributesJob(std::vector<float>& attrs) {
  RefreshHeroBaseAttr();
  attrs.resize(std::max<std::size_t>(attrs.size(), kAttributesCount), 0.0f);
  attrs[0] = 0;
  for (int i = 1; i < kAttributesCount; ++i) {
    const auto k = static_cast<A>(i);
    // Entries 6 to 10 are the multipliers for 1 to 5, which GrowthPanelValue reads at i + 5; they
    // go out without display formatting. An index that neither branch takes keeps the value it
    // had.
    if (i >= 6 && i <= 10) attrs[static_cast<std::size_t>(i)] = GetPanelExtraAttributesByType(i);
    else if (HasPanelGetter(k)) attrs[static_cast<std::size_t>(i)] = PanelAttribute(k);
  }
}

// Sums the growth sources for one index. Quality is not among them, so callers add
// QualityAttributes themselves. Holy stones count only while _needHolyStoneAttr is set.
float Hero::GetPanelExtraAttributesByType(int k) const {
  float sum = AttributeAt(*EquipmentsAttributes, k) + AttributeAt(*TalentAttributes, k) + AttributeAt(*SkinAttributes, k) +
              AttributeAt(*FriendshipAttributes, k) + AttributeAt(*SuitAttributes, k) + AttributeAt(*HieronAttributes, k) +
              GetPanelTeamAttribute(k);
  if (_needHolyStoneAttr) sum += AttributeAt(*HolyStoneAttributes, k);
  return sum;
}

// The team bonus goes to the player's own heroes, except in the profession challenge. A
// character's modifier scales it, so 100 with 0.5 gives 50; without a modifier the full value
// counts.
float Hero::GetPanelTeamAttribute(int index) const {
  if (!_isMyHero || CurrentModule() == BattleModules::PVE_ProfessionChallenge) return 0.0f;
  const float value = AttributeAt(*BattleAttributeManager::GetInstance().PanelTeamAttributes, index);
  const float* mod = CharacterItem->TeamAttributesMod.Find(std::to_string(index));
  return mod ? value * *mod : value;
}

// Returns the bare modifier, with 0 where none is set, unlike GetPanelTeamAttribute, which then
// applies the value unscaled.
float Hero::GetTeamAttributesMod(int index) const {
  const float* mod = CharacterItem->TeamAttributesMod.Find(std::to_string(index));
  return mod ? *mod : 0.0f;
}

// Scales an enemy's value by the map level. The modifier is a relative change, so 0.2 turns 1000
// into 1200. The index is a position in MapLevelAttrMod, not an attribute index, and a position
// past its end changes nothing. An enemy hero needs _battleManager set before this is called.
float Hero::HandleMapLevelAttrModEffect(float totalValue, int index) const {
  if (Side != BattleSide::Enemy) return totalValue;
  const MapLevelItem level = _battleManager->CurrentMapLevelItem();
  if (!level.IsBuilt() || index < 0 || static_cast<std::size_t>(index) >= level->MapLevelAttrMod.size()) return totalValue;
  return (level->MapLevelAttrMod[static_cast<std::size_t>(index)] + 1.0f) * totalValue;
}

// Computes the five main attributes, which grow with the level. Any other index falls into the
// default branches and would be treated as hit points.
float Hero::GrowthPanelValue(A k) const {
  const HeroItemData& item = *Item;
  // The fixed race-challenge values are returned as they are, without level growth, quality or
  // other sources.
  if (CurrentModule() == BattleModules::PVE_RaceChallenge && Side == BattleSide::Player) {
    switch (k) {
      case A::AttackDamage: return _baseAttackDamage;
      case A::AbilityPower: return _baseAbilityPower;
      case A::ArmorClass: return _baseArmorClass;
      case A::SpellResist: return _baseSpellResist;
      default: return _baseHP;
    }
  }
  float x = 0, grow = 0;
  switch (k) {
    case A::AttackDamage: x = item.AttackDamage, grow = item.AttackDamageGrow; break;
    case A::AbilityPower: x = item.AbilityPower, grow = item.AbilityPowerGrow; break;
    case A::ArmorClass: x = item.ArmorClass, grow = item.ArmorClassGrow; break;
    case A::SpellResist: x = item.SpellResist, grow = item.SpellResistGrow; break;
    default: x = item.HP, grow = item.HPGrow; break;
  }
  const int i = static_cast<int>(k);
  const auto steps = static_cast<float>(_level - 1);
  // Growth speeds up with the level. With x 100, grow 10, AttrGrowMod 0.01 and level 11, there are
  // 10 steps: 100 + 10 * 10 * 1.1 = 210. A quality bonus of 40 makes the base 250.
  const float base = x + grow * steps * (item.AttrGrowMod * steps + 1.0f) + AttributeAt(*QualityAttributes, i);
  // The multiplier acts on the base, quality included, but not on the flat extras: 250 with 0.2
  // and a flat 30 gives 250 + 50 + 30 = 330.
  const float total = base + (base * GetPanelExtraAttributesByType(i + 5) + GetPanelExtraAttributesByType(i));
  // Armor and spell resist are not changed by the map level.
  switch (k) {
    case A::AttackDamage: return HandleMapLevelAttrModEffect(total, 0);
    case A::AbilityPower: return HandleMapLevelAttrModEffect(total, 1);
    case A::MaxHp: return HandleMapLevelAttrModEffect(total, 2);
    default: return total;
  }
}

// The value before display rounding or scaling. Chances add up the record's base, the hero's own
// bonus and a share converted from the matching level rating; indices without a record field start
// from 0.
float Hero::UnformattedPanelValue(A k) const {
  const int i = static_cast<int>(k);
  const HeroItemData& item = *Item;
  const ZarnAux::GlobalSetting& settings = ZarnAux::GlobalSetting::GetInstance();
  const auto e = [this](A index) { return GetPanelExtraAttributesByType(static_cast<int>(index)); };
  const float own = AttributeAt(*QualityAttributes, i) + e(k);
  switch (k) {
    case A::AttackDamage:
    case A::AbilityPower:
    case A::ArmorClass:
    case A::SpellResist:
    case A::MaxHp: return GrowthPanelValue(k);
    case A::HitChancePercent: return item.HitChance + own + LevelRatingChance(e(A::HitChanceLevel), settings.AttrHitChanceLevelMod1);
    case A::DodgeChancePercent: return item.DodgeChance + own + LevelRatingChance(e(A::DodgeChanceLevel), settings.AttrDodgeChanceLevelMod1);
    case A::CriticalChancePercent:
      return item.CriticalChance + own + LevelRatingChance(e(A::CriticalChanceLevel), settings.AttrCriticalChanceLevelMod1);
    case A::ResistCriticalChancePercent:
      return item.ResistCriticalChance + own + LevelRatingChance(e(A::ResistCriticalChanceLevel), settings.AttrResistCriticalChanceLevelMod1);
    // The critical rating counts twice: through LevelRatingChance for the chance, and linearly
    // here for the effect. A rating of 200 with a modifier of 0.001 adds 0.2.
    case A::CriticalEffectPercent: return item.CriticalEffect + own + e(A::CriticalChanceLevel) * settings.AttrCriticalEffectPercentMod1;
    default: return RecordBase(item, k) + own;
  }
}

float Hero::PanelAttribute(A k) const {
  if (!HasPanelGetter(k)) return 0.0f;
  return FormatAttributesValue(UnformattedPanelValue(k), DisplayFormat(k));
}

}  // namespace ZarnGamePlay
