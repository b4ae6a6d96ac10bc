/*
 * Ties each property name to a member of the record's data struct and to the source of its value.
 * Cell names a column of the index mapper, LocalText gives a text key prefix instead of a column,
 * and Id names no column at all. Derived carries only the name and the member, because the
 * record's constructor fills the value in code after the cells are read. Every record has its own
 * namespace, so D, M and kFields can repeat without clashing. A new property needs its struct
 * member and its entry here together.
 */
#pragma once
// The field tables of the shop records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/shops/ShopRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace shop_base_item {
using D = ShopBaseItemData;
using M = ShopBaseIndexMapper;
// UnlockLevel has no column here because its cell holds the name of a setting rather than a
// number; the ShopBaseItem constructor looks the setting up. RefreshCD and Currency read columns
// with longer names, autoRefreshCd and refreshCurrency.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Derived("UnlockLevel", &D::UnlockLevel),
    Cell("RefreshCD", &D::RefreshCD, &M::autoRefreshCd),
    Cell("RefreshCountCap", &D::RefreshCountCap, &M::refreshCountCap),
    Cell("Currency", &D::Currency, &M::refreshCurrency),
    Cell("HotSaleGoods", &D::HotSaleGoods, &M::hotSaleGoods),
    Cell("HotSaleDisplayLimit", &D::HotSaleDisplayLimit, &M::hotSaleDisplayLimit),
    Cell("RefreshPrice", &D::RefreshPrice, &M::refreshPrice),
};
}  // namespace shop_base_item

namespace shop_item {
using D = ShopItemData;
using M = ShopItemIndexMapper;
// ItemID is the row's own id, while ShopItemID comes from the itemId column, so the two must not
// be swapped. BuyCount is filled from countLimit: it is a limit, not a running count of purchases.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("ShopItemID", &D::ShopItemID, &M::itemId),
    Cell("Count", &D::Count, &M::count),
    Cell("Price", &D::Price, &M::price),
    Cell("RequireLevel", &D::RequireLevel, &M::requireLevel),
    Cell("RequireVip", &D::RequireVip, &M::requireVip),
    Cell("Discount", &D::Discount, &M::discount),
    Cell("CurrencyType", &D::CurrencyType, &M::currencyType),
    Cell("BuyCount", &D::BuyCount, &M::countLimit),
};
}  // namespace shop_item

namespace exchange_hero_shop_item {
using D = ExchangeHeroShopItemData;
using M = ExchangeHeroIndexMapper;
// OpenTime is left to the ExchangeHeroShopItem constructor, since turning its text into a time
// stamp also needs the server's zone offset.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Type", &D::Type, &M::type),
    Cell("Duration", &D::Duration, &M::duration),
    Derived("OpenTime", &D::OpenTime),
    Cell("ExchangeContent", &D::ExchangeContent, &M::exchangeContent),
};
}  // namespace exchange_hero_shop_item

namespace exchange_reward_item {
using D = ExchangeRewardItemData;
using M = ExchangeRewardIndexMapper;
// The item column is what the player gives and the reward column what comes back, as the member
// names ExchangeNeedItem and ExchangedItem tell.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("ExchangeCount", &D::ExchangeCount, &M::exchangeCount),
    Cell("ExchangeNeedItem", &D::ExchangeNeedItem, &M::item),
    Cell("ExchangedItem", &D::ExchangedItem, &M::reward),
};
}  // namespace exchange_reward_item

namespace auction_item {
using D = AuctionItemData;
using M = AuctionItemIndexMapper;
// The two price pairs are separate columns; nothing here checks that an initial price lies below
// its maximum.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("AuctionItemID", &D::AuctionItemID, &M::itemId),
    Cell("Count", &D::Count, &M::count),
    Cell("Condition", &D::Condition, &M::condition),
    Cell("InitPrice", &D::InitPrice, &M::initPrice),
    Cell("MaxPrice", &D::MaxPrice, &M::maxPrice),
    Cell("InitPrice2", &D::InitPrice2, &M::initPrice2),
    Cell("MaxPrice2", &D::MaxPrice2, &M::maxPrice2),
};
}  // namespace auction_item

