#include "update/UpdateActionQueue.h"

#include <gmock/gmock.h>

#include <thread>

namespace {

using ::testing::ElementsAre;
using ZarnAux::UpdateActionQueue;

TEST(UpdateActionQueue, ProgressIsMergedToTheLatestAndNeverHoldsAnActionBack) {
  UpdateActionQueue queue;
  std::vector<float> reported;
  std::vector<int> ran;
  const auto report = [&](float p) { reported.push_back(p); };
  // A file thread moving 10,000 files, then the action that ends the run.
  std::thread mover([&] {
    for (int i = 1; i <= 10'000; ++i) queue.PostProgress(static_cast<float>(i) / 10'000);
    queue.Post([&] { ran.push_back(1); });
  });
  mover.join();
  queue.RunOne(report);
  EXPECT_THAT(reported, ElementsAre(1.0f));
  EXPECT_THAT(ran, ElementsAre(1));
  // Nothing new: nothing reported, nothing run.
  queue.RunOne(report);
  EXPECT_EQ(reported.size(), 1u);
}

TEST(UpdateActionQueue, RunsOneActionAFrameInOrderAndClearDropsTheRest) {
  UpdateActionQueue queue;
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) queue.Post([&ran, i] { ran.push_back(i); });
  queue.Post(nullptr);  // ignored
  EXPECT_EQ(queue.Count(), 3u);
  queue.RunOne(nullptr);
  EXPECT_THAT(ran, ElementsAre(0));
  // An action may post more; they come after the ones queued before.
  queue.Post([&] { queue.Post([&] { ran.push_back(9); }); });
  queue.RunOne(nullptr);
  queue.RunOne(nullptr);
  queue.RunOne(nullptr);
  EXPECT_THAT(ran, ElementsAre(0, 1, 2));
  queue.PostProgress(0.5f);
  queue.Clear();
  std::vector<float> reported;
  queue.RunOne([&](float p) { reported.push_back(p); });
  EXPECT_TRUE(reported.empty());
  EXPECT_THAT(ran, ElementsAre(0, 1, 2));
  EXPECT_EQ(queue.Count(), 0u);
}

}  // namespace
