#include "shell/FifoQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using ZarnGamePlay::FifoQueue;

namespace {

// Stores and takes in uneven bursts, so that the queue fills up, moves down
// into its taken slots, empties and grows again; a std::deque is the reference.
TEST(FifoQueueTest, TakesInStoreOrderThroughFillingEmptyingAndReuse) {
  FifoQueue<std::shared_ptr<int>> queue;
  std::deque<int> reference;
  int next = 0;
  const struct {
    int stored, taken;
  } bursts[] = {{3, 1}, {5, 4}, {1, 4}, {9, 2}, {2, 9}, {16, 15}, {4, 0}, {0, 6}, {7, 3}};
  for (const auto& [stored, taken] : bursts) {
    for (int i = 0; i < stored; ++i) {
      queue.push_back(std::make_shared<int>(next));
      reference.push_back(next++);
    }
    for (int i = 0; i < taken && !reference.empty(); ++i) {
      ASSERT_FALSE(queue.empty());
      EXPECT_EQ(*queue.front(), reference.front());
      queue.pop_front();
      reference.pop_front();
    }
    ASSERT_EQ(queue.size(), reference.size());
    EXPECT_EQ(queue.empty(), reference.empty());
  }
}

TEST(FifoQueueTest, ATakenObjectIsNoLongerHeldByTheQueue) {
  FifoQueue<std::shared_ptr<int>> queue;
  auto first = std::make_shared<int>(1);
  queue.push_back(first);
  queue.push_back(std::make_shared<int>(2));
  queue.pop_front();
  EXPECT_EQ(first.use_count(), 1);
  queue.clear();
  EXPECT_TRUE(queue.empty());
}

// Room made ahead holds that many objects where they are: filling it, after
// taking some and storing again, never moves the storage (the front object
// keeps its place until it is taken).
TEST(FifoQueueTest, ReservedRoomHoldsItsCountWithoutMovingTheStorage) {
  FifoQueue<int> queue;
  queue.reserve(8);
  queue.push_back(0);
  const int* start = &queue.front();
  for (int i = 1; i < 8; ++i) queue.push_back(i);
  EXPECT_EQ(&queue.front(), start);
  for (int i = 0; i < 3; ++i) queue.pop_front();
  for (int i = 8; i < 11; ++i) queue.push_back(i);  // moves down into the taken slots
  EXPECT_EQ(queue.size(), 8u);
  EXPECT_EQ(&queue.front(), start);
  for (int expected = 3; expected < 11; ++expected) {
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.front(), expected);
    queue.pop_front();
  }
}

}  // namespace