namespace lucky_house_item {
using D = LuckyHouseItemData;
using M = LuckyHouseIndexMapper;
// The three texts have no column in the mapper and are found through their key prefixes.
// FreeReward holds whole reward rows, but BuyRewardID is a single number read from buyReward.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("DurationTime", &D::DurationTime, &M::time),
    LocalText("Name", &D::Name, "lucky_house_name_"),
    LocalText("FreeDesc", &D::FreeDesc, "lucky_house_freeDesc_"),
    LocalText("BuyDesc", &D::BuyDesc, "lucky_house_buyDesc_"),
    Cell("FreeReward", &D::FreeReward, &M::freeReward),
    Cell("BuyRewardID", &D::BuyRewardID, &M::buyReward),
};
}  // namespace lucky_house_item

namespace lucky_house_reward_item {
using D = LuckyHouseRewardItemData;
using M = LuckyHouseRewardIndexMapper;
// Reward is a list of integer rows, the same shape as FreeReward of the lucky house.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace lucky_house_reward_item

namespace task_item {
using D = TaskItemData;
using M = TaskBaseIndexMapper;
// Several members differ in name from their column: Type reads taskType, Conditions reads
// conditionId as a list, and IsFinallTask reads isFinallyTask and stays an int rather than a bool.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    LocalText("Name", &D::Name, "task_base_name_"),
    LocalText("Desc", &D::Desc, "task_base_desc_"),
    Cell("Icon", &D::Icon, &M::icon),
    LocalText("UnfinishedTip", &D::UnfinishedTip, "task_base_unfinishedTip_"),
    Cell("Type", &D::Type, &M::taskType),
    Cell("BoxSprite", &D::BoxSprite, &M::boxSprite),
    Cell("Score", &D::Score, &M::score),
    Cell("Count", &D::Count, &M::count),
    Cell("IsFinallTask", &D::IsFinallTask, &M::isFinallyTask),
    Cell("Conditions", &D::Conditions, &M::conditionId),
    Cell("Panel", &D::Panel, &M::panel),
    Cell("Reward", &D::Reward, &M::reward),
    Cell("SortId", &D::SortId, &M::sortId),
};
}  // namespace task_item

namespace task_daily_reward_item {
using D = TaskDailyRewardItemData;
using M = TaskDailyRewardIndexMapper;
// Score is a single number here, unlike the Score list of the achievement levels.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Score", &D::Score, &M::score),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace task_daily_reward_item

namespace achievement_level_item {
using D = AchievementLevelItemData;
using M = AchievementLevelIndexMapper;
// Score and Reward are both integer lists, so code that handles the daily task rewards cannot be
// reused on them unchanged.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Score", &D::Score, &M::score),
    LocalText("Title", &D::Title, "achievement_level_title_"),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace achievement_level_item

namespace to_be_strengthen_item {
using D = ToBeStrengthenItemData;
using M = ToBeStrengthenIndexMapper;
// Name and Desc come from text keys, while Icon is a string read straight from its column.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Panel", &D::Panel, &M::panel),
    LocalText("Name", &D::Name, "to_be_strengthen_name_"),
    LocalText("Desc", &D::Desc, "to_be_strengthen_desc_"),
    Cell("Icon", &D::Icon, &M::icon),
    Cell("Type", &D::Type, &M::type),
    Cell("TabId", &D::TabId, &M::tabId),
    Cell("IconBg", &D::IconBg, &M::iconBg),
    Cell("FunctionToggleId", &D::FunctionToggleId, &M::functionToggleId),
};
}  // namespace to_be_strengthen_item

}  // namespace ZarnGamePlay
