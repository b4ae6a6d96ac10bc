#pragma once
// The shapes of a skill effect's area on the ground plane, as tests of one
// candidate position against an origin's position and rotation. Distances are
// CtrlUtilities::DistanceForXZ (horizontal, cut down to one decimal, without
// the actors' radii); angles are CtrlUtilities::AngleForXZ. The sizes are the
// area's current values (V, which may spread) and its raw values (RV) by
// index; a missing index reads 0.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <functional>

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

struct EffectAreaOrigin {
  zarn::engine::Vector3 position;
  zarn::engine::Quaternion rotation = zarn::engine::Quaternion::Identity();
};

class EffectAreaShapes {
public:
  using Vector3 = zarn::engine::Vector3;
  // The size at an index: its current value (V) or its raw record value (RV).
  using Sizes = std::function<float(int index)>;

  // d <= V0.
  [[nodiscard]] static bool InCircle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v);
  // d > V0.
  [[nodiscard]] static bool OutCircle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v);
  // V0 < d <= V1.
  [[nodiscard]] static bool InAnnulus(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v);
  // V3 <= d <= V1 and the angle to the axis (forward turned by RV2 degrees) at most V0 / 2.
  [[nodiscard]] static bool InFan(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v, const Sizes& rv);
  // Width V0 and `length` from a near edge V3 ahead of the origin, turned by RV2 degrees.
  [[nodiscard]] static bool InRectangle(const EffectAreaOrigin& origin, const Vector3& target, const Sizes& v, const Sizes& rv,
                                        float length);
  // The turn about the vertical axis by `degrees`: (0, sin(a/2), 0, cos(a/2)).
  [[nodiscard]] static zarn::engine::Quaternion YawTurn(float degrees) noexcept;
};

}  // namespace ZarnGamePlay
