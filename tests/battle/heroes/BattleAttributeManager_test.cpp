// The team attribute manager: module calculators, map-level scaling and the
// allied non-player base.
#include "HeroFixture.h"

#include "platform/engine/Log.h"

#include <cmath>

namespace {

using namespace heroes_test;
using records_test::Floats;
using records_test::LoadTables;
using zarn::io::JsonNode;

// Holds the data shared by the map-level and world boss tests. Calculators add into the manager's
// arrays and fields, so a test that runs one twice has to expect sums or clear the values in
// between.
class ManagerTest : public HeroTest {
protected:
  // Tables with one map level of these battle point parameters and an owned
  // team whose battle points sum to teamPoint.
  void MapLevel(std::vector<double> parameters, int teamPoint = 1000) {
    Cache().InitConfigData();
    LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}}})},
                {"hero_character", Json::array({Json{{"id", 10}}})},
                {"hero_upgrade", Json::array({Json{{"id", 1}}})},
                {"map_base", Json::array({Json{{"id", 1}, {"type", 3}, {"battlePointParameters", Floats(std::move(parameters))}}})}});
    facts->mapLevelId = 1;
    // Hero 5 carries the whole teamPoint and hero 6 none, so the team's sum is exactly teamPoint,
    // and passing 0 gives a team that is owned but worth nothing.
    for (const int cid : {5, 6}) {
      InstanceDataManager::GetInstance().UpdateHeroData(JsonNode::FromJson(
          Json{{"cid", cid}, {"heroId", 1}, {"battlePoint", cid == 5 ? teamPoint : 0}, {"attrs", Json::array()},
               {"level", 1}, {"qualityId", 1}, {"soulId", 0}, {"plate", Json::object()}}));
    }
    facts->team = {5, 6, 404};  // 404 is not owned and counts 0
  }
  static const std::vector<double> kExample;
};

// Eleven parameters, all of them needed: the same list without its last number is refused with a
// log line. The failing cases further down change single entries of this list.
const std::vector<double> ManagerTest::kExample{1000, 1, 1, 0, 0, 0.5, 2, 1, 1, 0.1, 10};

// The middle value appears in each of the three positions, and once as a tie, so a comparison with
// swapped arguments would show up.
TEST_F(ManagerTest, Median) {
  struct Case {
    float k1, k2, k3, median;
  };
  for (const Case c : {Case{3, 1, 2, 2}, {1, 2, 3, 2}, {5, 5, 1, 5}, {2, 3, 1, 2}, {-1, -3, -2, -2}}) {
    SCOPED_TRACE(testing::Message() << c.k1 << ' ' << c.k2 << ' ' << c.k3);
    EXPECT_EQ(BattleAttributeManager::Median(c.k1, c.k2, c.k3), c.median);
  }
}

// The expected -0.293 is 1 / sqrt(2) - 1 = -0.29289 rounded to three decimals, the same for attack
// and health. A second run adds it again, giving -0.586.
TEST_F(ManagerTest, MapLevelScalingOfTheWorkedExample) {
  MapLevel(kExample);
  Manager().CalculateMapLevelAttributes();
  EXPECT_FLOAT_EQ(Manager().MapLevelDebuffAttackPercent, -0.293f);
  EXPECT_FLOAT_EQ(Manager().MapLevelDebuffHpPercent, -0.293f);
  Manager().CalculateMapLevelAttributes();
  EXPECT_FLOAT_EQ(Manager().MapLevelDebuffAttackPercent, -0.586f) << "the calculators add";
  // In this module the calculator sets both percentages to 0 instead of adding, so even the -0.586
  // from the runs before is gone.
  facts->module = BattleModules::PVE_ProfessionChallenge;
  Manager().CalculateMapLevelAttributes();
  EXPECT_EQ(Manager().MapLevelDebuffAttackPercent, 0);
  EXPECT_EQ(Manager().MapLevelDebuffHpPercent, 0);
}

