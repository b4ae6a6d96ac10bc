// Battle preparation, HP and the battle getters of a hero.
#include "battle/heroes/AttributeMath.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/SettingValue.h"
#include "config/GlobalSetting.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::JsonNode;
using A = HeroAttributes;

namespace {

const ZarnAux::GlobalSetting& Settings() { return ZarnAux::GlobalSetting::GetInstance(); }

// In these modules a hero that is neither the player's nor summoned fights with its Attributes
// array itself as start values. Other modules, PVE_Crusade_Monster included, compute them through
// RefreshBattleStartAttributes.
bool IsOpponentModule(BattleModules module) {
  return module == BattleModules::PVE_Crusade_Hero || module == BattleModules::PVE_Arena || module == BattleModules::PVE_DUEL;
}

}  // namespace

// Prepares the hero for a battle, or for a restart when isReset is true. The order matters:
// clearing comes before the recommendation bonus, which is added to the battle array, and HP comes
// last because MaxHP reads the start, battle and team arrays and the map ratio. A reset of the
// player's hero keeps its start values, and a reset of any hero keeps its skill list.
void Hero::InitHeroInfo(BattleSide side, bool isReset) {
  Side = side;
  ClearBattleData();
  // The flag must follow the start array: a reset player hero keeps an array that already carries
  // the factor, and clearing the flag there would multiply it again. With a factor of 2, 1000 HP
  // would become 2000, then 4000.
  if (!_isMyHero || !isReset) arenaFactorApplied_ = false;  // the start values are made anew below
  if (!_isMyHero) {
    if (IsOpponentModule(CurrentModule()) && !IsSummonHero()) {
      // The opponent's values from the server, used as they are. The arena's
      // HP factor is applied to a copy in SetHeroHP, so it never reaches
      // Attributes and never compounds over preparations.
      BattleStartAttributes = Attributes;
    } else {
      RefreshBattleStartAttributes();
    }
  } else if (!isReset) {
    const JsonNode perBattle = _battleManager->BattleHeroAttributes();
    const JsonNode values = perBattle ? perBattle.Get(std::to_string(Item->ItemCID)) : JsonNode::Missing();
    if (values && values.IsArray()) {
      std::vector<float>& start = *BattleStartAttributes;
      // Entries beyond the shorter of the two arrays, and entries that do not parse as a number,
      // keep what the start array already held.
      for (std::size_t i = 0; i < std::min(values.Size(), start.size()); ++i)
        if (auto value = JsonFloat(values.At(i))) start[i] = *value;
    } else {
      RefreshBattleStartAttributes();
    }
  }
  ConfirmTeamAttributes();
  ConfigRecommandAttributes();
  ConfigMapLevelDebuffAttributes();
  if (!isReset) ConfigUsingSkills();
  SetHeroHP();
}

void Hero::ClearBattleData() {
  ShieldData.ShieldValue = 0;
  ShieldData.MaxShieldValue = 0;
  DamageShare = DamageShareData{};
  DamageTransferPercent = 0;
  JobSkillRealDamage = 0;
  DamageRebouncePercent = 0;
  DamageRebounceValue = 0;
  CKLValue = 0;
  ClickShieldData = ShieldDataForClick{};
  // Zeroed in place, so the array object stays the same. Without this, the recommendation bonus
  // and buff amounts would pile up from one preparation to the next.
  std::fill(BattleAttributes->begin(), BattleAttributes->end(), 0.0f);
}

void Hero::RefreshBattleStartAttributes() { DoRefreshAttributesJob(*BattleStartAttributes); }

void Hero::RefreshHeroAttributes() { DoRefreshAttributesJob(*Attributes); }

// Takes the side's array by pointer, not by value, so later changes to the team bonus show in this
// hero's getters at once. A side other than Enemy or Player leaves the pointer as it was; Team()
// reads a null one as 0.
void Hero::ConfirmTeamAttributes() {
  BattleAttributeManager& manager = BattleAttributeManager::GetInstance();
  if (Side == BattleSide::Enemy) _teamAttributes = manager.EnemyTeamAttributes;
  else if (Side == BattleSide::Player) _teamAttributes = manager.PlayerTeamAttributes;
}

