// Panel, avatar, VIP, card, gift and shop records: what they derive from their
// cells, their dates among them.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/panels/PanelRecords.h"
#include "records/shops/ShopRecords.h"
#include "records/vip/VipRecords.h"

#include "shell/TimeManager.h"

#include <cstdint>
#include <optional>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// Fixture whose tables pair each regular row with the odd values the tests below rely on, such as
// audio ids of 0 and -1, fractional keys and unreadable dates.
class PanelVipShopRecordsTest : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    LoadTables({
        {"panel", Json::array({Json{{"id", "MainPanel"},
                                    {"path", "Main/MainPanel"},
                                    {"showAudio", -1},
                                    {"closeAudio", 0},
                                    {"isLua", 0},
                                    {"isFullScreen", 2}},
                               Json{{"id", "BagPanel"},
                                    {"path", "Bag"},
                                    {"scenePath", "Scene/Bag"},
                                    {"showAudio", 0},
                                    {"closeAudio", 7},
                                    {"isLua", 1},
                                    {"isFullScreen", 1}}})},
        {"user_icon", Json::array({Json{{"id", 1}, {"icon", "avatar/one"}}, Json{{"id", 5}, {"icon", "avatar/five"}}})},
        {"vip_level", Json::array({Json{{"id", -1}, {"xp", 0}}, Json{{"id", 3}, {"xp", 300}}})},
        {"month_card", Json::array({Json{{"id", 1}, {"privilege", FloatRows({{3.7, 0.5}, {2, 10}})}}, Json{{"id", 2}},
                                    Json{{"id", 3}, {"privilege", FloatRows({{3.2, 1}, {3.9, 2}})}},
                                    Json{{"id", 4}, {"privilege", FloatRows({{1}})}}})},
        {"global_setting",
         Json::array({Json{{"id", "level30"}, {"value", 30}}, Json{{"id", "level30.8"}, {"value", 30.8}},
                      Json{{"id", "minus"}, {"value", -1.5}}})},
        {"shop_base",
         Json::array({Json{{"id", 1}, {"unlockLevel", "level30"}}, Json{{"id", 2}, {"unlockLevel", "level30.8"}},
                      Json{{"id", 3}, {"unlockLevel", "minus"}}, Json{{"id", 4}, {"unlockLevel", "noSuchSetting"}}})},
        {"activity_gift",
         Json::array({Json{{"id", 1}, {"discountStartTime", "2024-03-05 00:00:00"}},
                      Json{{"id", 2}, {"discountStartTime", "2024/3/5 7:05"}, {"discountEndTime", "2040-01-01"}},
                      Json{{"id", 3}, {"discountEndTime", "tomorrow"}},
                      Json{{"id", 4}, {"discountStartTime", "2024-02-30"}}, Json{{"id", 5}}})},
        {"exchange_hero", Json::array({Json{{"id", 1}}, Json{{"id", 2}, {"openTime", "2106-02-07 06:28:16"}},
                                       Json{{"id", 3}, {"openTime", "5 March"}}})},
    });
    // The text key contains the panel name, so this text belongs to MainPanel alone.
    LoadTexts({{"panel_darkAreaDesc_MainPanel", "Tap to close"}});
  }
};

// Panels are keyed by name instead of by number. The audio cells have three cases: -1 means no
// sound, 0 selects a default (1003 for showing, 1004 for closing), and another value such as 7 is
// used as it is.
TEST_F(PanelVipShopRecordsTest, PanelsByExactName) {
  const PanelItem main = Cache().GetPanelItemByName("MainPanel");
  EXPECT_EQ(main->PanelName, "MainPanel");
  // The prefix ZarnTemplates/UI/ is put in front of a path that is not empty.
  EXPECT_EQ(main->Path, "ZarnTemplates/UI/Main/MainPanel");
  EXPECT_EQ(main->ScenePath, "") << "an empty cell gets no prefix";
  EXPECT_EQ(main->DarkAreaDesc, "Tap to close");
  // The flag is off but the id keeps its -1, so callers should check the flag before they use the
  // id.
  EXPECT_FALSE(main->NeedShowAudio);
  EXPECT_EQ(main->ShowAudioId, -1);
  EXPECT_TRUE(main->NeedCloseAudio);
  EXPECT_EQ(main->CloseAudioId, 1004);
  // The cell works in reverse: 0 gives true, and the 1 of BagPanel gives false.
  EXPECT_TRUE(main->IsLua);
  EXPECT_FALSE(main->IsFullScreen) << "only 1 is full screen";

  const PanelItem bag = Cache().GetPanelItemByName("BagPanel");
  EXPECT_EQ(bag->ScenePath, "ZarnTemplates/UI/Scene/Bag");
  EXPECT_TRUE(bag->NeedShowAudio);
  EXPECT_EQ(bag->ShowAudioId, 1003);
  EXPECT_EQ(bag->CloseAudioId, 7);
  EXPECT_FALSE(bag->IsLua);
  EXPECT_TRUE(bag->IsFullScreen);

  EXPECT_TRUE(Cache().GetPanelItemByName("MainPanel").SharesWith(main)) << "built once";
  EXPECT_EQ(Cache().CachedRecordCount(), 2u);
  // Covers a shorter name, another letter case, a trailing space and the empty string. None may
  // match MainPanel, and none may add to the cache.
  for (const char* name : {"Main", "mainpanel", "MainPanel ", ""}) {
    SCOPED_TRACE(name);
    EXPECT_THROW((void)Cache().GetPanelItemByName(name), TableKeyNotFound);
  }
  EXPECT_EQ(Cache().CachedRecordCount(), 2u);
}

