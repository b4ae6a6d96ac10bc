/*
 * Describes where the properties of the VIP level, month card, card draw, gift and pay reward
 * records come from. Cell entries name a column, LocalText entries a text prefix, and Id entries
 * neither. Derived entries give only the name and the member, so their values have to be set
 * outside the plain column mapping. The coin card tuples come from one template, and the rest are
 * written out per record. Property names and column names are paired by hand here, so a mismatch
 * in meaning between two columns of the same type would still compile.
 */
#pragma once
// The field tables of the VIP records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/vip/VipRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace vip_item {
using D = VipItemData;
using M = VipLevelIndexMapper;
// Several properties are named differently from their columns: Point reads xp,
// BuyBossChallengeCount reads bossMissionResetCount, SkillPointTimeReduce reads
// skillPtRegenerationReduce, ResourceMissionTalentBonus reads resourceMissionEnergyBonus and
// ResourceMissionDustBonus reads resourceMissionStarSoulBonus. Search for both names when tracing
// a value from the table to its users.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Point", &D::Point, &M::xp),
    Cell("ArenaBuyBattleCount", &D::ArenaBuyBattleCount, &M::arenaBuyBattleCount),
    Cell("CrusadeMaxResetCount", &D::CrusadeMaxResetCount, &M::crusadeMaxResetCount),
    Cell("EliteMissionResetCount", &D::EliteMissionResetCount, &M::eliteMissionResetCount),
    Cell("EnergyBuyCount", &D::EnergyBuyCount, &M::energyBuyCount),
    Cell("CoinBuyCount", &D::CoinBuyCount, &M::coinBuyCount),
    Cell("BuyBossChallengeCount", &D::BuyBossChallengeCount, &M::bossMissionResetCount),
    Cell("BuyEndlessRewardCount", &D::BuyEndlessRewardCount, &M::buyEndlessRewardCount),
    Cell("BuyRaceRewardCount", &D::BuyRaceRewardCount, &M::buyRaceRewardCount),
    Cell("BuyProfessionRewardCount", &D::BuyProfessionRewardCount, &M::buyProfessionRewardCount),
    Cell("RewardCost", &D::RewardCost, &M::rewardCost),
    Cell("RewardOriginalCost", &D::RewardOriginalCost, &M::rewardOriginalCost),
    Cell("ShowCondition", &D::ShowCondition, &M::showCondition),
    Cell("AllianceDonateFreeCount", &D::AllianceDonateFreeCount, &M::allianceDonateFreeCount),
    Cell("FriendMaxCount", &D::FriendMaxCount, &M::friendMaxCount),
    Cell("DailyGetEnergyCount", &D::DailyGetEnergyCount, &M::dailyGetEnergyCount),
    Cell("ShopRefreshCount", &D::ShopRefreshCount, &M::shopRefreshCount),
    Cell("SkillPointTimeReduce", &D::SkillPointTimeReduce, &M::skillPtRegenerationReduce),
    Cell("ResourceMissionXpBonus", &D::ResourceMissionXpBonus, &M::resourceMissionXpBonus),
    Cell("ResourceMissionCoinBonus", &D::ResourceMissionCoinBonus, &M::resourceMissionCoinBonus),
    Cell("ResourceMissionTalentBonus", &D::ResourceMissionTalentBonus, &M::resourceMissionEnergyBonus),
    Cell("ResourceMissionDustBonus", &D::ResourceMissionDustBonus, &M::resourceMissionStarSoulBonus),
    LocalText("Desc", &D::Desc, "vip_level_desc_"),
    LocalText("PrerogativeDesc", &D::PrerogativeDesc, "vip_level_prerogativeDesc_"),
    Cell("Rewards", &D::Rewards, &M::rewards),
    Cell("WeekWelfare", &D::WeekWelfare, &M::weekWelfare),
};
}  // namespace vip_item

namespace activity_month_card {
using D = ActivityMonthCardData;
using M = MonthCardIndexMapper;
// PrivilegeCount and DicPrivilege have no column of their own and are listed as Derived, so that
// they still appear among the record's properties. NumberImage is read from the column numWords.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "month_card_name_"),
    Cell("Duration", &D::Duration, &M::duration),
    Cell("Rewards", &D::Rewards, &M::rewards),
    Cell("DailyRewards", &D::DailyRewards, &M::dailyRewards),
    Cell("MaxTime", &D::MaxTime, &M::maxTime),
    Cell("BackGround", &D::BackGround, &M::backGround),
    Cell("ICON", &D::ICON, &M::icon),
    Cell("NumberImage", &D::NumberImage, &M::numWords),
    Cell("Privilege", &D::Privilege, &M::privilege),
    Derived("PrivilegeCount", &D::PrivilegeCount),
    Derived("DicPrivilege", &D::DicPrivilege),
};
}  // namespace activity_month_card

