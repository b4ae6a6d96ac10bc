/*
 * Lays out how equipment and suit rows fill their records, one namespace and one tuple for each
 * record. Property and column names often differ, so the pairing in each Cell is the place to look
 * when tracing a value back to its table. LocalText entries build on a key prefix instead of a
 * column, and Derived entries name no source, which leaves those properties to the code that
 * builds the record.
 */
#pragma once
// The field tables of the equipment records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/equipment/EquipmentRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace equipment_item {
using D = EquipmentItemData;
using M = EquipBaseIndexMapper;
// Icon, QualityList and StarList are Derived, so reading the columns named here does not fill
// them. EquipmentItem's lookups depend on the order of both lists: QualityList starts at quality 1
// and StarList at star 0.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Type", &D::Type, &M::type),
    LocalText("Name", &D::Name, "equip_base_name_"),
    Derived("Icon", &D::Icon),
    LocalText("Desc", &D::Desc, "equip_base_desc_"),
    Derived("QualityList", &D::QualityList),
    Derived("StarList", &D::StarList),
};
}  // namespace equipment_item

namespace equipment_quality_item {
using D = EquipmentQualityItemData;
using M = EquipQualityIndexMapper;
// Several properties are named more fully than their columns: CostCoin is coin, CriticalChance is
// crit and CriticalAttr is critAttribute. The prefix of ExtName contains a capital N, unlike the
// other prefixes here, and has to keep that spelling to match its text keys.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Quality", &D::Quality, &M::quality),
    LocalText("ExtName", &D::ExtName, "equip_quality_extendName_"),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockLevel),
    Cell("CostCoin", &D::CostCoin, &M::coin),
    Cell("CriticalChance", &D::CriticalChance, &M::crit),
    Cell("Materials", &D::Materials, &M::material),
    Cell("AttrBonus", &D::AttrBonus, &M::attributeBonus),
    Cell("CriticalAttr", &D::CriticalAttr, &M::critAttribute),
};
}  // namespace equipment_quality_item

namespace equipment_star_item {
using D = EquipmentStarItemData;
using M = EquipStarIndexMapper;
// CostCoin and Materials come from coin and material, as in the quality table, but through this
// table's own mapper; the mappers are not interchangeable, since each describes the columns of one
// table.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("StarLevel", &D::StarLevel, &M::starLevel),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockLevel),
    Cell("CostCoin", &D::CostCoin, &M::coin),
    Cell("GrowAttribute", &D::GrowAttribute, &M::growAttribute),
    Cell("Materials", &D::Materials, &M::material),
    Cell("ExtraAttribute", &D::ExtraAttribute, &M::extraAttribute),
};
}  // namespace equipment_star_item

namespace exclusive_equipment_item {
using D = ExclusiveEquipmentItemData;
using M = ExclusiveEquipmentIndexMapper;
// The only tuple here with an Id entry; the other equipment and suit records read ItemID from an
// id column.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("SkillContent", &D::SkillContent, &M::skillContent),
};
}  // namespace exclusive_equipment_item

namespace suit_item {
using D = SuitItemData;
using M = SuitBaseIndexMapper;
// The number in a piece column is one less than the count of pieces in the property name: two
// pieces read pieceAttr1, four read pieceAttr3 and six read pieceAttr5. Name is found by text key,
// whereas Desc is taken from the effectDesc column.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    LocalText("Name", &D::Name, "suit_base_name_"),
    Cell("SuitBase", &D::SuitBase, &M::suit_part),
    Cell("TwoPieceAttr", &D::TwoPieceAttr, &M::pieceAttr1),
    Cell("FourPieceAttr", &D::FourPieceAttr, &M::pieceAttr3),
    Cell("SixPieceAttr", &D::SixPieceAttr, &M::pieceAttr5),
    Cell("AttrForAll", &D::AttrForAll, &M::attr_for_all),
    Cell("Desc", &D::Desc, &M::effectDesc),
    Cell("Type", &D::Type, &M::type),
    Cell("HeroID", &D::HeroID, &M::heroId),
    Cell("Quality", &D::Quality, &M::quality),
    Cell("SortID", &D::SortID, &M::sortId),
    Cell("BattlePoint", &D::BattlePoint, &M::battlePoint),
};
}  // namespace suit_item

