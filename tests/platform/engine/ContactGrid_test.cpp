#include "ScopedAllocationCount.h"

#include "platform/engine/RandomStream.h"
#include "platform/engine/detail/ContactGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using zarn::engine::RandomStream;
using zarn::engine::Vector3;
using zarn::engine::detail::ContactFilter;
using zarn::engine::detail::ContactGrid;
using zarn::engine::testing::ScopedAllocationCount;

namespace {

using Bounds = ContactGrid::Bounds;

Bounds Box(Vector3 min, Vector3 size) { return Bounds{min, min + size}; }

// Every pair that meets, tested one by one; non-finite bounds meet nothing,
// and with filters a pair counts only when one side wants the other's layer.
std::vector<ContactGrid::Pair> PairByPair(const std::vector<Bounds>& bounds, const std::vector<ContactFilter>& filters = {}) {
  auto finite = [](const Bounds& b) {
    for (float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z})
      if (!std::isfinite(v)) return false;
    return true;
  };
  std::vector<ContactGrid::Pair> pairs;
  for (std::uint32_t i = 0; i < bounds.size(); ++i) {
    for (std::uint32_t j = i + 1; j < bounds.size(); ++j) {
      const Bounds &a = bounds[i], &b = bounds[j];
      if (!finite(a) || !finite(b)) continue;
      if (!filters.empty() && (filters[i].wants & filters[j].layer) == 0 && (filters[j].wants & filters[i].layer) == 0) continue;
      if (a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
          b.min.z <= a.max.z)
        pairs.emplace_back(i, j);
    }
  }
  return pairs;
}

// Moves each bounds by up to `most` along X and Z.
void MoveEach(std::vector<Bounds>& bounds, RandomStream& random, float most) {
  for (Bounds& b : bounds) {
    const Vector3 by{random.Range(-most, most), 0, random.Range(-most, most)};
    b = {b.min + by, b.max + by};
  }
}

struct GridCase {
  std::string name;
  std::vector<Bounds> bounds;
};

// Small volumes scattered over a field, a few of them much larger.
std::vector<Bounds> Scattered(std::uint64_t seed, int count, float field, float largeEvery) {
  RandomStream random(seed);
  std::vector<Bounds> bounds;
  for (int i = 0; i < count; ++i) {
    const float size = largeEvery > 0 && i % static_cast<int>(largeEvery) == 0 ? random.Range(5.0f, 30.0f) : random.Range(0.2f, 1.2f);
    bounds.push_back(Box({random.Range(0.0f, field), random.Range(0.0f, 2.0f), random.Range(0.0f, field)}, {size, size * 0.5f, size}));
  }
  return bounds;
}

// Projectiles bunched on a few columns and rows of units: the case a sweep along one axis handles badly.
std::vector<Bounds> Bunched() {
  RandomStream random(3);
  std::vector<Bounds> bounds;
  for (int i = 0; i < 300; ++i) {
    const float x = 5.0f + static_cast<float>(i % 6) * 4.0f + random.Range(-0.8f, 0.8f);
    const float z = 8.0f + static_cast<float>(i % 5) * 6.0f + random.Range(-0.8f, 0.8f);
    bounds.push_back(Box({x, 0.7f, z}, {0.6f, 0.6f, 0.6f}));
  }
  return bounds;
}

// Volumes stacked along Z at one X: every one overlaps every other along X.
std::vector<Bounds> OneColumn() {
  RandomStream random(8);
  std::vector<Bounds> bounds;
  for (int i = 0; i < 60; ++i) bounds.push_back(Box({5.0f + random.Range(-0.1f, 0.1f), 0, random.Range(0.0f, 30.0f)}, {0.6f, 1, 0.6f}));
  return bounds;
}

