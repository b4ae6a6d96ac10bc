/*
 * Builds, blends, compares and takes apart rotations, leaving matrix conversion, shortest arcs and
 * slerp to glm. Values cross over through ToGlm and FromGlm, because glm's constructor takes w
 * first while Quaternion puts it last. Callers work in degrees and the trigonometry in radians.
 * Directions and quaternions without usable length become the identity instead of a division by
 * zero.
 */
#include "platform/engine/Quaternion.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

namespace zarn::engine {
namespace {

glm::quat ToGlm(const Quaternion& q) noexcept { return glm::quat(q.w, q.x, q.y, q.z); }
Quaternion FromGlm(const glm::quat& q) noexcept { return {q.x, q.y, q.z, q.w}; }
glm::vec3 ToGlm(const Vector3& v) noexcept { return {v.x, v.y, v.z}; }

// fmod keeps the sign, so -90 becomes 270. A tiny negative plus 360 can round to exactly 360,
// which the last line turns into 0 to stay inside [0, 360).
float WrapDegrees(float degrees) noexcept {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  return d >= 360.0f ? 0.0f : d;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) noexcept {
  Vector3 n = axis.Normalized();
  if (n.SqrMagnitude() == 0.0f) return Identity();
  // A quaternion holds half the angle: 90 degrees about +Y gives y = w = 0.707.
  float half = angle * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) noexcept {
  return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) * AngleAxis(z, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const noexcept {
  // Rotation matrix of R = Ry * Rx * Rz, with m[row][col]:
  //   m12 = -sin x, m02 = sin y cos x, m22 = cos y cos x, m10 = cos x sin z, m11 = cos x cos z.
  glm::mat3 m = glm::mat3_cast(ToGlm(Normalized()));  // glm: m[col][row]
  float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1], m00 = m[0][0], m01 = m[1][0];
  // Rounding can carry the entry just past 1, where asin would return NaN.
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  // The limit lies near 89.7 degrees of pitch. Beyond it cos x is almost 0, and so are both
  // arguments of each atan2 below.
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: Y and Z turn about the same axis; put it all in Y.
    ey = std::atan2(sx * m01, m00);
    // At x = 90 the matrix holds only y - z, so Euler(90, 50, 20) comes back as (90, 30, 0).
    ez = 0.0f;
  }
  return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg), WrapDegrees(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::Normalized() const noexcept {
  float m = std::sqrt(Dot(*this, *this));
  if (m < 1e-12f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) noexcept {
  Vector3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
  // glm::rotation expects unit vectors; for opposite ones it picks a perpendicular axis for the
  // half turn.
  return FromGlm(glm::rotation(ToGlm(a), ToGlm(b)));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) noexcept {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) return Identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
  // The cross product is shorter than 1 unless up is perpendicular to f, and quat_cast needs an
  // orthonormal basis. u then has unit length without further work.
  r = r.Normalized();
  Vector3 u = Vector3::Cross(f, r);
  glm::mat3 basis(ToGlm(r), ToGlm(u), ToGlm(f));  // columns: the images of +X, +Y, +Z
  return FromGlm(glm::normalize(glm::quat_cast(basis)));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) noexcept {
  return FromGlm(glm::slerp(ToGlm(a), ToGlm(b), Mathf::Clamp01(t)));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) noexcept {
  t = Mathf::Clamp01(t);
  // q and -q are the same rotation; flipping b on a negative dot avoids the long way round.
  float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  Quaternion q{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
               a.w + (sign * b.w - a.w) * t};
  return q.Normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) noexcept {
  float d = std::fmin(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  // The dot is the cosine of half the angle. Turns below about 0.16 degrees count as 0, which
  // makes RotateTowards land exactly on `to`.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) noexcept {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3. A negative maxDegrees is clamped to 0 in
  // Slerp, so nothing turns.
  return Slerp(from, to, std::fmin(1.0f, maxDegrees / angle));
}

bool Quaternion::Approximately(const Quaternion& a, const Quaternion& b, float tolerance) noexcept {
  Quaternion p = a.Normalized(), q = b.Normalized();
  // The tolerance applies to the largest component difference, not to degrees.
  float same = std::fmax(std::fmax(std::fabs(p.x - q.x), std::fabs(p.y - q.y)),
                         std::fmax(std::fabs(p.z - q.z), std::fabs(p.w - q.w)));
  float opposite = std::fmax(std::fmax(std::fabs(p.x + q.x), std::fabs(p.y + q.y)),
                             std::fmax(std::fabs(p.z + q.z), std::fabs(p.w + q.w)));
  return std::fmin(same, opposite) <= tolerance;
}

}  // namespace zarn::engine
