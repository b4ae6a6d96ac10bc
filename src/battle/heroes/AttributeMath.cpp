#include "battle/heroes/AttributeMath.h"

#include <cmath>

namespace ZarnGamePlay {

float RoundHalfEven(float value) noexcept {
  // nearbyint follows the rounding mode, which is to-nearest-even unless
  // somebody changed it; do not rely on that.
  const float floor = std::floor(value);
  const float diff = value - floor;
  if (diff < 0.5f) return floor;
  if (diff > 0.5f) return floor + 1.0f;
  return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
}

float FormatAttributesValue(float value, int format) noexcept {
  switch (format) {
    case 1: return std::round(value);
    case 2: return RoundHalfEven(value * 10.0f) / 10.0f;
    case 3: return RoundHalfEven(value * 100.0f) / 100.0f;
    case 4: return RoundHalfEven(value * 1000.0f) / 1000.0f;
    default: return 0.0f;
  }
}

float LevelRatingChance(float rating, float mod) noexcept {
  const float denominator = rating + mod;
  return denominator > 0.0f ? rating / denominator : 0.0f;
}

}  // namespace ZarnGamePlay
