#include "serverbattle/BattlePosition.h"

#include <cmath>
#include <numbers>

namespace ZarnServerBattle {

using zarn::engine::Vector3;

Vector3 CalculateBattlePosition(const BattlePositionFrame& frame, float posX, float posZ) noexcept {
  if (!frame.bounty) return {static_cast<float>(frame.mirrorFlag) * posX, 0, posZ};
  const Vector3& c = frame.centre;
  // Worked in double so that a length such as 0.3 is not cut down to 0.2.
  const double x = posX, z = posZ;
  const double length = std::sqrt(x * x + z * z);
  if (length == 0 || !std::isfinite(length)) return c;
  const double cut = std::floor(length * 10) / 10;
  const double turn = (static_cast<double>(frame.subStageRotation) - 90) * std::numbers::pi / 180;
  const double dx = x / length, dz = z / length;
  // Clockwise seen from above: forward (0, 1) turned by 90 degrees is right (1, 0).
  const double rx = dx * std::cos(turn) + dz * std::sin(turn);
  const double rz = -dx * std::sin(turn) + dz * std::cos(turn);
  return {static_cast<float>(c.x + cut * rx), c.y, static_cast<float>(c.z + cut * rz)};
}

}  // namespace ZarnServerBattle
