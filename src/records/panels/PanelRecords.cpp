/*
 * Builds the panel records that are looked up by an int id. Each constructor passes its table, the
 * id and its field list to ReadRecord and hands the result to the ValueRecord base, so the bodies
 * stay empty. The table and the list must belong to the same record, since the list's columns are
 * positions in that table. Only UserIconItem changes the id first: 100000 still reads its own row,
 * 100001 reads row 1.
 */
#include "records/panels/PanelRecords.h"

#include "records/panels/PanelRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

FunctionEntranceItem::FunctionEntranceItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::FunctionEntrance, id, function_entrance_item::kFields)) {}

FunctionUnlockItem::FunctionUnlockItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::FunctionUnlock, id, function_unlock_item::kFields)) {}

ModuleListItem::ModuleListItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ModuleList, id, module_list_item::kFields)) {}

IconItem::IconItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::Icon, id, icon_item::kFields)) {}

// Every avatar id from 100001 on shows the record of id 1.
UserIconItem::UserIconItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::UserIcon, id >= 100001 ? 1 : id, user_icon_item::kFields)) {}

FirstNameItem::FirstNameItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::FirstName, id, first_name_item::kFields)) {}

LastNameItem::LastNameItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::LastName, id, last_name_item::kFields)) {}

ActivityTextureItem::ActivityTextureItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ActivityTexture, id, activity_texture_item::kFields)) {}

RunningHeroItem::RunningHeroItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::RunningHero, id, running_hero_item::kFields)) {}

}  // namespace ZarnGamePlay
