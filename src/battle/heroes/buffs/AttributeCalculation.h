#pragma once
// The hit rolls, the raw effect value of a buff row and the damage statistics.
// Every roll draws exactly one number from the simulation stream of the
// engine's Random (the stream buff admission draws from too), except the miss
// roll of a healing row, which draws none.
#include "battle/heroes/buffs/BuffTypeDic.h"

#include <memory>

namespace ZarnGamePlay {

class BuffBattleServices;
class BuffCarrier;
class Hero;

class AttributeCalculation {
public:
  AttributeCalculation() = delete;
  // The floor of physical and spell damage after every reduction.
  static inline float MIN_DAMAGE_VALUE = 0;

  // True when the hit misses.
  [[nodiscard]] static bool IsMiss(float hitRate, float dodgeChance, int effectType);
  [[nodiscard]] static bool IsCritical(float criticalChance, float resistChance);
  [[nodiscard]] static bool IsBlocked(float chance);

  // The raw value of one row at the giving skill's level; `hero` is the
  // giver's hero, `targetHero` the carrier's (either may be null where the
  // row's formula does not read it; a formula reading a missing hero reads 0).
  [[nodiscard]] static float GetBuffEffectValueByType(int skillLevel, const EffectRow& effects, Hero* hero,
                                                      Hero* targetHero, int layerCount);
  // A damage or healing row that is a share of a hit-point amount.
  [[nodiscard]] static float GetEffectValueWithPrecentHp(int skillLevel, const EffectRow& effects, Hero* attackHero,
                                                         Hero* targetHero);
  [[nodiscard]] static bool IsDamageEffectedByMaxHp(const EffectRow& modKeys);

  // Adds a final amount to the battle's damage statistics.
  static void StatisticsDamage(BuffBattleServices& services, const BuffCarrier& attacker, const BuffCarrier& target,
                               float damageValue);
};

}  // namespace ZarnGamePlay
