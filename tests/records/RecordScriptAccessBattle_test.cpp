// The hero, skill level and mode buff records as the scripts reach them.
#include "RecordTables.h"

#include "records/RecordScriptAccess.h"

#include "platform/script/State.h"

#include <lua.hpp>

#include <string>
#include <string_view>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// Each test gets a new script state with the records registered, so globals set by one test are
// not seen by the next. MapRecordScriptAccessTest builds on this fixture and its helpers.
class RecordScriptAccessBattleTest : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    RegisterRecordScriptAccess(state.L());
    // Hero 1 leads by its cid to character 10, whose quality 1 holds the highest star level, so
    // one hero request runs through three tables.
    LoadTables({
        {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"starPiece", {{"7", 3}}}}})},
        {"hero_character", Json::array({Json{{"id", 10}, {"quality", 1}, {"templateURL", "avatar/10"}}})},
        {"hero_quality", Json::array({Json{{"id", 1}, {"maxStarLevel", 6}, {"skillMod", FloatRows({{2.5, 0.5}})}}})},
        {"hero_talent", Json::array({Json{{"id", 3}, {"maxLevel", 5}}})},
        {"level_param", Json::array({Json{{"id", 2}, {"talentEnergy", Ints({4, 8})}, {"recommendV5", Ints({1})}}})},
        {"knowledge_level", Json::array({Json{{"id", 1}, {"xp", 30}}})},
        {"hero_hieron", Json::array({Json{{"id", 1}, {"heros", Ints({1})}}})},
        {"hero_strategy", Json::array({Json{{"id", 12}}})},
    });
  }

  // A failed ASSERT ends this helper and not the test that called it, so later lines of the test
  // still run.
  void Run(std::string_view code) { ASSERT_TRUE(state.Run(code, "test")); }

  // Whether the chunk raises a script error.
  bool Fails(std::string_view code) {
    // The result goes into a global because the C++ side reads it by name once the chunk has
    // ended, when a local would be gone. The outer chunk has to succeed even when the inner code
    // fails, which is what pcall provides.
    Run("failed = not pcall(function() " + std::string(code) + " end)");
    lua_getglobal(state.L(), "failed");
    const bool failed = lua_toboolean(state.L(), -1) != 0;
    // The value is popped after it is read, so the stack is left as it was.
    lua_pop(state.L(), 1);
    return failed;
  }

  zarn::script::State state;
};

// New hands the script a hero outside the cache, and the nested character still goes through it.
// The cached record count tells the two apart.
TEST_F(RecordScriptAccessBattleTest, NewBuildsAHeroOfItsOwnWhoseCharacterComesFromTheCache) {
  Run(R"(
    local hero = ZarnGamePlay.HeroItem.New(1)
    assert(hero.ItemID == 1 and hero.ItemCID == 10 and hero.ScalingSize == 1)
    assert(hero.StarPiece["7"] == 3)
    assert(hero.CharacterItem.ItemID == 10 and hero.CharacterItem.MaxStarLevel == 6)
    assert(hero.CharacterItem:TemplateURLBySkin(0) == "avatar/10")
  )");
  EXPECT_EQ(Cache().CachedRecordCount(), 2u) << "the character and its quality, not the hero";

  // Without an id the texts and maps are nil and the numbers 0, but the nested character is still
  // there as an empty record, so a script can read through it.
  Run(R"(
    local empty = ZarnGamePlay.HeroItem.New()
    assert(empty.ItemID == 0 and empty.ItemName == nil and empty.StarPiece == nil)
    assert(empty.CharacterItem.ItemID == 0 and empty.CharacterItem.Name == nil)
  )");
  // The count stays at 2, so the empty hero and its empty character put nothing in the cache.
  EXPECT_EQ(Cache().CachedRecordCount(), 2u);
  // A surplus argument is an error and is not ignored.
  EXPECT_TRUE(Fails("ZarnGamePlay.HeroItem.New(1, 2)"));
  EXPECT_TRUE(Fails("ZarnGamePlay.HeroItem.New(1).HP = 3")) << "records are read-only";
}

