/*
 * Maps the properties of the alliance records to their sources, which are of five kinds. Cell
 * names a column, LocalText and TextKey name a text key prefix, Id names neither, and Derived
 * marks a value that the record's constructor computes. Each entry can have a type of its own,
 * which is why the entries sit in a std::tuple and not in an array. ReadRecord receives these
 * tuples from the constructors in AllianceRecords.cpp and, for the shop,
 * AllianceRecordsDerived.cpp. A new property needs a member in the Data struct as well as an entry
 * here.
 */
#pragma once
// The field tables of the alliance records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/alliance/AllianceRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace alliance_level_item {
using D = AllianceLevelItemData;
using M = AllianceLevelIndexMapper;
// Property and column names differ: LowMaintained reads lowMaintainCost, NormalMaintained reads
// maintainCost and MagicAcademyLevelCap reads magicAcademyAttrCap. All are ints, so a mix-up would
// compile.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("LowMaintained", &D::LowMaintained, &M::lowMaintainCost),
    Cell("NormalMaintained", &D::NormalMaintained, &M::maintainCost),
    Cell("MagicAcademyLevelCap", &D::MagicAcademyLevelCap, &M::magicAcademyAttrCap),
};
}  // namespace alliance_level_item

namespace alliance_welfare_item {
using D = AllianceWelfareItemData;
using M = AllianceWelfareIndexMapper;
// CostResources is a list of ints here but a single int in the weekly welfare record. WelfareValue
// is a float, so its cell can carry a fraction.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Type", &D::Type, &M::type),
    Cell("CostResources", &D::CostResources, &M::costResources),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockLevel),
    Cell("Tag", &D::Tag, &M::tag),
    LocalText("Desc", &D::Desc, "alliance_welfare_desc_"),
    LocalText("Name", &D::Name, "alliance_welfare_name_"),
    Cell("WelfareValue", &D::WelfareValue, &M::welfare),
};
}  // namespace alliance_welfare_item

namespace alliance_week_welfare_item {
using D = AllianceWeekWelfareItemData;
using M = AllianceWeekWelfareIndexMapper;
// UnlockLevel reads unlockCondition, where the plain welfare table has unlockLevel. The properties
// also stand in another order than in that record, so code that goes by position cannot treat the
// two alike.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("CostResources", &D::CostResources, &M::costResources),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockCondition),
    Cell("Type", &D::Type, &M::type),
    Cell("Effect", &D::Effect, &M::effect),
    LocalText("Desc", &D::Desc, "alliance_week_welfare_desc_"),
    LocalText("Name", &D::Name, "alliance_week_welfare_name_"),
    Cell("Icon", &D::Icon, &M::icon),
};
}  // namespace alliance_week_welfare_item

namespace alliance_donate_item {
using D = AllianceDonateItemData;
using M = AllianceDonateIndexMapper;
// CostType reads the costCurrency column. Reward is a single int here, not a list or a TableObject
// as in some activity records.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("CostNum", &D::CostNum, &M::costNum),
    Cell("CostType", &D::CostType, &M::costCurrency),
    Cell("AllianceResources", &D::AllianceResources, &M::allianceResources),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace alliance_donate_item

namespace alliance_building_item {
using D = AllianceBuildingItemData;
using M = AllianceBuildingIndexMapper;
// Id takes no column, so ItemID does not come from an id cell as it does with Cell and M::id.
// Effect is a list of int lists, Cost one flat list.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "alliance_building_name_"),
    Cell("Effect", &D::Effect, &M::effect),
    Cell("Cost", &D::Cost, &M::cost),
};
}  // namespace alliance_building_item

namespace alliance_magic_item {
using D = AllianceMagicItemData;
using M = AllianceMagicAcademyIndexMapper;
// Attribute holds rows of floats because AttributeAtLevel calculates with them, so the attribute
// index at the head of the first row is stored as a float too. MaxLevel reads levelCap.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "alliance_magic_academy_name_"),
    LocalText("Desc", &D::Desc, "alliance_magic_academy_desc_"),
    Cell("Icon", &D::Icon, &M::icon),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockCondition),
    Cell("MaxLevel", &D::MaxLevel, &M::levelCap),
    Cell("Attribute", &D::Attribute, &M::attr),
};
}  // namespace alliance_magic_item

namespace alliance_score_reward_item {
using D = AllianceScoreRewardItemData;
using M = AllianceScoreRewardIndexMapper;
// Score, AllianceResources and Reward are all ints; only the column named in each entry keeps them
// apart.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Score", &D::Score, &M::score),
    Cell("AllianceResources", &D::AllianceResources, &M::allianceResources),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace alliance_score_reward_item

namespace alliance_shop_item {
using D = AllianceShopItemData;
using M = AllianceShopIndexMapper;
// Derived names no column: Discount is set by the function that the AllianceShopItem constructor
// passes to ReadRecord. The entry still stands here to keep the property in the record's order. A
// plain Cell would yield 0.85 where users expect 85.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Cost", &D::Cost, &M::cost),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockCondition),
    Derived("Discount", &D::Discount),
    Cell("GoodsCount", &D::GoodsCount, &M::goodsCount),
};
}  // namespace alliance_shop_item

namespace alliance_task_item {
using D = AllianceTaskItemData;
using M = AllianceTaskIndexMapper;
// TextKey leaves the key itself in Desc, unlike LocalText for BtnText. With LocalText here, the
// users of Desc would look up a finished text as if it were a key.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    TextKey("Desc", &D::Desc, "alliance_task_desc_"),
    LocalText("BtnText", &D::BtnText, "alliance_task_btnText_"),
    Cell("Type", &D::Type, &M::type),
    Cell("Panel", &D::Panel, &M::panel),
};
}  // namespace alliance_task_item

namespace alliance_instance_item {
using D = AllianceInstanceItemData;
using M = AllianceInstanceIndexMapper;
// UnlockLevel reads unlockLevel, not unlockCondition as in the shop, magic academy and weekly
// welfare tables.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "alliance_instance_name_"),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockLevel),
    Cell("Missions", &D::Missions, &M::missions),
};
}  // namespace alliance_instance_item

namespace alliance_team_chapter_item {
using D = AllianceTeamChapterItemData;
using M = AllianceTeamChapterIndexMapper;
// InstanceIds is a list of ints taken from one cell, so one chapter can refer to several
// instances.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "alliance_team_chapter_name_"),
    Cell("InstanceIds", &D::InstanceIds, &M::instanceIds),
};
}  // namespace alliance_team_chapter_item

}  // namespace ZarnGamePlay
