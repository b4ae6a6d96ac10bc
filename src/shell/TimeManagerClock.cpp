/*
 * Gives the process one shared clock object, created on the first call to System() and reused
 * afterwards, that reads the standard library's steady and system clocks.
 */
#include "shell/TimeManagerClock.h"

namespace ZarnGamePlay {

namespace {

class SystemClock final : public TimeManagerClock {
public:
  [[nodiscard]] std::chrono::nanoseconds Monotonic() const override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  [[nodiscard]] std::chrono::system_clock::time_point WallClock() const override {
    return std::chrono::system_clock::now();
  }
};

}  // namespace

std::shared_ptr<const TimeManagerClock> TimeManagerClock::System() {
  static const auto clock = std::make_shared<const SystemClock>();
  return clock;
}

}  // namespace ZarnGamePlay
