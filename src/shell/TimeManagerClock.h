#pragma once
// The device clocks that the server clock reads. Elapsed time comes from the
// monotonic clock only, so a change of the device's clock (by the user or by
// network time) does not move server time; the wall clock gives only the Unix
// time on which the clock starts before the server has spoken. Tests pass a
// clock they advance themselves.
#include <chrono>
#include <memory>

namespace ZarnGamePlay {

class TimeManagerClock {
public:
  virtual ~TimeManagerClock() = default;

  // Time since a fixed origin; never goes back.
  [[nodiscard]] virtual std::chrono::nanoseconds Monotonic() const = 0;
  // The device's clock.
  [[nodiscard]] virtual std::chrono::system_clock::time_point WallClock() const = 0;

  // The system's steady and wall clocks.
  [[nodiscard]] static std::shared_ptr<const TimeManagerClock> System();
};

}  // namespace ZarnGamePlay
