/*
 * Ties each property of the mode buff records to a data member and to the source of its value, in
 * one compile-time tuple per record. A Cell entry points at a column member of the index mapper, a
 * LocalText entry gives a text key prefix instead, and an Id entry names no column. The tuples are
 * inline, so several source files can include the header and still share one definition.
 */
#pragma once
// The field tables of the mode buff records, read by the records and walked by
// their script bindings.
#include "records/FieldTable.h"
#include "records/buffs/ModeBuffRecords.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay::mode_buff_fields {

inline constexpr std::tuple kCrusadeBuff{
    Id("Id", &CrusadeBuffItemData::Id),
    Cell("Type", &CrusadeBuffItemData::Type, &CrusadeBuffIndexMapper::type),
    Cell("Bonus", &CrusadeBuffItemData::Bonus, &CrusadeBuffIndexMapper::bonus),
    Cell("Icon", &CrusadeBuffItemData::Icon, &CrusadeBuffIndexMapper::icon),
    LocalText("Name", &CrusadeBuffItemData::Name, "crusade_buff_name_"),
    LocalText("Desc", &CrusadeBuffItemData::Desc, "crusade_buff_desc_"),
};

// The map of bonuses is called Attr here and comes from the attr column; crusade and revive buffs
// call theirs Bonus.
inline constexpr std::tuple kRaceBuff{
    Id("ItemID", &RaceBuffItemData::ItemID),
    Cell("Type", &RaceBuffItemData::Type, &RaceBuffIndexMapper::type),
    Cell("Attr", &RaceBuffItemData::Attr, &RaceBuffIndexMapper::attr),
    Cell("Icon", &RaceBuffItemData::Icon, &RaceBuffIndexMapper::icon),
    LocalText("Name", &RaceBuffItemData::Name, "race_buff_name_"),
    LocalText("Desc", &RaceBuffItemData::Desc, "race_buff_desc_"),
};

// Name goes through a text key but Desc is bound to a column, so the two properties take their
// text from different sources.
inline constexpr std::tuple kReviveBuff{
    Id("Id", &ReviveBuffItemData::Id),
    Cell("Type", &ReviveBuffItemData::Type, &ReviveBuffIndexMapper::type),
    Cell("Bonus", &ReviveBuffItemData::Bonus, &ReviveBuffIndexMapper::bonus),
    Cell("Icon", &ReviveBuffItemData::Icon, &ReviveBuffIndexMapper::icon),
    LocalText("Name", &ReviveBuffItemData::Name, "revive_buff_name_"),
    Cell("Desc", &ReviveBuffItemData::Desc, &ReviveBuffIndexMapper::desc),
};

// Type is a string here, while the other mode buffs hold it as an int, so code shared between them
// cannot treat it alike.
inline constexpr std::tuple kTrainingBuff{
    Cell("ItemID", &TrainingBuffItemData::ItemID, &TrainingBuffIndexMapper::id),
    Cell("Price", &TrainingBuffItemData::Price, &TrainingBuffIndexMapper::price),
    Cell("Type", &TrainingBuffItemData::Type, &TrainingBuffIndexMapper::type),
    Cell("Desc", &TrainingBuffItemData::Desc, &TrainingBuffIndexMapper::desc),
    Cell("Effect", &TrainingBuffItemData::Effect, &TrainingBuffIndexMapper::effect),
};

// Effect holds rows of numbers, not a keyed map as in kTrainingBuff.
inline constexpr std::tuple kDifficultyAura{
    Id("Id", &DifficultyAuraItemData::Id),
    Cell("Type", &DifficultyAuraItemData::Type, &DifficultyAuraIndexMapper::type),
    Cell("Icon", &DifficultyAuraItemData::Icon, &DifficultyAuraIndexMapper::icon),
    LocalText("Des", &DifficultyAuraItemData::Des, "difficulty_aura_des_"),
    LocalText("Name", &DifficultyAuraItemData::Name, "difficulty_aura_name_"),
    Cell("Effect", &DifficultyAuraItemData::Effect, &DifficultyAuraIndexMapper::effect),
    Cell("EffectTargetType", &DifficultyAuraItemData::EffectTargetType, &DifficultyAuraIndexMapper::effectTargetType),
};

}  // namespace ZarnGamePlay::mode_buff_fields
