/*
 * Builds the profession, dispatch and finance records, each from one row. A constructor passes its
 * table, the id and the record's own field table to ReadRecord, and the data that comes back goes
 * to the ValueRecord base. None of them passes a function for derived values, so a new property
 * here gets its value through its entry in kFields.
 */
#include "records/professions/ProfessionRecords.h"

#include "records/professions/ProfessionRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

ProfessionDailyItem::ProfessionDailyItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ProfessionDaily, id, profession_daily_item::kFields)) {}

ProfessionMissionGroupItem::ProfessionMissionGroupItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ProfessionMissionGroup, id, profession_mission_group_item::kFields)) {}

ProfessionRewardItem::ProfessionRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ProfessionReward, id, profession_reward_item::kFields)) {}

DispatchTaskItem::DispatchTaskItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::DispatchTask, id, dispatch_task_item::kFields)) {}

FinanceChapterItem::FinanceChapterItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::FinanceChapter, id, finance_chapter_item::kFields)) {}

FinanceRewardItem::FinanceRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::FinanceReward, id, finance_reward_item::kFields)) {}

}  // namespace ZarnGamePlay
