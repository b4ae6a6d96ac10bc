// The team attribute manager's panel bonuses: heroes in support positions,
// the handbook, the magic academy, the hierons and the holy stone level.
#include "HeroFixture.h"

#include "battle/heroes/HeroBindings.h"
#include "platform/engine/Log.h"
#include "platform/script/State.h"

namespace {

using namespace heroes_test;
using records_test::FloatRows;
using records_test::IntRows;
using records_test::Ints;
using records_test::LoadTables;
using zarn::io::JsonNode;

// Sets up user data and owned heroes, lets the manager compute one panel source and compares the
// result with sums worked out by hand. The default handbook table has three levels, at scores 0,
// 100 and 300, which give attribute 1 the values 1, 2 and 3. Loading is separate from the set-up
// so that a test can swap that table.
class PanelTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    Load(Json::array({Json{{"id", 1}, {"xp", 0}, {"attr", Json{{"1", 1}}}}, Json{{"id", 2}, {"xp", 100}, {"attr", Json{{"1", 2}}}},
                      Json{{"id", 3}, {"xp", 300}, {"attr", Json{{"1", 3}}}}}));
  }

  // Two heroes: 1 (character 10, physical, profession 2, star 2) and 2
  // (character 11, spell, profession 5, star 3), both of quality 4.
  static void Load(Json handbookLevels) {
    // The numbers are chosen so that the sources can be told apart. The two characters differ in
    // damage type, profession and team modifiers, and quality record 1 gives much larger bonuses
    // than record 2, so a mixed-up record shows in the sums.
    LoadTables({
        {"global_setting", Json::array({Json{{"id", "hieronLevelCap"}, {"value", 3}}, Json{{"id", "hieronStarAttrValue"}, {"value", 0.1}}})},
        {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"starLevel", 2}, {"hp", 100}, {"hpGrow", 10}, {"attackDamage", 20},
                                        {"attackDamageGrow", 2}, {"attrGrowMod", 0.1}},
                                   Json{{"id", 2}, {"cid", 11}, {"starLevel", 3}, {"hp", 200}, {"abilityPower", 30}, {"abilityPowerGrow", 3}}})},
        {"hero_character", Json::array({Json{{"id", 10}, {"damageType", 1}, {"professionType", 2}, {"quality", 4},
                                             {"teamAttrMod", Json{{"1", 2}, {"5", 4}}}},
                                        Json{{"id", 11}, {"damageType", 2}, {"professionType", 5}, {"quality", 4},
                                             {"teamAttrMod", Json{{"5", 1}}}}})},
        {"hero_upgrade", Json::array({Json{{"id", 1}, {"attributeBonus", Json{{"1", 6}, {"5", 40}}}},
                                      Json{{"id", 2}, {"attributeBonus", Json{{"1", 1}}}}})},
        {"hero_support", Json::array({Json{{"id", 1}, {"baseAttr", Json{{"1", 5}, {"5", 50}, {"3", 99}}}, {"attributeRatio", 0.5},
                                           {"professionType", 2}, {"extraAttr", Json{{"7", 0.1}}}}})},
        {"hero_handbook_level", std::move(handbookLevels)},
        {"level_param", Json::array({Json{{"id", 4}, {"heroHandbookXp", Ints({10, 50, 100, 200})}}})},
        {"alliance_magic_academy", Json::array({Json{{"id", 7}, {"attr", FloatRows({{7, 0.02, 0.01, 0.1}})}}})},
        // Hieron 1: +5 at 1 from hieron level 1, +7 at 3 from star sum 5, +9 at 4 from star sum 6.
        {"hero_hieron", Json::array({Json{{"id", 1}, {"heros", Ints({10, 11, 12})}, {"attrs", FloatRows({{1, 5, 1, 1}, {3, 7, 2, 5}, {4, 9, 2, 6}})}},
                                     Json{{"id", 2}, {"heros", Ints({10})}}})},
        {"hieron_level", Json::array({Json{{"id", 1}, {"xp", 10}, {"level", Ints({0})}, {"attr", Json{{"5", 10}}}},
                                      Json{{"id", 2}, {"xp", 100}, {"level", Ints({1})}, {"attr", Json{{"5", 20}}}},
                                      Json{{"id", 3}, {"xp", 500}, {"level", Ints({2})}, {"attr", Json{{"5", 30}}}}})},
        {"stone_unit", Json::array({Json{{"id", 5}, {"groupId", 1}, {"quality", 2}}})},
        {"stone_group", Json::array({Json{{"id", 1}}})},
        {"hero_attribute", AttributeRows()},
        {"hero_quality", Json::array({Json{{"id", 4}}})},
        {"stone_upgrade", Json::array({Json{{"id", 1}, {"upgradeXp", Ints({0, 0})}}, Json{{"id", 2}, {"upgradeXp", Ints({0, 100})}},
                                       Json{{"id", 3}, {"upgradeXp", Ints({0, 250})}}})},
    });
  }

  // An owned hero: character id cid, record heroId, quality record 1.
  static std::shared_ptr<Hero> Own(int cid, int heroId) {
    // The hero goes through the instance cache and is not built directly, because the manager only
    // counts heroes it can find there by character id.
    InstanceDataManager::GetInstance().UpdateHeroData(JsonNode::FromJson(
        Json{{"cid", cid}, {"heroId", heroId}, {"battlePoint", 0}, {"attrs", Json::array()}, {"level", 1},
             {"qualityId", 1}, {"soulId", 0}, {"plate", Json::object()}}));
    return std::dynamic_pointer_cast<Hero>(InstanceDataManager::GetInstance().GetHeroByInstanceID(cid));
  }
  static float At(const AttributeArray& array, int index) { return (*array)[index]; }
};