std::vector<GridCase> Cases() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  return {
      {"Scattered", Scattered(1, 400, 40, 0)},
      {"DenseWithLargeOnes", Scattered(2, 300, 12, 25)},
      {"BunchedOnUnits", Bunched()},
      // Few enough to be swept rather than put on the grid.
      {"FewScattered", Scattered(4, 50, 10, 10)},
      {"FewInOneColumn", OneColumn()},
      {"AsManyAsAreSwept", Scattered(5, static_cast<int>(ContactGrid::kSweepUpTo), 8, 0)},
      // Edges and corners that only just touch, on and off cell borders, and points.
      {"TouchingEdgesAndPoints",
       {Box({0, 0, 0}, {1, 1, 1}), Box({1, 0, 0}, {1, 1, 1}), Box({2, 0, 1}, {1, 1, 1}), Box({1, 1, 1}, {0, 0, 0}),
        Box({1, 1, 1}, {0, 0, 0}), Box({0.5f, 0, 0.5f}, {0, 0, 0}), Box({-1, 0, -1}, {1, 1, 1}), Box({3, 0, 2}, {1, 1, 1}),
        Box({0, 1.5f, 0}, {3, 1, 3})}},
      // Far off, wider than any grid, and not finite.
      {"FarWideAndNotFinite",
       {Box({1e30f, 0, 1e30f}, {1, 1, 1}), Box({1e30f, 0, 1e30f}, {1, 1, 1}), Box({-3e38f, 0, -3e38f}, {3e38f, 1, 3e38f}),
        Box({0, 0, 0}, {1, 1, 1}), Box({0.5f, 0, 0.5f}, {1, 1, 1}), Box({nan, 0, 0}, {1, 1, 1}), Box({0, 0, 0}, {inf, 1, 1}),
        Box({-1e6f, 0, -1e6f}, {2e6f, 1, 2e6f}), Box({-1e6f, 0.5f, -1e6f}, {2e6f, 1, 2e6f})}},
      {"Empty", {}},
  };
}

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, FindsEachMeetingPairOnceAsTestingEveryPairWould) {
  ContactGrid grid;
  // Twice through one grid: the second pass must not see the first.
  for (int pass = 0; pass < 2; ++pass) {
    grid.Clear();
    for (const Bounds& b : GetParam().bounds) grid.Add(b.min, b.max);
    std::vector<ContactGrid::Pair> found = grid.FindPairs();
    for (const auto& [i, j] : found) EXPECT_LT(i, j);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, PairByPair(GetParam().bounds)) << "pass " << pass;
  }
}

TEST(GridFilters, KeepOnlyThePairsOneSideWantsOnTheGridAndAmongTheWide) {
  // Bunched projectiles that want only units, the units and a few wide
  // triggers that want everything, and a few projectiles that also want projectiles.
  constexpr std::uint32_t projectiles = 1u << 1, units = 1u << 0, triggers = 1u << 2;
  std::vector<Bounds> bounds = Bunched();
  std::vector<ContactFilter> filters(bounds.size(), ContactFilter{projectiles, ~projectiles});
  for (std::size_t i = 0; i < filters.size(); i += 17) filters[i].wants = ~0u;
  for (int i = 0; i < 30; ++i) {
    bounds.push_back(Box({5.0f + static_cast<float>(i % 6) * 4.0f, 0, 8.0f + static_cast<float>(i % 5) * 6.0f}, {0.8f, 2, 0.8f}));
    filters.push_back({units, ~0u});
  }
  for (int i = 0; i < 3; ++i) {
    bounds.push_back(Box({-1e4f, 0, static_cast<float>(i) * 10.0f}, {2e4f, 2, 5}));
    filters.push_back({triggers, i == 0 ? units : ~0u});
  }
  ContactGrid grid;
  for (std::size_t i = 0; i < bounds.size(); ++i) grid.Add(bounds[i].min, bounds[i].max, filters[i]);
  std::vector<ContactGrid::Pair> found = grid.FindPairs();
  std::sort(found.begin(), found.end());
  const std::vector<ContactGrid::Pair> expected = PairByPair(bounds, filters);
  EXPECT_EQ(found, expected);
  EXPECT_LT(expected.size(), PairByPair(bounds).size());  // the filters did drop pairs
}

