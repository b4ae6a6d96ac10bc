// A deadline for each test of the programs it is linked into: a test still running
// ZARN_TEST_DEADLINE_SECONDS after it started (a wait that never ends, a peer
// that never answers, a fault that makes a loop spin) is named on standard
// error and the program aborts, so the run fails at once instead of hanging
// until something outside it gives up. Registered before main runs, for
// every test of the program it is linked into.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#ifndef ZARN_TEST_DEADLINE_SECONDS
#define ZARN_TEST_DEADLINE_SECONDS 90
#endif

namespace {

class TestDeadline final : public ::testing::EmptyTestEventListener {
public:
  TestDeadline() : watcher_([this] { Watch(); }) {}
  ~TestDeadline() override {
    {
      std::lock_guard guard(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    watcher_.join();
  }

  void OnTestStart(const ::testing::TestInfo& test) override {
    std::lock_guard guard(lock_);
    name_ = std::string(test.test_suite_name()) + "." + test.name();
    due_ = std::chrono::steady_clock::now() + std::chrono::seconds(ZARN_TEST_DEADLINE_SECONDS);
    running_ = true;
    ++test_;
    changed_.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard guard(lock_);
    running_ = false;
    changed_.notify_all();
  }

private:
  void Watch() {
    std::unique_lock guard(lock_);
    while (!stop_) {
      if (!running_) {
        changed_.wait(guard);
        continue;
      }
      const std::uint64_t test = test_;
      if (changed_.wait_until(guard, due_, [&] { return stop_ || !running_ || test_ != test; })) continue;
      std::fprintf(stderr, "\n%s is still running %d s after it started: the program stops\n", name_.c_str(),
                   ZARN_TEST_DEADLINE_SECONDS);
      std::fflush(stderr);
      std::abort();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool running_ = false;
  std::uint64_t test_ = 0;
  std::string name_;
  std::chrono::steady_clock::time_point due_;
  std::thread watcher_;  // last: it starts once the rest is made
};

// The framework owns the listener and ends it (and its thread) at exit.
[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestDeadline);
  return true;
}();

}  // namespace
