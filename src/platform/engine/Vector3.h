/*
 * A three-float value type for points, directions and scales, with the geometry built on it.
 * Lengths, projections and angles all come down to Dot and SqrMagnitude, and the helpers that
 * divide by a length first deal with vectors of zero or nearly zero length. Methods return new
 * values; only the compound assignment operators change a vector in place.
 */
#pragma once
// Left-handed, Y up, +Z forward, +X right.
#include "platform/engine/Mathf.h"

#include <cmath>

namespace zarn::engine {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() noexcept = default;
  constexpr Vector3(float x_, float y_, float z_) noexcept : x(x_), y(y_), z(z_) {}

  [[nodiscard]] static constexpr Vector3 Zero() noexcept { return {0, 0, 0}; }
  [[nodiscard]] static constexpr Vector3 One() noexcept { return {1, 1, 1}; }
  [[nodiscard]] static constexpr Vector3 Up() noexcept { return {0, 1, 0}; }
  [[nodiscard]] static constexpr Vector3 Down() noexcept { return {0, -1, 0}; }
  [[nodiscard]] static constexpr Vector3 Right() noexcept { return {1, 0, 0}; }
  [[nodiscard]] static constexpr Vector3 Left() noexcept { return {-1, 0, 0}; }
  [[nodiscard]] static constexpr Vector3 Forward() noexcept { return {0, 0, 1}; }
  [[nodiscard]] static constexpr Vector3 Back() noexcept { return {0, 0, -1}; }

  constexpr Vector3& operator+=(const Vector3& o) noexcept { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(const Vector3& o) noexcept { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float s) noexcept { x *= s; y *= s; z *= s; return *this; }
  constexpr Vector3& operator/=(float s) noexcept { x /= s; y /= s; z /= s; return *this; }
  // The first operand is taken by value and serves as the result, so the caller's vector is not
  // touched.
  friend constexpr Vector3 operator+(Vector3 a, const Vector3& b) noexcept { return a += b; }
  friend constexpr Vector3 operator-(Vector3 a, const Vector3& b) noexcept { return a -= b; }
  friend constexpr Vector3 operator-(const Vector3& a) noexcept { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float s) noexcept { return a *= s; }
  friend constexpr Vector3 operator*(float s, Vector3 a) noexcept { return a *= s; }
  friend constexpr Vector3 operator/(Vector3 a, float s) noexcept { return a /= s; }
  // Exact, with no tolerance; use Approximately for computed values.
  friend constexpr bool operator==(const Vector3& a, const Vector3& b) noexcept = default;

  [[nodiscard]] constexpr float SqrMagnitude() const noexcept { return x * x + y * y + z * z; }
  [[nodiscard]] float Magnitude() const noexcept { return std::sqrt(SqrMagnitude()); }
  // The zero vector for vectors too short to normalise.
  [[nodiscard]] Vector3 Normalized() const noexcept {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Zero();
  }

  [[nodiscard]] static constexpr float Dot(const Vector3& a, const Vector3& b) noexcept {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  // Left-handed: Cross(Right, Up) == Forward.
  [[nodiscard]] static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  [[nodiscard]] static float Distance(const Vector3& a, const Vector3& b) noexcept { return (a - b).Magnitude(); }
  [[nodiscard]] static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) noexcept {
    return a + (b - a) * Mathf::Clamp01(t);
  }
  // t outside 0 to 1 extrapolates: from (0, 0, 0) to (8, 0, 0), t = 1.5 gives (12, 0, 0).
  [[nodiscard]] static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) noexcept {
    return a + (b - a) * t;
  }
  [[nodiscard]] static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) noexcept {
    Vector3 d = target - current;
    float m = d.Magnitude();
    // Returning the target itself prevents overshoot and makes arrival exact, so a later == test
    // succeeds; the m == 0 case also avoids dividing by zero. From the origin to (10, 0, 0) with
    // maxDelta 3 the result is (3, 0, 0). A negative maxDelta moves away from the target.
    return (m <= maxDelta || m == 0.0f) ? target : current + d / m * maxDelta;
  }
  [[nodiscard]] static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) noexcept {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  [[nodiscard]] static Vector3 ClampMagnitude(const Vector3& v, float maxLength) noexcept {
    float m = v.Magnitude();
    // (3, 4, 0) limited to 2 has length 5 and becomes (1.2, 1.6, 0). Shorter vectors come back
    // unchanged; maxLength is expected not to be negative.
    return m > maxLength ? v / m * maxLength : v;
  }
  [[nodiscard]] static Vector3 Project(const Vector3& v, const Vector3& onNormal) noexcept {
    float sqr = onNormal.SqrMagnitude();
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) is 6 / 4 = 1.5 times it, (3, 0, 0). An almost zero onNormal has no direction, so the
    // projection is zero.
    return sqr < 1e-12f ? Zero() : onNormal * (Dot(v, onNormal) / sqr);
  }
  // Removes the part of v along the normal: (3, 4, 0) with normal (2, 0, 0) leaves (0, 4, 0). With
  // a zero normal v comes back unchanged.
  [[nodiscard]] static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) noexcept {
    return v - Project(v, planeNormal);
  }
  // Unsigned angle in degrees, 0 to 180.
  [[nodiscard]] static float Angle(const Vector3& from, const Vector3& to) noexcept {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    // With a zero vector there is no angle to measure, and 0 is returned instead of dividing by
    // zero.
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN;
    // the clamp prevents that.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // Angle in degrees from `from` to `to`, signed by the turn about `axis`.
  [[nodiscard]] static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) noexcept {
    // From Right to Up about Forward the cross product is Forward, so the result is +90; about
    // Back it is -90. A dot product of exactly 0, as for opposite vectors, counts as positive.
    float sign = Dot(axis, Cross(from, to)) < 0.0f ? -1.0f : 1.0f;
    return Angle(from, to) * sign;
  }
  [[nodiscard]] static Vector3 Min(const Vector3& a, const Vector3& b) noexcept {
    // Taken per component, so the result may equal neither input. fmin ignores a NaN when the
    // other value is a number.
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
  }
  [[nodiscard]] static Vector3 Max(const Vector3& a, const Vector3& b) noexcept {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
  }
  // Component-wise closeness, for tests and float comparisons.
  [[nodiscard]] static bool Approximately(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) noexcept {
    // The tolerance is inclusive and applies to each axis separately, not to the distance. Any NaN
    // makes the result false.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
  }
};

}  // namespace zarn::engine
