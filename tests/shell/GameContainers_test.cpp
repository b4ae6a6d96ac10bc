/*
 * Checks two containers: a stack that holds each item once, and a growable list of vectors whose
 * buffer can be larger than its item count. The list tests follow the buffer as it grows, is
 * cleared and is read behind the items, because callers can see its length. Sorting is checked for
 * order and for stability.
 */
#include "shell/BetterVec3List.h"
#include "shell/PellumarStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using ZarnAux::BetterVec3List;
using ZarnAux::PellumarStack;
using V = zarn::engine::Vector3;

TEST(PellumarStack, RepeatedPushMovesToTopAndEmptyAccessThrows) {
  PellumarStack<std::string> s;
  for (const char* item : {"A", "B", "C", "A"}) s.Push(item);
  // Items() lists from the top down. Pushing A, B, C gives C, B, A; the second A moves up instead
  // of being added, so the count stays 3.
  EXPECT_EQ(s.Items(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(s.Count(), 3);
  s.Remove("absent");
  EXPECT_EQ(s.Count(), 3);
  EXPECT_TRUE(s.IsInStack("C"));
  EXPECT_EQ(s.Pop(), "A");
  EXPECT_EQ(s.Peek(), "C");
  s.Clear();
  EXPECT_THROW(s.Pop(), std::out_of_range);
  EXPECT_THROW((void)s.Peek(), std::out_of_range);
}

TEST(BetterVec3List, GrowthFromCapacityZero) {
  BetterVec3List list(0);
  list.Add({1, 2, 3});
  EXPECT_EQ(list.BufferLength(), 32);
  for (int i = 1; i < 32; ++i) list.Add({float(i), 0, 0});
  EXPECT_EQ(list.BufferLength(), 32);
  // Item 33 no longer fits in 32 slots, so the buffer doubles to 64 and the earlier items are
  // carried over.
  list.Add({33, 0, 0});
  EXPECT_EQ(list.BufferLength(), 64);
  EXPECT_EQ(list.Size(), 33);
  EXPECT_EQ(list[0], V(1, 2, 3));
}

TEST(BetterVec3List, InsertRemoveAndPop) {
  BetterVec3List list(4);
  list.Add({1, 0, 0});
  list.Add({2, 0, 0});
  list.Insert(2, {3, 0, 0});   // index == size appends
  list.Insert(-1, {4, 0, 0});  // negative appends
  list.Insert(0, {0, 0, 0});
  ASSERT_EQ(list.Size(), 5);
  EXPECT_EQ(list[0], V(0, 0, 0));
  EXPECT_EQ(list[4], V(4, 0, 0));

  list.Add({2, 0, 0});
  EXPECT_TRUE(list.Remove({2, 0, 0}));  // only the first of two equal items
  // The list was 0, 1, 2, 3, 4, 2 by x. Removing the first 2 leaves 0, 1, 3, 4, 2, so the
  // remaining one is at index 4.
  EXPECT_EQ(list.IndexOf({2, 0, 0}), 4);
  EXPECT_FALSE(list.Contains({std::nextafter(1.0f, 2.0f), 0, 0}));  // exact comparison
  EXPECT_EQ(list[list.Size()], V(0, 0, 0));  // zeroed behind the items
  // An index outside the list is ignored here, while operator[] throws, though only from
  // BufferLength() on and not from Size().
  list.RemoveAt(99);
  EXPECT_EQ(list.Size(), 5);
  EXPECT_THROW((void)list[list.BufferLength()], std::out_of_range);

  BetterVec3List empty;
  EXPECT_EQ(empty.Pop(), V(0, 0, 0));
  EXPECT_EQ(empty.Size(), 0);
}

TEST(BetterVec3List, ToArrayTrimsOrDrops) {
  BetterVec3List list(0);
  for (int i = 0; i < 3; ++i) list.Add({float(i), 0, 0});
  ASSERT_TRUE(list.ToArray().has_value());
  EXPECT_EQ(list.ToArray()->size(), 3u);
  // Clear() also gives up the buffer, and ToArray() then returns no value rather than an empty
  // array.
  list.Clear();
  EXPECT_FALSE(list.ToArray().has_value());
  EXPECT_FALSE(list.HasBuffer());
}

TEST(BetterVec3List, SortIsStableAndOrders) {
  BetterVec3List list;
  for (float x : {5.0f, 1.0f, 4.0f}) list.Add({x, 0, 0});
  list.Sort([](const V& l, const V& r) { return l.x > r.x ? 1 : l.x < r.x ? -1 : 0; });
  EXPECT_EQ(list[0].x, 1.0f);
  EXPECT_EQ(list[1].x, 4.0f);
  EXPECT_EQ(list[2].x, 5.0f);

  BetterVec3List same;
  for (float y : {3.0f, 1.0f, 2.0f}) same.Add({0, y, 0});
  // A comparer that calls everything equal must leave the order of insertion: 3, 1, 2.
  same.Sort([](const V&, const V&) { return 0; });
  EXPECT_EQ(same[0].y, 3.0f);
  EXPECT_EQ(same[2].y, 2.0f);
}

TEST(BetterVec3List, SortOrdersShuffledInput) {
  BetterVec3List list;
  unsigned seed = 12345;
  for (int i = 0; i < 200; ++i) {
    // Unsigned arithmetic wraps by definition, so every run sorts the same sequence. 200 items
    // share at most 50 x values, which guarantees ties for the stability check; y records the
    // insertion order.
    seed = seed * 1103515245u + 12345u;
    list.Add({float(seed % 50), float(i), 0});
  }
  // This comparer never returns a negative number, so the sort has to manage with "greater" and
  // "not greater" alone.
  list.Sort([](const V& l, const V& r) { return l.x > r.x ? 1 : 0; });
  for (int i = 1; i < list.Size(); ++i) {
    ASSERT_LE(list[i - 1].x, list[i].x);
    if (list[i - 1].x == list[i].x) {
      EXPECT_LT(list[i - 1].y, list[i].y);  // stable
    }
  }
}