// Two situations count as ordinary and pass silently: a map with a single parameter and a team
// worth 0. The others would divide by zero or raise a base of zero or less to a power, and are
// logged. In all of them both percentages must stay as they were.
TEST_F(ManagerTest, MapLevelScalingThatCannotBeComputedLeavesTheValues) {
  struct Case {
    const char* name;
    std::vector<double> parameters;
    int teamPoint;
    float adjustMod;
    bool logged;
  };
  const Case cases[] = {
      {"one parameter", {1000}, 1000, 1, false},
      {"ten parameters", {1000, 1, 1, 0, 0, 0.5, 2, 1, 1, 0.1}, 1000, 1, true},
      {"team battle point 0", kExample, 0, 1, false},
      {"median 0", {0, 1, 1, 0, 0, 0.5, 2, 1, 1, 0.1, 10}, 1000, 1, true},
      {"exponent divisor 0", kExample, 1000, 0, true},
      {"p2 + f is 0", {1000, 1, -1, 0, 0, 0.5, 2, 1, 1, 0.1, 10}, 1000, 1, true},
      {"base 0 or less", {1000, 1, 1, 0, -5, -2, -1, 1, 1, 0.1, 10}, 1000, 1, true},
      {"base exactly 0, whose powers are finite", {1000, 1, 1, 0, 0, 0, 0, 1, 1, 0.1, 10}, 1000, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hero data lives in a singleton that outlasts a turn of the loop, so the game is logged
    // out before MapLevel fills it again.
    InstanceDataManager::GetInstance().OnLogoutGame();
    MapLevel(c.parameters, c.teamPoint);
    // The exponent is divided by this setting, which is why one case sets it to 0.
    ZarnAux::GlobalSetting::GetInstance().BattlePointAdjustMod = c.adjustMod;
    // Two different nonzero values, so that a reset to 0, an addition and a mix-up of the two
    // fields would all be noticed.
    Manager().MapLevelDebuffAttackPercent = 0.25f;
    Manager().MapLevelDebuffHpPercent = 0.5f;
    // Starts after the tables and heroes are in place, so only lines logged by the calculation
    // itself are counted.
    zarn::engine::LogCapture log;
    Manager().CalculateMapLevelAttributes();
    EXPECT_EQ(Manager().MapLevelDebuffAttackPercent, 0.25f);
    EXPECT_EQ(Manager().MapLevelDebuffHpPercent, 0.5f);
    EXPECT_EQ(!log.Lines().empty(), c.logged);
  }
}

// The team arrays only ever gain values here: 0.1 from the training attributes becomes 0.2 after
// two runs. Whoever starts a new battle has to clear them first.
TEST_F(ManagerTest, TrainingAndDifficultyAuras) {
  (*Manager().TrainingTeamAttributes)[6] = 0.1f;
  facts->module = BattleModules::PVE_Training;
  Manager().CalculateBattleTeamAttributes();
  Manager().CalculateBattleTeamAttributes();
  EXPECT_FLOAT_EQ((*Manager().PlayerTeamAttributes)[6], 0.2f) << "twice without clearing doubles";

  LoadTables({{"difficulty_aura", Json::array({Json{{"id", 7}, {"type", 1}, {"effect", records_test::FloatRows({{3, 50}})}},
                                               Json{{"id", 8}, {"type", 2}, {"effectTargetType", 2},
                                                    {"effect", records_test::FloatRows({{1001.9, 2}, {1002}})}}})}});
  // Aura 0 adds nothing. Aura 7 is of type 1 and its row {3, 50} adds 50 at index 3 of the enemy
  // team; aura 8 is of type 2 and its rows hold skills instead of attributes.
  Manager().DoSecretAttributesJob(0);
  Manager().DoSecretAttributesJob(7);
  Manager().DoSecretAttributesJob(8);
  EXPECT_EQ((*Manager().EnemyTeamAttributes)[3], 50);
  // The rows are joined into one flat list of whole numbers. The fraction is cut off, not rounded:
  // 1001.9 becomes 1001.
  EXPECT_EQ(Manager().EnemyTeamSkills[2], (std::vector<int>{1001, 2, 1002}));

  // The big secret: floor 1's aura, then aura 501.
  LoadTables({{"difficulty_aura", Json::array({Json{{"id", 7}, {"type", 1}, {"effect", records_test::FloatRows({{3, 50}})}},
                                               Json{{"id", 501}, {"type", 1}, {"effect", records_test::FloatRows({{4, 9}})}}})},
              {"secret_floor", Json::array({Json{{"id", 1}, {"normalAuraId", 7}}})}});
  // Removes the 50 that aura 7 left at index 3; otherwise the floor's aura would bring it to 100.
  std::fill(Manager().EnemyTeamAttributes->begin(), Manager().EnemyTeamAttributes->end(), 0.0f);
  facts->module = BattleModules::PVE_BIG_SECRET;
  Manager().CalculateBattleTeamAttributes();
  EXPECT_EQ((*Manager().EnemyTeamAttributes)[3], 50);
  EXPECT_EQ((*Manager().EnemyTeamAttributes)[4], 9);
}

// The buff map gives level 3 to buff 3. A row holds side, index, first value and growth per
// further level: {1, 1, 10, 5} gives the player team 10 + 5 x 2 = 20, and {2, 3, 1, 1} gives the
// enemy team 1 + 1 x 2 = 3.
TEST_F(ManagerTest, CrusadeBuffsAndFloorBonus) {
  LoadTables({{"global_setting", Json::array({Json{{"id", "crusadePlayerMaxHpBonus"}, {"value", 0.25}}})},
              {"crusade_magic", Json::array({Json{{"id", 3}, {"effect", records_test::FloatRows({{1, 1, 10, 5}, {2, 3, 1, 1}})}}})},
              {"crusade_floor", Json::array({Json{{"id", 2}, {"attrBonus", {{"10", 0.1}, {"7", 0.2}, {"6", 0.3}, {"1", 9}}}}})}});
  facts->module = BattleModules::PVE_Crusade_Monster;
  Manager().CalculateBattleTeamAttributes();
  EXPECT_EQ(Manager().MapLevelDebuffHpPercent, 0.25f) << "even without crusade buffs";
  SetUserData("crusadeData&&buffs", Json{{"3", 3}});
  SetUserData("crusadeData&&currLevel", Json(2));
  facts->module = BattleModules::PVE_Crusade_Hero;
  Manager().CalculateBattleTeamAttributes();
  EXPECT_EQ((*Manager().PlayerTeamAttributes)[1], 20);
  EXPECT_EQ((*Manager().EnemyTeamAttributes)[3], 3);
  // The floor's bonuses do not go into the enemy array but into separate percentage fields: key 10
  // for health, 7 for ability and 6 for attack.
  EXPECT_FLOAT_EQ(Manager().MapLevelEnemyDebuffHpPercent, 0.1f);
  EXPECT_FLOAT_EQ(Manager().MapLevelEnemyDebuffAbilityPercent, 0.2f);
  EXPECT_FLOAT_EQ(Manager().MapLevelEnemyDebuffAttackPercent, 0.3f);
}

// The buff's type decides what its attr map means: with type 3 it is added to the player team,
// with type 1 it is not. The mission picks the race_extra_attr row that strengthens the enemy
// team.
TEST_F(ManagerTest, RaceBattleBuffs) {
  LoadTables({{"race_buff", Json::array({Json{{"id", 1}, {"type", 1}, {"attr", {{"2", 5}}}}, Json{{"id", 3}, {"type", 3}, {"attr", {{"2", 5}}}}})},
              {"race_extra_attr", Json::array({Json{{"id", 9}, {"attr", {{"4", 8}}}}})}});
  facts->module = BattleModules::PVE_UltimateChallenge;
  SetUserData("RaceChallengeData&&buff", Json(1));
  // The value is stored as text and has to be parsed; the same -0.1 then goes to the three indices
  // 6, 7 and 10.
  SetUserData("RaceChallengeData&&AttrDeBuffValue", Json("-0.1"));
  SetUserData("RaceChallengeData&&mission", Json(9));
  Manager().CalculateBattleTeamAttributes();
  EXPECT_EQ(facts->timingSpeed, 0.5f);
  EXPECT_EQ((*Manager().PlayerTeamAttributes)[2], 0) << "a type-1 buff adds nothing";
  for (int k : {6, 7, 10}) EXPECT_FLOAT_EQ((*Manager().PlayerTeamAttributes)[k], -0.1f);
  EXPECT_EQ((*Manager().EnemyTeamAttributes)[4], 8);
  SetUserData("RaceChallengeData&&buff", Json(3));
  // Called directly this time, on top of the first run. Index 2 was still 0, so the 5 comes from
  // the type-3 buff alone.
  Manager().CalculateRaceBattleTeamAttributes();
  EXPECT_EQ((*Manager().PlayerTeamAttributes)[2], 5);
}

// Of two recommended heroes only character 5 is owned, so the 1000 for 77 is left out. Of the
// owned hero's rows only {5, 1, 30} counts; the row starting with 4 would have added 99.
TEST_F(ManagerTest, WorldBossRecommendationsOfOwnedHeroesOnly) {
  // Needed for the owned heroes 5 and 6. The tables are then loaded again with recommend_hero
  // among them.
  MapLevel(kExample);
  LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}}})},
              {"hero_character", Json::array({Json{{"id", 10}}})},
              {"hero_upgrade", Json::array({Json{{"id", 1}}})},
              {"recommend_hero", Json::array({Json{{"id", 1}, {"cid", 5}, {"effects", records_test::FloatRows({{5, 1, 30}, {4, 1, 99}})}},
                                              Json{{"id", 2}, {"cid", 77}, {"effects", records_test::FloatRows({{5, 1, 1000}})}}})}});
  SetUserData("WorldBossData&&recommendHeros", Json::array({1, 2}));
  facts->module = BattleModules::PVE_World_Boss;
  Manager().CalculateBattleTeamAttributes();
  EXPECT_EQ((*Manager().PlayerTeamAttributes)[1], 30);
}

