/*
 * Checks FrameList against a plain model: vectors of components and of live and left flags that
 * the test changes alongside the list. After each step it compares size, order, set bits and the
 * callable count. The steps share one list and build on each other, so their order matters.
 * Components are added with rising keys, 10 * i for the i-th, and later changes address them by
 * key, not by place.
 */
#include "platform/engine/detail/FrameList.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

using zarn::engine::Component;
using zarn::engine::detail::FrameList;

namespace {

// The places whose bits are set, read word by word as a walk reads them.
std::vector<std::size_t> Called(const FrameList& list) {
  std::vector<std::size_t> out;
  // Clearing the lowest set bit each time yields the places in rising order; bit 35 of word 1, for
  // example, is place 99.
  for (std::size_t word = 0; word < list.Words(); ++word)
    for (std::uint64_t bits = list.Word(word); bits != 0; bits &= bits - 1)
      out.push_back(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
  return out;
}

// Distinct stand-ins: the list keeps the pointers and never reads through them.
Component* Fake(std::size_t i) { return reinterpret_cast<Component*>((i + 1) * 64); }

TEST(FrameList, CallsTheActivatedComponentsThatDidNotLeaveAndCountsThem) {
  // 130 components across three words, every third one made parked; then
  // changes of activity, of leaving, and a release that closes the gaps.
  FrameList list;
  std::vector<bool> live(130), left(130);
  for (std::size_t i = 0; i < live.size(); ++i) {
    // Places 0, 3, 6 and so on up to 129 start parked: 44 of the 130, which leaves 86 callable.
    live[i] = i % 3 != 0;
    list.Add(Fake(i), 10 * i, live[i]);
  }
  std::vector<Component*> components;
  for (std::size_t i = 0; i < live.size(); ++i) components.push_back(Fake(i));
  const struct {
    const char* change;
    std::function<void()> make;
  } steps[] = {
      {"none", [] {}},
      {"the first, the last and one at a word's edge are activated",
       [&] {
         // All three are multiples of 3 and so were parked; 63 is the last bit of the first word.
         // The callable count goes from 86 to 89.
         for (std::size_t i : {0u, 63u, 129u}) {
           list.SetLive(10 * i, true);
           live[i] = true;
         }
       }},
      {"activating one twice counts it once", [&] {
         // Place 63 is live since the step before, so the count must stay at 89.
         list.SetLive(10 * 63, true);
         list.SetLive(10 * 63, true);
       }},
      {"some leave, one of them parked", [&] {
         // Place 99 is parked, so only 1 and 64 drop out of the callable ones: 89 becomes 87.
         for (std::size_t i : {1u, 64u, 99u}) {
           list.SetLeft(10 * i, true);
           left[i] = true;
         }
       }},
      {"a left one is parked and activated again", [&] {
         // Being live and having left are separate states: 64 is live again afterwards but, having
         // left, still must not be called.
         list.SetLive(10 * 64, false);
         list.SetLive(10 * 64, true);
       }},
      {"one comes back, one that is not there changes nothing",
       [&] {
         list.SetLeft(10 * 1, false);
         left[1] = false;
         // Key 15 falls between the keys 10 and 20, so neither neighbour may change.
         list.SetLive(10 * 1 + 5, false);
       }},
      {"every fourth is released",
       [&] {
         // Fake(i) is the address (i + 1) * 64, so this arithmetic gives i back, and the
         // components 0, 4, 8 and so on go.
         list.EraseIf([](const Component* c) { return (reinterpret_cast<std::uintptr_t>(c) / 64 - 1) % 4 == 0; });
         std::vector<bool> keptLive, keptLeft;
         std::vector<Component*> kept;
         for (std::size_t i = 0; i < components.size(); ++i) {
           if ((reinterpret_cast<std::uintptr_t>(components[i]) / 64 - 1) % 4 == 0) continue;
           kept.push_back(components[i]);
           keptLive.push_back(live[i]);
           keptLeft.push_back(left[i]);
         }
         components = kept;
         live = keptLive;
         left = keptLeft;
       }},
      {"one is added after the release", [&] {
         list.Add(Fake(500), 5000, true);
         components.push_back(Fake(500));
         live.push_back(true);
         left.push_back(false);
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    ASSERT_EQ(list.Size(), components.size());
    std::vector<std::size_t> want;
    for (std::size_t i = 0; i < components.size(); ++i) {
      EXPECT_EQ(list.At(i), components[i]) << i;
      if (live[i] && !left[i]) want.push_back(i);
    }
    EXPECT_EQ(Called(list), want);
    EXPECT_EQ(list.Callable(), want.size());
  }
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(list.Callable(), 0u);
  EXPECT_TRUE(Called(list).empty());
}

}  // namespace
