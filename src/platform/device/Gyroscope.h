#pragma once
// Stand-in for the device's gyroscope: switched on and off by the game, its
// attitude (the device's orientation in the device's own frame) set by the
// host or a test. A switched-off gyroscope reports the identity.
#include "platform/engine/Quaternion.h"

namespace zarn::device {

class Gyroscope {
public:
  static void SetEnabled(bool enabled) noexcept;
  [[nodiscard]] static bool Enabled() noexcept;
  [[nodiscard]] static engine::Quaternion Attitude() noexcept;
  // The host's reading of the device.
  static void SetAttitude(const engine::Quaternion& attitude) noexcept;
  // Off, at the identity.
  static void Reset() noexcept;
};

}  // namespace zarn::device