namespace suit_part_item {
using D = SuitPartItemData;
using M = SuitPartIndexMapper;
// The four attribute grades follow the column numbers from 0 upward: Normal is extraAttr0, Good is
// extraAttr1, Great is extraAttr2 and Perfect is extraAttr3. Changing the order of the columns
// would shift the grades without any error from the compiler.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Type", &D::Type, &M::type),
    Cell("Attribute", &D::Attribute, &M::attr),
    Cell("Level", &D::Level, &M::level),
    Cell("DressLevel", &D::DressLevel, &M::dressLevel),
    Cell("Crit", &D::Crit, &M::crit),
    Cell("NormalAttribute", &D::NormalAttribute, &M::extraAttr0),
    Cell("GoodAttribute", &D::GoodAttribute, &M::extraAttr1),
    Cell("GreatAttribute", &D::GreatAttribute, &M::extraAttr2),
    Cell("PerfectAttribute", &D::PerfectAttribute, &M::extraAttr3),
    Cell("PieceItem", &D::PieceItem, &M::pieceItem),
    Cell("ResolveItem", &D::ResolveItem, &M::resolveItem),
    Cell("SuitId", &D::SuitId, &M::suitId),
};
}  // namespace suit_part_item

namespace suit_over_limit_item {
using D = SuitOverLimitItemData;
using M = SuitOverLimitIndexMapper;
// Each of the six positions has its own member and column, with equal numbers on both sides,
// counted from 1. Code that holds a position counted from 0 has to add one before it picks a
// property.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("LevelNeed", &D::LevelNeed, &M::levelNeed),
    Cell("LevelTopLimit", &D::LevelTopLimit, &M::levelTopLimit),
    Cell("Pos1UseItem", &D::Pos1UseItem, &M::pos1UseItem),
    Cell("Pos2UseItem", &D::Pos2UseItem, &M::pos2UseItem),
    Cell("Pos3UseItem", &D::Pos3UseItem, &M::pos3UseItem),
    Cell("Pos4UseItem", &D::Pos4UseItem, &M::pos4UseItem),
    Cell("Pos5UseItem", &D::Pos5UseItem, &M::pos5UseItem),
    Cell("Pos6UseItem", &D::Pos6UseItem, &M::pos6UseItem),
    Cell("PlayerLevelNeed", &D::PlayerLevelNeed, &M::playerLevelNeed),
    Cell("ItemLevelNeed", &D::ItemLevelNeed, &M::itemLevelNeed),
    Cell("ItemQualityNeed", &D::ItemQualityNeed, &M::itemQualityNeed),
};
}  // namespace suit_over_limit_item

namespace suit_level_item {
using D = SuitLevelItemData;
using M = SuitLevelIndexMapper;
// Uses the same six position names as the over limit table but reads them from the level table, so
// equal property names do not mean equal values.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Pos1UseItem", &D::Pos1UseItem, &M::pos1UseItem),
    Cell("Pos2UseItem", &D::Pos2UseItem, &M::pos2UseItem),
    Cell("Pos3UseItem", &D::Pos3UseItem, &M::pos3UseItem),
    Cell("Pos4UseItem", &D::Pos4UseItem, &M::pos4UseItem),
    Cell("Pos5UseItem", &D::Pos5UseItem, &M::pos5UseItem),
    Cell("Pos6UseItem", &D::Pos6UseItem, &M::pos6UseItem),
};
}  // namespace suit_level_item

namespace suit_star_item {
using D = SuitStarItemData;
using M = SuitStarIndexMapper;
// AttrPercent and AttrValue are separate columns, and the tuple does not combine them; how they
// work together is left to the users of the record.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("AttrPercent", &D::AttrPercent, &M::attrPercent),
    Cell("SuccessChance", &D::SuccessChance, &M::successChance),
    Cell("UseItem", &D::UseItem, &M::useItem),
    Cell("AttrValue", &D::AttrValue, &M::attrValue),
};
}  // namespace suit_star_item

namespace suit_part_piece_item {
using D = SuitPartPieceItemData;
using M = SuitPartPieceIndexMapper;
// The property is spelled SuitID here but SuitId in suit_part_item, though both columns are
// suitId; a lookup by property name has to use the right spelling for each record.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("ResolveItem", &D::ResolveItem, &M::resolveItem),
    Cell("SuitID", &D::SuitID, &M::suitId),
};
}  // namespace suit_part_piece_item

}  // namespace ZarnGamePlay
