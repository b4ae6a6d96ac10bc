/*
 * Links the properties of the arena, rank match, race and camp records to table columns and text
 * key prefixes. The tuples are inline constexpr, so every source file that includes this header
 * refers to the same objects and nothing has to be set up before the first record is read. Each
 * constructor in ArenaRecords.cpp picks the tuple from the namespace of its record and supplies
 * the table separately. When a table changes, its mapper, the entries here and the table named by
 * the constructor have to stay in step.
 */
#pragma once
// The field tables of the arena records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/arena/ArenaRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace arena_rank_item {
using D = ArenaRankItemData;
using M = ArenaRankIndexMapper;
// TopReward reads the column called reward, while WeeklyReward has a column of its own name; the
// two are easy to confuse when editing.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    LocalText("Name", &D::Name, "arena_rank_title_"),
    Cell("Icon", &D::Icon, &M::icon),
    Cell("Point", &D::Point, &M::point),
    Cell("WeeklyReward", &D::WeeklyReward, &M::weeklyReward),
    Cell("TopReward", &D::TopReward, &M::reward),
};
}  // namespace arena_rank_item

namespace arena_rank_daily_reward_item {
using D = ArenaRankDailyRewardItemData;
using M = ArenaDailyRewardIndexMapper;
// The record says ArenaRankDailyReward, but its mapper and its table are named ArenaDailyReward.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Rank", &D::Rank, &M::rank),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace arena_rank_daily_reward_item

namespace arena_rank_single_reward_item {
using D = ArenaRankSingleRewardItemData;
using M = ArenaTopRewardIndexMapper;
// The mapper is that of the ArenaTopReward table, although the record is called a single reward.
// Only this arena reward table adds a Quality column.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Rank", &D::Rank, &M::rank),
    Cell("Quality", &D::Quality, &M::quality),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace arena_rank_single_reward_item

namespace arena_score_reward_item {
using D = ArenaScoreRewardItemData;
using M = ArenaScoreRewardIndexMapper;
// Score reads the column point, not one named score.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Score", &D::Score, &M::point),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace arena_score_reward_item

namespace rank_match_level_item {
using D = RankMatchLevelItemData;
using M = RankMatchLevelIndexMapper;
// The entries stand two to a line but count from left to right, so the property order is ItemID,
// Name, Rank, Reward, Icon, SubIcon.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id), LocalText("Name", &D::Name, "rank_match_level_name_"),
    Cell("Rank", &D::Rank, &M::rank),   Cell("Reward", &D::Reward, &M::reward),
    Cell("Icon", &D::Icon, &M::icon),   Cell("SubIcon", &D::SubIcon, &M::subIcon),
};
}  // namespace rank_match_level_item

namespace race_group_item {
using D = RaceGroupItemData;
using M = RaceGroupIndexMapper;
// Three reward properties sit side by side, each with a column of the same name; keep the pairs
// together when reordering.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    LocalText("Name", &D::Name, "race_group_name_"),
    Cell("Level", &D::Level, &M::level),
    Cell("MissionReward", &D::MissionReward, &M::missionReward),
    Cell("RankReward", &D::RankReward, &M::rankReward),
    Cell("ShowReward", &D::ShowReward, &M::showReward),
};
}  // namespace race_group_item

namespace race_instance_item {
using D = RaceInstanceItemData;
using M = RaceInstanceIndexMapper;
// Attrs reads the column attrs here, but the singular attr in the extra attribute table below.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Time", &D::Time, &M::time),
    Cell("MissionIds", &D::MissionIds, &M::missionIds),
    Cell("Attrs", &D::Attrs, &M::attrs),
};
}  // namespace race_instance_item

namespace race_extra_attr_item {
using D = RaceExtraAttrItemData;
using M = RaceExtraAttrIndexMapper;
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Attrs", &D::Attrs, &M::attr),
};
}  // namespace race_extra_attr_item

namespace race_challenge_reward_item {
using D = RaceChallengeRewardItemData;
using M = RaceChallengeRewardIndexMapper;
// ItemID uses Id and so names no column, while the other records of this header read it from their
// id cell.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Point", &D::Point, &M::point),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace race_challenge_reward_item

namespace camp_level_item {
using D = CampLevelItemData;
using M = CampLevelIndexMapper;
// Several names differ from their columns: RewardType reads type, EnergyRate reads conversionRate,
// UnlockRewardID reads rewardUnlock and RewardItems reads item. Search for both names when tracing
// a value.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Exp", &D::Exp, &M::exp),
    Cell("RewardType", &D::RewardType, &M::type),
    Cell("EnergyRate", &D::EnergyRate, &M::conversionRate),
    Cell("MaxEnergy", &D::MaxEnergy, &M::maxEnergy),
    Cell("UnlockRewardID", &D::UnlockRewardID, &M::rewardUnlock),
    Cell("RewardItems", &D::RewardItems, &M::item),
};
}  // namespace camp_level_item

namespace camp_reward_item {
using D = CampRewardItemData;
using M = CampRewardIndexMapper;
// Time reads onlineTime and OpenLevel reads open.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Time", &D::Time, &M::onlineTime),
    Cell("OpenLevel", &D::OpenLevel, &M::open),
};
}  // namespace camp_reward_item

}  // namespace ZarnGamePlay
