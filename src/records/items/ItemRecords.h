#pragma once
// Items: the base record of every inventory item, consumables, boxes, hero and skin items, donation
// and wish counts, compose conditions, drop bonuses and recipes.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/items/ItemEnums.h"
#include "records/SharedRecord.h"
#include "records/ValueRecord.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "item_consumable"; the id -1 stands for no consumable and reads nothing
// (ItemID -1, Value 0, Type 0)
struct ConsumableItemData {
  int ItemID = 0;
  int Value = 0;
  ConsumableType Type = ConsumableType{};
};
class ConsumableItem : public ValueRecord<ConsumableItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ConsumableItem() = default;
  explicit ConsumableItem(int id);
};

// table "item_base". Icon is the `icon` cell behind the folder of the item's
// kind; Consumable is the consumable record of the item's own id for a
// consumable (kind 1), that of id -1 for every other kind.
struct ItemItemData {
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::string FuncDesc;
  std::string Icon;
  float Price = 0;
  int Type = 0;
  int Quality = 0;
  int SortID = 0;
  int Alliance = 0;
  int Wish = 0;
  std::vector<int> DropLevel;
  std::vector<std::vector<int>> DropZone;
  std::vector<std::vector<int>> GetWay;
  std::vector<int> Shop;
  std::vector<int> CanUse;
  ConsumableItem Consumable;
};
class ItemItem : public ValueRecord<ItemItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ItemItem() = default;
  explicit ItemItem(int id);
};

// table "item_box"; building one logs its id and row index
struct ItemBoxItemData {
  int ItemID = 0;
  ItemBoxType Type = ItemBoxType{};
  std::vector<std::vector<int>> BaseItem;
  std::vector<std::vector<int>> ChooseItem;
  std::vector<std::vector<int>> RandomItem;
  std::vector<std::vector<int>> WeightItem;
};
class ItemBoxItem : public ValueRecord<ItemBoxItemData> {
public:
  ItemBoxItem() = default;
  explicit ItemBoxItem(int id);
};

// table "item_hero"
struct ItemHeroItemData {
  int ItemID = 0;
  int HeroId = 0;
};
class ItemHeroItem : public ValueRecord<ItemHeroItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ItemHeroItem() = default;
  explicit ItemHeroItem(int id);
};

// table "item_skin"
struct ItemSkinItemData {
  int ItemID = 0;
  int SkinId = 0;
};
class ItemSkinItem : public ValueRecord<ItemSkinItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ItemSkinItem() = default;
  explicit ItemSkinItem(int id);
};

// table "item_donate"
struct ItemDonateItemData {
  int ItemID = 0;
  int ApplyCount = 0;
  int DonateCount = 0;
};
class ItemDonateItem : public ValueRecord<ItemDonateItemData> {
public:
  ItemDonateItem() = default;
  explicit ItemDonateItem(int id);
};

// table "item_wish"
struct ItemWishItemData {
  int ItemID = 0;
  int ApplyCount = 0;
  int GiveCount = 0;
  int Intimacy1 = 0;
  int Intimacy2 = 0;
};
class ItemWishItem : public ValueRecord<ItemWishItemData> {
public:
  ItemWishItem() = default;
  explicit ItemWishItem(int id);
};

// table "item_compose"
struct ItemComposeItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> Condition;
};
class ItemComposeItem : public ValueRecord<ItemComposeItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ItemComposeItem() = default;
  explicit ItemComposeItem(int id);
};

// table "item_drop_bonus"
struct ItemDropBonusItemData {
  int ItemID = 0;
  int BounsItem = 0;
  float BounsValue = 0;
};
class ItemDropBonusItem : public ValueRecord<ItemDropBonusItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ItemDropBonusItem() = default;
  explicit ItemDropBonusItem(int id);
};

// table "item_recipe"; a shared record
struct RecipeItemData {
  int ItemID = 0;
  std::string Name;
  int Grade = 0;
  int Type = 0;
  std::vector<float> SpendTime;
  int HeroLimit = 0;
  std::vector<int> Proficiency;
  int ProficiencyNeed = 0;
  int Rare = 0;
  std::vector<std::vector<int>> Condition;
  std::vector<int> Reward;
};
class RecipeItem : public SharedRecord<RecipeItem, RecipeItemData> {
public:
  explicit RecipeItem(int id);
};

}  // namespace ZarnGamePlay
