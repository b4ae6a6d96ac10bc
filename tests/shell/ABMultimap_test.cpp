/*
 * Checks a multimap that keeps the values of a key in insertion order and walks its keys by slot,
 * and that missing keys throw.
 */
#include "shell/ABMultimap.h"

#include "platform/engine/Log.h"

#include <gmock/gmock.h>

namespace {

using AssetBundleManagement::ABMultimap;
using ::testing::ElementsAre;

TEST(ABMultimapTest, KeysKeepTheirValuesInOrderAndTheWalkReusesAFreedSlot) {
  ABMultimap<std::string, int> map;
  map.Add("b", 1);
  map.Add("a", 2);
  map.Add("b", 3);
  map.Add("c", 4);
  EXPECT_THAT(map["b"], ElementsAre(1, 3));
  // Counts keys, not values: four adds under three keys give 3.
  EXPECT_EQ(map.Count(), 3u);
  EXPECT_THAT(map.Print(), ElementsAre("key : b, value No.0 : 1", "key : b, value No.1 : 3", "key : a, value No.0 : 2",
                                       "key : c, value No.0 : 4"));
  {
    zarn::engine::LogCapture log;
    EXPECT_TRUE(map.RemoveKey("a"));
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Message, "True"));
  }
  map.Add("d", 5);
  // The slots were b, a, c; removing a freed the middle one and d took it, so the walk is not in
  // insertion order after a removal.
  EXPECT_THAT(map.Keys(), ElementsAre("b", "d", "c"));
  EXPECT_EQ(map.GetKeyAt(2), "c");
  EXPECT_FALSE(map.ContainsKey("a"));
  map.Clear();
  EXPECT_EQ(map.Count(), 0u);
}

TEST(ABMultimapTest, MissingKeysThrow) {
  ABMultimap<int, int> map;
  map.Add(1, 1);
  EXPECT_THROW(map[2], std::out_of_range);
  EXPECT_THROW((void)map.GetKeyAt(1), std::out_of_range);
  zarn::engine::LogCapture log;
  // A try block is used because the message is checked too. The failed removal logs "False" as
  // well as throwing.
  try {
    map.RemoveKey(7);
    ADD_FAILURE() << "a missing key is an error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "ABMultimap didn't contains a key named : 7");
  }
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Message, "False"));
  // Neither the failed removal nor the lookup of 2 changed the map; unlike std::map, operator[]
  // does not insert.
  EXPECT_EQ(map.Count(), 1u);
}

}  // namespace
