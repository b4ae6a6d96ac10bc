/*
 * A four-float value type with component-wise arithmetic, in which w is treated like the other
 * three components. The binary operators are built on the compound ones, and Lerp on the binary
 * ones.
 */
#pragma once
#include "platform/engine/Mathf.h"

#include <cmath>

namespace zarn::engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() noexcept = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}

  [[nodiscard]] static constexpr Vector4 Zero() noexcept { return {0, 0, 0, 0}; }
  [[nodiscard]] static constexpr Vector4 One() noexcept { return {1, 1, 1, 1}; }

  constexpr Vector4& operator+=(const Vector4& o) noexcept { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  constexpr Vector4& operator-=(const Vector4& o) noexcept { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  constexpr Vector4& operator*=(float s) noexcept { x *= s; y *= s; z *= s; w *= s; return *this; }
  friend constexpr Vector4 operator+(Vector4 a, const Vector4& b) noexcept { return a += b; }
  friend constexpr Vector4 operator-(Vector4 a, const Vector4& b) noexcept { return a -= b; }
  friend constexpr Vector4 operator*(Vector4 a, float s) noexcept { return a *= s; }
  // Exact comparison with no tolerance, so values that differ only by rounding are unequal.
  friend constexpr bool operator==(const Vector4& a, const Vector4& b) noexcept = default;

  [[nodiscard]] static constexpr float Dot(const Vector4& a, const Vector4& b) noexcept {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // w counts towards the length: (1, 2, 2, 4) gives the square root of 25, which is 5.
  [[nodiscard]] float Magnitude() const noexcept { return std::sqrt(Dot(*this, *this)); }
  [[nodiscard]] static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) noexcept {
    // Computed as an offset from a, so t = 0 gives a, while at t = 1 rounding can leave the result
    // slightly off b.
    return a + (b - a) * Mathf::Clamp01(t);
  }
};

}  // namespace zarn::engine
