/*
 * Runs a thread beside the main one that polls the clock and the recorded stop signal, and ends
 * the process when the main thread cannot. The mutex guards the step text and both flags, which
 * the main thread writes and Watch reads. FramesRunning switches Watch from ending at once to
 * waiting out the grace period.
 */
#include "apps/client/RunWatchdog.h"

#include "apps/client/RunOutcome.h"
#include "apps/client/Signals.h"

#include <fmt/core.h>

#include <optional>
#include <unistd.h>

namespace zarn::client {
namespace {

// The signal handler only stores a number and wakes nobody, so a signal is noticed by polling.
constexpr auto kPoll = std::chrono::milliseconds(20);

}  // namespace

// The thread is the last member declared, so everything Watch reads is initialised before it
// starts.
RunWatchdog::RunWatchdog(Clock::time_point start, double timeoutSeconds)
    : deadline_(timeoutSeconds < 0 ? Clock::time_point::max()
                                   : start + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(timeoutSeconds))),
      timeoutSeconds_(timeoutSeconds),
      thread_([this] { Watch(); }) {}

// The lock is released before the join, because Watch needs the mutex to return from its wait.
RunWatchdog::~RunWatchdog() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RunWatchdog::Doing(std::string step) {
  std::lock_guard lock(mutex_);
  step_ = std::move(step);
}

void RunWatchdog::FramesRunning() {
  std::lock_guard lock(mutex_);
  framesRunning_ = true;
}

void RunWatchdog::End(int code, const std::string& line) {
  // Straight to the descriptor: the main thread may hold the stream's lock.
  const std::string text = "zarn_client: " + line + "\n";
  // A write may take only part of the text; on failure the rest is dropped, so the exit still
  // happens.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::_exit(code);
}

void RunWatchdog::Watch() {
  std::optional<Clock::time_point> signalledAt;
  std::unique_lock lock(mutex_);
  while (!done_) {
    // The wait releases the mutex while it sleeps, which lets Doing and FramesRunning in.
    wake_.wait_for(lock, kPoll);
    if (done_) return;
    const auto now = Clock::now();
    const int signal = StopSignal();
    if (signal != 0 && !signalledAt) signalledAt = now;
    if (!framesRunning_) {
      if (signal != 0) End(SignalExitCode(signal), fmt::format("stopped by {} during the start-up ({})", SignalName(signal), step_));
      if (now >= deadline_)
        End(kExitTimeout, fmt::format("--timeout of {} s ran out during the start-up ({})", timeoutSeconds_, step_));
      continue;
    }
    // The loop checks between frames; a frame that never returns is ended here.
    if (signalledAt && now >= *signalledAt + kGrace)
      End(SignalExitCode(signal), fmt::format("stopped by {}: the frame loop did not stop within {} s", SignalName(signal),
                                              kGrace.count()));
    // The test against max() comes first because adding the grace to it would overflow. A 60 s
    // time-out is enforced here at 70 s.
    if (deadline_ != Clock::time_point::max() && now >= deadline_ + kGrace)
      End(kExitTimeout, fmt::format("--timeout of {} s ran out: the frame loop did not stop within {} s more",
                                    timeoutSeconds_, kGrace.count()));
  }
}

}  // namespace zarn::client
