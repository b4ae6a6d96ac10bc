/*
 * Defines the constructors of the shop, auction, lucky house and task records whose properties all
 * come from their field tables. Each one reads its row through ReadRecord and gives the filled
 * struct to the ValueRecord base. ShopBaseItem and ExchangeHeroShopItem are built in
 * ShopRecordsDerived.cpp instead, because they also pass a function that computes a value.
 */
#include "records/shops/ShopRecords.h"

#include "records/shops/ShopRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

ShopItem::ShopItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::ShopItem, id, shop_item::kFields)) {}

ExchangeRewardItem::ExchangeRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ExchangeReward, id, exchange_reward_item::kFields)) {}

AuctionItem::AuctionItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::AuctionItem, id, auction_item::kFields)) {}

LuckyHouseItem::LuckyHouseItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::LuckyHouse, id, lucky_house_item::kFields)) {}

LuckyHouseRewardItem::LuckyHouseRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::LuckyHouseReward, id, lucky_house_reward_item::kFields)) {}

// The table is TaskBase although the record is TaskItem; the text prefixes in its field table
// begin with task_base as well.
TaskItem::TaskItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::TaskBase, id, task_item::kFields)) {}

TaskDailyRewardItem::TaskDailyRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::TaskDailyReward, id, task_daily_reward_item::kFields)) {}

AchievementLevelItem::AchievementLevelItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AchievementLevel, id, achievement_level_item::kFields)) {}

ToBeStrengthenItem::ToBeStrengthenItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ToBeStrengthen, id, to_be_strengthen_item::kFields)) {}

}  // namespace ZarnGamePlay
