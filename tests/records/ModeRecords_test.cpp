// Records of the alliance and the game modes: what they derive from their cells.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/alliance/AllianceRecords.h"
#include "records/bosses/BossRecords.h"
#include "records/crusade/CrusadeRecords.h"
#include "records/teams/TeamRecords.h"

#include "platform/engine/Log.h"

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// Fixture with one set of rows shared by the tests below; most tables mix a regular row with rows
// for edge cases.
class ModeRecordsTest : public RecordTables {
protected:
  // The base class is set up first, before tables are loaded into what it prepares.
  void SetUp() override {
    RecordTables::SetUp();
    LoadTables({
        {"alliance_magic_academy",
         Json::array({Json{{"id", 1}, {"attr", FloatRows({{3, 100, 10, 0.5}, {9, 9, 9, 9}})}},
                      Json{{"id", 2}, {"attr", FloatRows({{3, 100, 10}})}}, Json{{"id", 3}}})},
        {"alliance_shop", Json::array({Json{{"id", 1}, {"discount", 0.85}}, Json{{"id", 2}, {"discount", 0.5}}})},
        {"alliance_task", Json::array({Json{{"id", 7}, {"panel", Ints({4, 5})}}})},
        {"boss_reward_item",
         Json::array({Json{{"id", 1}, {"items", Json{{"1001", 5}, {"1002", 3}}}}, Json{{"id", 2}},
                      Json{{"id", 3}, {"items", Json{{"gold", 5}}}}, Json{{"id", 4}, {"items", Json{{"1001", 2.5}}}}})},
        {"crusade_magic", Json::array({Json{{"id", 1}}, Json{{"id", 2}, {"effect", FloatRows({{2.0, 6, 1, 1}})}},
                                       Json{{"id", 3}, {"effect", FloatRows({{-1.7, 6, 1, 1}})}},
                                       Json{{"id", 4}, {"effect", FloatRows({{}})}}})},
        {"crusade_floor", Json::array({Json{{"id", 1}, {"attrBonus", Json{{"10", 0.5}}}}})},
        {"team_2p_instance", Json::array({Json{{"id", 5}, {"levels", Ints({1, 2})}}})},
        {"team_3p_instance", Json::array({Json{{"id", 5}}})},
        {"team_2p_chapter", Json::array({Json{{"id", 5}, {"instanceIds", Ints({8})}}})},
        {"team_5p_chapter", Json::array({Json{{"id", 5}, {"showReward", Ints({1, 2})}}})},
    });
    // Both team instance tables use the id 5, so the two different names show which table a record
    // was read from.
    LoadTexts({{"alliance_task_desc_7", "Do it"},
               {"alliance_task_btnText_7", "Go"},
               {"team_3p_instance_name_5", "Three"},
               {"team_2p_instance_name_5", "Two"}});
  }
};

// Magic 1 has the first row {3, 100, 10, 0.5}: the attribute, the value at level 1, and two
// numbers that set the growth. Level 2 adds 10 * 1.5 = 15, level 3 adds 40 in total, so growth is
// not linear. The second row, {9, 9, 9, 9}, must not affect the result.
TEST_F(ModeRecordsTest, AllianceMagicAttributeByLevel) {
  const AllianceMagicItem magic = Cache().GetAllianceMagicItemByItemID(1);
  struct Case {
    int level;
    float value;
  };
  for (const Case& c : {Case{1, 100.0f}, Case{2, 100.0f + 10.0f * 1.5f}, Case{3, 140.0f}}) {
    SCOPED_TRACE(c.level);
    const auto bonus = magic.AttributeAtLevel(c.level);
    // Guards the dereferences below, since the bonus is an optional.
    ASSERT_TRUE(bonus.has_value());
    EXPECT_EQ(bonus->attribute, 3);
    EXPECT_FLOAT_EQ(bonus->value, c.value);
  }
  // The capture starts after the regular cases, so the warning it finds comes from the two
  // requests below.
  zarn::engine::LogCapture log;
  // The record itself is built despite the short row; the missing number matters when the
  // attribute is asked for, and the answer is then empty instead of an exception.
  EXPECT_EQ(Cache().GetAllianceMagicItemByItemID(2).AttributeAtLevel(3), std::nullopt) << "a short first row";
  EXPECT_EQ(Cache().GetAllianceMagicItemByItemID(3).AttributeAtLevel(3), std::nullopt) << "no rows";
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "lacks its four numbers"));
}