TEST(GridPasses, FollowBoundsThatMoveComeAndGoAcrossTheSweepAndTheGrid) {
  // One grid through passes of changing bounds: the order kept from a pass
  // must not hide a pair in the next, whether bounds moved, were added or
  // removed, or the count crossed between sweeping and the grid.
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  RandomStream random(9);
  std::vector<Bounds> bounds = Scattered(6, 40, 6, 0);
  auto moveAll = [&] { MoveEach(bounds, random, 1.5f); };
  const std::vector<std::pair<const char*, std::function<void()>>> passes = {
      {"first", [] {}},
      {"all moved", moveAll},
      {"reversed along x", [&] {
         for (Bounds& b : bounds) b = {Vector3{-b.max.x, b.min.y, b.min.z}, Vector3{-b.min.x, b.max.y, b.max.z}};
       }},
      {"some removed", [&] { bounds.erase(bounds.begin() + 5, bounds.begin() + 20); }},
      {"some added up to the sweep's limit", [&] {
         const auto more = Scattered(7, static_cast<int>(ContactGrid::kSweepUpTo - bounds.size()), 6, 0);
         bounds.insert(bounds.begin() + 3, more.begin(), more.end());
       }},
      {"one not finite", [&] { bounds[7].min.x = nan; }},
      {"one past the limit, on the grid", [&] { bounds.push_back(Box({1, 0, 1}, {2, 2, 2})); }},
      {"moved on the grid", moveAll},
      {"back to a few, swept", [&] { bounds.resize(30); }},
      {"moved again", moveAll},
  };
  ContactGrid grid;
  for (const auto& [what, change] : passes) {
    change();
    grid.Clear();
    for (const Bounds& b : bounds) grid.Add(b.min, b.max);
    std::vector<ContactGrid::Pair> found = grid.FindPairs();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, PairByPair(bounds)) << what;
  }
}

TEST(GridPasses, FindEveryPairWhileFewBoundsTurnFromARowIntoAColumnAndBack) {
  // A few bounds (swept, not on the grid) that stand in a row along X, then
  // in a column along Z, then in a row again, jittering a little each pass,
  // for long enough that the sweep looks at its axis again in each layout:
  // whichever axis it sweeps along and whatever order it kept from the last
  // pass, every pair that meets is found once.
  RandomStream random(12);
  constexpr int kCount = 24;
  auto layout = [&](bool column) {
    std::vector<Bounds> bounds;
    for (int i = 0; i < kCount; ++i) {
      const float along = static_cast<float>((i * 7) % kCount) * 0.5f + random.Range(-0.2f, 0.2f);
      const float across = random.Range(-0.3f, 0.3f);
      const Vector3 at = column ? Vector3{across, 0, along} : Vector3{along, 0, across};
      bounds.push_back(Box(at, {0.8f, 1, 0.8f}));
    }
    return bounds;
  };
  ContactGrid grid;
  for (const bool column : {false, true, false}) {
    for (int pass = 0; pass < 40; ++pass) {
      const std::vector<Bounds> bounds = layout(column);
      grid.Clear();
      for (const Bounds& b : bounds) grid.Add(b.min, b.max);
      std::vector<ContactGrid::Pair> found = grid.FindPairs();
      std::sort(found.begin(), found.end());
      ASSERT_EQ(found, PairByPair(bounds)) << (column ? "column" : "row") << " pass " << pass;
    }
  }
}

// Units' bodies crowded on a few spots, which want every layer but their
// own; projectiles among them that want every layer, or every layer but
// their own; and triggers on the default layer that want everything.
struct Crowd {
  std::vector<Bounds> bounds;
  std::vector<ContactFilter> filters;
};

constexpr std::uint32_t kTriggers = 1u << 0, kProjectiles = 1u << 1, kBodies = 1u << 2;

Crowd Crowded(std::uint64_t seed, int bodies, int projectiles, int triggers, float spread) {
  RandomStream random(seed);
  Crowd crowd;
  auto add = [&](float size, float height, ContactFilter filter) {
    const float x = static_cast<float>(random.Range(0, 3)) * 5.0f + random.Range(-spread, spread);
    const float z = static_cast<float>(random.Range(0, 2)) * 5.0f + random.Range(-spread, spread);
    crowd.bounds.push_back(Box({x, random.Range(0.0f, 0.5f), z}, {size, height, size}));
    crowd.filters.push_back(filter);
  };
  // Interleaved, so that a class's bounds do not come in one block.
  for (int i = 0; i < std::max({bodies, projectiles, triggers}); ++i) {
    if (i < bodies) add(random.Range(0.6f, 1.2f), 2.0f, {kBodies, ~kBodies});
    if (i < projectiles) add(random.Range(0.1f, 0.4f), 0.4f, {kProjectiles, i % 3 == 0 ? ~0u : ~kProjectiles});
    if (i < triggers) add(random.Range(1.0f, 3.0f), 3.0f, {kTriggers, ~0u});
  }
  return crowd;
}

