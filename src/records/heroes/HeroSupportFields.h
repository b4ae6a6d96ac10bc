/*
 * Describes, as compile-time tuples, where each property of the support records comes from. An
 * entry joins a property name and a data member with a source: a column for Cell, a key prefix for
 * TextKey and LocalText, and neither for Id. ReadRecord takes a table to fill a data struct, and
 * the script bindings go over the same table, so one entry serves both sides. The tuples are
 * inline, so the sources that include them share one object per table.
 */
#pragma once
// The field tables of the hero strategy, support, hieron, talent and
// recommendation records, read by the records and walked by their script
// bindings.
#include "records/FieldTable.h"
#include "records/heroes/HeroSupportRecords.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay::hero_support_fields {

// Columns are given by address, not by number, so the index is looked up when a row is read. Desc
// holds a text key rather than finished text, which is why it uses TextKey and not LocalText.
inline constexpr std::tuple kHeroStrategy{
    Id("ItemID", &HeroStrategyItemData::ItemID),
    Cell("HeroID", &HeroStrategyItemData::HeroID, &HeroStrategyIndexMapper::heroId),
    Cell("Type", &HeroStrategyItemData::Type, &HeroStrategyIndexMapper::type),
    Cell("Progress", &HeroStrategyItemData::Progress, &HeroStrategyIndexMapper::progress),
    Cell("ConditionID", &HeroStrategyItemData::ConditionID, &HeroStrategyIndexMapper::conditionId),
    Cell("SortID", &HeroStrategyItemData::SortID, &HeroStrategyIndexMapper::sortId),
    TextKey("Desc", &HeroStrategyItemData::Desc, "hero_strategy_desc_"),
    Cell("JumpType", &HeroStrategyItemData::JumpType, &HeroStrategyIndexMapper::jumpType),
    Cell("BoxReward", &HeroStrategyItemData::BoxReward, &HeroStrategyIndexMapper::boxReward),
};

// ItemID comes from the id column here, whereas the strategy table uses Id, which names no column.
inline constexpr std::tuple kHeroSupport{
    Cell("ItemID", &HeroSupportItemData::ItemID, &HeroSupportIndexMapper::id),
    Cell("AttributeRatio", &HeroSupportItemData::AttributeRatio, &HeroSupportIndexMapper::attributeRatio),
    Cell("UnlockLevel", &HeroSupportItemData::UnlockLevel, &HeroSupportIndexMapper::unlockLevel),
    Cell("ProfessionType", &HeroSupportItemData::ProfessionType, &HeroSupportIndexMapper::professionType),
    Cell("BaseAttr", &HeroSupportItemData::BaseAttr, &HeroSupportIndexMapper::baseAttr),
    Cell("ExtraAttr", &HeroSupportItemData::ExtraAttr, &HeroSupportIndexMapper::extraAttr),
    Cell("UnlockCondition", &HeroSupportItemData::UnlockCondition, &HeroSupportIndexMapper::unlockCondition),
};

// Attrs is read as rows of float, so the whole-number parts of a row, such as the attribute index,
// arrive as floats too.
inline constexpr std::tuple kHeroHieron{
    Cell("ItemID", &HeroHieronItemData::ItemID, &HeroHieronIndexMapper::id),
    Cell("Heros", &HeroHieronItemData::Heros, &HeroHieronIndexMapper::heros),
    Cell("Attrs", &HeroHieronItemData::Attrs, &HeroHieronIndexMapper::attrs),
};

// Level is a list while XP is a single number; the member's type decides the form in which the
// cell must be read.
inline constexpr std::tuple kHieronLevel{
    Cell("ItemID", &HieronLevelItemData::ItemID, &HieronLevelIndexMapper::id),
    Cell("XP", &HieronLevelItemData::XP, &HieronLevelIndexMapper::xp),
    Cell("Level", &HieronLevelItemData::Level, &HieronLevelIndexMapper::level),
    Cell("Attr", &HieronLevelItemData::Attr, &HieronLevelIndexMapper::attr),
};

// Two properties differ in name from their columns: Material reads materialCounts and Relative
// reads relativeTalent. Name and Desc use different kinds of entry, so Desc remains a key.
inline constexpr std::tuple kTalent{
    Cell("ItemID", &TalentItemData::ItemID, &HeroTalentIndexMapper::id),
    LocalText("Name", &TalentItemData::Name, "hero_talent_name_"),
    Cell("Icon", &TalentItemData::Icon, &HeroTalentIndexMapper::icon),
    TextKey("Desc", &TalentItemData::Desc, "hero_talent_talentDesc_"),
    Cell("MaxLevel", &TalentItemData::MaxLevel, &HeroTalentIndexMapper::maxLevel),
    Cell("Material", &TalentItemData::Material, &HeroTalentIndexMapper::materialCounts),
    Cell("Relative", &TalentItemData::Relative, &HeroTalentIndexMapper::relativeTalent),
    Cell("RequireLevel", &TalentItemData::RequireLevel, &HeroTalentIndexMapper::requireLevel),
    Cell("Effect", &TalentItemData::Effect, &HeroTalentIndexMapper::effect),
    Cell("BattlePoint", &TalentItemData::BattlePoint, &HeroTalentIndexMapper::battlePoint),
};

inline constexpr std::tuple kRecommendHero{
    Id("ItemID", &RecommendHeroItemData::ItemID),
    LocalText("Desc", &RecommendHeroItemData::Desc, "recommend_hero_desc_"),
    Cell("Effects", &RecommendHeroItemData::Effects, &RecommendHeroIndexMapper::effects),
    Cell("CID", &RecommendHeroItemData::CID, &RecommendHeroIndexMapper::cid),
};

// Formation is the only property here with a column; the three texts are found by prefix.
inline constexpr std::tuple kRecommendFormation{
    Id("ItemID", &RecommendFormationItemData::ItemID),
    LocalText("Name", &RecommendFormationItemData::Name, "recommend_formation_name_"),
    LocalText("Introduce", &RecommendFormationItemData::Introduce, "recommend_formation_introduce_"),
    Cell("Formation", &RecommendFormationItemData::Formation, &RecommendFormationIndexMapper::formation),
    LocalText("Details", &RecommendFormationItemData::Details, "recommend_formation_details_"),
};

}  // namespace ZarnGamePlay::hero_support_fields
