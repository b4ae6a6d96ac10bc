#pragma once
// Device clocks that tests move by hand: the monotonic one only forward, the
// wall clock anywhere (as a user or network time would).
#include "shell/TimeManagerClock.h"

#include <chrono>
#include <cstdint>

namespace zarn::test {

class TimeManagerClockFake final : public ZarnGamePlay::TimeManagerClock {
public:
  explicit TimeManagerClockFake(std::int64_t wallUnixSeconds = 1'700'000'000)
      : wall_(std::chrono::seconds{wallUnixSeconds}) {}

  [[nodiscard]] std::chrono::nanoseconds Monotonic() const override { return monotonic_; }
  [[nodiscard]] std::chrono::system_clock::time_point WallClock() const override { return wall_; }

  // Time passes: both clocks move.
  void Advance(std::chrono::nanoseconds d) {
    monotonic_ += d;
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
  }
  void AdvanceSeconds(double s) { Advance(std::chrono::nanoseconds{static_cast<std::int64_t>(s * 1e9)}); }
  // The device's clock is changed: only the wall clock moves.
  void JumpWallClock(std::chrono::seconds d) { wall_ += d; }

private:
  std::chrono::nanoseconds monotonic_{std::chrono::hours{1000}};
  std::chrono::system_clock::time_point wall_;
};

}  // namespace zarn::test
