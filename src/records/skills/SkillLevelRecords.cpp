/*
 * Builds the skill level, friendship skill and challenge skill records by passing a table, an id
 * and a matching field tuple to ReadRecord, while the description record is put together in
 * memory.
 */
#include "records/skills/SkillLevelRecords.h"

#include "records/skills/SkillLevelFields.h"

#include "config/Configs.h"

#include <string>

namespace ZarnGamePlay {

using namespace skill_level_fields;

SkillLevelItem::SkillLevelItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::SkillLevel, id, kSkillLevel)) {}

namespace {

// The description's key, formed from the id alone.
std::shared_ptr<const SkillDescriptionItemData> DescriptionOf(int id) {
  auto data = std::make_shared<SkillDescriptionItemData>();
  data->ItemID = id;
  // The prefix comes from the field tuple, so it is spelled in one place; id 12 gives
  // "skill_description_descByLevel_12".
  data->DescByLevel = std::get<1>(kSkillDescription).prefix + std::to_string(id);
  return data;
}

}  // namespace

SkillDescriptionItem::SkillDescriptionItem(int id) : ValueRecord(DescriptionOf(id)) {}

FriendshipSkillItem::FriendshipSkillItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::FriendshipSkill, id, kFriendshipSkill)) {}

Team5pChallengeSkillItem::Team5pChallengeSkillItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::Team5pChallengeSkill, id, kTeam5pChallengeSkill)) {}

}  // namespace ZarnGamePlay
