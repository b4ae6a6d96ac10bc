// The player data store: key-path reads and writes, the first fill and refills,
// and the handling of each top-level key of a reply.
#include "PlayerDataFixture.h"

#include "net/data/CurrencyManager.h"

namespace playerdata_test {
namespace {

using ZarnGamePlay::InstanceDataManager;
using ZarnGamePlay::KeyPathError;

TEST_F(PlayerDataTest, ReadingAnAbsentPathGivesNullAndCreatesNothing) {
  ASSERT_TRUE(store.InitGameData(Reply(R"("user_mission":{"x":1})")));
  // The first key exists and the second does not; the dump below shows that the read left no
  // "progress" behind.
  EXPECT_FALSE(store.GetUserDataByKey("user_mission&&progress"));
  EXPECT_FALSE(store.GetUserDataByKey("nothing&&here&&at&&all"));
  EXPECT_EQ(zarn::io::DumpJson(store.GetUserDataByKey("user_mission").ToJson()), R"({"x":1})");
}

TEST_F(PlayerDataTest, WritingMakesTheObjectsOnTheWay) {
  // Neither extra_data nor clientData exists yet; the write creates both as objects before it sets
  // the last key.
  store.UpdateUserDataByKey("extra_data&&clientData&&completedGuideIds", *ParseJson("[1,2]"));
  EXPECT_TRUE(store.GetUserDataByKey("extra_data").IsObject());
  EXPECT_TRUE(store.GetUserDataByKey("extra_data&&clientData").IsObject());
  EXPECT_EQ(Text("extra_data&&clientData&&completedGuideIds"), "[1,2]");
  // The same node through a closing separator and through the path without it.
  EXPECT_TRUE(store.GetUserDataByKey("extra_data&&clientData&&").SameNode(store.GetUserDataByKey("extra_data&&clientData")));
  // Two separators in a row pass through the empty key.
  store.UpdateUserDataByKey("a&&&&b", Json(3));
  EXPECT_EQ(Text("a"), R"({"":{"b":3}})");
  // The closing separator adds no key of its own, so this path ends at the empty key and gives the
  // object stored under it.
  EXPECT_EQ(Text("a&&&&"), R"({"b":3})");
}

// Reads and writes differ here: a read stops with null, while a write puts an object in place of
// the value that is in the way.
TEST_F(PlayerDataTest, ThroughANonObjectAReadIsNullAndAWriteMakesAnObject) {
  store.UpdateUserDataByKey("level", Json(5));
  EXPECT_FALSE(store.GetUserDataByKey("level&&inner"));
  // The stored 5 is lost, as level turns into an object holding only inner.
  store.UpdateUserDataByKey("level&&inner", Json(6));
  EXPECT_EQ(Text("level"), R"({"inner":6})");
  // A stored null gives way to an object just as the number did.
  store.UpdateUserDataByKey("empty", Json(nullptr));
  store.UpdateUserDataByKey("empty&&x", Json(1));
  EXPECT_EQ(Text("empty"), R"({"x":1})");
  EXPECT_GE(log.Lines().size(), 2u);
}

TEST_F(PlayerDataTest, APathOverTheLimitsFailsAndLeavesTheTree) {
  store.UpdateUserDataByKey("kept", Json(1));
  const std::string longPath(129, 'a');
  EXPECT_THROW(store.UpdateUserDataByKey(longPath, Json(2)), KeyPathError);
  // Sixteen keys in only 46 characters, so it is the number of keys that fails here and not the
  // length.
  EXPECT_THROW(store.UpdateUserDataByKey("a&&b&&c&&d&&e&&f&&g&&h&&i&&j&&k&&l&&m&&n&&o&&p", Json(2)), KeyPathError);
  EXPECT_THROW(static_cast<void>(store.GetUserDataByKey(longPath)), KeyPathError);
  // The refused sixteen-key write left no "a" behind, so the path is checked before any object on
  // the way is made.
  EXPECT_EQ(store.Root().Keys(), std::vector<std::string>{"kept"});
}

TEST_F(PlayerDataTest, ANodeReadChangedAndWrittenBackIsTheTreesNode) {
  store.UpdateUserDataByKey("chat&&zone_chat", *ParseJson("[]"));
  // The node is a handle on the tree's own value, not a copy: the append below shows up in the
  // tree before anything is written back.
  JsonNode chat = store.GetUserDataByKey("chat&&zone_chat");
  chat.Append(JsonNode::FromJson("hi"));
  EXPECT_EQ(Text("chat&&zone_chat"), R"(["hi"])");
  // Writing the handle back keeps the same node, so handles taken earlier stay connected to the
  // tree.
  store.UpdateUserDataByKey("chat&&zone_chat", chat);
  EXPECT_TRUE(store.GetUserDataByKey("chat&&zone_chat").SameNode(chat));
}

TEST_F(PlayerDataTest, AReplyWithoutItsTableKeysIsRefusedBeforeAnythingChanges) {
  store.UpdateUserDataByKey("kept", Json(1));
  // The three forms are a reply without the table keys, one whose table keys are not an array, and
  // one that is no object. Both entry points must refuse them before touching the tree, since a
  // first fill otherwise drops old values such as "kept".
  for (const char* text : {R"({"player_info":{"level":3}})", R"({"tableDataKeys__":"x"})", "[1]"}) {
    EXPECT_FALSE(store.InitGameData(*ParseJson(text))) << text;
    EXPECT_FALSE(store.UpdateGameData(*ParseJson(text))) << text;
  }
  EXPECT_EQ(store.Root().Keys(), std::vector<std::string>{"kept"});
}

TEST_F(PlayerDataTest, TheFirstFillRaisesTheFixedEventsThenEveryBoundOneOnce) {
  // Two values stored before the fill: joinQQZoneInfo survives it, stale does not.
  store.UpdateUserDataByKey("joinQQZoneInfo", *ParseJson(R"({"zone":1})"));
  store.UpdateUserDataByKey("stale", Json(1));
  ASSERT_TRUE(store.InitGameData(Reply(R"("player_info":{"coin":5,"level":24},"user_item":[{"itemId":1001,"count":3}],"user_hero":[],"user_task":{})")));
  // During the fill no binding exists: only the fixed events; then each binding once, in row order.
  EXPECT_EQ(Events(), (std::vector<std::string>{"igb:6015", "igb:6002", "igb:6110", "igb:7001", "igb:7002", "igb:7004"}));
  EXPECT_FALSE(store.GetUserDataByKey("stale"));
  EXPECT_EQ(Text("joinQQZoneInfo"), R"({"zone":1})") << "values of the start-up reply stay";
  // The bindings exist once the fill is over; a path without one, such as the empty path, answers
  // 0.
  EXPECT_EQ(store.BoundIGBEvent("player_info&&coin"), 7001);
  EXPECT_EQ(store.BoundIGBEvent(""), 0);
  EXPECT_FALSE(store.IsPlayerLevelUp) << "the first fill is never a level rise";
  // The items of the reply also reach the shared instance manager, not just the tree.
  EXPECT_EQ(InstanceDataManager::GetInstance().GetInventoryCount(1001), 3);
  // The whole list is compared, so the order of these calls matters too. "gfx:none" stands here
  // because the reply carries no gfxConfigOverride.
  EXPECT_EQ(services->calls, (std::vector<std::string>{"team", "gfx:none", "localSettings"}));
  ASSERT_EQ(services->notifies.size(), 1u);
  EXPECT_EQ(services->notifies[0].first, "connector.playerHandler.commitDeviceInfo");
  EXPECT_EQ(services->notifies[0].second.dump(), R"({"deviceInfo":{"gfxFeatureInfo":{"tier":1}}})");
}

TEST_F(PlayerDataTest, WritesRaiseOnlyTheEventBoundToTheirExactPath) {
  ASSERT_TRUE(store.InitGameData(Reply(R"("player_info":{"level":1})")));
  // Drops the events of the fill, so that only those of the next write are compared.
  sink->calls.clear();
  // The update writes field by field. The path player_info&&coin is hit and raises 7001, but
  // player_info itself is not written as a whole, so its 7002 stays out.
  store.UpdatePlayerInfo(JsonNode::FromJson(*ParseJson(R"({"coin":9})")));
  EXPECT_EQ(Events(), (std::vector<std::string>{"igb:7001", "igb:6015"}));
  sink->calls.clear();
  store.UpdateUserDataByKey("player_info&&coin", Json(10));
  EXPECT_EQ(Events(), std::vector<std::string>{"igb:7001"});
  sink->calls.clear();
  // The reverse case: the coin changes inside the new object, yet only 7002 for the written path
  // is raised, because events do not spread to the paths below.
  store.UpdateUserDataByKey("player_info", *ParseJson(R"({"coin":1})"));
  EXPECT_EQ(Events(), std::vector<std::string>{"igb:7002"});
}

TEST_F(PlayerDataTest, LevelRisesEnergyAndRatingsFromPlayerValues) {
  const struct {
    int stored;
    int next;
    bool rating;
  } cases[] = {{24, 30, false}, {24, 25, true}, {25, 25, false}, {30, 29, false}};
  // In these cases a level rise raises event 71 with the old and new level, such as cs:71[24,30],
  // and one channel call. The rating is asked for on 24 -> 25 but not on 24 -> 30, which jumps
  // over 25, nor when the level stays or falls.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " -> " + std::to_string(c.next));
    // Filling again sets the stored level for this case without counting as a rise.
    ASSERT_TRUE(store.InitGameData(Reply("\"player_info\":{\"level\":" + std::to_string(c.stored) + "}")));
    sink->calls.clear();
    services->calls.clear();
    // Reset by hand, so that a rise in an earlier case cannot pass for one in this case.
    store.IsPlayerLevelUp = false;
    store.UpdatePlayerInfo(JsonNode::FromJson(Json{{"level", c.next}}));
    const bool rise = c.next > c.stored;
    EXPECT_EQ(store.IsPlayerLevelUp, rise);
    const std::vector<std::string> events = Events();
    const std::string levelUp = "cs:71[" + std::to_string(c.stored) + "," + std::to_string(c.next) + "]";
    EXPECT_EQ(std::count(events.begin(), events.end(), levelUp), rise ? 1 : 0);
    EXPECT_EQ(std::count(services->calls.begin(), services->calls.end(), "rating"), c.rating ? 1 : 0);
    EXPECT_EQ(std::count(services->calls.begin(), services->calls.end(), "channel:12"), rise ? 1 : 0);
  }
  sink->calls.clear();
  // Two energy fields change but one event goes out. 6015 is absent, unlike in the update that
  // carried a coin.
  store.UpdatePlayerInfo(JsonNode::FromJson(*ParseJson(R"({"energy":5,"energyCTS":100})")));
  EXPECT_EQ(Events(), std::vector<std::string>{"cs:136[]"}) << "once per update, with an empty array";
}

TEST_F(PlayerDataTest, TopLevelKeysOfAReply) {
  ASSERT_TRUE(store.InitGameData(Reply(R"(
    "user_msg":[{"type":2,"createTime":11,"params":{"isAttack":0}},{"type":1,"params":{}},{"type":2,"createTime":12,"params":{"a":1}}],
    "functionList":[3,105],
    "user_activity":{"a1":{"activityType":4},"a2":{"activityType":4},"a3":{"activityType":9},"a4":{"x":1}},
    "user_stone":[{"id":5},{"id":8}],
    "extra_data":{"gfxConfigOverride":[1,2,3]},
    "heroTable":[["id","name"],[7,"seven"],[9,"nine"]])", R"(["heroTable"])")));
  // Only the messages of type 2 become reports: their params with the createTime copied in. The
  // message of type 1 is left out, and user_msg itself is not kept in the tree.
  EXPECT_EQ(Text("arena_report"), R"([{"isAttack":0,"createTime":11},{"a":1,"createTime":12}])");
  EXPECT_FALSE(store.GetUserDataByKey("user_msg"));
  EXPECT_EQ(store.FunctionList, (std::vector<int>{3, 105}));
  // The list lives in the FunctionList member instead of the tree.
  EXPECT_FALSE(store.GetUserDataByKey("functionList"));
  // Ids are grouped by activityType; a4 has none and does not disturb the others.
  EXPECT_EQ(*store.GetActivityListByType(4), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(store.GetActivityListByType(4), store.GetActivityListByType(4)) << "the same list object";
  // An unknown type gives a null pointer rather than an empty list, so callers must test before
  // they dereference.
  EXPECT_EQ(store.GetActivityListByType(77), nullptr);
  EXPECT_TRUE(store.GetUserDataByKey("user_activity"));
  EXPECT_EQ(store.LastHolyStoneId, 8);
  // heroTable is named in the table keys, so its first row is read as column names and each later
  // row becomes an object under its id: [7,"seven"] turns into "7":{"id":7,"name":"seven"}.
  EXPECT_EQ(Text("heroTable"), R"({"7":{"id":7,"name":"seven"},"9":{"id":9,"name":"nine"}})");
  EXPECT_EQ(Text("tableDataKeys__"), R"(["heroTable"])");
  // Only the presence of these two calls is checked, not their place among the others.
  EXPECT_NE(std::find(services->calls.begin(), services->calls.end(), "ratingOff"), services->calls.end());
  EXPECT_NE(std::find(services->calls.begin(), services->calls.end(), "gfx:[1,2,3]"), services->calls.end());
}

TEST_F(PlayerDataTest, HolyStonesAsAnEmptyArrayOrInTableForm) {
  // Set by hand to show that an empty list leaves the last id as it was, although the empty array
  // itself is stored.
  store.LastHolyStoneId = 3;
  store.DoUpdateGameDataJob("user_stone", JsonNode::FromJson(*ParseJson("[]")));
  EXPECT_EQ(store.LastHolyStoneId, 3);
  EXPECT_EQ(Text("user_stone"), "[]");
  // In table form the rows arrive as an object keyed by id instead of an array, and the id 6 must
  // still be found.
  ASSERT_TRUE(store.UpdateGameData(Reply(R"("user_stone":[["id","level"],[4,1],[6,2]])", R"(["user_stone"])")));
  EXPECT_EQ(store.LastHolyStoneId, 6);
}

TEST_F(PlayerDataTest, TasksSuitsRecipesAndAlliance) {
  ASSERT_TRUE(store.InitGameData(Reply(R"("user_task":{"t1":{"a":1,"b":2}},"user_suit":{"s1":1,"s2":2,"s3":3},"user_recipe":{"r1":1})")));
  sink->calls.clear();
  // Fields merge into a task that is already stored: a stays, b is overwritten and c is added. The
  // unknown t9 is ignored, not created.
  store.UpdateTask(JsonNode::FromJson(*ParseJson(R"({"t1":{"b":5,"c":6},"t9":{"x":1}})")));
  EXPECT_EQ(Text("user_task"), R"({"t1":{"a":1,"b":5,"c":6}})");
  EXPECT_EQ(Events(), (std::vector<std::string>{"igb:7004", "cs:8-"})) << "event 8 goes without an array";

  // One change both removes and sets: s2 goes, s1 is overwritten, s4 is new, and the unmentioned
  // s3 stays.
  store.UpdateSuit(JsonNode::FromJson(*ParseJson(R"({"delete":{"s2":1},"update":{"s4":4,"s1":9}})")));
  EXPECT_EQ(Text("user_suit"), R"({"s1":9,"s3":3,"s4":4})");
  EXPECT_EQ(services->calls.back(), "starSoul");

  // Recipes merge by key, so r1 survives an update that names only r2.
  store.UpdateRecipe(JsonNode::FromJson(*ParseJson(R"({"r2":2})")));
  EXPECT_EQ(Text("user_recipe"), R"({"r1":1,"r2":2})");
  // No user_alliance was in the fill; the update makes the object on the way.
  store.UpdateAlliance(JsonNode::FromJson(*ParseJson(R"({"newApplyNum":3})")));
  EXPECT_EQ(Text("user_alliance&&newApplyNum"), "3");
}

TEST_F(PlayerDataTest, InventoryClampsAndRemovals) {
  auto& instances = InstanceDataManager::GetInstance();
  instances.AddInventoryItem(1001, 0);
  EXPECT_EQ(instances.GetInventoryByInstanceID(1001), nullptr) << "a new item with count 0 is not added";
  instances.AddInventoryItem(1001, 3);
  // The count given replaces the old one and is not added to it: 3 followed by 0 leaves 0, with
  // the entry still there.
  instances.AddInventoryItem(1001, 0);
  ASSERT_NE(instances.GetInventoryByInstanceID(1001), nullptr) << "an entry stays at 0";
  EXPECT_EQ(instances.GetInventoryCount(1001), 0);
  instances.AddInventoryItem(1001, 3);
  // Taking 10 from 3 removes the entry rather than leaving a negative count.
  instances.DeleteInventoryItem(1001, 10);
  EXPECT_EQ(instances.GetInventoryByInstanceID(1001), nullptr);
  instances.DeleteInventoryItem(4040, 1);  // absent: ignored

  auto item = ZarnGamePlay::InstanceDataObject::Create<ZarnGamePlay::InventoryItem>(1001);
  EXPECT_EQ(item->InstanceID(), 1001);
  // The instance id given to Create is not taken over as the item id, which starts at 0.
  EXPECT_EQ(item->ItemID(), 0);
  ASSERT_TRUE(item->Item.has_value());
  // Counts are held between 0 and INT32_MAX: -7 becomes 0, and 5,000,000,000 becomes 2,147,483,647
  // instead of wrapping round.
  item->SetCount(-7);
  EXPECT_EQ(item->Count(), 0);
  item->SetCount(5'000'000'000LL);
  EXPECT_EQ(item->Count(), INT32_MAX);

  sink->calls.clear();
  // The entry with an unreadable id is skipped without stopping the good one, and the list raises
  // one event, not one per entry.
  store.UpdateInventory(JsonNode::FromJson(*ParseJson(R"([{"itemId":1002,"count":4},{"itemId":"bad"}])")));
  EXPECT_EQ(instances.GetInventoryCount(1002), 4);
  EXPECT_EQ(Events(), std::vector<std::string>{"igb:6002"});
  store.UpdateInventory(JsonNode());  // null: nothing
  // Still the single event of the update before, so a null node raises none.
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(PlayerDataTest, AnInventoryInTableFormIsReadByNameAndHandedOnWhole) {
  // The object a table-form key becomes: each named row one entry.
  const Json rows = *ParseJson(R"({"r1":{"itemId":1001,"count":2},"r2":{"count":1},"r3":{"itemId":1002,"count":6}})");
  // r2 has no itemId: it is logged and left out of the inventory, while the rows on either side of
  // it are taken.
  store.UpdateInventory(JsonNode::FromJson(rows));
  auto& instances = InstanceDataManager::GetInstance();
  EXPECT_EQ(instances.GetInventoryCount(1001), 2);
  EXPECT_EQ(instances.GetInventoryCount(1002), 6);
  // The log counts entries from 0, so entry 1 is r2.
  EXPECT_NE(LogText().find("inventory entry 1 has no"), std::string::npos);
  ASSERT_EQ(sink->calls.size(), 1u);
  // The event carries the whole object as its one element, with r2 still in it, since the scripts
  // receive the data unfiltered.
  ASSERT_EQ(sink->calls[0].param->elements.size(), 1u);
  const auto* handed = std::get_if<Json>(&sink->calls[0].param->elements[0]);
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(*handed, rows) << "the scripts get the entries as they came";
}

TEST_F(PlayerDataTest, PricesFromThePayConfiguration) {
  // The text must be loaded before the key is handled, because the prices are built from it then,
  // with {1} replaced by the money value. The key contains a space and has to match exactly.
  records_test::LoadTexts({{"ui_recharge_ price", "US$ {1}"}});
  // Money comes once as text and once as a number, and both have to format: "0.99" gives US$ 0.99
  // and 5 gives US$ 5.
  store.DoUpdateGameDataJob("channel_info", JsonNode::FromJson(*ParseJson(R"({"payConfig":{"p1":{"money":"0.99"},"p2":{"money":5}}})")));
  const auto& prices = CurrencyManager::GetInstance().CurrencyConfig;
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_EQ(prices.at("p1"), "US$ 0.99");
  EXPECT_EQ(prices.at("p2"), "US$ 5");
  // Unlike user_msg or functionList, this key also stays readable in the tree.
  EXPECT_TRUE(store.GetUserDataByKey("channel_info"));
}

}  // namespace
}  // namespace playerdata_test
