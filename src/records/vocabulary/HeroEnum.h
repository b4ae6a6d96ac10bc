#pragma once
// The enumerations of the hero records: damage type, secondary resource,
// quality grade, attack reach, ways of dying, the state an avatar enters the
// battle in, and battle sides. Table cells are taken as these codes without a
// range check, so a value outside a list can occur.
#include <cstdint>

namespace ZarnGamePlay {

enum class HeroDamageTypes : std::int32_t {
  Physical = 1,
  Spell = 2,
};

// A hero's secondary resource.
enum class CKLTypes : std::int32_t {
  None = 0,
  Rage = 1,
  GoldCoin = 2,
};

enum class HeroQualityType : std::int32_t {
  White = 1,
  Green = 2,
  Blue = 3,
  Purple = 4,
};

enum class AttackRangeType : std::int32_t {
  ShortRange = 1,
  LongRange = 2,
};

enum class DeathModes : std::int32_t {
  None = 0,
  Death_By_HP = 1,
  Death_By_CD = 2,
  Death_By_Owner = 3,
  Death_By_Battle_End = 4,
};

// The state in which a unit's avatar enters the battle.
enum class CharacterInitialState : std::int32_t {
  None = 0,
  Idle = 1,
  Hide = 2,
  SpecialState = 3,
};

enum class BattleSide : std::int32_t {
  AllSide = 0,
  Enemy = 1,
  Player = 2,
};

}  // namespace ZarnGamePlay
