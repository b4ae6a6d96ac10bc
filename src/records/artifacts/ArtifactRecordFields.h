/*
 * Describes, as compile-time data, how the properties of the artifact and holy-stone records are
 * filled. Each record has its own namespace, which lets the short aliases and the name kFields
 * repeat without clashing. An entry ties a property name to a data member and, for a cell, to a
 * member of the table's index mapper. The record constructors hand these tuples to ReadRecord;
 * entries marked Derived name no source and are filled by a callback that the constructor passes
 * along. The tuples are inline constexpr, so several source files can include them and still share
 * one definition.
 */
#pragma once
// The field tables of the artifact records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/artifacts/ArtifactRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace artifact_item {
using D = ArtifactItemData;
using M = ArtifactItemIndexMapper;
// The entries differ in type, hence a tuple and not an array. A misspelt member pointer fails to
// compile, but the quoted name is plain text that must be kept in step by hand. Name and Desc take
// a text key prefix in place of a mapper member.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "artifact_item_name_"),
    LocalText("Desc", &D::Desc, "artifact_item_desc_"),
    Cell("Icon", &D::Icon, &M::icon),
    Cell("RoundIcon", &D::RoundIcon, &M::roundIcon),
    Cell("Texture", &D::Texture, &M::texture),
    Cell("EvolutionIcon", &D::EvolutionIcon, &M::evolutionIcon),
    Cell("EvolutionAvatar", &D::EvolutionAvatar, &M::evolutionAvatar),
    Cell("Quality", &D::Quality, &M::quality),
    Cell("LevelLimit", &D::LevelLimit, &M::levelLimit),
    Cell("UnlockCondition", &D::UnlockCondition, &M::unlockCondition),
    Cell("Consume", &D::Consume, &M::consume),
    Cell("Star", &D::Star, &M::star),
    Cell("Skill", &D::Skill, &M::skill),
    Cell("Evolution", &D::Evolution, &M::evolution),
    Cell("SkillDisplay1", &D::SkillDisplay1, &M::skillDisplay1),
    Cell("SkillDisplay2", &D::SkillDisplay2, &M::skillDisplay2),
    Cell("Attribute1", &D::Attribute1, &M::attribute1),
    Cell("PosParam", &D::PosParam, &M::posParam),
};
}  // namespace artifact_item

namespace artifact_star_item {
using D = ArtifactStarItemData;
using M = ArtifactStarIndexMapper;
// The property names spell the number out while the mapper uses digits, so StrengthOne pairs with
// strength1; a swapped pair would still compile because the four share one type.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("StrengthOne", &D::StrengthOne, &M::strength1),
    Cell("StrengthTwo", &D::StrengthTwo, &M::strength2),
    Cell("StrengthThree", &D::StrengthThree, &M::strength3),
    Cell("StrengthFour", &D::StrengthFour, &M::strength4),
    Cell("Consume", &D::Consume, &M::consume),
    Cell("Attribute", &D::Attribute, &M::attribute),
};
}  // namespace artifact_star_item

namespace artifact_condition_item {
using D = ArtifactConditionItemData;
using M = ArtifactConditionIndexMapper;
// Desc comes from a text key prefix, whereas Type and Condition come from the table's cells.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Desc", &D::Desc, "artifact_condition_desc_"),
    Cell("Type", &D::Type, &M::type),
    Cell("Condition", &D::Condition, &M::condition),
};
}  // namespace artifact_condition_item

namespace holy_stone_group_item {
using D = HolyStoneGroupItemData;
using M = StoneGroupIndexMapper;
// Desc is a cell here, unlike in the artifact tables, because it holds a list of strings.
// EffectList has no column: the HolyStoneGroupItem constructor assembles it from Effect1 to
// Effect4, so those four entries must stay.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "stone_group_name_"),
    Cell("Icon", &D::Icon, &M::icon),
    Cell("Type", &D::Type, &M::type),
    Cell("Effect1", &D::Effect1, &M::effect1),
    Cell("Effect2", &D::Effect2, &M::effect2),
    Cell("Effect3", &D::Effect3, &M::effect3),
    Cell("Effect4", &D::Effect4, &M::effect4),
    Cell("DisplayAttribute", &D::DisplayAttribute, &M::displayAttribute),
    Cell("Desc", &D::Desc, &M::desc),
    Derived("EffectList", &D::EffectList),
};
}  // namespace holy_stone_group_item

namespace holy_stone_unit_item {
using D = HolyStoneUnitItemData;
using M = StoneUnitIndexMapper;
// StoneGroupItem has no column; the constructor looks it up from GroupID, so dropping the GroupID
// entry would leave the lookup with id 0.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("GroupID", &D::GroupID, &M::groupId),
    Cell("Quality", &D::Quality, &M::quality),
    Cell("Resolve", &D::Resolve, &M::resolve),
    Cell("CoinRate", &D::CoinRate, &M::coinRate),
    Cell("BaseAttribute", &D::BaseAttribute, &M::baseAttr),
    Derived("StoneGroupItem", &D::StoneGroupItem),
};
}  // namespace holy_stone_unit_item

namespace holy_stone_extra_attribute_item {
using D = HolyStoneExtraAttributeItemData;
using M = StoneAttrIndexMapper;
// Value is the only float of the four; the others are ints.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("AttributeID", &D::AttributeID, &M::attrId),
    Cell("Value", &D::Value, &M::value),
    Cell("MaxLevel", &D::MaxLevel, &M::maxLevel),
};
}  // namespace holy_stone_extra_attribute_item

namespace holy_stone_upgrade_item {
using D = HolyStoneUpgradeItemData;
using M = StoneUpgradeIndexMapper;
// Both cells are int lists, so crossing upgradeXp and materialXp would compile and silently swap
// them.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("UpgradeEXP", &D::UpgradeEXP, &M::upgradeXp),
    Cell("MaterialEXP", &D::MaterialEXP, &M::materialXp),
};
}  // namespace holy_stone_upgrade_item

}  // namespace ZarnGamePlay
