// Item, equipment and holy-stone records: what they derive from their cells.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/artifacts/ArtifactRecords.h"
#include "records/equipment/EquipmentRecords.h"
#include "records/items/ItemRecords.h"
#include "records/vip/VipRecords.h"

#include "platform/engine/Log.h"

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

class ItemRecordsTest : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    Json items = Json::array();
    // The id is 100 plus the type, so a test can find the item of a type by adding; the other
    // tables and texts refer to 101 and 104 in the same way.
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 16})
      items.push_back(Json{{"id", 100 + type}, {"type", type}, {"icon", "gem"}, {"dropZone", IntRows({{1, 2}, {3}})}});
    items.push_back(Json{{"id", 200}, {"type", 1}});  // a consumable without its consumable row
    // Stone units 1 and 2 share group 9, and unit 3 names a group that does not exist. The
    // equipment row has neither icon nor lists.
    LoadTables({
        {"item_base", items},
        {"item_consumable", Json::array({Json{{"id", 101}, {"value", 50}, {"type", 2}}})},
        {"item_recipe", Json::array({Json{{"id", 7}, {"spendTime", Floats({1, 2.5})}}})},
        {"money_gift", Json::array({Json{{"id", 104}, {"items", IntRows({{1, 2}})}}})},
        {"equip_base", Json::array({Json{{"id", 3}, {"type", 5}}})},
        {"stone_group", Json::array({Json{{"id", 9}, {"effect2", FloatRows({{1, 0.5}})}}})},
        {"stone_unit", Json::array({Json{{"id", 1}, {"groupId", 9}}, Json{{"id", 2}, {"groupId", 9}},
                                    Json{{"id", 3}, {"groupId", 404}}})},
    });
    LoadTexts({{"item_base_name_104", "Gold pouch"}, {"item_recipe_name_7", "Stew"}});
  }
};