// Discount is the cell times 100, so 0.85 becomes 85. For tasks, Desc holds the text key even
// though a text is loaded for it, while BtnText holds the looked-up text.
TEST_F(ModeRecordsTest, AllianceShopDiscountAndTaskTexts) {
  EXPECT_EQ(Cache().GetAllianceShopItemByItemID(1)->Discount, 85.0f);
  EXPECT_EQ(Cache().GetAllianceShopItemByItemID(2)->Discount, 50.0f);
  const AllianceTaskItem task = Cache().GetAllianceTaskItemByItemID(7);
  EXPECT_EQ(task->Desc, "alliance_task_desc_7") << "the key itself";
  EXPECT_EQ(task->BtnText, "Go");
  EXPECT_EQ(task->Panel, (std::vector<int>{4, 5}));
}

// Two record types read the same boss_reward_item rows. One turns the items object into pairs of
// integers, the other keeps it as a map with text keys, so they differ in which keys they accept.
TEST_F(ModeRecordsTest, BossRewardPairsAndMap) {
  const AllianceBossRewardItem pairs = Cache().GetAllianceBossRewardItemByItemID(1);
  EXPECT_EQ(pairs->Reward, (std::vector<std::vector<int>>{{1001, 5}, {1002, 3}}));
  const BossRewardItem map = Cache().GetBossRewardItemByItemID(1);
  ASSERT_EQ(map->Items.size(), 2u);
  EXPECT_EQ(*map->Items.Find("1001"), 5);
  EXPECT_EQ(*map->Items.Find("1002"), 3);

  EXPECT_TRUE(Cache().GetAllianceBossRewardItemByItemID(2)->Reward.empty());
  EXPECT_TRUE(Cache().GetBossRewardItemByItemID(2)->Items.empty());
  // Row 4 holds 2.5 for item 1001. The pair stays in the list with 0 as its count; it is neither
  // cut to 2 nor dropped.
  EXPECT_EQ(Cache().GetAllianceBossRewardItemByItemID(4)->Reward, (std::vector<std::vector<int>>{{1001, 0}}))
      << "a value that is not an integer reads as 0";

  const std::size_t held = Cache().CachedRecordCount();
  // The key "gold" cannot become an integer id, so the pair form fails.
  EXPECT_THROW((void)Cache().GetAllianceBossRewardItemByItemID(3), MalformedCell);
  // Asking twice shows that a failed build leaves nothing a later request could pick up.
  EXPECT_THROW((void)Cache().GetAllianceBossRewardItemByItemID(3), MalformedCell) << "and again";
  EXPECT_EQ(Cache().CachedRecordCount(), held);
  EXPECT_EQ(*Cache().GetBossRewardItemByItemID(3)->Items.Find("gold"), 5) << "the map keeps the key as text";
}

// EffectType is the first number of the first effect row, cut towards zero: -1.7 gives -1, where
// rounding down would give -2. Without a cell, or with an empty row, it is 0.
TEST_F(ModeRecordsTest, CrusadeMagicEffectTypeAndFloorBonus) {
  struct Case {
    int id;
    int effectType;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 2}, Case{3, -1}, Case{4, 0}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Cache().GetCrusadeMagicItemByItemId(c.id)->EffectType, c.effectType);
  }
  // The keys of the bonus stay text, so the lookup needs "10" and not the number.
  EXPECT_FLOAT_EQ(*Cache().GetCrusadeFloorItemByItemId(1)->Bonus.Find("10"), 0.5f);
}

// Repeated requests for a team instance must return equal handles, whereas chapters are compared
// by their contents. The handles need one more dereference than the other records, hence
// (*two)->Name.
TEST_F(ModeRecordsTest, TeamInstancesAreSharedAndChaptersAreCopies) {
  const auto two = Cache().GetTeamInstanceItemByItemId(5);
  EXPECT_EQ(Cache().GetTeamInstanceItemByItemId(5), two);
  EXPECT_EQ((*two)->Name, "Two");
  EXPECT_EQ((*two)->Levels, (std::vector<int>{1, 2}));
  // The row has no cell for this field, which then reads as an empty list.
  EXPECT_TRUE((*two)->Recommend.empty());
  // The same id 5 in another table must give another record, which the name confirms.
  const auto three = Cache().GetTeam3pInstanceItemByItemID(5);
  EXPECT_EQ(Cache().GetTeam3pInstanceItemByItemID(5), three);
  EXPECT_EQ((*three)->Name, "Three");

  const Team2pChapterItem a = Cache().GetTeam2pChapterItem(5);
  const Team2pChapterItem b = Cache().GetTeam2pChapterItem(5);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a->InstanceIds, b->InstanceIds);
  // The field is filled from the cell named showReward.
  EXPECT_EQ(Cache().GetTeam5pChapterItemByItemID(5)->DisplayRewards, (std::vector<int>{1, 2}));
}

}  // namespace
