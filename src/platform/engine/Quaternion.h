#pragma once
// Rotation as a unit quaternion, with the engine's conventions: left-handed,
// Y up, +Z forward, angles in degrees; Euler angles rotate about Z first, then
// X, then Y (so Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) *
// AngleAxis(z, Forward)).
#include "platform/engine/Vector3.h"

namespace zarn::engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() noexcept = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}

  [[nodiscard]] static constexpr Quaternion Identity() noexcept { return {0, 0, 0, 1}; }

  [[nodiscard]] static Quaternion Euler(float x, float y, float z) noexcept;
  [[nodiscard]] static Quaternion Euler(const Vector3& angles) noexcept { return Euler(angles.x, angles.y, angles.z); }
  // Turn of `angle` degrees about `axis` (clockwise seen from the axis' tip,
  // the left-hand rule). A zero axis gives the identity.
  [[nodiscard]] static Quaternion AngleAxis(float angle, const Vector3& axis) noexcept;
  // The rotation that turns +Z to `forward` and keeps +Y as close to `up` as
  // it can. A zero `forward` gives the identity; one parallel to `up` gives the
  // shortest turn from +Z.
  [[nodiscard]] static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up()) noexcept;
  [[nodiscard]] static Quaternion FromToRotation(const Vector3& from, const Vector3& to) noexcept;
  // Shortest-path spherical interpolation; t clamped to [0, 1].
  [[nodiscard]] static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) noexcept;
  [[nodiscard]] static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) noexcept;
  [[nodiscard]] static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) noexcept;
  [[nodiscard]] static Quaternion Inverse(const Quaternion& q) noexcept { return {-q.x, -q.y, -q.z, q.w}; }
  [[nodiscard]] static constexpr float Dot(const Quaternion& a, const Quaternion& b) noexcept {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations, 0 to 180.
  [[nodiscard]] static float Angle(const Quaternion& a, const Quaternion& b) noexcept;
  // The turn about the vertical axis alone: x and z zeroed, renormalised; the
  // identity when nothing is left (a pure half turn about a level axis).
  [[nodiscard]] static Quaternion YawOnly(const Quaternion& q) noexcept { return Quaternion{0, q.y, 0, q.w}.Normalized(); }

  // Euler angles of this rotation, each in [0, 360).
  [[nodiscard]] Vector3 EulerAngles() const noexcept;
  [[nodiscard]] Quaternion Normalized() const noexcept;

  // Rotation composition: (a * b) turns by b first, then by a.
  friend Quaternion operator*(const Quaternion& a, const Quaternion& b) noexcept {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // Turns v by q: v + 2 (w (u x v) + u x (u x v)), u = (x, y, z). Written out
  // in this order so that every build gives the same bits (battles replay).
  friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) noexcept {
    const float uvx = q.y * v.z - v.y * q.z, uvy = q.z * v.x - v.z * q.x, uvz = q.x * v.y - v.x * q.y;
    const float uuvx = q.y * uvz - uvy * q.z, uuvy = q.z * uvx - uvz * q.x, uuvz = q.x * uvy - uvx * q.y;
    return {v.x + (uvx * q.w + uuvx) * 2.0f, v.y + (uvy * q.w + uuvy) * 2.0f, v.z + (uvz * q.w + uuvz) * 2.0f};
  }
  friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) noexcept = default;

  // Same rotation within a tolerance (q and -q are the same rotation).
  [[nodiscard]] static bool Approximately(const Quaternion& a, const Quaternion& b, float tolerance = 1e-4f) noexcept;
};

}  // namespace zarn::engine
