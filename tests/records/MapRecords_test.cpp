// The map enemy, battle rule, task and endless stage records.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/maps/MapEnemyRecords.h"
#include "records/maps/MapProgressRecords.h"

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// The first number of a plots row is the key and the rest is its list: {3001, 11, 12} gives 3001
// with {11, 12}, {3002} gives an empty list, and the empty row is skipped.
TEST_F(RecordTables, MapEnemiesAndTheirPlots) {
  LoadTables(
      {{"map_monster",
        Json::array({Json{{"id", 1}, {"plots", IntRows({{3001, 11, 12}, {3002}, {}})}, {"bossIntroduceUrl", "intro/1"}},
                     Json{{"id", 2}, {"scalingSize", 0.8}, {"initialHPPercent", 0.5}},
                     Json{{"id", 3}, {"plots", IntRows({{3001}, {3001, 4}})}}})}});
  const MapEnemyItem enemy = Cache().GetMapEnemyItemByItemID(1);
  // Enemy 1 has neither a scalingSize nor an initialHPPercent cell, so both fall back to 1.
  EXPECT_EQ(enemy->ScalingSize, 1.0f);
  EXPECT_EQ(enemy->InitialHPPercent, 1.0f);
  EXPECT_EQ(enemy->BossIntroduceUrl, "intro/1");
  // Stops the test before the pointer is dereferenced.
  ASSERT_NE(enemy.PlotDic, nullptr);
  EXPECT_EQ(*enemy.PlotDic, (PlotMap{{3001, {11, 12}}, {3002, {}}}));

  const MapEnemyItem plain = Cache().GetMapEnemyItemByItemID(2);
  EXPECT_EQ(plain->ScalingSize, 0.8f);
  EXPECT_EQ(plain->InitialHPPercent, 0.5f);
  EXPECT_FALSE(plain->BossIntroduceUrl.has_value()) << "an empty url is none";
  // A built enemy without plots has an empty map, while a default-constructed one, checked at the
  // end, has a null pointer. Code that handles both must test the pointer first.
  EXPECT_TRUE(plain.PlotDic->empty());

  const std::size_t before = Cache().CachedRecordCount();
  // Enemy 3 lists the key 3001 twice. The second row neither replaces nor extends the first; the
  // whole record fails and nothing is cached.
  EXPECT_THROW((void)Cache().GetMapEnemyItemByItemID(3), TableDuplicateKey);
  EXPECT_EQ(Cache().CachedRecordCount(), before);
  EXPECT_EQ(MapEnemyItem().PlotDic, nullptr);
}

// The two text keys are built differently: map_task_desc12 has no underscore before the id,
// battle_star_rule_desc_12 has one.
TEST_F(RecordTables, TasksAndStarRules) {
  LoadTables({{"map_task", Json::array({Json{{"id", 12}, {"type", 1}, {"value", Ints({7001, 7002})}},
                                        Json{{"id", 13}, {"type", 3}, {"value", Ints({7001, 7002})}},
                                        Json{{"id", 14}, {"type", 1}, {"value", Ints({7001, 7001})}}})},
              {"battle_star_rule", Json::array({Json{{"id", 12}, {"type", 2}, {"ruleValue", 90}}})}});
  LoadTexts({{"map_task_desc12", "Interrupt"}, {"battle_star_rule_desc_12", "Win within {1} s"}});

  const MapTaskItem task = Cache().GetMapTaskItemByItemID(12);
  EXPECT_EQ(task->Desc, "Interrupt");
  // A task of type 1 turns its value list into a map from skill id to 1.
  IdMap skills;
  skills.Add(7001, 1);
  skills.Add(7002, 1);
  EXPECT_EQ(task->InterruptSkill, skills);
  // Task 13 has the same value cell but type 3, so the list is not read as skills.
  EXPECT_TRUE(Cache().GetMapTaskItemByItemID(13)->InterruptSkill.empty());
  // The repeated 7001 would be added to the map twice, which fails.
  EXPECT_THROW((void)Cache().GetMapTaskItemByItemID(14), TableDuplicateKey);

  const BattleStarRuleItem rule = Cache().GetBattleStarRuleItemByItemID(12);
  EXPECT_EQ(rule->Type, BattleStarRuleTypes::Time_Limited);
  // The {1} in the text is replaced by the ruleValue cell, 90.
  EXPECT_EQ(rule->Desc, "Win within 90 s");
}

// The stage keeps one level per mission id, in the order of the cell, and gets them from the
// cache, so building a stage also caches its levels.
TEST_F(RecordTables, AnEndlessStageBuildsItsLevelsThroughTheCache) {
  LoadTables(
      {{"map_endless_mission", Json::array({Json{{"id", 1}, {"missionIds", Ints({9101, 9102, 9103})}}, Json{{"id", 2}},
                                            Json{{"id", 3}, {"missionIds", Ints({9101, 404})}}})},
       {"map_base", Json::array({Json{{"id", 9101}}, Json{{"id", 9102}}, Json{{"id", 9103}}})}});
  const MapEndlessMissionItem stage = Cache().GetMapEndlessMissionItem(1);
  ASSERT_EQ(stage->MapLevelItems.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(stage->MapLevelItems[k]->ItemID, 9101 + k);
  // One stage plus three levels.
  EXPECT_EQ(Cache().CachedRecordCount(), 4u);
  EXPECT_TRUE(Cache().GetMapLevelItemByItemID(9102).SharesWith(stage->MapLevelItems[1])) << "nothing built anew";
  EXPECT_EQ(Cache().CachedRecordCount(), 4u);

  EXPECT_TRUE(Cache().GetMapEndlessMissionItem(2)->MapLevelItems.empty());
  EXPECT_THROW((void)Cache().GetMapEndlessMissionItem(3), RecordNotFound) << "a mission without a level";
  // The fifth record is stage 2. Stage 3 fails on mission 404 and is not kept, and its other
  // level, 9101, was cached already.
  EXPECT_EQ(Cache().CachedRecordCount(), 5u);
}

}  // namespace