// From 100001 upwards the row of avatar 1 is read, and the record's Id is then 1, not the id asked
// for.
TEST_F(PanelVipShopRecordsTest, AvatarIdsFrom100001ShowTheFirstAvatar) {
  const UserIconItem high = Cache().GetUserIconItemByItemId(100001);
  EXPECT_EQ(high->Id, 1);
  EXPECT_EQ(high->Icon, "avatar/one");
  EXPECT_EQ(Cache().GetUserIconItemByItemId(123456)->Id, 1);
  EXPECT_EQ(Cache().GetUserIconItemByItemId(5)->Icon, "avatar/five");
  EXPECT_TRUE(Cache().GetUserIconItemByItemId(100001).SharesWith(high)) << "kept under the id asked for";
  // The ids 100001, 123456 and 5 each have an entry, although the first two show the same avatar.
  EXPECT_EQ(Cache().CachedRecordCount(), 3u);
  // 100000 is just below the limit, so it is looked up as itself and has no row.
  EXPECT_THROW((void)Cache().GetUserIconItemByItemId(100000), RecordNotFound);
}

// Level 0 is turned into -1 before the cache is consulted. Both requests therefore share one
// entry, unlike the avatars, which are kept under the id asked for.
TEST_F(PanelVipShopRecordsTest, VipLevelZeroIsTheRowOfMinusOne) {
  const VipItem zero = Cache().GetVipItemByItemID(0);
  EXPECT_EQ(zero->ItemID, -1);
  EXPECT_TRUE(Cache().GetVipItemByItemID(-1).SharesWith(zero));
  EXPECT_EQ(Cache().CachedRecordCount(), 1u);
  EXPECT_EQ(Cache().GetVipItemByItemID(3)->Point, 300);
}

// Each privilege row is a pair of key and value. The key is cut to an integer while the value
// keeps its fraction, so {3.7, 0.5} is found under 3 with 0.5.
TEST_F(PanelVipShopRecordsTest, MonthCardPrivileges) {
  const ActivityMonthCard card = Cache().GetMonthCardItemByItem(1);
  EXPECT_EQ(card->PrivilegeCount, 2);
  ASSERT_EQ(card->DicPrivilege.size(), 2u);
  EXPECT_EQ(*card->DicPrivilege.Find(3), 0.5f);
  EXPECT_EQ(*card->DicPrivilege.Find(2), 10.0f);
  EXPECT_EQ(card->Privilege.size(), 2u);
  EXPECT_EQ(Cache().GetMonthCardItemByItem(2)->PrivilegeCount, 0);
  EXPECT_TRUE(Cache().GetMonthCardItemByItem(2)->DicPrivilege.empty());

  // Card 2 was cached above, so the count is taken here, just before the failing requests.
  const std::size_t held = Cache().CachedRecordCount();
  EXPECT_THROW((void)Cache().GetMonthCardItemByItem(3), TableDuplicateKey) << "3.2 and 3.9 both cut to 3";
  EXPECT_THROW((void)Cache().GetMonthCardItemByItem(4), MalformedCell) << "a row of one number";
  EXPECT_EQ(Cache().CachedRecordCount(), held);
}

// The unlockLevel cell holds the name of a global_setting row, and the level is that row's value
// cut towards zero: 30.8 gives 30 and -1.5 gives -1.
TEST_F(PanelVipShopRecordsTest, ShopUnlockLevelFromANamedSetting) {
  struct Case {
    int id;
    int level;
  };
  for (const Case& c : {Case{1, 30}, Case{2, 30}, Case{3, -1}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Cache().GetShopBaseItemByItemId(c.id)->UnlockLevel, c.level);
  }
  const std::size_t held = Cache().CachedRecordCount();
  // The shop row exists here; it is the setting it names that is missing, so the error is about a
  // key and not about a record.
  EXPECT_THROW((void)Cache().GetShopBaseItemByItemId(4), TableKeyNotFound);
  EXPECT_EQ(Cache().CachedRecordCount(), held);
}

