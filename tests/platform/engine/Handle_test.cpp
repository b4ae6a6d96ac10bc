/*
 * Checks that a handle goes empty once its target is released and stays so when the slot gets a
 * new holder, and that handles compare by the target they were made from. The engine tests create
 * objects, destroy them and run a frame, since the release is complete only after that. The last
 * test uses a LifeTable by itself, without an engine: it hands out slots and moves a slot's
 * generation on at each release.
 */
#include "EngineFixture.h"
#include "ScopedAllocationCount.h"

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace zarn::engine;
using namespace zarn::engine::testing;

namespace {

class Marker : public Component {};

using Handles = EngineTest;

// Objects made after others were released take the released slots: a handle
// of a released object must stay empty whoever holds its slot now.
TEST_F(Handles, AReleasedObjectsHandleStaysEmptyWhenALaterObjectTakesItsSlot) {
  std::vector<Handle<SceneObject>> first;
  std::vector<Handle<Marker>> firstMarkers;
  for (int i = 0; i < 6; ++i) {
    SceneObject& object = SceneObject::Create("first" + std::to_string(i));
    first.emplace_back(&object);
    firstMarkers.emplace_back(object.AddComponent<Marker>());
  }
  // Run at once, while the targets live: Identity() is reached through the handles, which give
  // nullptr after the release.
  const std::set<std::uint64_t> firstIds = [&] {
    std::set<std::uint64_t> ids;
    for (const auto& h : first) ids.insert(h->Identity());
    for (const auto& h : firstMarkers) ids.insert(h->Identity());
    return ids;
  }();
  // Six objects and six markers; the set drops duplicates, so 12 means that no two share an
  // identity, not even an object and its own marker.
  EXPECT_EQ(firstIds.size(), 12u) << "every live object has an identity of its own";
  for (const auto& h : first) SceneObject::Destroy(h.Get());
  Frames(1);

  std::vector<Handle<SceneObject>> later;
  // Twelve new objects match the six released objects plus their six markers, so there are enough
  // to take up the freed slots.
  for (int i = 0; i < 12; ++i) later.emplace_back(&SceneObject::Create("later" + std::to_string(i)));
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_FALSE(first[i]) << i;
    EXPECT_FALSE(firstMarkers[i]) << i;
    EXPECT_EQ(first[i].Get(), nullptr);
  }
  for (const auto& h : later) {
    ASSERT_TRUE(h);
    // Identities must differ over time and not just among live objects, or a new holder of an old
    // slot would pass for the released one.
    EXPECT_EQ(firstIds.count(h->Identity()), 0u) << h->Name() << " has a released object's identity";
    for (const auto& gone : first) EXPECT_FALSE(h == gone) << h->Name();
  }
}

TEST_F(Handles, HandlesAreEqualWhenMadeFromTheSameTarget) {
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b");
  Marker& marker = *a.AddComponent<Marker>();
  // One handle comes from a pointer and the other from a reference; how a handle was made must not
  // affect equality.
  const Handle<SceneObject> ha = &a, ha2 = a, hb = &b;
  const Handle<Marker> hm = &marker;
  const Handle<const Component> asComponent = hm;
  const Handle<SceneObject> empty, fromNull = nullptr;
  EXPECT_TRUE(ha == ha2);
  EXPECT_FALSE(ha == hb);
  EXPECT_TRUE(asComponent == hm) << "a converted handle is the same handle";
  EXPECT_EQ(asComponent.Get(), &marker);
  EXPECT_TRUE(empty == fromNull);
  EXPECT_FALSE(empty == ha);
  Handle<SceneObject> reset = ha;
  reset.Reset();
  EXPECT_TRUE(reset == empty);
  EXPECT_FALSE(reset);
  EXPECT_TRUE(ha) << "resetting a copy leaves the original";

  // A handle of a released object still equals its copies, and nothing else.
  Handle<SceneObject> gone = &b;
  SceneObject::Destroy(&b);
  Frames(1);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(gone == hb);
  // "c" is made after the release and may take b's slot, so the comparison has to tell the two
  // holders of a slot apart.
  EXPECT_FALSE(gone == Handle<SceneObject>(&SceneObject::Create("c")));
}

// A callback that keeps a handle fits a std::function without heap storage.
TEST_F(Handles, ACallbackHoldingAHandleNeedsNoHeapStorage) {
  SceneObject& a = SceneObject::Create("a");
  const Handle<SceneObject> handle = &a;
  {
    // The object and its handle exist before counting starts, so just the callback, its copy and
    // the call are measured. A std::function stores only small callables inline, and libstdc++
    // also wants them trivially copyable, so a larger handle or one with a copy constructor of its
    // own could make this count rise.
    ScopedAllocationCount count;
    std::function<void()> callback = [handle] { (void)handle.Get(); };
    std::function<void()> copy = callback;
    copy();
    EXPECT_EQ(count.Count(), 0u);
  }
  const std::function<bool()> alive = [handle] { return static_cast<bool>(handle); };
  EXPECT_TRUE(alive());
  SceneObject::Destroy(&a);
  Frames(1);
  EXPECT_FALSE(alive()) << "the copy in the callback sees the release too";
}

TEST(LifeTable, SlotsAreDistinctAndAReleasedOneIsHandedOutAgainLastFreedFirst) {
  detail::LifeTable table;
  std::vector<std::uint32_t> slots;
  for (int i = 0; i < 10000; ++i) slots.push_back(table.Take());  // past the first room
  EXPECT_EQ(std::count(slots.begin(), slots.end(), 0u), 0) << "slot 0 is never handed out";
  EXPECT_EQ(std::set<std::uint32_t>(slots.begin(), slots.end()).size(), slots.size());
  EXPECT_EQ(table.Live(), 10000u);
  for (const std::uint32_t s : slots) EXPECT_EQ(table.Generation(s), 0u);

  // One slot from early on and one from far into the table, so reuse is checked across its whole
  // growth.
  const std::uint32_t a = slots[17], b = slots[9000];
  table.Release(a);
  table.Release(b);
  EXPECT_EQ(table.Live(), 9998u);
  EXPECT_EQ(table.Generation(a), 1u) << "a release moves the generation on";
  EXPECT_EQ(table.Take(), b);
  EXPECT_EQ(table.Take(), a);
  EXPECT_EQ(table.Generation(a), 1u) << "taking the slot again keeps its generation";
  // The slot was taken again above, so this is its second release, and its generation goes from 1
  // to 2.
  table.Release(a);
  EXPECT_EQ(table.Generation(a), 2u);
  EXPECT_EQ(table.Generation(slots[18]), 0u) << "the others are untouched";
  // b is in use again, so a is the one free slot. This call uses it up, and the next has to open a
  // slot not handed out before.
  const std::uint32_t fresh = table.Take();
  EXPECT_EQ(fresh, a);
  const std::uint32_t next = table.Take();
  EXPECT_EQ(std::count(slots.begin(), slots.end(), next), 0) << "a new slot once none is free";
}

}  // namespace
