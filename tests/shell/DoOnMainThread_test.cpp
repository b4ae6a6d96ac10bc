/*
 * Checks a static queue that carries actions from any thread to the one calling RunQueuedActions.
 * A run takes the actions waiting at its start as a batch, in order; anything queued meanwhile
 * waits for the next run. The fixture empties the queue around each test because it is shared by
 * the whole process.
 */
#include "shell/DoOnMainThread.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using ZarnDaemon::DoOnMainThread;

namespace {

struct QueueFixture : testing::Test {
  void SetUp() override {
    DoOnMainThread::ClearThread();
  }
  void TearDown() override { DoOnMainThread::ClearThread(); }
};

}  // namespace

TEST_F(QueueFixture, ActionsFromEightThreadsRunOnceEachInThreadOrder) {
  constexpr int kThreads = 8, kPerThread = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &seen, &finished] {
      for (int i = 0; i < kPerThread; ++i) {
        DoOnMainThread::EnqueueToMainThread([t, i, &seen] {
          // One action per thread throws, so 499 of 500 values arrive; the failure is logged and
          // later actions still run.
          if (i == 7) throw std::runtime_error("action failed");
          // Needs no lock, since all actions run on the test thread.
          seen[t].push_back(i);
        });
      }
      finished.fetch_add(1);
    });
  }
  zarn::engine::LogCapture log;
  // Frames drain the queue while the producers are still running.
  while (finished.load() < kThreads) DoOnMainThread::RunQueuedActions();
  for (auto& th : threads) th.join();
  // Collects actions queued after the loop's last drain but before the final thread counted itself
  // finished.
  DoOnMainThread::RunQueuedActions();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread - 1)) << "thread " << t;
    for (std::size_t k = 1; k < seen[t].size(); ++k) EXPECT_LT(seen[t][k - 1], seen[t][k]);
  }
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "action failed"));
}

TEST_F(QueueFixture, ActionQueuedByAnActionRunsNextFrame) {
  std::vector<int> order;
  DoOnMainThread::EnqueueToMainThread([&] {
    order.push_back(1);
    DoOnMainThread::EnqueueToMainThread([&] { order.push_back(3); });
  });
  DoOnMainThread::EnqueueToMainThread([&] { order.push_back(2); });
  DoOnMainThread::RunQueuedActions();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  DoOnMainThread::RunQueuedActions();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(QueueFixture, ClearFromInsideTheBatchDropsOnlyNewerActions) {
  std::vector<int> order;
  DoOnMainThread::EnqueueToMainThread([&] {
    DoOnMainThread::EnqueueToMainThread([&] { order.push_back(99); });
    // Drops 99, which is still waiting, but not the action pushing 2, which already belongs to the
    // running batch.
    DoOnMainThread::ClearThread();
    order.push_back(1);
  });
  DoOnMainThread::EnqueueToMainThread([&] { order.push_back(2); });
  DoOnMainThread::EnqueueToMainThread(nullptr);  // ignored
  DoOnMainThread::RunQueuedActions();
  DoOnMainThread::RunQueuedActions();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
