/*
 * A two-float value type with arithmetic, length and interpolation, usable in constant expressions
 * except where a square root is needed. The compound operators do the work, and the binary ones
 * apply them to their by-value first argument, so the caller's operands stay unchanged.
 */
#pragma once
#include "platform/engine/Mathf.h"

#include <cmath>

namespace zarn::engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() noexcept = default;
  constexpr Vector2(float x_, float y_) noexcept : x(x_), y(y_) {}

  [[nodiscard]] static constexpr Vector2 Zero() noexcept { return {0, 0}; }
  [[nodiscard]] static constexpr Vector2 One() noexcept { return {1, 1}; }
  [[nodiscard]] static constexpr Vector2 Up() noexcept { return {0, 1}; }
  [[nodiscard]] static constexpr Vector2 Right() noexcept { return {1, 0}; }

  constexpr Vector2& operator+=(Vector2 o) noexcept { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) noexcept { x -= o.x; y -= o.y; return *this; }
  constexpr Vector2& operator*=(float s) noexcept { x *= s; y *= s; return *this; }
  // There is no check for a zero divisor; callers such as Normalized test the length first.
  constexpr Vector2& operator/=(float s) noexcept { x /= s; y /= s; return *this; }
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) noexcept { return a += b; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) noexcept { return a -= b; }
  friend constexpr Vector2 operator-(Vector2 a) noexcept { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float s) noexcept { return a *= s; }
  friend constexpr Vector2 operator*(float s, Vector2 a) noexcept { return a *= s; }
  friend constexpr Vector2 operator/(Vector2 a, float s) noexcept { return a /= s; }
  // Exact comparison of each component: 0 equals -0, and a vector holding NaN is not equal even to
  // itself.
  friend constexpr bool operator==(Vector2 a, Vector2 b) noexcept = default;

  [[nodiscard]] constexpr float SqrMagnitude() const noexcept { return x * x + y * y; }
  [[nodiscard]] float Magnitude() const noexcept { return std::sqrt(SqrMagnitude()); }
  // The zero vector for vectors too short to normalise.
  [[nodiscard]] Vector2 Normalized() const noexcept {
    // (3, 4) has length 5 and gives (0.6, 0.8). A NaN length fails the comparison and gives zero
    // too.
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Zero();
  }
  [[nodiscard]] static constexpr float Dot(Vector2 a, Vector2 b) noexcept { return a.x * b.x + a.y * b.y; }
  [[nodiscard]] static float Distance(Vector2 a, Vector2 b) noexcept { return (a - b).Magnitude(); }
  // From (0, 0) to (8, 4), t = 0.25 gives (2, 1).
  [[nodiscard]] static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) noexcept {
    return a + (b - a) * Mathf::Clamp01(t);
  }
  [[nodiscard]] static constexpr Vector2 Scale(Vector2 a, Vector2 b) noexcept { return {a.x * b.x, a.y * b.y}; }
};

}  // namespace zarn::engine
