/*
 * Maps the properties of the item records to their sources, one tuple per record. Each tuple sits
 * in a namespace of its own, where D and M stand for the data struct and the column mapper, so
 * every table can be called kFields without clashing. Cell entries point to a column, LocalText
 * entries give a key prefix, and Id and Derived entries name neither. Since records and script
 * bindings share the tables, changing an entry affects both.
 */
#pragma once
// The field tables of the item records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/items/ItemRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace consumable_item {
using D = ConsumableItemData;
using M = ItemConsumableIndexMapper;
// Type is read straight into the member, so its codes must match the enumerators of
// ConsumableType.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Value", &D::Value, &M::value),
    Cell("Type", &D::Type, &M::type),
};
}  // namespace consumable_item

namespace item_item {
using D = ItemItemData;
using M = ItemBaseIndexMapper;
// Icon and Consumable are Derived: they have no column, so reading cells cannot supply them and
// they have to be set outside this table. They are still listed, at their place in the record's
// order, so that a walk over the table meets them.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "item_base_name_"),
    LocalText("Desc", &D::Desc, "item_base_desc_"),
    Cell("FuncDesc", &D::FuncDesc, &M::funcDesc),
    Derived("Icon", &D::Icon),
    Cell("Price", &D::Price, &M::price),
    Cell("Type", &D::Type, &M::type),
    Cell("Quality", &D::Quality, &M::quality),
    Cell("SortID", &D::SortID, &M::sortId),
    Cell("Alliance", &D::Alliance, &M::alliance),
    Cell("Wish", &D::Wish, &M::wish),
    Cell("DropLevel", &D::DropLevel, &M::dropLevel),
    Cell("DropZone", &D::DropZone, &M::dropZone),
    Cell("GetWay", &D::GetWay, &M::getWay),
    Cell("Shop", &D::Shop, &M::shop),
    Cell("CanUse", &D::CanUse, &M::canUse),
    Derived("Consumable", &D::Consumable),
};
}  // namespace item_item

namespace item_box_item {
using D = ItemBoxItemData;
using M = ItemBoxIndexMapper;
// All three ways of listing contents, BaseItem, ChooseItem and RandomItem, are read whatever the
// Type of the box, as is WeightItem; the table makes no choice between them.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Type", &D::Type, &M::type),
    Cell("BaseItem", &D::BaseItem, &M::baseItem),
    Cell("ChooseItem", &D::ChooseItem, &M::chooseItem),
    Cell("RandomItem", &D::RandomItem, &M::randomItem),
    Cell("WeightItem", &D::WeightItem, &M::weightItem),
};
}  // namespace item_box_item

namespace item_hero_item {
using D = ItemHeroItemData;
using M = ItemHeroIndexMapper;
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("HeroId", &D::HeroId, &M::heroId),
};
}  // namespace item_hero_item

namespace item_skin_item {
using D = ItemSkinItemData;
using M = ItemSkinIndexMapper;
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("SkinId", &D::SkinId, &M::skinId),
};
}  // namespace item_skin_item

namespace item_donate_item {
using D = ItemDonateItemData;
using M = ItemDonateIndexMapper;
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("ApplyCount", &D::ApplyCount, &M::applyCount),
    Cell("DonateCount", &D::DonateCount, &M::donateCount),
};
}  // namespace item_donate_item

namespace item_wish_item {
using D = ItemWishItemData;
using M = ItemWishIndexMapper;
// The first number of a wish or donation record is ApplyCount in both tables, but the second
// differs: GiveCount here, DonateCount there. Code written for one record does not fit the other.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("ApplyCount", &D::ApplyCount, &M::applyCount),
    Cell("GiveCount", &D::GiveCount, &M::giveCount),
    Cell("Intimacy1", &D::Intimacy1, &M::intimacy1),
    Cell("Intimacy2", &D::Intimacy2, &M::intimacy2),
};
}  // namespace item_wish_item

namespace item_compose_item {
using D = ItemComposeItemData;
using M = ItemComposeIndexMapper;
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Condition", &D::Condition, &M::condition),
};
}  // namespace item_compose_item

namespace item_drop_bonus_item {
using D = ItemDropBonusItemData;
using M = ItemDropBonusIndexMapper;
// The property names are spelled Bouns while the columns are spelled bonus. The quoted string must
// stay in step with whatever refers to the property by name, so correcting it is not a local
// change.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("BounsItem", &D::BounsItem, &M::bonusItem),
    Cell("BounsValue", &D::BounsValue, &M::bonusValue),
};
}  // namespace item_drop_bonus_item

namespace recipe_item {
using D = RecipeItemData;
using M = ItemRecipeIndexMapper;
// Proficiency and ProficiencyNeed come from separate columns with similar names; swapping the two
// mappers could go unnoticed by the compiler if the members share a type.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    LocalText("Name", &D::Name, "item_recipe_name_"),
    Cell("Grade", &D::Grade, &M::grade),
    Cell("Type", &D::Type, &M::type),
    Cell("SpendTime", &D::SpendTime, &M::spendTime),
    Cell("HeroLimit", &D::HeroLimit, &M::heroLimit),
    Cell("Proficiency", &D::Proficiency, &M::proficiency),
    Cell("ProficiencyNeed", &D::ProficiencyNeed, &M::proficiencyNeed),
    Cell("Rare", &D::Rare, &M::rare),
    Cell("Condition", &D::Condition, &M::condition),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace recipe_item

}  // namespace ZarnGamePlay
