/*
 * Builds the alliance records whose properties all come straight from their field tables. Each
 * constructor hands one table, the id and the matching kFields to ReadRecord and gives the result
 * to the ValueRecord base. The shop and mission constructors are in AllianceRecordsDerived.cpp,
 * since the first computes a value and the second reads no table.
 */
#include "records/alliance/AllianceRecords.h"

#include "records/alliance/AllianceRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

AllianceLevelItem::AllianceLevelItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceLevel, id, alliance_level_item::kFields)) {}

AllianceWelfareItem::AllianceWelfareItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceWelfare, id, alliance_welfare_item::kFields)) {}

AllianceWeekWelfareItem::AllianceWeekWelfareItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceWeekWelfare, id, alliance_week_welfare_item::kFields)) {}

AllianceDonateItem::AllianceDonateItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceDonate, id, alliance_donate_item::kFields)) {}

AllianceBuildingItem::AllianceBuildingItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceBuilding, id, alliance_building_item::kFields)) {}

// The class says AllianceMagic, but the table and the index mapper behind its kFields are both
// AllianceMagicAcademy; change one and the other must follow.
AllianceMagicItem::AllianceMagicItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceMagicAcademy, id, alliance_magic_item::kFields)) {}

AllianceScoreRewardItem::AllianceScoreRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceScoreReward, id, alliance_score_reward_item::kFields)) {}

// After this, Desc still holds a text key while BtnText comes through LocalText, so the two cannot
// be shown the same way.
AllianceTaskItem::AllianceTaskItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceTask, id, alliance_task_item::kFields)) {}

AllianceInstanceItem::AllianceInstanceItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceInstance, id, alliance_instance_item::kFields)) {}

AllianceTeamChapterItem::AllianceTeamChapterItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceTeamChapter, id, alliance_team_chapter_item::kFields)) {}

}  // namespace ZarnGamePlay