// Attack and health are set to nonzero values, so a bonus of 0 can only come from the ratio.
TEST_F(ManagerTest, AlliedNonPlayerBase) {
  LoadTables({{"map_base", Json::array({Json{{"id", 1}, {"type", 3}}})}});
  auto physical = Bare(1);
  (*physical->BattleStartAttributes)[1] = 101;
  (*physical->BattleStartAttributes)[5] = 1001;
  Manager().CalculateNPCAttributeBonus({physical});
  EXPECT_EQ(Manager().NPCAttributesBonus[0], 0) << "no map level: ratio 0";
  EXPECT_EQ(Manager().NPCAttributesBonus[2], 0);
}

}  // namespace

namespace {

// A race-mode map level (with the recommendation and non-player fields) and
// the player's heroes of two characters.
class RaceLevelTest : public HeroTest {
protected:
  // Map level 1 has a row in map_base and one in map_race with the same id. Hero 5 is physical,
  // has star level 3 and the character type 4 that the map asks for; hero 6 has damage type 3,
  // star level 5 and no such type.
  void SetUp() override {
    HeroTest::SetUp();
    LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"starLevel", 3}}, Json{{"id", 2}, {"cid", 20}, {"starLevel", 5}}})},
                {"hero_character", Json::array({Json{{"id", 10}, {"quality", 2}, {"damageType", 1}, {"heroTypeForUltimate", records_test::Ints({4})},
                                                     {"battleTypeAttributesMod", {{"1", 2}}}},
                                                Json{{"id", 20}, {"quality", 2}, {"damageType", 3}}})},
                {"hero_quality", Json::array({Json{{"id", 2}}})},
                {"hero_upgrade", Json::array({Json{{"id", 1}}})},
                {"hero_attribute", AttributeRows()},
                {"map_base", Json::array({Json{{"id", 1}, {"type", 16}}})},
                {"map_race", Json::array({Json{{"id", 1}, {"NPCAttributeRatio", 0.5}, {"heroTypeLimit", records_test::Ints({4})},
                                              {"recommendHeros", records_test::Ints({5, 6, 404})}, {"attrAddition", Floats({23, 0.01, 0.02})}}})}});
    facts->mapLevelId = 1;
    for (const auto& [cid, heroId] : {std::pair{5, 1}, std::pair{6, 2}})
      InstanceDataManager::GetInstance().UpdateHeroData(JsonNode::FromJson(
          Json{{"cid", cid}, {"heroId", heroId}, {"battlePoint", 0}, {"attrs", Json::array()}, {"level", 1},
               {"qualityId", 1}, {"soulId", 0}, {"plate", Json::object()}}));
  }
  // Returns the stored hero itself and not a copy, so a test's changes are seen by the managers
  // too. A stored object that is no Hero gives null.
  static std::shared_ptr<Hero> Owned(int cid) { return std::dynamic_pointer_cast<Hero>(InstanceDataManager::GetInstance().GetHeroByInstanceID(cid)); }
};

