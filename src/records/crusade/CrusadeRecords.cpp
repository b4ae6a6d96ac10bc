/*
 * Builds the crusade, secret area and training reward records whose properties all come straight
 * from their field tables, so no constructor here needs a callback. CrusadeMagicItem is built in
 * CrusadeRecordsDerived.cpp, because its EffectType is computed after the cells are read.
 */
#include "records/crusade/CrusadeRecords.h"

#include "records/crusade/CrusadeRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

CrusadeItem::CrusadeItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::CrusadeItem, id, crusade_item::kFields)) {}

CrusadeCaveItem::CrusadeCaveItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CrusadeCave, id, crusade_cave_item::kFields)) {}

// The id serves only to find the row; the finished record holds nothing but Bonus and cannot
// report which floor it belongs to.
CrusadeFloorItem::CrusadeFloorItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CrusadeFloor, id, crusade_floor_item::kFields)) {}

SecretInstanceItem::SecretInstanceItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SecretInstance, id, secret_instance_item::kFields)) {}

SecretFloorItem::SecretFloorItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SecretFloor, id, secret_floor_item::kFields)) {}

TrainingDailyRewardItem::TrainingDailyRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::TrainingDailyReward, id, training_daily_reward_item::kFields)) {}

TrainingScoreRewardItem::TrainingScoreRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::TrainingScoreReward, id, training_score_reward_item::kFields)) {}

}  // namespace ZarnGamePlay
