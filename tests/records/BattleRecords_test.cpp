// The special rules of the skill level, presentation and mode buff records.
#include "RecordTables.h"

#include "records/buffs/ModeBuffRecords.h"
#include "records/presentation/PresentationRecords.h"
#include "records/skills/SkillLevelRecords.h"

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

TEST_F(RecordTables, DirectReadsWithTheirOwnRules) {
  // Story 2 and the training and friendship rows lack the cells under test, to show what a record
  // holds when its table says nothing.
  LoadTables({
      {"story_base", Json::array({Json{{"id", 1}, {"url", "Intro"}, {"canSkip", 1}}, Json{{"id", 2}}})},
      {"item_fly_to_ui", Json::array({Json{{"id", 1}, {"flyTargetType", 5}, {"icon", "fx/coin"}}})},
      {"revive_buff", Json::array({Json{{"id", 1}, {"desc", "revive_buff_desc_1"}}})},
      {"training_buff", Json::array({Json{{"id", 1}, {"type", "attack"}}})},
      {"friendship_skill", Json::array({Json{{"id", 1}}})},
  });
  // Both texts exist, so the description below stays a key because it is not looked up, not
  // because its text is absent.
  LoadTexts({{"revive_buff_name_1", "Second wind"}, {"revive_buff_desc_1", "not used"}});

  EXPECT_EQ(Cache().GetStoryItemByItemID(1)->TemplateURL, "ZarnTemplates/Story/Intro");
  EXPECT_EQ(Cache().GetStoryItemByItemID(1)->IsCanSkip, 1);
  // The path is a fixed folder plus the url cell; without the cell only the folder remains.
  EXPECT_EQ(Cache().GetStoryItemByItemID(2)->TemplateURL, "ZarnTemplates/Story/");
  EXPECT_EQ(static_cast<int>(Cache().GetFlyToUIItemByItemID(1)->FlyTargetType), 5) << "taken unchecked";
  EXPECT_EQ(Cache().GetReviveBuffItemByItemID(1)->Name, "Second wind");
  EXPECT_EQ(Cache().GetReviveBuffItemByItemID(1)->Desc, "revive_buff_desc_1") << "as stored, not localised";
  EXPECT_TRUE(Cache().GetTrainingBuffItemByItemID(1)->Effect.empty());
  EXPECT_TRUE(Cache().GetFriendshipSkillItemByItemID(1)->Effect.empty());

  // Taken after the reads above so that only the description counts: two requests for id 5 add one
  // record, as the second finds the first in the cache.
  const std::size_t before = Cache().CachedRecordCount();
  // No skill description table is loaded; the value is a text key ending in the id.
  EXPECT_EQ(Cache().GetSkillDescriptionItemByItemID(5)->DescByLevel, "skill_description_descByLevel_5")
      << "whatever the tables hold";
  EXPECT_EQ(Cache().GetSkillDescriptionItemByItemID(5)->ItemID, 5);
  EXPECT_EQ(Cache().CachedRecordCount(), before + 1);
}

}  // namespace
