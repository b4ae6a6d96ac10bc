/*
 * Defines the constructors of the boss and alliance battle records that need only their field
 * lists. Each one reads its row by id through ReadRecord and hands the finished data to the
 * ValueRecord base, with no further step.
 */
#include "records/bosses/BossRecords.h"

#include "records/bosses/BossRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

// In each constructor the table and the field list must be changed together, because the list's
// mapper members address cells of that table.
AllianceBattleItem::AllianceBattleItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::MapAllianceBattle, id, alliance_battle_item::kFields)) {}

AllianceBattleDefeatCountReward::AllianceBattleDefeatCountReward(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::DefeatCountReward, id, alliance_battle_defeat_count_reward::kFields)) {}

AllianceBattleRankRewardItem::AllianceBattleRankRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::BattleRankReward, id, alliance_battle_rank_reward_item::kFields)) {}

AllianceBattleScoreRewardItem::AllianceBattleScoreRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ScoreReward, id, alliance_battle_score_reward_item::kFields)) {}

AllianceBossPersonalItem::AllianceBossPersonalItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::BossPersonalReward, id, alliance_boss_personal_item::kFields)) {}

AllianceBossSigninItem::AllianceBossSigninItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceBossSignin, id, alliance_boss_signin_item::kFields)) {}

// Configs::BossRewardItem is the table, not this class; AllianceBossRewardItem reads the same
// table and turns its items into pairs.
BossRewardItem::BossRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::BossRewardItem, id, boss_reward_item::kFields)) {}

BossStarRewardItem::BossStarRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::BossStarReward, id, boss_star_reward_item::kFields)) {}

WorldBossGroupItem::WorldBossGroupItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::WorldBossGroup, id, world_boss_group_item::kFields)) {}

}  // namespace ZarnGamePlay
