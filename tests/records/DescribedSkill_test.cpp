// Skill descriptions filled from the records of the cache.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/skills/DescribedSkill.h"

#include "config/DescriptionFormatter.h"

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

class DescribedSkillTest : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    // Each row of descComCalParams starts with the number of the placeholder it fills, then names
    // the table and the id to read. Skill 1 so draws on four tables, its own included, while the
    // one row of skill 2 points at an effect that does not exist.
    LoadTables({
        {"skill_base",
         Json::array({Json{{"id", 1}, {"cdTime", 12}, {"cdTimeGrowRate", 0.5}, {"targetCount", 3},
                           {"descComCalParams", TextLists({{"1", "skill_base", "0", "7"},
                                                           {"2", "skill_effect", "20", "2"},
                                                           {"3", "buff_base", "30", "1", "0", "1", "1", "1", "1"},
                                                           {"4", "buff_base", "30", "6", "1"},
                                                           {"5", "skill_condition", "40", "2", "1"}})}},
                      Json{{"id", 2}, {"descComCalParams", TextLists({{"1", "skill_effect", "404", "1"}})}}})},
        {"skill_effect", Json::array({Json{{"id", 20}, {"effectDuration", 1.5}}})},
        {"buff_base", Json::array({Json{{"id", 30}, {"effects", FloatRows({{101, 0.5, 100, 0.05, 10}})},
                                        {"chance", Floats({0.5, 0.05})}}})},
        {"skill_condition", Json::array({Json{{"id", 40}, {"conditionValue", 0.155}}})},
    });
    LoadTexts({{"skill_base_desc_1", "cd {1}s, lasts {2}s, deals {3}, {4} chance, below {5}"}});
  }
};

TEST_F(DescribedSkillTest, FillsTheDescriptionFromTheRecordsAtTheLevel) {
  const SkillItem item = Cache().GetSkillItemByItemID(1);
  const DescribedSkill skill(item, 3, 0, 0);
  // At level 3 two steps of growth apply: the cooldown is 12 - 2 x 0.5 = 11, the damage 0.5 + 2 x
  // 0.05 = 60% plus 100 + 2 x 10 = 120, and the chance 0.5 + 2 x 0.05 = 60%. The duration 1.5 is
  // shown as 2 and 0.155 as 16%.
  EXPECT_EQ(DescriptionFormatter::Instance().SkillDescFormat(nullptr, skill, item->Description),
            "cd 11s, lasts 2s, deals 60%+120, 60% chance, below 16%");
  // The level given here wins over the 3 that the skill was made with, so the values are those
  // without growth.
  EXPECT_EQ(DescriptionFormatter::Instance().SkillDescFormat(nullptr, skill, item->Description, 1),
            "cd 12s, lasts 2s, deals 50%+100, 50% chance, below 16%");
}

TEST_F(DescribedSkillTest, ARecordThatTheTablesLackFailsTheDescription) {
  // Making the item and the skill must succeed, since it happens outside the expectation; the
  // missing effect is only noticed when the placeholder is filled.
  const DescribedSkill skill(Cache().GetSkillItemByItemID(2), 1, 0, 0);
  EXPECT_THROW((void)DescriptionFormatter::Instance().SkillDescFormatByDesc(nullptr, skill, "{1}", 1), RecordNotFound);
}

}  // namespace
