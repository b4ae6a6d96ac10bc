/*
 * Reads named numbers through a BinLoader and hands them out as floats, as ints or as the battle
 * modifier fields. Value is the path for an object's own reads: IntValue truncates its result,
 * ReadSeries calls it once per element, and the accessors generated from GlobalSetting.def go
 * through IntValue. GetValueByName asks the process-wide loader instead, so beside an instance
 * built on another store the two can give different numbers.
 */
#include "config/GlobalSetting.h"

#include "config/BinLoader.h"
#include "platform/engine/Log.h"

#include <fmt/core.h>

#include <cmath>
#include <limits>

namespace ZarnAux {

namespace {

// Truncation toward zero (2.9 gives 2, -2.9 gives -2); a value beyond the int
// range saturates and NaN gives 0, where a plain cast would be undefined.
[[nodiscard]] int TruncateToInt(float value) noexcept {
  // Tested first because NaN compares false with both limits and would reach the cast.
  if (std::isnan(value)) return 0;
  // The bound is 2^31, which a float holds exactly; the largest int is not representable as a
  // float.
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Fills modifiers[k] with the setting prefix + (k + 1). The array keeps its
// identity across calls; only its length is held to the fixed one.
void ReadSeries(const GlobalSetting& settings, std::vector<float>& modifiers, std::size_t length,
                std::string_view prefix) {
  if (modifiers.size() != length) modifiers.resize(length);
  // Setting names count from 1: length 5 with "battlePointAttrMod" reads battlePointAttrMod1 to
  // battlePointAttrMod5 into elements 0 to 4.
  for (std::size_t k = 0; k < length; ++k) modifiers[k] = settings.Value(fmt::format("{}{}", prefix, k + 1));
}

}  // namespace

GlobalSetting& GlobalSetting::GetInstance() {
  static GlobalSetting instance(BinLoader::Instance());
  return instance;
}

float GlobalSetting::GetValueByName(std::string_view name) { return BinLoader::Instance().GetGlobalSettingValueById(name); }

float GlobalSetting::Value(std::string_view name) const { return store_->GetGlobalSettingValueById(name); }

int GlobalSetting::IntValue(std::string_view name) const { return TruncateToInt(Value(name)); }

void GlobalSetting::InitBattleMod() {
  BattlePointAdjustMod = Value("battlePointAdjustMod");
  ArmorClassMod1 = Value("armorClassMod1");
  SpellResistMod1 = Value("spellResistMod1");
  ReadSeries(*this, BattlePointAttrMod, 5, "battlePointAttrMod");
  ReadSeries(*this, SkillBattlePointPosMod, 8, "skillBattlePointPosMod");
  ReadSeries(*this, SkillBattlePointQualityMod, 6, "skillBattlePointQualityMod");
  ReadSeries(*this, SkillBattlePointMod, 4, "skillBattlePointMod");
  AttrResistCriticalChanceLevelMod1 = Value("attrResistCriticalChanceLevelMod1");
  AttrHitChanceLevelMod1 = Value("attrHitChanceLevelMod1");
  AttrDodgeChanceLevelMod1 = Value("attrDodgeChanceLevelMod1");
  AttrCriticalChanceLevelMod1 = Value("attrCriticalChanceLevelMod1");
  AttrCriticalEffectPercentMod1 = Value("attrCriticalEffectPercentMod1");
  MinAttackIntervalBonus = Value("minAttackIntervalBonus");
  MaxAttackIntervalBonus = Value("maxAttackIntervalBonus");
}

#define ZARN_SETTING(Name, key) \
  int GlobalSetting::Name() const { return IntValue(key); }
// The number goes between prefix and suffix and is not range-checked here; one that forms an
// unknown name throws from the read.
#define ZARN_SETTING_BY(Name, prefix, suffix) \
  int GlobalSetting::Name(int type) const { return IntValue(fmt::format("{}{}{}", prefix, type, suffix)); }
#include "config/GlobalSetting.def"

std::string GlobalSetting::TrainingHistoryScoreDiscount() const {
  return fmt::format("{}", Value("trainingHistoryScoreDiscount"));
}

int GlobalSetting::CoinChangeToPiecePercentByQuality(int quality) const {
  const std::string key = fmt::format("coinChangeToPieceQuality{}", quality);
  // Logged before the read, so the key is in the log even when the read throws.
  zarn::engine::Log::Message("{}", key);
  return IntValue(key);
}

}  // namespace ZarnAux
