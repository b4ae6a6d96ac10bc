#include "shell/CtrlUtilities.h"

#include <cmath>

namespace ZarnAux {
namespace {

using zarn::engine::Vector3;

constexpr float kTenPow[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f};

Vector3 Flat(const Vector3& v) noexcept { return {v.x, 0.0f, v.z}; }

// The engine's vector equality: closer than 1e-5.
bool SamePoint(const Vector3& a, const Vector3& b) noexcept { return (a - b).SqrMagnitude() < 1e-10f; }

}  // namespace

float CtrlUtilities::FormatFloat(float number, int point) noexcept {
  float scale = kTenPow[point < 0 ? 0 : (point > 6 ? 6 : point)];
  // The floor stays a float: the same as an int for every value an int holds,
  // and still right for larger ones (5000 with 6 decimals).
  return std::floor(number * scale) / scale;
}

float CtrlUtilities::DistanceForXZ(const Vector3& first, const Vector3& second, int point) noexcept {
  float dx = first.x - second.x, dz = first.z - second.z;
  return FormatFloat(std::sqrt(dx * dx + dz * dz), point);
}

zarn::engine::Quaternion CtrlUtilities::LookRotationForXZ(const Vector3& first, const Vector3& second) noexcept {
  Vector3 a = Flat(first), b = Flat(second);
  if (SamePoint(a, b)) return Quaternion::Identity();
  return Quaternion::LookRotation(a - b, Vector3::Up());
}

float CtrlUtilities::AngleForXZ(const Vector3& first, const Vector3& second) noexcept {
  return Vector3::Angle(Flat(first), Flat(second));
}

Vector3 CtrlUtilities::CrossForXZ(const Vector3& first, const Vector3& second) noexcept {
  return Vector3::Cross(Flat(first), Flat(second));
}

}  // namespace ZarnAux
