/*
 * Pins down the walk order of OrderedDictionary and the tie order of StableSort and StableSelect.
 * The dictionary tests compare walked keys or entries with literal lists, so the reuse of freed
 * slots shows in the results. The sorting tests order small records by distance alone and use the
 * name to tell ties apart.
 */
#include "platform/engine/OrderedDictionary.h"
#include "platform/engine/StableSort.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

using namespace zarn::engine;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

using Dict = OrderedDictionary<std::string, int>;

std::vector<std::string> Walk(const Dict& d) { return d.Keys(); }

TEST(OrderedDictionary, WalksInInsertionOrderAndRefillsTheLastFreedSlot) {
  Dict d;
  d.Add("k1", 1);
  d.Add("k2", 2);
  d.Add("k3", 3);
  EXPECT_TRUE(d.Remove("k2"));
  d.Add("k4", 4);
  EXPECT_THAT(Walk(d), ElementsAre("k1", "k4", "k3"));
  // Two frees: the more recent one is taken first.
  d.Remove("k1");
  // The slots held k1, k4, k3. Now the first and then the third are free, so k5 goes into the
  // third, k6 into the first, and k7, with no free slot left, goes to the end.
  d.Remove("k3");
  d["k5"] = 5;
  d["k6"] = 6;
  d["k7"] = 7;
  EXPECT_THAT(Walk(d), ElementsAre("k6", "k4", "k5", "k7"));
  EXPECT_EQ(d.size(), 4u);
}

TEST(OrderedDictionary, AddsFindsAndRemovesByKey) {
  Dict d;
  EXPECT_TRUE(d.Add("a", 1));
  EXPECT_FALSE(d.Add("a", 2));  // kept as it was
  EXPECT_EQ(*d.Find("a"), 1);
  EXPECT_EQ(d.Find("b"), nullptr);
  EXPECT_FALSE(d.Remove("b"));
  d["b"] += 5;
  EXPECT_THAT(d, ElementsAre(Pair("a", 1), Pair("b", 5)));
  for (auto& [key, value] : d) value *= 10;
  EXPECT_EQ(*d.Find("b"), 50);
  Dict other;
  other.Add("a", 10);
  other.Add("b", 50);
  EXPECT_EQ(d, other);
  other.Remove("a");
  other.Add("x", 0);  // takes a's slot
  other.Add("a", 10);
  other.Remove("x");  // same entries, walked b, a
  // Both hold a = 10 and b = 50 here, so it is the walk order alone that makes them unequal.
  EXPECT_FALSE(d == other);
  d.Clear();
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(d.begin(), d.end());
}

struct Unit {
  int distance;
  char name;
  friend bool operator==(const Unit&, const Unit&) = default;
};
bool Nearer(const Unit& a, const Unit& b) { return a.distance < b.distance; }

std::string Names(const std::vector<Unit>& units, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && i < units.size(); ++i) out += units[i].name;
  return out;
}

TEST(StableSort, KeepsTiesInTheOrderTheyCameIn) {
  std::vector<Unit> units{{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}, {3, 'f'}};
  StableSort(units, Nearer);
  EXPECT_EQ(Names(units, 6), "bedacf");
  // Long ranges too (past the in-place limit).
  std::vector<Unit> many;
  // Names repeat after 50, but 50 % 3 is 2, so two units with the same name differ in distance.
  // All 100 units are therefore distinct, and a swapped tie cannot go unnoticed.
  for (int i = 0; i < 100; ++i) many.push_back({i % 3, static_cast<char>('A' + i % 50)});
  std::vector<Unit> expected = many;
  std::stable_sort(expected.begin(), expected.end(), Nearer);
  StableSort(many, Nearer);
  EXPECT_EQ(many, expected);
}

TEST(StableSort, SelectsTheNearestFewWithTiesInOrder) {
  struct Case {
    std::size_t count;
    const char* expected;
  };
  // Counts 1 and 4 cut through a tie, where the unit that came first must win; 9 is more than the
  // six units and selects them all.
  for (Case c : {Case{0, ""}, Case{1, "b"}, Case{3, "bed"}, Case{4, "beda"}, Case{6, "bedacf"}, Case{9, "bedacf"}}) {
    std::vector<Unit> units{{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}, {3, 'f'}};
    auto end = StableSelect(units.begin(), units.end(), c.count, Nearer);
    EXPECT_EQ(Names(units, static_cast<std::size_t>(end - units.begin())), c.expected) << "count " << c.count;
  }
}

}  // namespace
