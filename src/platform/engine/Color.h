/*
 * Holds a colour as four floats and does its arithmetic channel by channel, usable in constant
 * expressions. Alpha takes part in each operator just as red, green and blue do. The constructor
 * and operators do not limit their results, so values outside 0 to 1 pass through; Lerp needs
 * this, because the difference it scales can be negative.
 */
#pragma once
// Linear RGBA colour, each channel 0 to 1.
#include "platform/engine/Mathf.h"

namespace zarn::engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() noexcept = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) noexcept : r(r_), g(g_), b(b_), a(a_) {}

  [[nodiscard]] static constexpr Color White() noexcept { return {1, 1, 1, 1}; }
  [[nodiscard]] static constexpr Color Black() noexcept { return {0, 0, 0, 1}; }
  [[nodiscard]] static constexpr Color Red() noexcept { return {1, 0, 0, 1}; }
  [[nodiscard]] static constexpr Color Green() noexcept { return {0, 1, 0, 1}; }
  [[nodiscard]] static constexpr Color Blue() noexcept { return {0, 0, 1, 1}; }
  [[nodiscard]] static constexpr Color Yellow() noexcept { return {1, 0.92156863f, 0.015686275f, 1}; }
  [[nodiscard]] static constexpr Color Gray() noexcept { return {0.5f, 0.5f, 0.5f, 1}; }
  [[nodiscard]] static constexpr Color Clear() noexcept { return {0, 0, 0, 0}; }

  // From 8-bit channels, as colour codes give them.
  [[nodiscard]] static constexpr Color FromBytes(int r8, int g8, int b8, int a8 = 255) noexcept {
    // The float divisor keeps this from being integer division: 51 gives 0.2. Nothing is
    // range-checked, so 510 gives 2.
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
  }

  friend constexpr Color operator+(const Color& x, const Color& y) noexcept {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
  }
  friend constexpr Color operator-(const Color& x, const Color& y) noexcept {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
  }
  friend constexpr Color operator*(const Color& x, const Color& y) noexcept {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  // Alpha is scaled too: opaque white times 0.5 comes out half transparent.
  friend constexpr Color operator*(const Color& x, float s) noexcept { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend constexpr bool operator==(const Color& x, const Color& y) noexcept = default;

  [[nodiscard]] static constexpr Color Lerp(const Color& x, const Color& y, float t) noexcept {
    // Black to White at 0.25: the difference is (1, 1, 1, 0), so the result is (0.25, 0.25, 0.25,
    // 1).
    return x + (y - x) * Mathf::Clamp01(t);
  }
};

}  // namespace zarn::engine
