#pragma once
// Shops and goods, the hero exchange shop and item exchanges, auctions, the lucky house, tasks,
// achievement levels and the hints on growing stronger.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/RecordTime.h"
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "shop_base"; the `unlockLevel` cell names a global setting, whose value
// truncated toward zero is UnlockLevel (a name no setting has fails the record)
struct ShopBaseItemData {
  int ItemID = 0;
  int UnlockLevel = 0;
  int RefreshCD = 0;
  int RefreshCountCap = 0;
  int Currency = 0;
  int HotSaleGoods = 0;
  int HotSaleDisplayLimit = 0;
  std::vector<int> RefreshPrice;
};
class ShopBaseItem : public ValueRecord<ShopBaseItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ShopBaseItem() = default;
  explicit ShopBaseItem(int id);
};

// table "shop_item"
struct ShopItemData {
  int ItemID = 0;
  int ShopItemID = 0;
  int Count = 0;
  int Price = 0;
  int RequireLevel = 0;
  int RequireVip = 0;
  float Discount = 0;
  int CurrencyType = 0;
  int BuyCount = 0;
};
class ShopItem : public ValueRecord<ShopItemData> {
public:
  ShopItem() = default;
  explicit ShopItem(int id);
};

// table "exchange_hero"; OpenTime is the time stamp of the server zone's
// wall-clock text (none for an empty cell)
struct ExchangeHeroShopItemData {
  int ItemID = 0;
  int Type = 0;
  int Duration = 0;
  RecordTime OpenTime;
  std::vector<std::vector<int>> ExchangeContent;
};
class ExchangeHeroShopItem : public ValueRecord<ExchangeHeroShopItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ExchangeHeroShopItem() = default;
  explicit ExchangeHeroShopItem(int id);
};

// table "exchange_reward"
struct ExchangeRewardItemData {
  int ItemID = 0;
  int ExchangeCount = 0;
  TableObject<int> ExchangeNeedItem;
  TableObject<int> ExchangedItem;
};
class ExchangeRewardItem : public ValueRecord<ExchangeRewardItemData> {
public:
  ExchangeRewardItem() = default;
  explicit ExchangeRewardItem(int id);
};

// table "auction_item"
struct AuctionItemData {
  int ItemID = 0;
  int AuctionItemID = 0;
  int Count = 0;
  int Condition = 0;
  int InitPrice = 0;
  int MaxPrice = 0;
  int InitPrice2 = 0;
  int MaxPrice2 = 0;
};
class AuctionItem : public ValueRecord<AuctionItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AuctionItem() = default;
  explicit AuctionItem(int id);
};

// table "lucky_house"
struct LuckyHouseItemData {
  int ItemID = 0;
  int DurationTime = 0;
  std::string Name;
  std::string FreeDesc;
  std::string BuyDesc;
  std::vector<std::vector<int>> FreeReward;
  int BuyRewardID = 0;
};
class LuckyHouseItem : public ValueRecord<LuckyHouseItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  LuckyHouseItem() = default;
  explicit LuckyHouseItem(int id);
};

// table "lucky_house_reward"
struct LuckyHouseRewardItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> Reward;
};
class LuckyHouseRewardItem : public ValueRecord<LuckyHouseRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  LuckyHouseRewardItem() = default;
  explicit LuckyHouseRewardItem(int id);
};

// table "task_base"
struct TaskItemData {
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::string Icon;
  std::string UnfinishedTip;
  int Type = 0;
  int BoxSprite = 0;
  int Score = 0;
  int Count = 0;
  int IsFinallTask = 0;
  std::vector<int> Conditions;
  std::vector<int> Panel;
  TableObject<int> Reward;
  int SortId = 0;
};
class TaskItem : public ValueRecord<TaskItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  TaskItem() = default;
  explicit TaskItem(int id);
};

// table "task_daily_reward"
struct TaskDailyRewardItemData {
  int ItemID = 0;
  int Score = 0;
  TableObject<int> Reward;
};
class TaskDailyRewardItem : public ValueRecord<TaskDailyRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  TaskDailyRewardItem() = default;
  explicit TaskDailyRewardItem(int id);
};

// table "achievement_level"
struct AchievementLevelItemData {
  int ItemID = 0;
  std::vector<int> Score;
  std::string Title;
  std::vector<int> Reward;
};
class AchievementLevelItem : public ValueRecord<AchievementLevelItemData> {
public:
  AchievementLevelItem() = default;
  explicit AchievementLevelItem(int id);
};

// table "to_be_strengthen"
struct ToBeStrengthenItemData {
  int ItemID = 0;
  std::vector<int> Panel;
  std::string Name;
  std::string Desc;
  std::string Icon;
  int Type = 0;
  int TabId = 0;
  int IconBg = 0;
  int FunctionToggleId = 0;
};
class ToBeStrengthenItem : public ValueRecord<ToBeStrengthenItemData> {
public:
  ToBeStrengthenItem() = default;
  explicit ToBeStrengthenItem(int id);
};

}  // namespace ZarnGamePlay
