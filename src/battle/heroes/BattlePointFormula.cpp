/*
 * Rates a hero by reducing its attributes to offence, defence and skill factors, multiplying
 * these, and adding weighted extras and talent points.
 */
#include "battle/heroes/BattlePointFormula.h"

#include "battle/heroes/AttributeMath.h"
#include "battle/heroes/HeroAttributes.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ZarnGamePlay {

namespace {

constexpr float kMinDivisor = 1e-4f;

float Divisor(float value) { return std::max(value, kMinDivisor); }
float Power(float base, float exponent) { return std::pow(std::max(base, 0.0f), exponent); }
// A missing weight list or entry counts as 0, dropping that term.
float Weight(const std::vector<float>* weights, std::size_t i) { return weights && i < weights->size() ? (*weights)[i] : 0.0f; }

}  // namespace

int ComputeBattlePoint(const std::vector<float>& a, const BattlePointInputs& in) {
  const auto at = [&a](int i) { return AttributeAt(a, i); };
  // Other damage types have attack 0, so their offence base is 0.
  const float attack = in.damageType == HeroDamageTypes::Spell ? at(2) : in.damageType == HeroDamageTypes::Physical ? at(1) : 0.0f;
  // The factor from 19 and 17 is an expected value: 2 and 0.25 give 1 + 1 * 0.25 = 1.25.
  const float offence = Power(attack / Divisor(in.attackCycle) * (1 + at(20)) * (1 + (at(19) - 1) * at(17)) * at(13) *
                                  (1 + at(23) + at(24)),
                              in.exponent);
  const float defence = Power(at(5) * (1 + (at(3) + at(4)) * 0.5f * in.armorClassMod) / Divisor(1 - at(14)) * (1 + at(25)) /
                                      Divisor(1 - at(21)) +
                                  at(16) * at(15),
                              in.exponent);
  // Adding 1 keeps the product alive for a hero without skill points.
  const float skills = Power(in.skillPoints + 1, in.exponent);
  const float total = offence * defence * skills + at(22) * Weight(in.attrWeights, 0) + at(31) * Weight(in.attrWeights, 1) +
                      (at(26) + at(27)) * Weight(in.attrWeights, 2) + (at(28) + at(29)) * Weight(in.attrWeights, 3) +
                      at(18) * Weight(in.attrWeights, 4) + in.talentPoints;
  if (std::isnan(total) || total <= 0) return 0;
  const float rounded = RoundHalfEven(total);
  // As a float, INT_MAX becomes 2^31, so the comparison must include equality to keep the cast in
  // range.
  return rounded >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

}  // namespace ZarnGamePlay
