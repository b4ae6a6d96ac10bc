#pragma once
// Bounds the run from its first moment. The frame loop stops the run on a stop
// signal or on --timeout, between frames; while the start-up still runs (the
// checks of the files the options name, the persistent folder, the engine's
// creation) and while a frame does not return, it cannot. The watchdog's thread
// then ends the process itself, with the exit code the loop would give and a
// last line that says what the run was doing: at once during the start-up,
// and kGrace after the stop was due once the frames run.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zarn::client {

class RunWatchdog {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kGrace{10};

  // timeoutSeconds below 0: no time-out, only the stop signals. The time-out
  // counts from start.
  RunWatchdog(Clock::time_point start, double timeoutSeconds);
  ~RunWatchdog();
  RunWatchdog(const RunWatchdog&) = delete;
  RunWatchdog& operator=(const RunWatchdog&) = delete;

  // What the start-up is doing now, for the last line ("reading the settings files").
  void Doing(std::string step);
  // The frame loop runs from now on and stops the run itself.
  void FramesRunning();

private:
  void Watch();
  [[noreturn]] static void End(int code, const std::string& line);

  Clock::time_point deadline_;  // Clock::time_point::max() without a time-out
  double timeoutSeconds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string step_ = "starting";
  bool framesRunning_ = false;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace zarn::client