TEST_F(ItemRecordsTest, IconFolderAndConsumableByKind) {
  struct Case {
    int type;
    const char* icon;
    int consumable;  // the ItemID of the item's consumable record
  };
  // The folder depends on the type alone, and types without one keep the icon cell as it is. Only
  // type 1 looks for a consumable row, under the item's own id; the others get the stand-alone
  // record with id -1.
  const Case cases[] = {
      {1, "Png/Items/Consumable/gem", 101},
      {2, "Png/Items/Equipment/gem", -1},
      {3, "Png/Items/Materials/gem", -1},
      {4, "gem", -1},
      {5, "Png/Items/Money/gem", -1},
      {6, "Png/Items/Other/gem", -1},
      {13, "Png/EquipmentIcon/Equipment/gem", -1},
      {0, "gem", -1},
      {7, "gem", -1},
      {12, "gem", -1},
      {14, "gem", -1},
      {16, "gem", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const ItemItem item = Cache().GetItemItemByItemID(100 + c.type);
    EXPECT_EQ(item->Icon, c.icon);
    EXPECT_EQ(item->Consumable->ItemID, c.consumable);
    EXPECT_EQ(item->DropZone, (std::vector<std::vector<int>>{{1, 2}, {3}}));
  }
  const ConsumableItem own = Cache().GetItemItemByItemID(101)->Consumable;
  // Read from item_consumable, whose type 2 is the item box; it is unrelated to the type 1 of the
  // item.
  EXPECT_EQ(own->Value, 50);
  EXPECT_EQ(own->Type, ConsumableType::ItemBox);
  const ConsumableItem none = Cache().GetItemItemByItemID(104)->Consumable;
  EXPECT_EQ(none->Value, 0);
  EXPECT_EQ(static_cast<int>(none->Type), 0);
  // Items without a consumable all refer to one cached record, so the field can be read without a
  // null check.
  EXPECT_TRUE(none.SharesWith(Cache().GetConsumableItemByItemID(-1))) << "the cached record of id -1";
}

TEST_F(ItemRecordsTest, AConsumableWithoutItsConsumableRowFails) {
  EXPECT_THROW((void)Cache().GetItemItemByItemID(200), RecordNotFound);
  // Asked twice to show that the first failure did not leave the item in the cache.
  EXPECT_THROW((void)Cache().GetItemItemByItemID(200), RecordNotFound);
  EXPECT_EQ(Cache().CachedRecordCount(), 1u) << "only the record of no consumable";
}

TEST_F(ItemRecordsTest, RecipesAreSharedAndItemsAreCopies) {
  const auto recipe = Cache().GetRecipeItemByItemID(7);
  // Compares the returned pointers themselves: the second request hands out the same recipe
  // object, not an equal one.
  EXPECT_EQ(Cache().GetRecipeItemByItemID(7), recipe);
  EXPECT_EQ((*recipe)->Name, "Stew");
  EXPECT_EQ((*recipe)->SpendTime, (std::vector<float>{1.0f, 2.5f}));
  // Emptying the cache forces the next request to build the recipe anew.
  Cache().InitConfigData();
  EXPECT_NE(Cache().GetRecipeItemByItemID(7), recipe) << "a new object after the cache is emptied";

  const ItemItem a = Cache().GetItemItemByItemID(102);
  const ItemItem b = Cache().GetItemItemByItemID(102);
  EXPECT_NE(&a, &b);
  // Each request returns its own handle by value, but both refer to the same record data.
  EXPECT_TRUE(a.SharesWith(b));
}

TEST_F(ItemRecordsTest, AMoneyGiftTakesTheNameOfItsItemAndCachesTheItem) {
  // The gift's row has no name; the text comes from the item with the same id, 104, which is
  // therefore built and cached as well.
  EXPECT_EQ(Cache().GetMoneyGiftItemByItemID(104)->Name, "Gold pouch");
  EXPECT_EQ(Cache().CachedRecordCount(), 3u) << "the gift, its item and the record of no consumable";
}

TEST_F(ItemRecordsTest, AnEquipmentGradeOutsideItsListGivesNoRecordAndALogLine) {
  // Has to exist before the lookups, whose warnings it collects.
  zarn::engine::LogCapture log;
  const EquipmentItem equipment = Cache().GetEquipmentItemByItemID(3);
  EXPECT_EQ(equipment->Type, static_cast<int>(HeroEquipType::Weapon));
  // Both lists are empty, which puts every grade tried below outside them, the smallest int
  // included.
  EXPECT_TRUE(equipment->Icon.empty() && equipment->QualityList.empty() && equipment->StarList.empty());
  for (int grade : {0, 1, 6, -2147483647 - 1}) {
    SCOPED_TRACE(grade);
    // Without this the warnings of the first grade would satisfy the checks for all the later
    // ones.
    log.Clear();
    // A grade without an entry is an ordinary result, an empty optional plus a warning, and not an
    // exception.
    EXPECT_EQ(equipment.QualityRecordId(grade), std::nullopt);
    EXPECT_EQ(equipment.StarRecordId(grade), std::nullopt);
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "has no entry in QualityList"));
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "has no entry in StarList"));
  }
}

TEST_F(ItemRecordsTest, HolyStones) {
  const HolyStoneGroupItem group = Cache().GetHolyStoneGroupItemByItemID(9);
  // The list has a fixed place for each effect cell, so effect2 is at index 1 even though the cell
  // before it is empty.
  ASSERT_EQ(group->EffectList.size(), 4u) << "four entries, empty cells included";
  EXPECT_TRUE(group->EffectList[0].empty());
  EXPECT_EQ(group->EffectList[1], group->Effect2);

  const HolyStoneUnitItem first = Cache().GetHolyStoneUnitItemByItemID(1);
  const HolyStoneUnitItem second = Cache().GetHolyStoneUnitItemByItemID(2);
  // Units 1 and 2 both name group 9, which is built once and then taken from the cache.
  EXPECT_TRUE(first->StoneGroupItem.SharesWith(second->StoneGroupItem)) << "copies of one cached group";
  EXPECT_THROW((void)Cache().GetHolyStoneUnitItemByItemID(3), RecordNotFound) << "its group has no row";
}

}  // namespace
