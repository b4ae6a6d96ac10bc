/*
 * Maps the properties of the alliance battle, alliance boss, boss reward and world boss records to
 * their sources at compile time. Each namespace pairs one data struct with one index mapper, and
 * the record constructors pass the resulting tuple to ReadRecord. Two of the records read the same
 * table through the same mapper but present its content in different shapes. One property is
 * Derived and is filled by a callback instead of a cell entry.
 */
#pragma once
// The field tables of the boss records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/bosses/BossRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace alliance_battle_item {
using D = AllianceBattleItemData;
using M = MapAllianceBattleIndexMapper;
// AllianceReward is a single int, while GuardReward and Reward are lists of int rows. Name comes
// last to follow the struct's order and is the one entry that uses a text key prefix.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Level", &D::Level, &M::level),
    Cell("Resource", &D::Resource, &M::resource),
    Cell("ProtectTime", &D::ProtectTime, &M::protectTime),
    Cell("AllianceReward", &D::AllianceReward, &M::allianceReward),
    Cell("GuardReward", &D::GuardReward, &M::guardReward),
    Cell("Reward", &D::Reward, &M::reward),
    LocalText("Name", &D::Name, "map_alliance_battle_name_"),
};
}  // namespace alliance_battle_item

namespace alliance_battle_defeat_count_reward {
using D = AllianceBattleDefeatCountRewardData;
using M = DefeatCountRewardIndexMapper;
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Reward", &D::Reward, &M::reward),
    Cell("Count", &D::Count, &M::count),
};
}  // namespace alliance_battle_defeat_count_reward

namespace alliance_battle_rank_reward_item {
using D = AllianceBattleRankRewardItemData;
using M = BattleRankRewardIndexMapper;
// RankMap keeps its rows as nested int lists, so readers must interpret the positions within a row
// themselves.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("RankMap", &D::RankMap, &M::rankMap),
};
}  // namespace alliance_battle_rank_reward_item

namespace alliance_battle_score_reward_item {
using D = AllianceBattleScoreRewardItemData;
using M = ScoreRewardIndexMapper;
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Reward", &D::Reward, &M::reward),
    Cell("Score", &D::Score, &M::score),
};
}  // namespace alliance_battle_score_reward_item

namespace alliance_boss_personal_item {
using D = AllianceBossPersonalItemData;
using M = BossPersonalRewardIndexMapper;
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("RankMap", &D::RankMap, &M::rankMap),
};
}  // namespace alliance_boss_personal_item

namespace alliance_boss_reward_item {
using D = AllianceBossRewardItemData;
using M = BossRewardItemIndexMapper;
// Reward is Derived because its shape differs from the cell: an items entry with key "101" and
// value 5 becomes the row {101, 5}. The alias M is not used in this tuple, but ReadRewardPairs
// reaches the items column through it, so it must stay.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Derived("Reward", &D::Reward),
};
}  // namespace alliance_boss_reward_item

namespace alliance_boss_signin_item {
using D = AllianceBossSigninItemData;
using M = AllianceBossSigninIndexMapper;
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Diamond", &D::Diamond, &M::diamond),
    Cell("DKP", &D::DKP, &M::dkp),
};
}  // namespace alliance_boss_signin_item

namespace boss_reward_item {
using D = BossRewardItemData;
using M = BossRewardItemIndexMapper;
// Uses the same mapper and items column as alliance_boss_reward_item, but keeps the map as a
// TableObject. A change to that column affects both records.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Items", &D::Items, &M::items),
};
}  // namespace boss_reward_item

namespace boss_star_reward_item {
using D = BossStarRewardItemData;
using M = BossStarRewardIndexMapper;
// ItemID is read from the table's id cell here, whereas the other tuples in this header use the Id
// entry.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace boss_star_reward_item

namespace world_boss_group_item {
using D = WorldBossGroupItemData;
using M = WorldBossGroupIndexMapper;
// RankReward1 and RankReward2 are separate columns of the same type, so exchanging their mapper
// members would compile unnoticed.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("MissionId", &D::MissionId, &M::missionId),
    Cell("DamageReward", &D::DamageReward, &M::damageReward),
    Cell("RankReward1", &D::RankReward1, &M::rankReward1),
    Cell("RankReward2", &D::RankReward2, &M::rankReward2),
    Cell("ShowReward", &D::ShowReward, &M::showReward),
};
}  // namespace world_boss_group_item

}  // namespace ZarnGamePlay
