/*
 * Decides hit, critical and block rolls, computes the raw amount of an effect row, and books final
 * amounts in the battle statistics. The effect code picks the formula: a share of hit points, a
 * linear function of attack or ability power, or a fixed amount per layer. The growth elements of
 * a row are multiplied by skill level minus 1, so level 1 gives the plain base values. The rolls
 * share one random stream, so their order and number affect later results.
 */
#include "battle/heroes/buffs/AttributeCalculation.h"

#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "platform/engine/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ZarnGamePlay {
namespace {

float Draw() { return zarn::engine::Random::Simulation().Value(); }

// Element i of the row, 0 when the row is shorter.
double At(const EffectRow& row, std::size_t i) { return i < row.size() ? row[i] : 0.0; }

// The amount a hit-point share is taken of, chosen by element 3.
float ShareBase(const EffectRow& row, Hero* attackHero, Hero* targetHero) {
  // The selector is truncated to a whole number. A missing element reads as 0 and so falls to the
  // target's maximum HP.
  switch (static_cast<int>(std::trunc(At(row, 3)))) {
    case 1: return targetHero ? targetHero->HP() : 0.0f;
    case 2: return attackHero ? attackHero->MaxHP() : 0.0f;
    case 3: return attackHero ? attackHero->HP() : 0.0f;
    default: return targetHero ? targetHero->MaxHP() : 0.0f;
  }
}

// attribute x (e1 + e3 x level term) + (e2 + e4 x level term)
float Linear(float attribute, const EffectRow& row, double levelTerm) {
  // With attribute 200, row elements 1 to 4 of 1.5, 50, 0.1 and 10, and level 3 (term 2), the
  // ratio is 1.7 and the flat part 70, which gives 410.
  const float ratio = static_cast<float>(At(row, 1) + At(row, 3) * levelTerm);
  const float flat = static_cast<float>(At(row, 2) + At(row, 4) * levelTerm);
  return attribute * ratio + flat;
}

}  // namespace

bool AttributeCalculation::IsMiss(float hitRate, float dodgeChance, int effectType) {
  // Returns before the draw, so a healing row leaves the random stream where it was.
  if (effectType == 107 || effectType == 108) return false;
  // Drawn before the chance is looked at, so a certain hit or miss uses up a number too.
  const float r = Draw();
  const float p = std::max(std::min(hitRate - dodgeChance, 1.0f), 0.0f);
  // Hit rate 0.9 against dodge 0.2 leaves 0.7: a draw of 0.75 misses, 0.7 hits. The test for 0
  // makes a draw of exactly 0 miss as well.
  return p <= 0 || r > p;
}

bool AttributeCalculation::IsCritical(float criticalChance, float resistChance) {
  const float r = Draw();
  const float p = std::max(std::min(criticalChance - resistChance, 1.0f), 0.0f);
  return p > 0 && r <= p;
}

bool AttributeCalculation::IsBlocked(float chance) {
  const float r = Draw();
  // The chance is not clamped: at 1 or more each draw blocks, at 0 or less none does.
  return chance > 0 && r <= chance;
}

bool AttributeCalculation::IsDamageEffectedByMaxHp(const EffectRow& modKeys) {
  return modKeys.size() > 6 && static_cast<float>(modKeys[6]) > 0;
}

float AttributeCalculation::GetEffectValueWithPrecentHp(int skillLevel, const EffectRow& effects, Hero* attackHero,
                                                        Hero* targetHero) {
  const double levelTerm = static_cast<double>(skillLevel - 1);
  // Element 6 is the share and element 4 its growth: 0.1 and 0.02 at level 3 take 0.14 of the
  // base, 140 of 1000 HP.
  return ShareBase(effects, attackHero, targetHero) * static_cast<float>(At(effects, 6) + At(effects, 4) * levelTerm);
}

float AttributeCalculation::GetBuffEffectValueByType(int skillLevel, const EffectRow& effects, Hero* hero,
                                                     Hero* targetHero, int layerCount) {
  const int code = EffectCodeOf(effects);
  const double levelTerm = static_cast<double>(skillLevel - 1);
  switch (code) {
    case 101:
    case 102:
      if (IsDamageEffectedByMaxHp(effects)) return GetEffectValueWithPrecentHp(skillLevel, effects, hero, targetHero);
      return Linear(hero ? hero->AttackDamage() : 0.0f, effects, levelTerm);
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
      if (IsDamageEffectedByMaxHp(effects)) return GetEffectValueWithPrecentHp(skillLevel, effects, hero, targetHero);
      return Linear(hero ? hero->AbilityPower() : 0.0f, effects, levelTerm);
    case 501:
    case 546:
      // These codes keep their share in element 5, not 6, so they cannot go through
      // GetEffectValueWithPrecentHp.
      if (effects.size() >= 6 && static_cast<float>(effects[5]) > 0) {
        return ShareBase(effects, hero, targetHero) * static_cast<float>(At(effects, 5) + At(effects, 4) * levelTerm);
      }
      return Linear(hero ? hero->AbilityPower() : 0.0f, effects, levelTerm);
    case 521:
    case 532:
    case 600: {
      // Elements 2 and 3 as 20 and 5 at level 2 give 25 a layer, 75 for three layers. Zero layers
      // give 0.
      const double perLayer = effects.size() > 3 ? At(effects, 2) + At(effects, 3) * levelTerm : At(effects, 2);
      return static_cast<float>(layerCount * perLayer);
    }
    default: return 0;
  }
}

void AttributeCalculation::StatisticsDamage(BuffBattleServices& services, const BuffCarrier& attacker,
                                            const BuffCarrier& target, float damageValue) {
  const int module = static_cast<int>(services.CurrentBattleModule());
  if (module == 17 || module == 18) return;  // the teaching and guide battles
  for (const BuffCarrier* actor : {&attacker, &target}) {
    if (actor->CompareTag("Npc") || actor->CompareTag("Hostage")) return;
  }
  auto* statistics = services.BattleDamageStatistics();
  if (!statistics) return;
  const double truncated = std::trunc(static_cast<double>(damageValue));
  // Clamped before the cast because converting a double outside the int range is undefined;
  // infinity and NaN are booked as 0.
  const int v = std::isfinite(truncated) ? static_cast<int>(std::clamp(truncated, -2.0e9, 2.0e9)) : 0;
  // Damage taken is booked before the attacker is checked, so it counts even when the attacker has
  // no entry.
  if (auto taken = statistics->find(target.ActorId()); taken != statistics->end() && v > 0) taken->second[2] += v;
  if (!statistics->contains(attacker.ActorId())) return;
  if (!attacker.CompareTag("Player") && module != 3 && module != 28 && module != 29 && module != 33) return;
  int bookedId = attacker.ActorId();
  // For these two actor types the amount is credited to the owner, though the actor itself must
  // also have an entry to get this far.
  if (attacker.ActorTypeCode() == 2 || attacker.ActorTypeCode() == 3) bookedId = attacker.OwnerActorId();
  auto booked = statistics->find(bookedId);
  if (booked == statistics->end()) return;
  // Negative amounts are healing: -120.7 truncates to -120 and adds 120 to the healing dealt.
  if (v < 1) {
    booked->second[1] += std::abs(v);
  } else {
    booked->second[0] += v;
  }
}

}  // namespace ZarnGamePlay