// More filters than the grid tells apart, with layers and wants drawn at random.
Crowd ManyFilters(std::uint64_t seed, int count, int layers) {
  RandomStream random(seed);
  Crowd crowd = {Scattered(seed, count, 10, 20), {}};
  for (int i = 0; i < count; ++i) {
    const std::uint32_t layer = 1u << random.Range(0, layers);
    std::uint32_t wants = 0;
    for (int l = 0; l < layers; ++l)
      if (random.Range(0, 3) == 0) wants |= 1u << l;
    crowd.filters.push_back({layer, wants});
  }
  return crowd;
}

struct FilterCase {
  std::string name;
  Crowd crowd;
};

std::vector<FilterCase> FilterCases() {
  Crowd oneSided = Crowded(21, 80, 0, 0, 1.5f);
  // Markers that want bodies while the bodies want nothing back.
  for (int i = 0; i < 40; ++i) {
    oneSided.bounds.push_back(Box({static_cast<float>(i % 3) * 5.0f, 0, static_cast<float>(i % 2) * 5.0f}, {0.5f, 1, 0.5f}));
    oneSided.filters.push_back({1u << 5, kBodies});
  }
  for (std::size_t i = 0; i < 80; ++i) oneSided.filters[i].wants = 0;
  Crowd nobody = Crowded(22, 100, 30, 0, 1.0f);
  for (ContactFilter& f : nobody.filters) f.wants = 0;
  Crowd wideAmongThem = Crowded(23, 120, 20, 0, 2.0f);
  for (int i = 0; i < 3; ++i) {
    wideAmongThem.bounds.push_back(Box({-1e4f, 0, static_cast<float>(i) * 4.0f}, {2e4f, 2, 3}));
    wideAmongThem.filters.push_back({i == 0 ? kBodies : kTriggers, i == 0 ? ~kBodies : ~0u});
  }
  // Markers that want the many default volumes but not one another, far
  // apart over a wide field, so that cells far apart share buckets.
  Crowd fewAmongMany = {Scattered(28, 300, 60, 0), {}};
  fewAmongMany.filters.assign(300, ContactFilter{});
  for (const Bounds& b : Scattered(29, 60, 60, 0)) {
    fewAmongMany.bounds.push_back(b);
    fewAmongMany.filters.push_back({1u << 5, 1u});
  }
  return {
      {"BodiesAndProjectilesInACrowd", Crowded(20, 150, 40, 0, 1.5f)},
      {"FewLookingUpAmongMany", fewAmongMany},
      {"BodiesOnlyMeetNoBody", Crowded(24, 200, 0, 0, 1.0f)},
      {"BodiesProjectilesAndTriggers", Crowded(25, 120, 60, 10, 3.0f)},
      {"OnlyOneSideWants", oneSided},
      {"NobodyWantsAnything", nobody},
      {"WideBoundsAmongClasses", wideAmongThem},
      {"MoreFiltersThanClasses", ManyFilters(26, 300, 12)},
      {"AsManyFiltersAsClasses", ManyFilters(27, 200, static_cast<int>(ContactGrid::kFilterClasses) - 1)},
  };
}

class GridClasses : public ::testing::TestWithParam<FilterCase> {};

TEST_P(GridClasses, FindEachWantedPairOnceAsTestingEveryPairWould) {
  const Crowd& crowd = GetParam().crowd;
  ContactGrid grid;
  for (int pass = 0; pass < 2; ++pass) {
    grid.Clear();
    for (std::size_t i = 0; i < crowd.bounds.size(); ++i) grid.Add(crowd.bounds[i].min, crowd.bounds[i].max, crowd.filters[i]);
    std::vector<ContactGrid::Pair> found = grid.FindPairs();
    for (const auto& [i, j] : found) EXPECT_LT(i, j);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, PairByPair(crowd.bounds, crowd.filters)) << "pass " << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, GridClasses, ::testing::ValuesIn(FilterCases()), [](const auto& info) { return info.param.name; });