namespace diamond_card_item {
using D = DiamondCardItemData;
using M = CardDiamondIndexMapper;
// A diamond card carries both a condition pair and the level bounds with a preview level; the coin
// cards below have only the levels.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("StartTime", &D::StartTime, &M::startTime),
    Cell("EndTime", &D::EndTime, &M::endTime),
    Cell("RewardId", &D::RewardId, &M::rewardId),
    Cell("ConditionType", &D::ConditionType, &M::conditionType),
    Cell("ConditionValue", &D::ConditionValue, &M::conditionValue),
    Cell("MinLevel", &D::MinLevel, &M::minLevel),
    Cell("MaxLevel", &D::MaxLevel, &M::maxLevel),
    Cell("PreviewLevel", &D::PreviewLevel, &M::previewLevel),
};
}  // namespace diamond_card_item

namespace diamond_card_adv_item {
using D = DiamondCardAdvItemData;
using M = CardDiamondAdvIndexMapper;
// The advanced diamond card has its own data struct without the level properties, so it cannot
// share the tuple above the way the two coin cards share theirs.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("StartTime", &D::StartTime, &M::startTime),
    Cell("EndTime", &D::EndTime, &M::endTime),
    Cell("RewardId", &D::RewardId, &M::rewardId),
    Cell("ConditionType", &D::ConditionType, &M::conditionType),
    Cell("ConditionValue", &D::ConditionValue, &M::conditionValue),
};
}  // namespace diamond_card_adv_item

// The fields of a coin card draw, from the table of column map M.
template <class M> constexpr auto CoinCardFields() {
  using D = CoinCardData;
  // Both coin card tables fill the same CoinCardData, so a column added here must exist in both
  // column maps or one of the two instantiations fails to compile.
  return std::tuple{
      Cell("ItemID", &D::ItemID, &M::id),
      Cell("StartTime", &D::StartTime, &M::startTime),
      Cell("EndTime", &D::EndTime, &M::endTime),
      Cell("RewardId", &D::RewardId, &M::rewardId),
      Cell("MinLevel", &D::MinLevel, &M::minLevel),
      Cell("MaxLevel", &D::MaxLevel, &M::maxLevel),
      Cell("PreviewLevel", &D::PreviewLevel, &M::previewLevel),
  };
}
namespace coin_card_item {
inline constexpr auto kFields = CoinCardFields<CardCoinIndexMapper>();
}
namespace coin_card_adv_item {
// Only the column map differs from the plain coin card; the property names, their order and the
// data struct are the same.
inline constexpr auto kFields = CoinCardFields<CardCoinAdvIndexMapper>();
}

namespace vip_card_item {
using D = VipCardItemData;
using M = CardVipIndexMapper;
// This draw has a time window and a list of items to show, with no reward id, condition or level
// bounds.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("StartTime", &D::StartTime, &M::startTime),
    Cell("EndTime", &D::EndTime, &M::endTime),
    Cell("ShowItems", &D::ShowItems, &M::showItems),
};
}  // namespace vip_card_item

namespace activity_gift_item {
using D = ActivityGiftItemData;
using M = ActivityGiftIndexMapper;
// The four start and end times are Derived: they name no column here, unlike the card draws, whose
// StartTime and EndTime are plain cells. Tag is read from the column giftTag.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Tag", &D::Tag, &M::giftTag),
    Cell("CurrencyType", &D::CurrencyType, &M::currencyType),
    Cell("Price", &D::Price, &M::price),
    Cell("VipLimit", &D::VipLimit, &M::vipLimit),
    Cell("BuyLimitType", &D::BuyLimitType, &M::buyLimitType),
    Cell("BuyLimitCount", &D::BuyLimitCount, &M::buyLimitCount),
    Cell("ShowItemId", &D::ShowItemId, &M::showItemId),
    Cell("Discount", &D::Discount, &M::discount),
    LocalText("Name", &D::Name, "activity_gift_name_"),
    LocalText("Desc", &D::Desc, "activity_gift_desc_"),
    Derived("DiscountStartTime", &D::DiscountStartTime),
    Derived("DiscountEndTime", &D::DiscountEndTime),
    Derived("StartTime", &D::StartTime),
    Derived("EndTime", &D::EndTime),
    Cell("MonthCardLimit", &D::MonthCardLimit, &M::monthCardLimit),
    Cell("Items", &D::Items, &M::items),
};
}  // namespace activity_gift_item

namespace money_gift_item {
using D = MoneyGiftItemData;
using M = MoneyGiftIndexMapper;
// Name is Derived here, while the activity gift takes its Name from a text prefix; Desc still uses
// a prefix of its own table.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Derived("Name", &D::Name),
    LocalText("Desc", &D::Desc, "money_gift_desc_"),
    Cell("MonthCardLimit", &D::MonthCardLimit, &M::monthCardLimit),
    Cell("Items", &D::Items, &M::items),
};
}  // namespace money_gift_item

namespace pay_reward_item {
using D = PayRewardItemData;
using M = PayRewardIndexMapper;
// Type, Day and Reward are plain cells, and the id comes from Id instead of a column.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Type", &D::Type, &M::type),
    Cell("Day", &D::Day, &M::day),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace pay_reward_item

}  // namespace ZarnGamePlay