// No clock is connected in this test, so the dates are read with an offset of 0, that is, as UTC.
TEST_F(PanelVipShopRecordsTest, DatesAreTimeStampsOfTheServerZone) {
  constexpr std::int64_t k2024_03_05 = 1'709'596'800;  // 2024-03-05 00:00:00 UTC
  struct Case {
    int id;
    std::optional<std::int64_t> start, end;
  };
  // Row 2 shows the looser spellings that are accepted: slashes, single digits and a time without
  // seconds. "2024/3/5 7:05" is 25,500 seconds after midnight. An end date without a time means
  // midnight, and an absent cell gives no time stamp.
  const Case cases[] = {
      {1, k2024_03_05, std::nullopt},
      {2, k2024_03_05 + 7 * 3600 + 5 * 60, 2'208'988'800},  // 2040-01-01, past 32 bits
      {5, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ActivityGiftItem gift = Cache().GetActivityGiftItemByItemID(c.id);
    EXPECT_EQ(gift->DiscountStartTime.seconds, c.start);
    EXPECT_EQ(gift->DiscountEndTime.seconds, c.end);
    // StartTime and EndTime are separate from the discount times, and filling those must not
    // change them.
    EXPECT_EQ(gift->StartTime, "");
    EXPECT_EQ(gift->EndTime, "");
  }
  // The row has no openTime, and OrZero() turns the missing time stamp into 0.
  EXPECT_EQ(Cache().GetExchangeHeroShopItemByItemID(1)->OpenTime.OrZero(), 0);
  // This moment is exactly 2^32 seconds after the epoch, so a 32-bit value would wrap to 0 and
  // look like a missing date.
  EXPECT_EQ(Cache().GetExchangeHeroShopItemByItemID(2)->OpenTime.seconds, std::int64_t{1} << 32);

  // The request is stored as a function so that it runs inside the try block of the loop below.
  struct Bad {
    std::function<void()> request;
    const char* names;
  };
  // The messages must name the table, the id, the column and the text that could not be read. 30
  // February has the right form but is no real day, and it must fail instead of moving on to
  // March.
  const Bad bad[] = {
      {[] { (void)Cache().GetActivityGiftItemByItemID(3); }, "activity_gift 3, discountEndTime: \"tomorrow\""},
      {[] { (void)Cache().GetActivityGiftItemByItemID(4); }, "activity_gift 4, discountStartTime: \"2024-02-30\""},
      {[] { (void)Cache().GetExchangeHeroShopItemByItemID(3); }, "exchange_hero 3, openTime: \"5 March\""},
  };
  const std::size_t held = Cache().CachedRecordCount();
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.names);
    try {
      b.request();
      ADD_FAILURE() << "built";
    } catch (const MalformedCell& e) {
      EXPECT_NE(std::string(e.what()).find(b.names), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Cache().CachedRecordCount(), held);
}

// A cell holds local server time, so the offset is subtracted to get the time stamp: with eight
// hours, 1,709,596,800 becomes 1,709,568,000, and with minus one hour it becomes 1,709,600,400.
TEST_F(PanelVipShopRecordsTest, DatesFollowTheZoneOffsetOfTheConnectedClock) {
  {
    // The clock lives in this inner block so that it is destroyed while the cache is still in use.
    TimeManager clock;
    clock.GMTOffset = 8 * 3600;
    Cache().ConnectClock(&clock);
    EXPECT_EQ(Cache().GetActivityGiftItemByItemID(1)->DiscountStartTime.seconds, 1'709'596'800 - 8 * 3600);
    clock.GMTOffset = -3600;
    EXPECT_EQ(Cache().GetActivityGiftItemByItemID(1)->DiscountStartTime.seconds, 1'709'596'800 - 8 * 3600)
        << "the cached record keeps the offset it was built with";
    // Drops the cached record but keeps the clock connected, so the rebuilt record uses the new
    // offset.
    Cache().InitConfigData();
    EXPECT_EQ(Cache().GetActivityGiftItemByItemID(1)->DiscountStartTime.seconds, 1'709'596'800 + 3600);
  }
  // The record built with the old clock has to go first, or the last check would read its time
  // stamp again.
  Cache().InitConfigData();
  EXPECT_EQ(Cache().ServerZoneOffset(), 0) << "a clock that is gone counts as none";
  EXPECT_EQ(Cache().GetActivityGiftItemByItemID(1)->DiscountStartTime.seconds, 1'709'596'800);
}

}  // namespace
