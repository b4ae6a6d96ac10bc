#include "apps/client/RunWatchdog.h"

#include "apps/client/Signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using zarn::client::RunWatchdog;

namespace {

// A start-up step that never returns, as a FIFO's open() without a writer did.
[[noreturn]] void Blocked(RunWatchdog& watchdog) {
  watchdog.Doing("reading \"fifo\"");
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

// While the start-up blocks, the time-out and the stop signals still end the
// run, with their exit codes and a last line that says what it was doing.
TEST(RunWatchdogDeathTest, ABlockedStartUpEndsOnTheTimeOutOrAStopSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RunWatchdog watchdog(RunWatchdog::Clock::now(), 0.05);
        Blocked(watchdog);
      },
      testing::ExitedWithCode(3), "zarn_client: --timeout of 0.05 s ran out during the start-up \\(reading \"fifo\"\\)");
  EXPECT_EXIT(
      {
        zarn::client::InstallStopSignals();
        RunWatchdog watchdog(RunWatchdog::Clock::now(), -1);
        std::raise(SIGTERM);
        Blocked(watchdog);
      },
      testing::ExitedWithCode(143), "zarn_client: stopped by SIGTERM during the start-up \\(reading \"fifo\"\\)");
}