void Hero::ConfigRecommandAttributes() {
  if (CurrentModule() != BattleModules::PVE_UltimateChallenge || !_isMyHero) return;
  const MapLevelItem level = _battleManager->CurrentMapLevelItem();
  if (!level.IsBuilt() || !level->HeroTypeLimit || level->HeroTypeLimit->empty() || !level->AttrAddition ||
      level->AttrAddition->empty() || !level->RecommendHeros)
    return;
  // Only the first type limit counts, and this hero must have that type to receive anything.
  const int typeLimit = level->HeroTypeLimit->front();
  const std::vector<int>& types = CharacterItem->HeroTypeForUltimate;
  if (std::find(types.begin(), types.end(), typeLimit) == types.end()) return;
  const std::vector<float>& addition = *level->AttrAddition;
  InstanceDataManager& instances = InstanceDataManager::GetInstance();
  for (const int cid : *level->RecommendHeros) {
    auto owned = std::dynamic_pointer_cast<Hero>(instances.GetHeroByInstanceID(cid));
    if (!owned) continue;
    const int q = owned->CharacterItem->Quality;
    if (q < 0 || static_cast<std::size_t>(q) >= addition.size()) {
      Log::Warning("hero {}: recommendation bonus has no entry for quality {}", InstanceID(), q);
      continue;
    }
    // Entry 0 names the attribute index and entry q holds the bonus per star, summed over the
    // recommended heroes found. With {6, 0.01, 0.02}, a hero of quality 2 with 5 stars adds 0.02 *
    // 5 = 0.1 to index 6, AttackDamagePercent.
    AddAttribute(*BattleAttributes, static_cast<int>(addition[0]), addition[static_cast<std::size_t>(q)] * static_cast<float>(owned->Item->StarLevel));
  }
}

// The ratios are added to 1 in the getters, so -0.2 leaves 80% of the start value. The player's
// heroes use one attack ratio for both attack and ability, while enemies have a separate ability
// ratio.
void Hero::ConfigMapLevelDebuffAttributes() {
  const BattleAttributeManager& manager = BattleAttributeManager::GetInstance();
  if (_isMyHero) {
    _levelMapAttackerRatio = manager.MapLevelDebuffAttackPercent;
    _levelMapAbilityRatio = manager.MapLevelDebuffAttackPercent;
    _levelMapHPRatio = manager.MapLevelDebuffHpPercent;
  } else if (Side == BattleSide::Enemy) {
    _levelMapAttackerRatio = manager.MapLevelEnemyDebuffAttackPercent;
    _levelMapAbilityRatio = manager.MapLevelEnemyDebuffAbilityPercent;
    _levelMapHPRatio = manager.MapLevelEnemyDebuffHpPercent;
  }
}

void Hero::SetHeroHP() {
  const BattleModules module = CurrentModule();
  if (module == BattleModules::PVE_Crusade_Monster || module == BattleModules::PVE_Crusade_Hero) {
    std::string path;
    if (Side == BattleSide::Enemy)
      path = "crusadeData&&sceneInfo&&" + std::to_string(_battleManager->CrusadeGridID()) + "&&data&&enemyInfo&&" +
             std::to_string(CrusadeIndex) + "&&HP";
    else if (Side == BattleSide::Player)
      path = "crusadeData&&herosInfo&&" + std::to_string(Item->ItemCID) + "&&HP";
    const auto percent = path.empty() ? std::nullopt : JsonFloat(DataCenterManager::GetInstance().GetUserDataByKey(path));
    // The stored value is a percentage: 35 with a maximum of 2000 gives 700 HP. Without a stored
    // value the hero starts full. InitialHPPercent plays no part in these modules.
    SetHP(percent ? MaxHP() * (*percent * 0.01f) : MaxHP());
    return;
  }
  if (module == BattleModules::PVE_Arena && !IsSummonHero()) {
    // On a copy, once per set of start values: the start array may be the
    // very panel array of the opponent, and a reset keeps the start values.
    if (!arenaFactorApplied_) {
      // Without the setting the flag stays false and the start values stay untouched.
      if (const auto factor = SettingValue("hpCorrectionBattleType3")) {
        BattleStartAttributes = std::make_shared<std::vector<float>>(*BattleStartAttributes);
        (*BattleStartAttributes)[static_cast<int>(A::MaxHp)] *= *factor;
        arenaFactorApplied_ = true;
      }
    }
  }
  SetHP(MaxHP() * InitialHPPercent());
}

void Hero::AnalysisTemporaryData(int releaseType, float damage) {
  constexpr int kJobSkill = 1;
  if (releaseType == kJobSkill) JobSkillRealDamage = damage;
}

// Adds to the entry rather than replacing it, so a caller takes an amount back by passing its
// negative.
void Hero::SetBattleAttributes(int index, float attrValue) {
  if (index < 0 || index >= kAttributesCount) {
    Log::Warning("hero {}: battle attribute {} is not an attribute index; ignored", InstanceID(), index);
    return;
  }
  AddAttribute(*BattleAttributes, index, attrValue);
}

