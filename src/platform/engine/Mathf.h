/*
 * Stateless float helpers for clamping, blending, wrapping and rounding that build on one another.
 * Clamp01 limits the factor of the clamped blends, and Repeat does the wrapping for PingPong and
 * for DeltaAngle, which LerpAngle uses in turn. No call depends on an earlier one.
 */
#pragma once
// Scalar helpers with the engine's conventions: angles in degrees, rounding of
// halves to the even neighbour.
#include <cmath>
#include <limits>

namespace zarn::engine {

struct Mathf {
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  // The smallest positive denormal, not the machine epsilon: adding it to 1 changes nothing.
  // Approximately has its own tolerance.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  [[nodiscard]] static constexpr float Clamp(float v, float lo, float hi) noexcept {
    // A NaN fails both comparisons and comes back as NaN.
    return v < lo ? lo : (v > hi ? hi : v);
  }
  [[nodiscard]] static constexpr int Clamp(int v, int lo, int hi) noexcept {
    return v < lo ? lo : (v > hi ? hi : v);
  }
  [[nodiscard]] static constexpr float Clamp01(float v) noexcept { return Clamp(v, 0.0f, 1.0f); }
  [[nodiscard]] static constexpr float Lerp(float a, float b, float t) noexcept {
    return a + (b - a) * Clamp01(t);
  }
  [[nodiscard]] static constexpr float LerpUnclamped(float a, float b, float t) noexcept {
    return a + (b - a) * t;
  }
  // 0 when a == b.
  [[nodiscard]] static constexpr float InverseLerp(float a, float b, float v) noexcept {
    // The equality test keeps the division from a zero divisor. A falling range works too: (10, 0,
    // 2.5) gives -7.5 / -10 = 0.75.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
  }
  [[nodiscard]] static float MoveTowards(float current, float target, float maxDelta) noexcept {
    // Landing on target once it is within maxDelta prevents overshooting and jittering around it.
    return std::fabs(target - current) <= maxDelta ? target
                                                    : current + std::copysign(maxDelta, target - current);
  }
  // Wraps t into [0, length).
  [[nodiscard]] static float Repeat(float t, float length) noexcept {
    // floor, unlike truncation, also wraps negative input upwards: -30 with length 360 gives -30 +
    // 360 = 330. The clamp catches rounding that would leave the range. length must not be zero.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  [[nodiscard]] static float PingPong(float t, float length) noexcept {
    // A triangle wave with period 2 * length: for length 3, t = 4 stays 4 and gives 3 - |4 - 3| =
    // 2.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }
  // Shortest signed difference between two angles, in (-180, 180].
  [[nodiscard]] static float DeltaAngle(float current, float target) noexcept {
    // From 10 to 350 the wrapped difference is 340, so the result is -20; from 350 to 10 it is 20.
    float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
  }
  [[nodiscard]] static float LerpAngle(float a, float b, float t) noexcept {
    // The sum is not wrapped again: from 350 to 10 with t = 1 the result is 370.
    return a + DeltaAngle(a, b) * Clamp01(t);
  }
  [[nodiscard]] static float SmoothStep(float from, float to, float t) noexcept {
    t = Clamp01(t);
    // The cubic 3t^2 - 2t^3 is flat at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
  }
  // 1 for zero and positive values, -1 for negative ones.
  [[nodiscard]] static constexpr float Sign(float v) noexcept { return v >= 0.0f ? 1.0f : -1.0f; }
  [[nodiscard]] static bool Approximately(float a, float b) noexcept {
    // The tolerance grows with the larger magnitude, about 0.001 at 1000, and stays at 1e-6 for
    // magnitudes below 1.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f);
  }
  // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
  [[nodiscard]] static float Round(float v) noexcept { return std::nearbyint(v); }
  // The cast is defined only for results that fit an int; the same holds for the two conversions
  // below.
  [[nodiscard]] static int RoundToInt(float v) noexcept { return static_cast<int>(std::nearbyint(v)); }
  [[nodiscard]] static int FloorToInt(float v) noexcept { return static_cast<int>(std::floor(v)); }
  [[nodiscard]] static int CeilToInt(float v) noexcept { return static_cast<int>(std::ceil(v)); }
};

}  // namespace zarn::engine
