#include "battle/actors/EffectAreaShapes.h"

#include "shell/CtrlUtilities.h"

#include <cmath>
#include <numbers>

namespace ZarnGamePlay {

using ZarnAux::CtrlUtilities;
using zarn::engine::Quaternion;

bool EffectAreaShapes::InCircle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v) {
  return CtrlUtilities::DistanceForXZ(origin.position, target) <= v(0);
}

bool EffectAreaShapes::OutCircle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v) {
  return CtrlUtilities::DistanceForXZ(origin.position, target) > v(0);
}

bool EffectAreaShapes::InAnnulus(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v) {
  const float d = CtrlUtilities::DistanceForXZ(origin.position, target);
  return v(0) < d && d <= v(1);
}

Quaternion EffectAreaShapes::YawTurn(float degrees) noexcept {
  const float half = degrees * std::numbers::pi_v<float> / 180.0f / 2.0f;
  return {0, std::sin(half), 0, std::cos(half)};
}

bool EffectAreaShapes::InFan(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v, const Sizes& rv) {
  const float d = CtrlUtilities::DistanceForXZ(origin.position, target);
  if (d < v(3) || d > v(1)) return false;
  const Vector3 axis = YawTurn(rv(2)) * (origin.rotation * Vector3::Forward());
  return CtrlUtilities::AngleForXZ(axis, target - origin.position) <= v(0) / 2.0f;
}

bool EffectAreaShapes::InRectangle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v, const Sizes& rv,
                                   float length) {
  const Quaternion q = YawTurn(rv(2));
  const Quaternion& r = origin.rotation;
  const Vector3 direction = r * q * Vector3::Forward();
  const Vector3 nearCentre = origin.position + direction * v(3);
  const Quaternion sideTurn = q * r;
  const Vector3 leftCorner = nearCentre + sideTurn * Vector3::Left() * (v(0) / 2.0f);
  const Vector3 rightCorner = nearCentre + sideTurn * Vector3::Right() * (v(0) / 2.0f);
  const Vector3 farCentre = nearCentre + direction * length;
  if (Vector3::Dot(direction, target - nearCentre) < 0) return false;
  return CtrlUtilities::AngleForXZ(target - leftCorner, nearCentre - leftCorner) <= 90.0f &&
         CtrlUtilities::AngleForXZ(target - rightCorner, nearCentre - rightCorner) <= 90.0f &&
         CtrlUtilities::AngleForXZ(target - farCentre, nearCentre - farCentre) <= 90.0f;
}

}  // namespace ZarnGamePlay