void Hero::SetHP(float value) {
  // Remembers the maximum this HP belongs to, so that HP() can tell when it has changed.
  _oldMaxHP = MaxHP();
  _hp = std::clamp(value, 0.0f, std::max(_oldMaxHP, 0.0f));
}

// Not const, because rescaling happens here on reading: 500 of 1000 becomes 750 once the maximum
// is 1500. The stored value stays unrounded, so repeated changes do not add up rounding errors.
float Hero::HP() {
  const float maxHP = MaxHP();
  if (_oldMaxHP != maxHP) {
    // The ratio survives a change of the maximum. From a maximum of 0 or
    // less there is no ratio: the HP is only clamped to the new maximum.
    if (_oldMaxHP > 0.0f) _hp = _hp / _oldMaxHP * maxHP;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. Once the maximum has dropped to 0, HP stays 0 even if the maximum rises again,
    // until SetHP is called.
    _hp = std::clamp(_hp, 0.0f, std::max(maxHP, 0.0f));
    _oldMaxHP = maxHP;
  }
  return RoundHalfEven(_hp);
}

// Battle and team percentages are summed before multiplying, the map ratio multiplies separately,
// and flat amounts are not scaled. Start 1000, ratio -0.2, percentages 0.1 and 0.05, flat 50 and
// 30: 1000 * 0.8 * 1.15 + 80 = 1000.
float Hero::MaxHP() const {
  return RoundHalfEven(Start(A::MaxHp) * (1.0f + _levelMapHPRatio) * (1.0f + Battle(A::MaxHPPercent) + Team(A::MaxHPPercent)) +
                       Battle(A::MaxHp) + Team(A::MaxHp));
}

// Same formula as MaxHP but left unrounded.
float Hero::AttackDamage() const {
  return Start(A::AttackDamage) * (1.0f + _levelMapAttackerRatio) * (1.0f + Battle(A::AttackDamagePercent) + Team(A::AttackDamagePercent)) +
         Battle(A::AttackDamage) + Team(A::AttackDamage);
}

float Hero::AbilityPower() const {
  return Start(A::AbilityPower) * (1.0f + _levelMapAbilityRatio) * (1.0f + Battle(A::AbilityPowerPercent) + Team(A::AbilityPowerPercent)) +
         Battle(A::AbilityPower) + Team(A::AbilityPower);
}

// The map ratios do not touch armor or spell resistance.
float Hero::ArmorClass() const {
  return Start(A::ArmorClass) * (1.0f + Battle(A::ArmorClassPercent) + Team(A::ArmorClassPercent)) + Battle(A::ArmorClass) + Team(A::ArmorClass);
}

float Hero::SpellResist() const {
  return Start(A::SpellResist) * (1.0f + Battle(A::SpellResistPercent) + Team(A::SpellResistPercent)) + Battle(A::SpellResist) + Team(A::SpellResist);
}

float Hero::BattleSum(A k) const { return Start(k) + Battle(k) + Team(k); }

// The rating is read from the battle array alone, while the plain chance sums start, battle and
// team. The three chance getters below work the same way.
float Hero::HitChance() const {
  return BattleSum(A::HitChancePercent) + LevelRatingChance(Battle(A::HitChanceLevel), Settings().AttrHitChanceLevelMod1);
}

float Hero::DodgeChance() const {
  return BattleSum(A::DodgeChancePercent) + LevelRatingChance(Battle(A::DodgeChanceLevel), Settings().AttrDodgeChanceLevelMod1);
}

float Hero::CriticalChance() const {
  return BattleSum(A::CriticalChancePercent) + LevelRatingChance(Battle(A::CriticalChanceLevel), Settings().AttrCriticalChanceLevelMod1);
}

float Hero::ResistCriticalChance() const {
  return BattleSum(A::ResistCriticalChancePercent) +
         LevelRatingChance(Battle(A::ResistCriticalChanceLevel), Settings().AttrResistCriticalChanceLevelMod1);
}

// Uses the critical chance rating, so one rating raises both the chance and the effect, here
// linearly.
float Hero::CriticalEffect() const {
  return BattleSum(A::CriticalEffectPercent) + Battle(A::CriticalChanceLevel) * Settings().AttrCriticalEffectPercentMod1;
}

// The base range comes from the character record, so an AttackRange entry in the start array has
// no effect here.
float Hero::AttackRange() const { return CharacterItem->AttackRange + Battle(A::AttackRange) + Team(A::AttackRange); }

// Negative intervals become 0. AttackIntervalPercent is not applied here; callers read it through
// its own getter.
float Hero::AttackInterval() const { return std::max(Item->AttackInterval, 0.0f); }

}  // namespace ZarnGamePlay
