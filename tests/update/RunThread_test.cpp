/*
 * Checks that jobs run strictly in turn and that a job may call Start or Join on its own thread
 * without a deadlock.
 */
#include "update/RunThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using ZarnAux::RunThread;
using namespace std::chrono_literals;

TEST(RunThread, JobsRunOneAfterTheOtherAndJoinWaitsForAll) {
  RunThread thread;
  // A final 0 would mean the jobs overlapped, and -1 that Join returned before the second ran.
  std::atomic<int> first{0}, seenBySecond{-1};
  thread.Start([&] {
    std::this_thread::sleep_for(100ms);
    first = 1;
  });
  thread.Start([&] { seenBySecond = first.load(); });  // begins once the first has ended
  thread.Join();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(seenBySecond, 1);
}

TEST(RunThread, AJobMayStartTheNextAndJoinFromTheJobItselfDoesNotWait) {
  RunThread thread;
  std::atomic<bool> next{false}, joinedInside{false};
  thread.Start([&] {
    thread.Start([&] {
      thread.Join();  // its own thread: cannot wait for itself
      joinedInside = true;
    });
    next = true;
  });
  for (int i = 0; i < 1000 && !joinedInside; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(next);
  EXPECT_TRUE(joinedInside);
  // The inner job uses these locals, so it must end first.
  thread.Join();
}
