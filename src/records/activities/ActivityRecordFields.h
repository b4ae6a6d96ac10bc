/*
 * Ties each property of the activity records to the place its value comes from, at compile time. A
 * Cell entry pairs a member of the Data struct with a column of the table's index mapper, while
 * LocalText gives a text key prefix in place of a column. Each record has a namespace of its own,
 * so the aliases D and M and the name kFields can repeat without clashing. The constructors in
 * ActivityRecords.cpp pass kFields to ReadRecord next to a table, so D, M and that table must
 * belong together.
 */
#pragma once
// The field tables of the activity records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/activities/ActivityRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace activity_reward_item {
using D = ActivityRewardItemData;
using M = ActivityRewardIndexMapper;
// Reward and SpecialReward have the same type, so exchanging their columns would still compile and
// only show up as wrong data.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Reward", &D::Reward, &M::reward),
    Cell("SpecialReward", &D::SpecialReward, &M::specialReward),
};
}  // namespace activity_reward_item

namespace energy_reward_item {
using D = EnergyRewardItemData;
using M = EnergyRewardIndexMapper;
// The spelling ConsumeDiammond is shared by the property string, the member and the mapper's
// column; correcting one alone breaks the match.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("StartTime", &D::StartTime, &M::startTime),
    Cell("EndTime", &D::EndTime, &M::endTime),
    Cell("Reward", &D::Reward, &M::reward),
    Cell("ConsumeDiammond", &D::ConsumeDiammond, &M::consumeDiammond),
};
}  // namespace energy_reward_item

namespace daily_sign_reward_item {
using D = DailySignRewardItemData;
using M = DailySignRewardIndexMapper;
// Every property here is an int, VipDouble and MonthCardDouble included, so the compiler cannot
// catch a column paired with the wrong member.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("RewardId", &D::RewardId, &M::rewardId),
    Cell("Num", &D::Num, &M::num),
    Cell("VipDouble", &D::VipDouble, &M::vipDouble),
    Cell("MonthCardDouble", &D::MonthCardDouble, &M::monthCardDouble),
};
}  // namespace daily_sign_reward_item

namespace daily_sign_special_reward_item {
using D = DailySignSpecialRewardItemData;
using M = DailySignSpecialRewardIndexMapper;
// SpecialItem is a list of ints filled from a single cell, despite its singular name.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("SpecialItem", &D::SpecialItem, &M::specialItem),
};
}  // namespace daily_sign_special_reward_item

namespace buy_coin_reward_item {
using D = BuyCoinRewardItemData;
using M = BuyCoinRewardIndexMapper;
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Count", &D::Count, &M::count),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace buy_coin_reward_item

namespace carnival_reward_item {
using D = CarnivalRewardItemData;
using M = CarnivalRewardIndexMapper;
// Score takes a plain int and Reward a TableObject<int>, the same shape as Count and Reward of the
// coin record.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Score", &D::Score, &M::score),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace carnival_reward_item

namespace carnival_task_item {
using D = CarnivalTaskItemData;
using M = CarnivalTaskIndexMapper;
// Title and Desc name no column, so changing what they show means changing the texts under these
// prefixes and not the table row. ActivityId is a list.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("ActivityId", &D::ActivityId, &M::activityId),
    LocalText("Title", &D::Title, "carnival_task_title_"),
    LocalText("Desc", &D::Desc, "carnival_task_desc_"),
};
}  // namespace carnival_task_item

namespace open_activity_condition_item {
using D = OpenActivityConditionItemData;
using M = OpenActivityConditionIndexMapper;
// LevelLimit is one int but TimeLimit is a list of ints, so code that reads TimeLimit must check
// its length first.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("LevelLimit", &D::LevelLimit, &M::levelLimit),
    Cell("TimeLimit", &D::TimeLimit, &M::timeLimit),
};
}  // namespace open_activity_condition_item

}  // namespace ZarnGamePlay
