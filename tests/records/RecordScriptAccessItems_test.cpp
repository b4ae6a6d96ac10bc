// The item, game-mode, panel, VIP, shop and activity records as the scripts
// reach them.
#include "RecordTables.h"

#include "records/RecordScriptAccess.h"

#include "platform/engine/Log.h"
#include "platform/script/State.h"

#include <lua.hpp>

#include <string>
#include <string_view>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// The fixture joins a log capture to the script state, so a script that fails unexpectedly reports
// its error text along with the test failure.
class RecordScriptAccessItemsTest : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    RegisterRecordScriptAccess(state.L());
    // Item 11 has a row in item_consumable under the same id and item 12 has none, which gives
    // both outcomes for the nested consumable. The gift has an end time but no start time, for the
    // same reason.
    LoadTables({
        {"item_base",
         Json::array({Json{{"id", 11}, {"type", 1}, {"icon", "potion"}, {"price", 2.5}, {"getWay", IntRows({{1, 2}})}},
                      Json{{"id", 12}, {"type", 4}}})},
        {"item_consumable", Json::array({Json{{"id", 11}, {"value", 40}, {"type", 1}}})},
        {"item_box", Json::array({Json{{"id", 3}, {"type", 3}}})},
        {"item_recipe", Json::array({Json{{"id", 4}, {"reward", Ints({9})}}})},
        {"equip_quality",
         Json::array({Json{{"id", 2}, {"attributeBonus", Json{{"6", 1.5}}}, {"material", Json{{"11", 3}}}}})},
        {"team_2p_instance", Json::array({Json{{"id", 5}, {"recommend", Json{{"101", 2}}}}})},
        {"activity_gift", Json::array({Json{{"id", 6}, {"discountEndTime", "2040-01-01"}}})},
        {"month_card", Json::array({Json{{"id", 1}, {"privilege", FloatRows({{3.7, 0.5}})}}})},
        {"panel", Json::array({Json{{"id", "MainPanel"}, {"path", "Main"}}})},
        {"crusade_floor", Json::array({Json{{"id", 1}}})},
    });
    // The key is made of the table, the column and the row id, so this text belongs to the name of
    // item 11.
    LoadTexts({{"item_base_name_11", "Potion"}});
  }

  void Run(std::string_view code) { ASSERT_TRUE(state.Run(code, "test")) << LogText(); }

  // The error text of running code, or "" when it succeeds.
  std::string ErrorOf(std::string_view code) {
    // The error is turned into text inside the script, so last_error is a string in both outcomes.
    // It is a global so that it can be read after the chunk ends.
    Run("local ok, err = pcall(function() " + std::string(code) +
        " end)\nlast_error = (not ok) and tostring(err) or ''");
    lua_getglobal(state.L(), "last_error");
    // The text is copied before the pop, because the pointer from the script state is only good
    // while the value stays on the stack.
    std::string text = lua_tostring(state.L(), -1);
    lua_pop(state.L(), 1);
    return text;
  }

  [[nodiscard]] std::string LogText() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text + "\n";
    return text;
  }

  // Members are destroyed in reverse order, so the capture outlives the script state declared
  // below it.
  zarn::engine::LogCapture log;
  zarn::script::State state;
};

