#pragma once
// The rounding and rating rules of the attribute formulas.
namespace ZarnGamePlay {

// The nearest whole number, an exact half going to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
[[nodiscard]] float RoundHalfEven(float value) noexcept;

// A panel value in its display format: 1 a whole number with halves away
// from zero; 2, 3 and 4 one, two and three decimals (halves to even); any
// other format 0.
[[nodiscard]] float FormatAttributesValue(float value, int format) noexcept;

// The chance a level rating gives: rating / (rating + mod), 0 when the
// denominator is 0 or less (no division by zero, no sign flip).
[[nodiscard]] float LevelRatingChance(float rating, float mod) noexcept;

}  // namespace ZarnGamePlay
