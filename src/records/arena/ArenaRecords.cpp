/*
 * Builds the arena, rank match, race and camp records from their tables. No constructor adds a
 * step of its own: ReadRecord gets the table, the id and the field table, and its result becomes
 * the block that all copies of the record share. A change to what a record contains therefore
 * belongs in ArenaRecordFields.h and the Data struct, not here.
 */
#include "records/arena/ArenaRecords.h"

#include "records/arena/ArenaRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

ArenaRankItem::ArenaRankItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ArenaRank, id, arena_rank_item::kFields)) {}

// The table is ArenaDailyReward, which matches the index mapper in the field table though not the
// class name.
ArenaRankDailyRewardItem::ArenaRankDailyRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ArenaDailyReward, id, arena_rank_daily_reward_item::kFields)) {}

// Reads ArenaTopReward; a table other than the mapper's would be read with column positions that
// belong to a different layout.
ArenaRankSingleRewardItem::ArenaRankSingleRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ArenaTopReward, id, arena_rank_single_reward_item::kFields)) {}

ArenaScoreRewardItem::ArenaScoreRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ArenaScoreReward, id, arena_score_reward_item::kFields)) {}

RankMatchLevelItem::RankMatchLevelItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::RankMatchLevel, id, rank_match_level_item::kFields)) {}

RaceGroupItem::RaceGroupItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::RaceGroup, id, race_group_item::kFields)) {}

RaceInstanceItem::RaceInstanceItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::RaceInstance, id, race_instance_item::kFields)) {}

RaceExtraAttrItem::RaceExtraAttrItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::RaceExtraAttr, id, race_extra_attr_item::kFields)) {}

// The field table names no id column for this record, so only point and reward are read through
// the mapper.
RaceChallengeRewardItem::RaceChallengeRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::RaceChallengeReward, id, race_challenge_reward_item::kFields)) {}

CampLevelItem::CampLevelItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CampLevel, id, camp_level_item::kFields)) {}

CampRewardItem::CampRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CampReward, id, camp_reward_item::kFields)) {}

}  // namespace ZarnGamePlay