TEST_F(RecordScriptAccessItemsTest, TheScriptsReadEveryPropertyByName) {
  // A missing start time reads as 0, and "2040-01-01" as 2208988800, the seconds from 1970 to that
  // day in UTC. That is more than a signed 32-bit number can hold. The privilege 3.7 is cut to the
  // key 3, not rounded to 4, while the plain rows keep the fraction. Item 12 is no consumable, so
  // its nested record has the id -1.
  Run(R"(
    local cache = ZarnGamePlay.StaticConfigManager.GetInstance()
    local item = cache:GetItemItemByItemID(11)
    assert(item.ItemID == 11 and item.Name == "Potion" and item.Icon == "Png/Items/Consumable/potion")
    assert(item.Price == 2.5 and item.Type == ItemType.Consumable and item.GetWay[1][2] == 2 and #item.Shop == 0)
    assert(item.Consumable.ItemID == 11 and item.Consumable.Value == 40 and item.Consumable.Type == ConsumableType.Exp)
    assert(cache:GetItemItemByItemID(12).Consumable.ItemID == -1)
    assert(cache:GetItemBoxItemByItemID(3).Type == ZarnGamePlay.ItemBoxType.Choose)
    local quality = cache:GetEquipmentQualityItemByItemID(2)
    assert(quality.AttrBonus["6"] == 1.5 and quality.Materials["11"] == 3 and next(quality.CriticalAttr) == nil)
    local gift = cache:GetActivityGiftItemByItemID(6)
    assert(gift.DiscountStartTime == 0 and gift.DiscountEndTime == 2208988800 and gift.StartTime == "")
    local card = cache:GetMonthCardItemByItem(1)
    assert(card.PrivilegeCount == 1 and card.DicPrivilege[3] == 0.5 and card.Privilege[1][1] > 3.69)
    assert(HeroEquipType.Jewelry == 6)
  )");
}

TEST_F(RecordScriptAccessItemsTest, RecordsLiveInTheirOwnNamespaces) {
  // The checks go both ways: the name exists where scripts expect it, and is nil in the other
  // namespace.
  Run(R"(
    assert(ItemItem ~= nil and ZarnGamePlay.ItemItem == nil)
    assert(ZarnGamePlay.ItemBoxItem ~= nil and ItemBoxItem == nil)
    assert(ActivityMonthCard ~= nil and ZarnGamePlay.VipItem ~= nil and ZarnGamePlay.PanelItem ~= nil)
  )");
}

TEST_F(RecordScriptAccessItemsTest, SharedRecordsAreOneObjectAndBuiltOnlyFromAnId) {
  // For these records == compares identity. The cache returns the same object twice, while New
  // makes one with equal content that is still a different object.
  Run(R"(
    local cache = ZarnGamePlay.StaticConfigManager.GetInstance()
    local a, b = cache:GetTeamInstanceItemByItemId(5), cache:GetTeamInstanceItemByItemId(5)
    assert(a == b and a.Recommend["101"] == 2)
    assert(cache:GetRecipeItemByItemID(4) == cache:GetRecipeItemByItemID(4))
    local own = ZarnGamePlay.RecipeItem.New(4)
    assert(own.Reward[1] == 9 and own ~= cache:GetRecipeItemByItemID(4))
  )");
  EXPECT_NE(ErrorOf("ZarnGamePlay.TeamInstanceItem.New()"), "") << "a shared record needs an id";
}

TEST_F(RecordScriptAccessItemsTest, NewBuildsValueRecordsOfTheirOwn) {
  // The nested consumable of an empty item has the id 0, unlike the -1 of a real item that is no
  // consumable, so scripts can tell the two apart.
  Run(R"(
    local item = ItemItem.New(11)
    assert(item.ItemID == 11 and item.Consumable.Value == 40)
    local empty = ItemItem.New()
    -- A nested record is a value, there (and empty) even in an empty record.
    assert(empty.ItemID == 0 and empty.Name == nil and empty.Consumable.ItemID == 0 and empty.DropLevel == nil)
    assert(ActivityGiftItem.New().DiscountEndTime == nil)
  )");
  // The id asked for is part of the error text that reaches the script, so a bad id can be traced
  // from the log.
  EXPECT_NE(ErrorOf("ItemItem.New(404)").find("no row for id 404"), std::string::npos);
  EXPECT_NE(ErrorOf("ItemItem.New(11).Price = 3"), "") << "records are read-only";
}

TEST_F(RecordScriptAccessItemsTest, RecordsWithoutBoundPropertiesAreHeldButNotRead) {
  // The mission id 77 has no row, yet its record builds, because that kind reads no table. The
  // other two are found in their tables, but their properties read as nil.
  Run(R"(
    local cache = ZarnGamePlay.StaticConfigManager.GetInstance()
    panel = cache:GetPanelItemByName("MainPanel")
    floor = cache:GetCrusadeFloorItemByItemId(1)
    assert(panel ~= nil and floor ~= nil and cache:GetAllianceMissionItemByItemID(77) ~= nil)
    assert(panel.Path == nil and floor.Bonus == nil)
  )");
  // "Main" is the path of the loaded panel and not its id, so the failure also shows that panels
  // are looked up by id alone. The error quotes the name that was asked for.
  EXPECT_NE(ErrorOf("ZarnGamePlay.StaticConfigManager.GetInstance():GetPanelItemByName('Main')").find("\"Main\""),
            std::string::npos);
}

}  // namespace
