/*
 * Lists, for each panel record built from an int id, which member takes its value from which
 * column, id or text key prefix; PanelItem has no list because its row is converted by hand. Each
 * list sits in its own namespace, where D and M name the data struct and the column mapper, so the
 * name kFields can repeat. There are no derived entries, so the constructors pass no callbacks and
 * these lists alone decide what the records hold.
 */
#pragma once
// The field tables of the panel records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/panels/PanelRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace function_entrance_item {
using D = FunctionEntranceItemData;
using M = FunctionEntranceIndexMapper;
// The four texts are found by key prefix and have no column, while Icon is taken from its cell.
// Task, Count, Reward and Tag are flat int lists.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Group", &D::Group, &M::group),
    Cell("DisplayCondition", &D::DisplayCondition, &M::displayCondition),
    Cell("UnlockID", &D::UnlockID, &M::unlockID),
    Cell("SortID", &D::SortID, &M::sortID),
    Cell("Task", &D::Task, &M::task),
    Cell("Count", &D::Count, &M::count),
    Cell("Reward", &D::Reward, &M::reward),
    Cell("Tag", &D::Tag, &M::tag),
    Cell("Icon", &D::Icon, &M::icon),
    LocalText("Name", &D::Name, "function_entrance_name_"),
    LocalText("DescType", &D::DescType, "function_entrance_descType_"),
    LocalText("DescTime", &D::DescTime, "function_entrance_descTime_"),
    LocalText("DescFunction", &D::DescFunction, "function_entrance_descFunction_"),
};
}  // namespace function_entrance_item

namespace function_unlock_item {
using D = FunctionUnlockItemData;
using M = FunctionUnlockIndexMapper;
// UnlockLevel and UnlockMission are strings here, unlike the int Level and MissionId of the module
// list. UnlockDesc is a cell, not a text looked up by prefix.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "function_unlock_name_"),
    Cell("UnlockDesc", &D::UnlockDesc, &M::unlockDesc),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockLevel),
    Cell("UnlockMission", &D::UnlockMission, &M::unlockMission),
    Cell("Icon", &D::Icon, &M::icon),
};
}  // namespace function_unlock_item

namespace module_list_item {
using D = ModuleListItemData;
using M = ModuleListIndexMapper;
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Level", &D::Level, &M::level),
    Cell("MissionId", &D::MissionId, &M::missionId),
    Cell("VipLevel", &D::VipLevel, &M::vipLevel),
    Cell("SwitchId", &D::SwitchId, &M::switchId),
};
}  // namespace module_list_item

namespace icon_item {
using D = IconItemData;
using M = IconIndexMapper;
// ItemID is read from the id column, so it shows what the row itself states.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Type", &D::Type, &M::type),
    Cell("Icon", &D::Icon, &M::icon),
};
}  // namespace icon_item

namespace user_icon_item {
using D = UserIconItemData;
using M = UserIconIndexMapper;
// Id is the id the row was read with, not the one asked for: a request for 100005 reads row 1 and
// yields Id 1.
inline constexpr std::tuple kFields{
    Id("Id", &D::Id),
    Cell("Icon", &D::Icon, &M::icon),
    LocalText("Desc", &D::Desc, "user_icon_desc_"),
    Cell("UnlockCondition", &D::UnlockCondition, &M::unlockCondition),
    Cell("Type", &D::Type, &M::type),
    Cell("IconFrame", &D::IconFrame, &M::iconFrame),
    Cell("IconFrameEffect", &D::IconFrameEffect, &M::iconFrameEffect),
    Cell("Time", &D::Time, &M::time),
    LocalText("Name", &D::Name, "user_icon_name_"),
};
}  // namespace user_icon_item

namespace first_name_item {
using D = FirstNameItemData;
using M = FirstNameIndexMapper;
// Name is the cell's own text, with no lookup by prefix as in the avatar's Name.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Name", &D::Name, &M::name),
};
}  // namespace first_name_item

namespace last_name_item {
using D = LastNameItemData;
using M = LastNameIndexMapper;
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Name", &D::Name, &M::name),
};
}  // namespace last_name_item

namespace activity_texture_item {
using D = ActivityTextureItemData;
using M = ActivityTextureIndexMapper;
// Path is stored exactly as the cell holds it; no folder is put before it, unlike the paths of a
// panel.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Type", &D::Type, &M::type),
    Cell("Path", &D::Path, &M::path),
};
}  // namespace activity_texture_item

namespace running_hero_item {
using D = RunningHeroItemData;
using M = RunningHeroIndexMapper;
// The two Prob lists are floats and the interval list is ints, so the members' types matter when
// an entry is added or moved.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("ObstaclesInterval", &D::ObstaclesInterval, &M::obstaclesInterval),
    Cell("TrackProb", &D::TrackProb, &M::trackProb),
    Cell("ObstaclesTypeProb", &D::ObstaclesTypeProb, &M::obstaclesTypeProb),
};
}  // namespace running_hero_item

}  // namespace ZarnGamePlay
