#pragma once
// Shared helper functions on the ground plane (the XZ plane, heights
// ignored), which carry battle rules: distance tests of targeting, skill
// areas, projectiles and paths compare DistanceForXZ cut down to one decimal.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace ZarnAux {

class CtrlUtilities {
public:
  using Vector3 = zarn::engine::Vector3;
  using Quaternion = zarn::engine::Quaternion;

  // floor(number x 10^point) / 10^point, for point 0 to 6 (others are held
  // to that range).
  [[nodiscard]] static float FormatFloat(float number, int point = 1) noexcept;
  // The distance of (x, z) of the two points, cut down by FormatFloat.
  [[nodiscard]] static float DistanceForXZ(const Vector3& first, const Vector3& second, int point = 1) noexcept;
  // The rotation that looks from the second point toward the first, both
  // flattened, with the world up axis; the identity when the flattened points
  // are equal (within the engine's vector tolerance).
  [[nodiscard]] static Quaternion LookRotationForXZ(const Vector3& first, const Vector3& second) noexcept;
  // Unsigned angle in degrees (0 to 180) between the flattened vectors; 0 when
  // one of them is zero.
  [[nodiscard]] static float AngleForXZ(const Vector3& first, const Vector3& second) noexcept;
  // Cross product of the flattened vectors.
  [[nodiscard]] static Vector3 CrossForXZ(const Vector3& first, const Vector3& second) noexcept;
};

}  // namespace ZarnAux
