/*
 * Keeps one process-wide switch and attitude, which the static methods read and write.
 */
#include "platform/device/Gyroscope.h"

namespace zarn::device {

namespace {

struct State {
  bool enabled = false;
  engine::Quaternion attitude = engine::Quaternion::Identity();
};

State& Device() {
  static State state;
  return state;
}

}  // namespace

void Gyroscope::SetEnabled(bool enabled) noexcept { Device().enabled = enabled; }
bool Gyroscope::Enabled() noexcept { return Device().enabled; }
engine::Quaternion Gyroscope::Attitude() noexcept {
  // Switching off only hides the stored attitude: one set while off, or before switching off, is
  // reported once the gyroscope is on again.
  return Device().enabled ? Device().attitude : engine::Quaternion::Identity();
}
void Gyroscope::SetAttitude(const engine::Quaternion& attitude) noexcept { Device().attitude = attitude; }
void Gyroscope::Reset() noexcept { Device() = State{}; }

}  // namespace zarn::device