// The start values are first divided by the character's modifier and then scaled by the map's
// ratio 0.5. Slots 0 and 1 of the bonus both come from attack, 101 / 2 = 50.5, and slot 2 from
// index 5.
TEST_F(RaceLevelTest, AlliedNonPlayerBaseRoundsHalvesToEven) {
  auto physical = Owned(5);
  auto other = Owned(6);
  (*physical->BattleStartAttributes)[1] = 101;   // divided by its modifier 2
  (*physical->BattleStartAttributes)[5] = 1001;  // no modifier: divided by 1
  (*other->BattleStartAttributes)[0] = 0;        // neither physical nor spell: index 0
  Manager().CalculateNPCAttributeBonus({physical, other});
  EXPECT_EQ(Manager().NPCAttributesBonus[0], 25) << "50.5 x 0.5 = 25.25";
  EXPECT_EQ(Manager().NPCAttributesBonus[1], 25);
  EXPECT_EQ(Manager().NPCAttributesBonus[2], 500) << "1001 x 0.5 = 500.5, the half to even";

  // A hero whose start values were never made is left out instead of read.
  auto uninitialised = Owned(6);
  // Leaves the hero without a start array. The calculation has to check for that before indexing,
  // and the bonus stays what the physical hero alone gives.
  uninitialised->BattleStartAttributes.reset();
  Manager().CalculateNPCAttributeBonus({physical, uninitialised});
  EXPECT_EQ(Manager().NPCAttributesBonus[2], 500);
}

TEST_F(RaceLevelTest, UltimateChallengeRecommendationBonus) {
  facts->module = BattleModules::PVE_UltimateChallenge;
  auto fitting = Owned(5);
  fitting->InitHeroInfo(BattleSide::Player, false);
  // Both owned listed heroes count: quality 2 gives entry 2 times their star level.
  EXPECT_FLOAT_EQ((*fitting->BattleAttributes)[23], 0.02f * 3 + 0.02f * 5);
  // Hero 6 helps to raise the bonus as a recommended hero but does not receive it, because the
  // type limit is checked on the receiver.
  auto unfitting = Owned(6);
  unfitting->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ((*unfitting->BattleAttributes)[23], 0) << "its character types lack the map's type limit";
  facts->module = BattleModules::PVE_Arena;
  // A second InitHeroInfo builds the battle attributes anew, so the 0.16 from the ultimate
  // challenge must not survive it.
  fitting->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ((*fitting->BattleAttributes)[23], 0) << "only in the ultimate challenge";
}

}  // namespace
