#pragma once
// The shapes of a skill effect's area on the ground plane, as tests of one
// candidate position against an origin's position and rotation. Distances are
// CtrlUtilities::DistanceForXZ (horizontal, cut down to one decimal, without
// the actors' radii); angles are CtrlUtilities::AngleForXZ. The sizes are the
// area's current values (v, which may spread) and its raw record values (rv)
// by index, read once per search; a missing index reads 0.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <array>

namespace ZarnGamePlay {

enum class BuffEffectRangeType : int {
  None = 0,
  Circle_InSide = 1,
  FanShape = 2,
  Rectangle = 3,
  EveryOne = 4,
  Circle_OutSide = 5,
  Annulus = 6,
};

struct EffectAreaSizes {
  std::array<float, 4> v{};
  std::array<float, 4> rv{};
  // The rectangle's length: v[1], or the caster's distance to the origin when rv[1] is 0.
  float length = 0;
};

struct EffectAreaOrigin {
  zarn::engine::Vector3 position;
  zarn::engine::Quaternion rotation = zarn::engine::Quaternion::Identity();
};

class EffectAreaShapes {
public:
  using Vector3 = zarn::engine::Vector3;
  using Sizes = EffectAreaSizes;

  // d <= v0.
  [[nodiscard]] static bool InCircle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s);
  // d > v0.
  [[nodiscard]] static bool OutCircle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s);
  // v0 < d <= v1.
  [[nodiscard]] static bool InAnnulus(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s);
  // v3 <= d <= v1 and the angle to the axis (forward turned by rv2 degrees) at most v0 / 2.
  [[nodiscard]] static bool InFan(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s);
  // Width v0 and s.length from a near edge v3 ahead of the origin, turned by rv2 degrees.
  [[nodiscard]] static bool InRectangle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& s);
  // The turn about the vertical axis by `degrees`: (0, sin(a/2), 0, cos(a/2)).
  [[nodiscard]] static zarn::engine::Quaternion YawTurn(float degrees) noexcept;
};

}  // namespace ZarnGamePlay
