/*
 * Each constructor reads one row by id through ReadRecord and hands the result to its base class,
 * which holds the data. The config table and the field tuple in a call must describe the same
 * table, because the tuple's columns come from that table's column map.
 */
#include "records/teams/TeamRecords.h"

#include "records/teams/TeamRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

// The two instance records share TeamInstanceData but derive from SharedRecord, while the
// chapters, the menu and the bounty chapters derive from ValueRecord.
TeamInstanceItem::TeamInstanceItem(int id)
    : SharedRecord(ReadRecord<DataType>(Configs::Team2pInstance, id, team_instance_item::kFields)) {}

Team3pInstanceItem::Team3pInstanceItem(int id)
    : SharedRecord(ReadRecord<DataType>(Configs::Team3pInstance, id, team3p_instance_item::kFields)) {}

Team2pChapterItem::Team2pChapterItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::Team2pChapter, id, team2p_chapter_item::kFields)) {}

Team3pChapterItem::Team3pChapterItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::Team3pChapter, id, team3p_chapter_item::kFields)) {}

Team5pChapterItem::Team5pChapterItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::Team5pChapter, id, team5p_chapter_item::kFields)) {}

InstanceZoneMenuItem::InstanceZoneMenuItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::InstanceZoneMenu, id, instance_zone_menu_item::kFields)) {}

BountyChapterItem::BountyChapterItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::MapBountyChapter, id, bounty_chapter_item::kFields)) {}

}  // namespace ZarnGamePlay