TEST_F(PanelTest, SupportPositions) {
  const auto physical = Own(10, 1);
  Own(11, 2);
  struct Case {
    const char* name;
    Json entry;
    float attack, hp, extra;
  };
  // The entry carries its own heroId, quality and level. The support value is worked out from
  // these and not from the level and quality of the owned hero with the same cid.
  const auto entry = [](int cid, int heroId, int qualityId, int level) {
    return Json{{"posId", 1}, {"cid", cid}, {"heroData", {{"heroId", heroId}, {"qualityId", qualityId}, {"level", level}}}};
  };
  // Each value is the position's base plus half of the hero's value after division by the
  // character's team modifier. The level 3 case gives 5 + 6.45 = 11.45 attack and 50 + 15.5 = 65.5
  // HP. Character 11 has no modifier for attack and 1 for HP, so its values are not reduced: 5 +
  // 15 = 20 and 50 + 120 = 170. The extra 0.1 needs the position's profession, 2.
  const Case cases[] = {
      // growth 2 x (0.1 x 2 + 1) = 2.4; t = (1 + 20 + 2 x 2.4) / 2 = 12.9; w = (100 + 24) / 4 = 31.
      {"physical, level 3", entry(10, 1, 2, 3), 5 + 12.9f * 0.5f, 50 + 31 * 0.5f, 0.1f},
      {"physical, level 1: no growth", entry(10, 1, 2, 1), 5 + 10.5f * 0.5f, 50 + 25 * 0.5f, 0.1f},
      // t = 0 (quality at 2) + 30; w = 200 + 40 (quality at 5); another profession.
      {"spell, level 1", entry(11, 2, 1, 1), 5 + 30 * 0.5f, 50 + 240 * 0.5f, 0},
      {"no hero", entry(0, 1, 2, 3), 0, 0, 0},
      {"a hero the player does not own", entry(12, 1, 2, 3), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUserData("user_hero_support", Json::array({c.entry}));
    // One manager serves all the cases, so each refresh has to start from zero. The last two cases
    // would otherwise keep the numbers of the spell hero.
    Manager().RefreshHeroSupportAttributes();
    EXPECT_FLOAT_EQ(At(Manager().HeroSupportAttributes, 1), c.attack);
    EXPECT_FLOAT_EQ(At(Manager().HeroSupportAttributes, 5), c.hp);
    EXPECT_FLOAT_EQ(At(Manager().HeroSupportAttributes, 7), c.extra);
    EXPECT_EQ(At(Manager().HeroSupportAttributes, 3), 0) << "other base keys are ignored";
    // The dereference compares contents, not pointers. They agree because no other panel source
    // has data in this test.
    EXPECT_EQ(*Manager().PanelTeamAttributes, *Manager().HeroSupportAttributes);
    // The support entry may use quality record 2, which gives 1 to attribute 1. The owned hero has
    // record 1 and must still show its 6 and 40 afterwards.
    EXPECT_EQ((*physical->QualityAttributes)[1], 6) << "the hero's own quality attributes are restored";
    EXPECT_EQ((*physical->QualityAttributes)[5], 40);
  }
}

TEST_F(PanelTest, HandbookLevelsScoresAndOneChange) {
  // The level is the last row whose score is reached. A score of 100 is exactly enough for level
  // 2, and anything beyond the last row stays at level 3.
  for (const auto& [xp, level] : {std::pair{50, 1}, {100, 2}, {1000, 3}, {0, 1}}) EXPECT_EQ(Manager().GetHandBookLevel(xp), level) << xp;

  SetUserData("user_handbook", Json::array({Json{{"heroId", 1}}, Json{{"heroId", 2}}, Json{{"heroId", 404}}}));
  zarn::engine::LogCapture log;
  Manager().CalculatePanelTeamAttributes();
  EXPECT_FALSE(log.Lines().empty()) << "the unknown hero is logged";
  // The score list is indexed by profession minus one, while the attribute map below is keyed by
  // the profession itself. Profession 2 therefore has its score at index 1 and its attributes
  // under key 2.
  EXPECT_EQ(Manager().HandBookXP, (std::vector<int>{0, 50, 0, 0, 100, 0})) << "star 2 and star 3 of quality 4";
  EXPECT_EQ(At(Manager().HandBookAttributes.at(2), 1), 1);
  EXPECT_EQ(At(Manager().HandBookAttributes.at(5), 1), 2);
  // The four professions without entries give 1 each, and the two with scores 50 and 100 give 1
  // and 2, so the total is 7.
  EXPECT_EQ(At(Manager().PanelTeamAttributes, 1), 4 * 1 + 1 + 2) << "a score of 0 is level 1 too (the first row needs 0)";

  // The first argument is the hero whose entry is replaced, 0 for none, and the second is the hero
  // entered. The score rises by 50 to 100, which reaches level 2 and lifts the panel total to 8.
  Manager().ActivateSingleHandBook(0, 1);
  EXPECT_EQ(Manager().HandBookXP[1], 100);
  EXPECT_EQ(At(Manager().HandBookAttributes.at(2), 1), 2);
  EXPECT_EQ(At(Manager().PanelTeamAttributes, 1), 4 * 1 + 2 + 2);
  // Hero 1 replaces itself: 100 - 50 + 50 leaves the score where it was.
  Manager().ActivateSingleHandBook(1, 1);
  EXPECT_EQ(Manager().HandBookXP[1], 100) << "a replaced entry's score is taken out";

  SetUserData("user_handbook", nullptr);
  Manager().CalculateHandBookAttributes();
  EXPECT_EQ(Manager().HandBookXP, std::vector<int>(6, 0));
  EXPECT_EQ(At(Manager().HandBookAttributes.at(5), 1), 1) << "back to level 1";
  // With no rows there is no level to reach, so the answer is 0 and not the usual minimum of 1.
  Load(Json::array());
  EXPECT_EQ(Manager().GetHandBookLevel(50), 0) << "an empty level table";
}

TEST_F(PanelTest, MagicAcademy) {
  EXPECT_FLOAT_EQ(Manager().GetMagicAcademyAttributeById(7, 3), 0.044f);
  SetUserData("user_alliance&&magicAcademyAttr", Json{{"7", 3}, {"404", 1}, {"x", 2}});
  zarn::engine::LogCapture log;
  Manager().RefreshMagicAcademyAttributes();
  // Two of the three entries are refused, each with one log line, and the valid one still counts.
  EXPECT_EQ(log.Lines().size(), 2u) << "an unknown magic and a key that is none";
  EXPECT_FLOAT_EQ(At(Manager().MagicAcademyAttributes, 7), 0.044f);
  EXPECT_FLOAT_EQ(At(Manager().PanelTeamAttributes, 7), 0.044f);
  // The key path is nested, so replacing the parent with an empty object also removes the academy
  // entry below it. The recalculation must then clear the old value.
  SetUserData("user_alliance", Json::object());
  Manager().CalculateMagicAcademyAttribute();
  EXPECT_EQ(At(Manager().MagicAcademyAttributes, 7), 0);
}

TEST_F(PanelTest, HieronBonusesOfItsOwnedMembers) {
  const auto warrior = Own(10, 1);
  const auto mage = Own(11, 2);
  struct Case {
    int xp;
    float levelBonus, levelAttr;
  };
  // Star sum c = 2 + 3 = 5 (member 12 is not owned): the 5 threshold holds, the 6 one not.
  for (const Case c : {Case{150, 5, 20}, {1000, 5, 30}, {5, 0, 10}}) {
    SCOPED_TRACE(c.xp);
    SetUserData("user_hero_hieron", Json{{"1", Json{{"hieronId", 1}, {"xp", c.xp}}}});
    // The same two heroes go through all three rounds, so their bonuses must be replaced each
    // time. If they were added up, attribute 3 would read 14 in the second round.
    Manager().CalculateHieronAttributes();
    for (const auto& hero : {warrior, mage}) {
      EXPECT_EQ((*hero->HieronAttributes)[1], c.levelBonus) << "kind 1 needs hieron level 1";
      EXPECT_EQ((*hero->HieronAttributes)[3], 7);
      EXPECT_EQ((*hero->HieronAttributes)[4], 0);
    }
    // The star sum raises the level value by 0.1 per star: 20 + 0.1 x 5 x 20 = 30. The warrior's
    // modifier of 4 makes that 120, and the mage's modifier of 1 leaves it at 30.
    const float levelValue = c.levelAttr + 0.1f * 5 * c.levelAttr;
    EXPECT_FLOAT_EQ((*warrior->HieronAttributes)[5], levelValue * 4) << "times the member's team attribute mod";
    EXPECT_FLOAT_EQ((*mage->HieronAttributes)[5], levelValue);
  }
  // Character 10 is listed by both hierons and keeps the first. Character 12 is in the map
  // although the player does not own it, since membership comes from the table.
  EXPECT_EQ(Manager().HieronCidDic, (std::map<int, int>{{10, 1}, {11, 1}, {12, 1}})) << "the first row of hero 10 stays";

  // A hero that joins later gets its hieron's bonus at once.
  InstanceDataManager::GetInstance().OnLogoutGame();
  const auto joined = Own(10, 1);
  EXPECT_EQ((*joined->HieronAttributes)[3], 0) << "alone its star sum is 2";
  // No calculation is called here, so the bonus comes from adding the hero to the cache. With a
  // star sum of 2 it is (10 + 2) x 4 = 48.
  EXPECT_FLOAT_EQ((*joined->HieronAttributes)[5], (10 + 0.1f * 2 * 10) * 4);
  Manager().CalculateSingleHeroHieronAttrbuteByHeroCid(99);  // no hieron: nothing

  SetUserData("user_hero_hieron", nullptr);
  // Emptying the map first makes sure that the three entries counted below come from the new
  // calculation.
  Manager().HieronCidDic.clear();
  Manager().CalculateHieronAttributes();
  EXPECT_EQ(Manager().HieronCidDic.size(), 3u) << "the membership needs only the table";
}

TEST_F(PanelTest, HolyStoneLevel) {
  struct Case {
    Json stone;
    int level;
  };
  // The stone's quality picks the column of thresholds. Quality 2 reads 0, 100 and 250, and in the
  // first column, which is all zeros, even 99 would reach level 3. A stone with an unknown unit or
  // an empty record counts as level 1, however much experience it has.
  const Case cases[] = {{Json{{"stoneUnitId", 5}, {"xp", 99}}, 1},  {Json{{"stoneUnitId", 5}, {"xp", 100}}, 2},
                        {Json{{"stoneUnitId", 5}, {"xp", 1000}}, 3}, {Json{{"stoneUnitId", 5}, {"xp", 0}}, 1},
                        {Json{{"stoneUnitId", 404}, {"xp", 1000}}, 1}, {Json::object(), 1}};
  for (const Case& c : cases) EXPECT_EQ(Manager().GetHolyStoneLevel(JsonNode::FromJson(c.stone)), c.level) << c.stone.dump();
}

TEST_F(PanelTest, ScriptsComputePanelSources) {
  Own(10, 1);
  SetUserData("user_alliance&&magicAcademyAttr", Json{{"7", 3}});
  SetUserData("user_hero_hieron", Json{{"1", Json{{"hieronId", 1}, {"xp", 150}}}});
  zarn::script::State state;
  // The bindings must be registered before the script runs, as they provide the manager class it
  // uses.
  RegisterHeroBindings(state.L());
  // Scripts count arrays from 1, so PanelTeamAttributes[8] is attribute 7,
  // HeroSupportAttributes[2] is attribute 1 and HandBookXP[5] belongs to profession 5.
  // HieronCidDic is a map and keeps its real keys, hence 11. Plain script tables take the place of
  // the JSON records. The calls at the end leave no global behind; they check that each name is
  // bound and runs without an error.
  ASSERT_TRUE(state.Run(R"(
    local manager = ZarnGamePlay.BattleAttributeManager.GetInstance()
    manager:CalculatePanelTeamAttributes()
    academy = manager.PanelTeamAttributes[8]
    byId = manager:GetMagicAcademyAttributeById(7, 3)
    level = manager:GetHandBookLevel(100)
    stone = manager:GetHolyStoneLevel({stoneUnitId = 5, xp = 100})
    hieron = manager.HieronCidDic[11]
    manager:CalculateSingleSupportAttrbute({posId = 1, cid = 10, heroData = {heroId = 1, qualityId = 2, level = 1}})
    support = manager.HeroSupportAttributes[2]
    manager:ActivateSingleHandBook(0, 2)
    handbook = manager.HandBookXP[5]
    manager:CalculateSingleHeroHieronAttrbute(1)
    manager:CalculateSingleHeroHieronAttrbuteByHeroCid(10)
    manager:CalculateHandBookAttributes()
    manager:CalculateHeroSupportAttributes()
    manager:CalculateMagicAcademyAttribute()
    manager:CalculateHieronAttributes()
    manager:RefreshHeroSupportAttributes()
    manager:RefreshMagicAcademyAttributes()
  )", "test"));
  // The script leaves its results in globals, which stay readable after it has finished. Whole
  // numbers such as levels are read as floats too, and at this size they are exact.
  const auto global = [&](const char* name) { return LuaGlobal<float>(state.L(), name); };
  EXPECT_FLOAT_EQ(global("academy"), 0.044f);
  EXPECT_FLOAT_EQ(global("byId"), 0.044f);
  EXPECT_EQ(global("level"), 2);
  EXPECT_EQ(global("stone"), 2);
  EXPECT_EQ(global("hieron"), 1);
  // The same entry as the physical, level 1 case of the support test, so both ways of calling must
  // give 10.25.
  EXPECT_FLOAT_EQ(global("support"), 5 + 10.5f * 0.5f);
  // Hero 2 has star 3 and quality 4, which scores 100 from an empty handbook.
  EXPECT_EQ(global("handbook"), 100);
}

}  // namespace
