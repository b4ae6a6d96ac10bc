/*
 * Decides whether one position lies inside or outside a shape laid on the ground around an origin.
 * The tests keep no state, so a caller can run one of them over many candidates with the same
 * origin and sizes. The fan and the rectangle share YawTurn to swing their axis away from the
 * origin's forward.
 */
#include "battle/actors/EffectAreaShapes.h"

#include "shell/CtrlUtilities.h"

#include <cmath>
#include <numbers>

namespace ZarnGamePlay {

using ZarnAux::CtrlUtilities;
using zarn::engine::Quaternion;

bool EffectAreaShapes::InCircle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s) {
  return CtrlUtilities::DistanceForXZ(origin.position, target) <= s.v[0];
}

bool EffectAreaShapes::OutCircle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s) {
  return CtrlUtilities::DistanceForXZ(origin.position, target) > s.v[0];
}

bool EffectAreaShapes::InAnnulus(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s) {
  const float d = CtrlUtilities::DistanceForXZ(origin.position, target);
  return s.v[0] < d && d <= s.v[1];
}

Quaternion EffectAreaShapes::YawTurn(float degrees) noexcept {
  const float half = degrees * std::numbers::pi_v<float> / 180.0f / 2.0f;
  return {0, std::sin(half), 0, std::cos(half)};
}

bool EffectAreaShapes::InFan(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s) {
  const float d = CtrlUtilities::DistanceForXZ(origin.position, target);
  if (d < s.v[3] || d > s.v[1]) return false;
  const Vector3 axis = YawTurn(s.rv[2]) * (origin.rotation * Vector3::Forward());
  // v0 is the full opening: 60 lets a target stand up to 30 degrees to either side of the axis.
  return CtrlUtilities::AngleForXZ(axis, target - origin.position) <= s.v[0] / 2.0f;
}

bool EffectAreaShapes::InRectangle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s) {
  const Quaternion q = YawTurn(s.rv[2]);
  const Quaternion& r = origin.rotation;
  const Vector3 direction = r * q * Vector3::Forward();
  const Vector3 nearCentre = origin.position + direction * s.v[3];
  const Quaternion sideTurn = q * r;
  const Vector3 leftCorner = nearCentre + sideTurn * Vector3::Left() * (s.v[0] / 2.0f);
  const Vector3 rightCorner = nearCentre + sideTurn * Vector3::Right() * (s.v[0] / 2.0f);
  const Vector3 farCentre = nearCentre + direction * s.length;
  if (Vector3::Dot(direction, target - nearCentre) < 0) return false;
  // An angle of at most 90 degrees puts the target on the inner side of the left edge, the right
  // edge and the far end. With v0 4, v3 1 and length 6, a point 1 aside and 5 ahead passes: the
  // limits are 2 aside and 1 to 7 ahead.
  return CtrlUtilities::AngleForXZ(target - leftCorner, nearCentre - leftCorner) <= 90.0f &&
         CtrlUtilities::AngleForXZ(target - rightCorner, nearCentre - rightCorner) <= 90.0f &&
         CtrlUtilities::AngleForXZ(target - farCentre, nearCentre - farCentre) <= 90.0f;
}

}  // namespace ZarnGamePlay
