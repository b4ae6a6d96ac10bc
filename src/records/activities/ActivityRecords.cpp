/*
 * Builds the activity records, each from one row of its own table. A constructor passes the table,
 * the id and the record's kFields to ReadRecord, and the resulting block goes to the ValueRecord
 * base, where all copies share it. IsBuilt() then tells the record from a default-constructed one,
 * which points at the common empty block.
 */
#include "records/activities/ActivityRecords.h"

#include "records/activities/ActivityRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

// DataType is inherited from the ValueRecord base and has to be the struct that the member
// pointers in kFields refer to, here ActivityRewardItemData.
ActivityRewardItem::ActivityRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ActivityReward, id, activity_reward_item::kFields)) {}

EnergyRewardItem::EnergyRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::EnergyReward, id, energy_reward_item::kFields)) {}

DailySignRewardItem::DailySignRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::DailySignReward, id, daily_sign_reward_item::kFields)) {}

DailySignSpecialRewardItem::DailySignSpecialRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::DailySignSpecialReward, id, daily_sign_special_reward_item::kFields)) {}

BuyCoinRewardItem::BuyCoinRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::BuyCoinReward, id, buy_coin_reward_item::kFields)) {}

CarnivalRewardItem::CarnivalRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CarnivalReward, id, carnival_reward_item::kFields)) {}

CarnivalTaskItem::CarnivalTaskItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CarnivalTask, id, carnival_task_item::kFields)) {}

// An error while the row is read leaves no half-built record, because the base is never
// constructed.
OpenActivityConditionItem::OpenActivityConditionItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::OpenActivityCondition, id, open_activity_condition_item::kFields)) {}

}  // namespace ZarnGamePlay
