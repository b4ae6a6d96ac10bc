/*
 * Declares compile-time tuples that tie each property of a record to its source: a column of the
 * table's index mapper, a text prefix, or the record id itself. Each entry pairs the property's
 * name with a pointer to the data member, so a renamed member stops the build here. The tuples are
 * inline, so the files that include this header share one definition of each.
 */
#pragma once
// The field tables of the skill level, description, friendship skill and
// five-player challenge skill records, read by the records and walked by their
// script bindings.
#include "records/FieldTable.h"
#include "records/skills/SkillLevelRecords.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay::skill_level_fields {

// The id is read from its own column here, while the other tables in this header use Id, which
// names no column.
inline constexpr std::tuple kSkillLevel{
    Cell("ItemID", &SkillLevelItemData::ItemID, &SkillLevelIndexMapper::id),
    Cell("Cost1", &SkillLevelItemData::Cost1, &SkillLevelIndexMapper::cost1),
    Cell("Cost2", &SkillLevelItemData::Cost2, &SkillLevelIndexMapper::cost2),
    Cell("Cost3", &SkillLevelItemData::Cost3, &SkillLevelIndexMapper::cost3),
    Cell("Cost4", &SkillLevelItemData::Cost4, &SkillLevelIndexMapper::cost4),
    Cell("Cost5", &SkillLevelItemData::Cost5, &SkillLevelIndexMapper::cost5),
};

// The text key entry must stay second: DescriptionOf takes its prefix with std::get<1>, so an
// entry put before it would shift that lookup.
inline constexpr std::tuple kSkillDescription{
    Id("ItemID", &SkillDescriptionItemData::ItemID),
    TextKey("DescByLevel", &SkillDescriptionItemData::DescByLevel, "skill_description_descByLevel_"),
};

inline constexpr std::tuple kFriendshipSkill{
    Id("ItemID", &FriendshipSkillItemData::ItemID),
    LocalText("Name", &FriendshipSkillItemData::Name, "friendship_skill_name_"),
    LocalText("Desc", &FriendshipSkillItemData::Desc, "friendship_skill_desc_"),
    Cell("Icon", &FriendshipSkillItemData::Icon, &FriendshipSkillIndexMapper::icon),
    Cell("UnlockTalentLevel", &FriendshipSkillItemData::UnlockTalentLevel,
         &FriendshipSkillIndexMapper::unlockTalentLevel),
    Cell("UnlockCondition", &FriendshipSkillItemData::UnlockCondition, &FriendshipSkillIndexMapper::unlockCondition),
    Cell("Effect", &FriendshipSkillItemData::Effect, &FriendshipSkillIndexMapper::effect),
};

// SkillData comes from the column called data; the two names differ.
inline constexpr std::tuple kTeam5pChallengeSkill{
    Id("ItemID", &Team5pChallengeSkillItemData::ItemID),
    Cell("SkillData", &Team5pChallengeSkillItemData::SkillData, &Team5pChallengeSkillIndexMapper::data),
};

}  // namespace ZarnGamePlay::skill_level_fields
