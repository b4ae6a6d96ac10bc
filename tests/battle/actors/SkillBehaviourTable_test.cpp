// The table of a skill manager's loaded behaviours: one list per skill id,
// walked in ascending id order, the first list of an id kept, and storage
// kept across clears for the next set-up.
#include "battle/actors/SkillBehaviourTable.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZarnGamePlay::SkillBehaviourTable;
using zarn::engine::SceneObject;

// The engine is created before a test makes its scene objects, and the fixture holds it until the
// test is over.
class BehaviourTableTest : public testing::Test {
protected:
  void SetUp() override { engine = std::make_unique<zarn::engine::Engine>(); }
  // A list of `n` new objects named after `id`.
  SkillBehaviourTable::Behaviours List(int id, std::size_t n) {
    SkillBehaviourTable::Behaviours list;
    // The names tell both the id and the place in the list, such as 2/0 and 2/1, so a walk shows
    // which list an entry really holds and in what order.
    for (std::size_t i = 0; i < n; ++i) list.emplace_back(&SceneObject::Create(std::to_string(id) + "/" + std::to_string(i)));
    return list;
  }
  // Each entry as "id:first-name,...", in walk order.
  static std::vector<std::string> Walk(const SkillBehaviourTable& table) {
    std::vector<std::string> entries;
    for (const auto& [id, list] : table) {
      std::string entry = std::to_string(id) + ":";
      // A handle without an object is written as a dash instead of being followed, so a lost
      // object shows up as a mismatch in the walk rather than a crash.
      for (const auto& handle : list) entry += (handle ? handle->Name() : std::string("-")) + ",";
      entries.push_back(entry);
    }
    return entries;
  }
  std::unique_ptr<zarn::engine::Engine> engine;
};

TEST_F(BehaviourTableTest, EntriesWalkByIdAndAnIdKeepsItsFirstList) {
  struct Add {
    int id;
    std::size_t copies;
  };
  struct Case {
    const char* name;
    std::vector<Add> adds;
    std::vector<bool> taken;
    std::vector<std::string> walk;
  };
  // In the repeated case id 6 is offered with one object and then with two. The walk still shows
  // 6/0 alone, so the second list neither replaces nor extends the first. An empty list is taken
  // as well and walks as a bare "4:".
  const Case cases[] = {
      {"ascending", {{1, 1}, {2, 2}, {3, 1}}, {true, true, true}, {"1:1/0,", "2:2/0,2/1,", "3:3/0,"}},
      {"descending", {{9, 1}, {4, 1}, {2, 1}}, {true, true, true}, {"2:2/0,", "4:4/0,", "9:9/0,"}},
      {"into the middle", {{1, 1}, {5, 1}, {3, 1}}, {true, true, true}, {"1:1/0,", "3:3/0,", "5:5/0,"}},
      {"an id twice", {{6, 1}, {6, 2}, {2, 1}}, {true, false, true}, {"2:2/0,", "6:6/0,"}},
      {"an empty list", {{4, 0}, {1, 1}}, {true, true}, {"1:1/0,", "4:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkillBehaviourTable table;
    for (std::size_t i = 0; i < c.adds.size(); ++i) {
      SkillBehaviourTable::Behaviours list = List(c.adds[i].id, c.adds[i].copies);
      EXPECT_EQ(table.TryAdd(c.adds[i].id, list), c.taken[i]) << "addition " << i;
      // A refused list stays with the caller; a taken one leaves it empty.
      EXPECT_EQ(list.size(), c.taken[i] ? 0u : c.adds[i].copies) << "addition " << i;
    }
    EXPECT_EQ(Walk(table), c.walk);
    // Refused additions do not count: the repeated case makes three additions and ends with a size
    // of 2.
    EXPECT_EQ(table.size(), c.walk.size());
    for (const Add& add : c.adds) EXPECT_TRUE(table.contains(add.id));
    EXPECT_EQ(table.find(7), table.end()) << "an id never added";
  }
}

TEST_F(BehaviourTableTest, AClearedTableIsEmptyAndLendsItsListsStorageToTheNextAdditions) {
  SkillBehaviourTable table;
  std::vector<const void*> storage;
  for (const int id : {3, 1, 2}) {
    SkillBehaviourTable::Behaviours list = List(id, 4);
    // The buffer's address has to be noted before TryAdd, which takes the contents out of the
    // list.
    storage.push_back(list.data());
    ASSERT_TRUE(table.TryAdd(id, list));
  }
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.begin(), table.end());
  for (const int id : {1, 2, 3}) EXPECT_FALSE(table.contains(id)) << id;

  // Each addition after the clear hands the caller a list that had been stored.
  std::vector<const void*> lent;
  for (const int id : {5, 4, 6}) {
    SkillBehaviourTable::Behaviours list = List(id, 1);
    ASSERT_TRUE(table.TryAdd(id, list));
    EXPECT_TRUE(list.empty());
    // The list went in with one object, so room for four must come from a list stored before the
    // clear.
    EXPECT_GE(list.capacity(), 4u) << "the storage of a cleared entry";
    lent.push_back(list.data());
  }
  // Which buffer goes to which addition is left open; it just has to be one of the three noted
  // before the clear.
  for (const void* data : lent) EXPECT_NE(std::find(storage.begin(), storage.end(), data), storage.end());
  EXPECT_EQ(Walk(table), (std::vector<std::string>{"4:4/0,", "5:5/0,", "6:6/0,"}));
}

TEST_F(BehaviourTableTest, RoomMadeAheadKeepsTheLiveEntriesAndIsLentToLaterAdditions) {
  struct Case {
    const char* name;
    std::vector<int> before;  // ids added before the room is made
    std::size_t entries, each;
  };
  const Case cases[] = {
      {"an empty table", {}, 3, 2},
      {"a table in use", {8, 2}, 4, 3},
      {"less room than it holds", {1, 2, 3}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkillBehaviourTable table;
    for (const int id : c.before) {
      SkillBehaviourTable::Behaviours list = List(id, 1);
      table.TryAdd(id, list);
    }
    const std::vector<std::string> walk = Walk(table);
    table.Reserve(c.entries, c.each);
    EXPECT_EQ(Walk(table), walk);
    // Counts the additions that still fit in the reserved room: 3 - 0 gives ids 10 to 12, 4 - 2
    // gives 10 and 11, and 2 - 3 gives none. The casts to int matter for the last case, where an
    // unsigned difference would wrap to a huge number.
    for (int id = 10; id < 10 + static_cast<int>(c.entries) - static_cast<int>(c.before.size()); ++id) {
      SkillBehaviourTable::Behaviours list = List(id, 1);
      ASSERT_TRUE(table.TryAdd(id, list));
      EXPECT_GE(list.capacity(), c.each) << id;
    }
  }
}

}  // namespace
