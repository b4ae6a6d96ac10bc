#pragma once
// The game's tunable numbers: the table `global_setting`, one row per setting,
// each named by a string id and holding one number in its column `value`.
//
// GetValueByName reads any setting by name; the named accessors give the
// settings of the meta-game screens a fixed name (and are what the scripts
// call); InitBattleMod reads the battle modifiers once after the tables load
// and keeps them in fields for the battle formulas. Every read goes to the
// loaded table: nothing but the battle modifiers is kept.
//
// A name that no row carries throws TableKeyNotFound from every read, nothing
// defaulted: InitBattleMod then stops at that name, the fields before it
// updated and the later ones as they were.
#include <string>
#include <string_view>
#include <vector>

class BinLoader;

namespace ZarnAux {

class GlobalSetting {
public:
  // The process-wide instance, on the process-wide table store.
  [[nodiscard]] static GlobalSetting& GetInstance();
  // The `value` of the setting, from the process-wide table store.
  [[nodiscard]] static float GetValueByName(std::string_view name);

  // Settings read from `store`, which must outlive this object.
  explicit GlobalSetting(const BinLoader& store) noexcept : store_(&store) {}

  // Fills the battle modifiers below. Arrays are created with their fixed
  // length on the first call; later calls overwrite their elements.
  void InitBattleMod();

  // The battle modifiers: 0 (the arrays empty) until InitBattleMod has run.
  float SpellResistMod1 = 0;
  float BattlePointAdjustMod = 0;
  float ArmorClassMod1 = 0;
  float AttrResistCriticalChanceLevelMod1 = 0;
  float AttrHitChanceLevelMod1 = 0;
  float AttrDodgeChanceLevelMod1 = 0;
  float AttrCriticalChanceLevelMod1 = 0;
  float AttrCriticalEffectPercentMod1 = 0;
  std::vector<float> BattlePointAttrMod;          // 5
  std::vector<float> SkillBattlePointPosMod;      // 8
  std::vector<float> SkillBattlePointQualityMod;  // 6
  std::vector<float> SkillBattlePointMod;         // 4
  float MinAttackIntervalBonus = 0;
  float MaxAttackIntervalBonus = 0;

  // The named accessors (GlobalSetting.def lists each with its key).
#define ZARN_SETTING(Name, key) [[nodiscard]] int Name() const;
#define ZARN_SETTING_BY(Name, prefix, suffix) [[nodiscard]] int Name(int type) const;
#include "config/GlobalSetting.def"
  // "trainingHistoryScoreDiscount" as the shortest text of the float.
  [[nodiscard]] std::string TrainingHistoryScoreDiscount() const;
  // "coinChangeToPieceQuality" + quality; the key is logged as a message.
  [[nodiscard]] int CoinChangeToPiecePercentByQuality(int quality) const;

  // The value of the setting from this object's store.
  [[nodiscard]] float Value(std::string_view name) const;

private:
  [[nodiscard]] int IntValue(std::string_view name) const;

  const BinLoader* store_;
};

}  // namespace ZarnAux