TEST(GridPasses, FollowFiltersThatChangeAndCrowdsThatMoveComeAndGo) {
  // One grid through passes of a battle-like crowd: the classes of one pass
  // must not leak into the next, whether filters change, their number grows
  // past the classes the grid tells apart and shrinks again, or bounds move
  // across cells, come and go.
  RandomStream random(31);
  Crowd crowd = Crowded(30, 120, 30, 4, 2.0f);
  auto moveAll = [&] { MoveEach(crowd.bounds, random, 1.0f); };
  const std::vector<std::pair<const char*, std::function<void()>>> passes = {
      {"first", [] {}},
      {"all moved", moveAll},
      {"bodies want bodies too", [&] {
         for (ContactFilter& f : crowd.filters)
           if (f.layer == kBodies) f.wants = ~0u;
       }},
      {"and back", [&] {
         for (ContactFilter& f : crowd.filters)
           if (f.layer == kBodies) f.wants = ~kBodies;
       }},
      {"a dozen more filters", [&] {
         for (std::size_t i = 0; i < crowd.filters.size(); i += 7) crowd.filters[i] = {1u << (8 + i % 12), kBodies | (1u << (8 + (i + 3) % 12))};
       }},
      {"moved with them", moveAll},
      {"some removed", [&] {
         crowd.bounds.erase(crowd.bounds.begin() + 10, crowd.bounds.begin() + 40);
         crowd.filters.erase(crowd.filters.begin() + 10, crowd.filters.begin() + 40);
       }},
      {"some added", [&] {
         const Crowd more = Crowded(32, 30, 10, 1, 2.0f);
         crowd.bounds.insert(crowd.bounds.begin() + 5, more.bounds.begin(), more.bounds.end());
         crowd.filters.insert(crowd.filters.begin() + 5, more.filters.begin(), more.filters.end());
       }},
      {"back to three filters", [&] {
         for (ContactFilter& f : crowd.filters)
           if (f.layer > kBodies) f = {kProjectiles, ~kProjectiles};
       }},
      {"moved again", moveAll},
  };
  ContactGrid grid;
  for (const auto& [what, change] : passes) {
    change();
    grid.Clear();
    for (std::size_t i = 0; i < crowd.bounds.size(); ++i) grid.Add(crowd.bounds[i].min, crowd.bounds[i].max, crowd.filters[i]);
    std::vector<ContactGrid::Pair> found = grid.FindPairs();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, PairByPair(crowd.bounds, crowd.filters)) << what;
  }
}

TEST(GridRoom, PassesWithinTheRoomReservedOrTakenBeforeAllocateNothing) {
  // Crowds of a battle, many filters, and a few bounds that are swept.
  const std::vector<std::pair<const char*, Crowd>> passes = {
      {"bodies, projectiles and triggers", Crowded(40, 200, 50, 5, 2.0f)},
      {"a denser crowd", Crowded(41, 300, 80, 10, 1.0f)},
      {"many filters, some bounds wide", ManyFilters(42, 390, 12)},
      {"a few, swept", Crowded(43, 20, 10, 0, 2.0f)},
      {"the first crowd again", Crowded(40, 200, 50, 5, 2.0f)},
  };
  auto pass = [](ContactGrid& grid, const Crowd& crowd) {
    const ScopedAllocationCount allocations;
    grid.Clear();
    for (std::size_t i = 0; i < crowd.bounds.size(); ++i) grid.Add(crowd.bounds[i].min, crowd.bounds[i].max, crowd.filters[i]);
    const std::size_t found = grid.FindPairs().size();
    const std::size_t made = allocations.Count();
    EXPECT_EQ(found, PairByPair(crowd.bounds, crowd.filters).size());
    return made;
  };
  ContactGrid reserved;
  reserved.Reserve(400, 64 * 400);
  for (const auto& [what, crowd] : passes) EXPECT_EQ(pass(reserved, crowd), 0u) << what;
  // Without room made, the storage grows in the first passes and is kept:
  // the same passes again allocate nothing.
  ContactGrid warmed;
  EXPECT_GT(pass(warmed, passes[1].second), 0u);
  for (const auto& [what, crowd] : passes) pass(warmed, crowd);
  for (const auto& [what, crowd] : passes) EXPECT_EQ(pass(warmed, crowd), 0u) << what << ", warm";
}

INSTANTIATE_TEST_SUITE_P(Bounds, Grid, ::testing::ValuesIn(Cases()), [](const auto& info) { return info.param.name; });

}  // namespace
