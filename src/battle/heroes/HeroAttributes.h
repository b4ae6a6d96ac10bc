#pragma once
// The index into every attribute array of a hero and of the team attribute
// manager; configuration attribute maps use the same indices (keys in decimal).
#include <cstddef>
#include <memory>
#include <vector>

namespace ZarnGamePlay {

enum class HeroAttributes : int {
  None = 0,
  AttackDamage = 1,
  AbilityPower = 2,
  ArmorClass = 3,
  SpellResist = 4,
  MaxHp = 5,
  AttackDamagePercent = 6,
  AbilityPowerPercent = 7,
  ArmorClassPercent = 8,
  SpellResistPercent = 9,
  MaxHPPercent = 10,
  PhyDmgReducePercent = 11,
  SpeDmgReducePercent = 12,
  HitChancePercent = 13,
  DodgeChancePercent = 14,
  BlockChancePercent = 15,
  BlockDamage = 16,
  CriticalChancePercent = 17,
  ResistCriticalChancePercent = 18,
  CriticalEffectPercent = 19,
  AttackIntervalPercent = 20,
  DamageReducePercent = 21,
  AOEDmgReducePercent = 22,
  DamagePercent = 23,
  CurePercent = 24,
  BeCurePercent = 25,
  PhyThroughPercent = 26,
  SpeThroughPercent = 27,
  PhySuckBloodPercent = 28,
  SpeSuckBloodPercent = 29,
  Hatred = 30,
  ChangeSkillCdPercent = 31,
  TenacityPercent = 32,
  AttackRange = 33,
  MoveSpeed = 34,
  BuffHitChancePercent = 35,
  BuffResistChancePercent = 36,
  NormalAttackCriticalChance = 37,
  HitChanceLevel = 38,
  DodgeChanceLevel = 39,
  CriticalChanceLevel = 40,
  ResistCriticalChanceLevel = 41,
};

// The number of attribute indices, the length of every attribute array.
inline constexpr int kAttributesCount = 42;

// An attribute array: one float per index. Held by shared pointer because
// some arrays are shared objects (a side's team bonus, the start attributes
// that alias the panel attributes of an opponent).
using AttributeArray = std::shared_ptr<std::vector<float>>;

[[nodiscard]] inline AttributeArray MakeAttributeArray() { return std::make_shared<std::vector<float>>(kAttributesCount, 0.0f); }

// Entry index of an array, 0 for an index outside it.
[[nodiscard]] inline float AttributeAt(const std::vector<float>& array, int index) noexcept {
  return index >= 0 && static_cast<std::size_t>(index) < array.size() ? array[static_cast<std::size_t>(index)] : 0.0f;
}

// Adds value at index; an index outside the array changes nothing.
inline void AddAttribute(std::vector<float>& array, int index, float value) noexcept {
  if (index >= 0 && static_cast<std::size_t>(index) < array.size()) array[static_cast<std::size_t>(index)] += value;
}

// Every entry 0, in the same array object.
inline void ZeroAttributes(const AttributeArray& array) noexcept {
  for (float& value : *array) value = 0.0f;
}

}  // namespace ZarnGamePlay