TEST_F(RecordScriptAccessBattleTest, RecordsOfTheGlobalNamespaceAndSharedRecords) {
  // The skillMod row 2.5, 0.5 is read under the whole key 2, with 0.5 as the first element of its
  // list. RecommendData keeps 13 lists whatever the row holds: recommendV5 appears at script index
  // 6, and index 1, which this row does not fill, is an empty list and not nil.
  Run(R"(
    local quality = HeroQualityItem.New(1)
    assert(quality.MaxStarLevel == 6 and quality.SkillMod[2][1] == 0.5)
    assert(HeroStrategyItem.New(12).Desc == "hero_strategy_desc_12")
    local cache = ZarnGamePlay.StaticConfigManager.GetInstance()
    assert(cache:GetTalentItemByItemId(3) == cache:GetTalentItemByItemId(3))
    assert(cache:GetTalentItemByItemId(3).MaxLevel == 5 and ZarnGamePlay.TalentItem.New(3).MaxLevel == 5)
    local energy = ZarnGamePlay.TalentLevelItem.New(2).TalentEnergy
    local level = ZarnGamePlay.LevelParamItem.New(2)
    assert(#energy == 2 and energy[2] == level.TalentEnergy[2])
    assert(#level.RecommendData == 13 and level.RecommendData[6][1] == 1 and #level.RecommendData[1] == 0)
    assert(ZarnGamePlay.KnowledgeLevelItem.New(1).Xp == 30)
    assert(cache:GetHeroHieronItemByItemID(1) ~= nil)
  )");
  EXPECT_TRUE(Fails("ZarnGamePlay.TalentItem.New()")) << "a shared record is built from an id only";
  EXPECT_TRUE(Fails("ZarnGamePlay.TalentLevelItem.New()"));
  Run("assert(ZarnGamePlay.KnowledgeLevelItem.New(1).ItemID == nil)");  // it has no id property
  // A property that is not bound reads as nil and raises no error, so a script cannot tell it from
  // an absent value.
  Run("assert(ZarnGamePlay.StaticConfigManager.GetInstance():GetHeroHieronItemByItemID(1).Heros == nil)");  // held, not
                                                                                                            // read
}

}  // namespace

namespace {

// The maps are added to the hero tables of the base fixture. Map 3 has no row in map_general,
// which makes it the example of a level without sections and enemies.
class MapRecordScriptAccessTest : public RecordScriptAccessBattleTest {
protected:
  void SetUp() override {
    RecordScriptAccessBattleTest::SetUp();
    LoadTables({
        {"map_base", Json::array({Json{{"id", 1}, {"type", 1}, {"storyLine", {{"battle_before", 7}}}},
                                  Json{{"id", 3}, {"type", 3}}})},
        {"map_general",
         Json::array({Json{{"id", 1}, {"sections", FloatRows({{1, 2, 3}})}, {"enemyIds", IntRows({{5}})}}})},
        {"map_monster", Json::array({Json{{"id", 5}, {"plots", IntRows({{30, 1, 2}})}}})},
    });
  }
};

TEST_F(MapRecordScriptAccessTest, TheScriptsReadMapLevelsAndReplaceAnEnemysPlotsOnTheirCopy) {
  // The plots row 30, 1, 2 becomes the key 30 with the list 1, 2. Assigning PlotDic replaces the
  // whole map on the script's own enemy, so key 30 is gone there, while a new request to the cache
  // still finds it. The section row 1, 2, 3 is read back at BattleSections[0][1] with Type 2 and
  // TypeValue 3.
  Run(R"(
    local cache = ZarnGamePlay.StaticConfigManager.GetInstance()
    local level = cache:GetMapLevelItemByItemID(1)
    assert(level.MapType == ZarnGamePlay.MapLevelTypes.Map_General and ZarnGamePlay.MapLevelTypes[11] == "Map_BossChallenge")
    assert(level.StoryLine.battle_before == 7 and level.EnemyIds[1][1] == 5)
    local section = level.BattleSections[0][1]
    assert(section.Type == 2 and section.TypeValue == 3)
    assert(level.DefficultType == 1 and level.Icon == nil)
    local arena = ZarnGamePlay.MapLevelItem.New(3)
    assert(arena.EnemyIds == nil and arena.BattleSections == nil and arena.BossId == 0)

    local enemy = cache:GetMapEnemyItemByItemID(5)
    assert(enemy.PlotDic[30][2] == 2)
    enemy.PlotDic = {[40] = {9}}
    assert(enemy.PlotDic[40][1] == 9 and enemy.PlotDic[30] == nil)
    assert(cache:GetMapEnemyItemByItemID(5).PlotDic[30][1] == 1)
    assert(ZarnGamePlay.MapEnemyItem.New().PlotDic == nil)
  )");
  // PlotDic of an enemy can be assigned, but the name of a map level cannot.
  EXPECT_TRUE(Fails("ZarnGamePlay.StaticConfigManager.GetInstance():GetMapLevelItemByItemID(1).Name = 'x'"));
}

}  // namespace
