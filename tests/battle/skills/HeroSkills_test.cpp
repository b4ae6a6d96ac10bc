// A hero's skill set: own skills with their star content, the unlocked list,
// the battle list, lookups and the intensive rows.
#include "../heroes/HeroFixture.h"

#include "battle/skills/HeroSkills.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

namespace {

using namespace heroes_test;
using records_test::FloatRows;
using records_test::Ints;
using records_test::IntRows;
using zarn::io::JsonNode;

// The release types are kept as plain numbers because they are written into the JSON rows.
constexpr int kJob = static_cast<int>(SkillReleaseTypes::JobSkill);
constexpr int kSmall = static_cast<int>(SkillReleaseTypes::SmallSkill);
constexpr int kBig = static_cast<int>(SkillReleaseTypes::BigSkill);

// Loads one small hero world per test. A test either looks at a hero built by Display, or gives a
// Bare hero its data and calls InitHeroInfo to get the battle list.
class HeroSkillsTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    InstallHeroSkillSets();
  }
  void TearDown() override {
    // The maker is global, so it is taken away again before the next fixture runs.
    HeroSkillSet::SetMaker(nullptr);
    HeroTest::TearDown();
  }

  // Character 10 with own skills 100 (job), 101 (small), 102 (big, unlocked
  // at star 4) and extra skill 103; five star forms 1..5 of stars 1..5.
  void LoadHero(std::vector<Json> extraTables = {}, Json skill100Extra = Json::object()) {
    Json skills = Json::array({Json{{"id", 100}, {"releaseType", kJob}, {"actionDuration", 0.7}, {"cdTime", 2}},
                               Json{{"id", 101}, {"releaseType", kSmall}, {"cdTime", 5}},
                               Json{{"id", 102}, {"releaseType", kBig}, {"cdTime", 9}},
                               Json{{"id", 103}}, Json{{"id", 200}}, Json{{"id", 201}, {"releaseType", kSmall}},
                               Json{{"id", 300}}, Json{{"id", 77}}, Json{{"id", 400}, {"releaseType", kBig}}});
    // The skills that growth sources grant or put in place of others.
    for (int id : {501, 502, 503, 504, 601, 602, 611, 612, 621, 622}) skills.push_back(Json{{"id", id}});
    // Writes into skills[0], so skill 100 must stay the first row. A key that the row already has
    // is overwritten.
    for (const auto& [key, value] : skill100Extra.items()) skills[0][key] = value;
    Json forms = Json::array();
    for (int star = 1; star <= 5; ++star) {
      // A content row starts with its kind and the skill id: kind 2 raises the skill's level and
      // kind 1 ties its unlock to the form's star. Star 2 therefore unlocks 101, and star 4
      // unlocks 102 besides raising 101.
      Json content = IntRows({{2, 101, 0}});
      if (star == 2) content = IntRows({{1, 101, 0}, {2, 101, 0}});
      if (star == 4) content.push_back(Ints({1, 102, 0}));
      forms.push_back(Json{{"id", star}, {"cid", 10}, {"starLevel", star}, {"starContent", content}});
    }
    std::vector<records_test::TableRows> tables{
        {"hero_base", forms},
        {"hero_character",
         Json::array({Json{{"id", 10}, {"skills", Ints({100, 101, 102})}, {"extraSkills", Ints({103})},
                           {"heroBaseArray", Ints({1, 2, 3, 4, 5})}}})},
        {"skill_base", skills},
        {"skill_effect", Json::array()},
        {"buff_base", Json::array()},
        {"hero_attribute", AttributeRows()},
        {"hero_upgrade", Json::array({Json{{"id", 1}, {"quality", 3}}})},
        {"soul_part", Json::array({Json{{"id", 4}, {"skill", 77}}})},
        {"map_base", Json::array({Json{{"id", 8}, {"battleSkills", IntRows({{2, 300, 2}, {3, 200, 1}, {1, 201, 1}})}}})}};
    // A table given again replaces the one above.
    for (auto& t : extraTables) {
      // Tables are matched by name and their rows are replaced as a whole, not merged. A test that
      // gives hero_base again has to list all the forms it needs.
      auto same = std::ranges::find_if(tables, [&](const auto& table) { return table.name == t["name"]; });
      if (same != tables.end()) same->rows = t["rows"];
      else tables.push_back({t["name"], t["rows"]});
    }
    records_test::LoadTables(tables);
    Cache().InitConfigData();
  }

  // Goes no further than SetItem: no hero data and no InitHeroInfo. That is enough for the skill
  // set and its star content.
  static std::shared_ptr<Hero> Display(int form) {
    auto hero = Bare(form);
    hero->SetItem(form);
    return hero;
  }
  static HeroSkills& Set(const Hero& hero) {
    HeroSkills* set = HeroSkills::Of(hero);
    EXPECT_NE(set, nullptr);
    return *set;
  }
};

TEST_F(HeroSkillsTest, StarContentRaisesLevelsAndUnlocks) {
  LoadHero();
  auto hero = Display(3);
  HeroSkills& set = Set(*hero);
  EXPECT_EQ(set.SkillIds(), (std::vector<int>{100, 101, 102, 103}));
  // The extra skill 103 belongs to the set but is not among the skills to show.
  EXPECT_EQ(set.ShowSkills.Keys(), (std::vector<int>{100, 101, 102}));
  const auto small = set.GetSkillByItemId(101);
  // Forms 1 to 3 raise the level (form 1 compares with the unlock star the
  // skill had before form 2's unlock row); all five raise the cap.
  EXPECT_EQ(small->Level(), 4);
  // Both numbers start at 1: three raises give level 4, and five give the cap 6. LevelByStar is
  // keyed by the level reached and holds its star, so level 2 belongs to star 1 and level 6 to
  // star 5.
  EXPECT_EQ(small->MaxLevel, 6);
  EXPECT_EQ(small->LevelByStar, (std::map<int, int>{{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}}));
  EXPECT_EQ(small->UnlockStarLevel, 2);
  EXPECT_EQ(small->Owner(), hero);
  // The big skill unlocks at star 4: locked at star 3.
  EXPECT_EQ(set.UnLockSkillIds(), (std::vector<int>{100, 101, 103}));
  EXPECT_EQ(set.SmallSkillId(), 101);
  EXPECT_EQ(set.CurrentBigSkillId(), 102);
  EXPECT_FLOAT_EQ(hero->JobSkillActionDuration, 0.7f);

  // The same character one star higher has 102 in the list, at its own place between 101 and 103.
  EXPECT_EQ(Set(*Display(4)).UnLockSkillIds(), (std::vector<int>{100, 101, 102, 103}));

  // A direct rebuild takes the given levels and applies no star content.
  set.ConfigHeroSkills(JsonNode::FromJson(Json{{"101", 3}, {"102", "x"}}));
  EXPECT_EQ(set.GetSkillByItemId(101)->Level(), 3);
  // The given level 3 stands although the cap is 1, so levels passed in are not cut down to
  // MaxLevel.
  EXPECT_EQ(set.GetSkillByItemId(101)->MaxLevel, 1);
  EXPECT_EQ(set.GetSkillByItemId(102)->Level(), 1) << "a level that is not a number reads as 1";
  EXPECT_EQ(set.ShowSkills.size(), 3u);
}

TEST_F(HeroSkillsTest, StarContentTypeFourSwapsTheSkillsRecordFromItsStar) {
  // Form 3 swaps the big skill 102 for the record of 400.
  Json forms = Json::array();
  // Only star 3 has a row, so whatever star 5 shows must have been carried on from star 3.
  for (int star = 1; star <= 5; ++star)
    forms.push_back(Json{{"id", star}, {"cid", 10}, {"starLevel", star},
                         {"starContent", star == 3 ? IntRows({{4, 102, 400}}) : Json::array()}});
  LoadHero({Json{{"name", "hero_base"}, {"rows", forms}}});
  struct Case {
    int form;
    int record;
  };
  // One star below the swap, the swap star itself, and a later star that has no row of its own.
  for (const Case c : {Case{2, 102}, Case{3, 400}, Case{5, 400}}) {
    const auto hero = Display(c.form);
    const auto big = Set(*hero).GetSkillByItemId(102);
    ASSERT_NE(big, nullptr) << c.form;
    // The skill is still found under 102 after the swap. Its record changes, while its id in the
    // set does not.
    EXPECT_EQ(big->Item->ItemID, c.record) << "star " << c.form;
  }
}

TEST_F(HeroSkillsTest, UsingSkillsOrderAndLookups) {
  LoadHero();
  // The map level must be known before InitHeroInfo, which adds that level's skills to the list.
  facts->mapLevelId = 8;
  // heroId 3 is the star 3 form, so 102 is still locked. soulId 4 leads to the soul_part row that
  // brings skill 77.
  Json record{{"cid", 5},     {"heroId", 3},     {"battlePoint", 0}, {"attrs", Json::array()},
              {"level", 1},   {"qualityId", 1},  {"soulId", 4},      {"plate", Json::object()}};
  auto hero = Bare(5);
  ASSERT_TRUE(hero->SetHeroData(JsonNode::FromJson(record), false));
  hero->InitHeroInfo(BattleSide::Player, false);
  // Unlocked own skills, the map level's skills of the player side, then the divine soul's.
  EXPECT_EQ(hero->UsingSkills, (std::vector<int>{100, 101, 103, 300, 77}));
  HeroSkills& set = Set(*hero);
  // Skills from outside the character are kept apart in ExtraSkills. 300 has level 2 from the
  // third number of its map row {2, 300, 2}.
  EXPECT_EQ(set.ExtraSkills.Keys(), (std::vector<int>{300, 77}));
  EXPECT_EQ(set.GetSkillByItemId(300)->Level(), 2);
  // The two lookups differ for a locked skill: one searches the battle list, the other the whole
  // set.
  EXPECT_EQ(set.GetUsingSkillByItemId(102), nullptr) << "locked own skill";
  EXPECT_NE(set.GetSkillByItemId(102), nullptr);
  EXPECT_NE(set.GetUsingSkillByItemId(77), nullptr);

  // Another side takes the other map-level row; a rebuild starts over.
  hero->InitHeroInfo(BattleSide::Enemy, false);
  // 300 is gone and 200 stands in its place, so the list is built anew and not added to. Row {1,
  // 201, 1} reaches neither side's hero.
  EXPECT_EQ(hero->UsingSkills, (std::vector<int>{100, 101, 103, 200, 77}));

  // A skill of another id: a new one at the own small or big skill's level.
  const auto other = set.GetSkillByID(201);
  // 201 is a small skill, so it takes the level of 101. 400 is a big one and takes the level of
  // 102, which is 1.
  EXPECT_EQ(other->Level(), set.GetSkillByItemId(101)->Level());
  EXPECT_EQ(set.GetSkillByItemId(201), nullptr) << "not registered";
  EXPECT_EQ(set.GetSkillByID(400)->Level(), 1);
  // For an id that the set holds, the registered skill itself comes back and no new one is made.
  EXPECT_EQ(set.GetSkillByID(101), set.GetSkillByItemId(101));
}

// In these effect rows {3, id} grants a skill and {2, old, new} puts new in the place of old. The
// talent turns 100 into 601, so the friendship's 602 finds no 100 left. In the same way 611 wins
// over the stone's 612, and 621 over the skin's 622.
TEST_F(HeroSkillsTest, GrowthSourcesGrantAndReplaceSkillsInTheirOrder) {
  // Each source grants one skill; each replaces an own skill that a source
  // before it replaces too, so only the first in order takes effect.
  LoadHero({Json{{"name", "hero_talent"}, {"rows", Json::array({Json{{"id", 7}, {"effect", FloatRows({{3, 501}, {2, 100, 601}})}}})}},
            Json{{"name", "friendship_skill"},
                 {"rows", Json::array({Json{{"id", 1}, {"effect", FloatRows({{3, 502}, {2, 100, 602}, {2, 101, 611}})}}})}},
            Json{{"name", "stone_unit"}, {"rows", Json::array({Json{{"id", 11}, {"groupId", 1}, {"quality", 1}}})}},
            Json{{"name", "stone_group"},
                 {"rows", Json::array({Json{{"id", 1}, {"type", 4}, {"effect1", FloatRows({{3, 503}, {2, 101, 612}, {2, 103, 621}})}}})}},
            Json{{"name", "hero_character_skin"}, {"rows", Json::array({Json{{"id", 101}, {"effect", FloatRows({{3, 504}, {2, 103, 622}})}}})}}});
  facts->mapLevelId = 8;
  SetUserData("extra_data&&heroSkin&&10", Json{{"101", 1}});
  // The plate leads to this stone entry, from there to unit 11 and on to group 1, whose effect1
  // holds the rows.
  SetUserData("user_stone&&1", Json{{"stoneUnitId", 11}});
  Json record{{"heroId", 3}, {"battlePoint", 0}, {"attrs", Json::array()}, {"level", 1},
              {"qualityId", 1}, {"soulId", 4}, {"plate", Json::object()}};
  auto hero = Bare(5);
  ASSERT_TRUE(hero->SetHeroData(JsonNode::FromJson(record), false));
  // The growth sources are set before InitHeroInfo, because the battle list is put together there.
  hero->SetTalents(JsonNode::FromJson(Json{{"7", 1}}));
  hero->SetFriendship(JsonNode::FromJson(Json::array({1})));
  hero->SetHolyPlate(JsonNode::FromJson(Json{{"1", 1}}));
  hero->InitHeroInfo(BattleSide::Player, false);
  // Own skills 100, 101 and 103 replaced by the talent, the friendship and
  // the holy stone; the map level's skill; then the grants of the talent,
  // the divine soul, the friendship, the holy stone and the skin.
  EXPECT_EQ(hero->UsingSkills, (std::vector<int>{601, 611, 621, 300, 501, 77, 502, 503, 504}));
  // The replacement inherits the level of the skill it stands for. 101 is still in the set, though
  // it has left the battle list.
  EXPECT_EQ(Set(*hero).GetSkillByItemId(611)->Level(), Set(*hero).GetSkillByItemId(101)->Level());
}

TEST_F(HeroSkillsTest, ReplacementBecomesTheCurrentSmallSkill) {
  LoadHero();
  auto hero = Display(3);
  HeroSkills& set = Set(*hero);
  std::vector<int> list{100, 101, 103};
  // The list is changed in place. 999 is not in it, so that pair does nothing and 300 is not
  // added; 101 is found at index 1 and 201 takes over that position.
  set.IntensiveExtraSkill(list, {{999, 300}, {101, 201}});
  EXPECT_EQ(list, (std::vector<int>{100, 201, 103}));
  // 201 is a small skill itself, so the set's small skill id has to move with the replacement. At
  // star 3 the replaced 101 had level 4.
  EXPECT_EQ(set.SmallSkillId(), 201);
  EXPECT_EQ(set.CurrentSmallSkillId(), 201);
  EXPECT_EQ(set.ExtraSkills.Find(201)->get()->Level(), 4) << "the replaced skill's level";
}

TEST_F(HeroSkillsTest, IntensiveRowsChangeAndRestoreSkillValues) {
  LoadHero();
  auto hero = Display(1);
  HeroSkills& set = Set(*hero);
  Skill& job = *set.GetSkillByItemId(100);
  // The battle values have to be filled in before rows can change them.
  job.InitSkillData(0);
  // Layout of a row: index 1 is the skill id, 2 the type of change, 3 the value, and 4 and 5
  // further arguments.
  auto row = [](int type, float value, float a = 0, float b = 0) { return std::vector<float>{0, 100, float(type), value, a, b}; };

  job.SkillCD = 2;
  // 2 - 3 would be -1 and is held at 0. Taking the row back then adds 3 to that 0, which gives 3
  // and not the 2 from before, because the part cut off by the limit is not remembered.
  set.IntensiveSkill(row(2, -3), &job, true, 1);
  EXPECT_FLOAT_EQ(job.SkillCD, 0) << "not below 0";
  set.IntensiveSkill(row(2, -3), &job, false, 1);
  EXPECT_FLOAT_EQ(job.SkillCD, 3);

  struct Case {
    const char* name;
    std::vector<float> effect;
    int layers;
    std::function<float(const Skill&)> read;
    float added;
  };
  // The expected change is the value times the layers: 1.5 with 2 layers adds 3, and 2 with 3
  // layers adds 6. The sing duration has two cases since it changes two fields. The unknown type
  // is read from two fields at once, and neither may move.
  const Case cases[] = {
      {"initial cool-down", row(3, 1.5f), 2, [](const Skill& s) { return s.SkillInitCD; }, 3},
      {"effect count", row(4, 2), 3, [](const Skill& s) { return float(s.EffectCount); }, 6},
      {"effect interval", row(5, 0.25f), 2, [](const Skill& s) { return s.EffectInterval; }, 0.5f},
      {"target count", row(6, 1), 1, [](const Skill& s) { return float(s.TargetCount); }, 1},
      {"action duration", row(8, 0.1f), 1, [](const Skill& s) { return s.ActionDuration; }, 0.1f},
      {"sing duration", row(9, 0.2f), 1, [](const Skill& s) { return s.SingDuration; }, 0.2f},
      {"guide duration", row(10, 0.3f), 1, [](const Skill& s) { return s.GuideDuration; }, 0.3f},
      {"sing also lengthens the action", row(9, 0.2f), 1, [](const Skill& s) { return s.ActionDuration; }, 0.2f},
      {"unknown type", row(42, 5), 1, [](const Skill& s) { return s.SkillCD + s.ActionDuration; }, 0},
  };
  for (const Case& c : cases) {
    // Measuring against the value before lets all the cases share one skill, as each case takes
    // its own change back at the end.
    const float before = c.read(job);
    // With a null skill the set has to find it by the row, so these calls cover the lookup too.
    set.IntensiveSkill(c.effect, nullptr, true, c.layers);  // found by row[1]
    EXPECT_NEAR(c.read(job) - before, c.added, 1e-5) << c.name;
    set.IntensiveSkill(c.effect, nullptr, false, c.layers);
    EXPECT_NEAR(c.read(job), before, 1e-5) << c.name;
  }
  // The hero keeps its own copy of the job skill's action duration, and it must follow when a row
  // changes the skill.
  set.IntensiveSkill(row(8, 0.5f), &job, true, 1);
  EXPECT_FLOAT_EQ(hero->JobSkillActionDuration, job.ActionDuration) << "a job skill's action duration goes to the hero";
  // No skill of the row's id: nothing.
  set.IntensiveSkill({0, 555, 2, 1, 0, 0}, nullptr, true, 1);
}

TEST_F(HeroSkillsTest, IntensiveRowsOnEffectLists) {
  LoadHero();
  auto hero = Display(1);
  HeroSkills& set = Set(*hero);
  Skill& skill = *set.GetSkillByItemId(103);
  // For effect lists, index 3 picks the list (1 start, 2 common, 3 warhead), index 4 is the effect
  // id and index 5 a position that counts from 1. Type 1 adds or removes an id, type 7 exchanges
  // one.
  auto row = [](int type, int list, int a, int b = 0) {
    return std::vector<float>{0, 103, float(type), float(list), float(a), float(b)};
  };
  using Lists = Skill::EffectLists;

  // These steps build on each other, so their order matters: each expected list is the starting
  // point of the next call.
  set.IntensiveSkill(row(1, 2, 7, 2), &skill, true, 1);
  EXPECT_EQ(skill.CommonEffect, (Lists{{7}})) << "an empty list gets a new entry";
  set.IntensiveSkill(row(1, 2, 8, 2), &skill, true, 1);
  EXPECT_EQ(skill.CommonEffect, (Lists{{7}, {8}})) << "position 2 past a one-entry list appends";
  // Position 2 exists by now, so 9 joins that entry, in front of the 8, instead of making a new
  // one.
  set.IntensiveSkill(row(1, 2, 9, 2), &skill, true, 1);
  EXPECT_EQ(skill.CommonEffect, (Lists{{7}, {9, 8}}));
  set.IntensiveSkill(row(1, 2, 6, 0), &skill, true, 1);
  EXPECT_EQ(skill.CommonEffect, (Lists{{6, 7}, {9, 8}})) << "a position below 1 is the first entry";
  set.IntensiveSkill(row(1, 2, 6, -3), &skill, false, 1);
  EXPECT_EQ(skill.CommonEffect, (Lists{{7}, {9, 8}})) << "and so for removal";
  // A removal does not act like an addition here: past the end, adding appends an entry while
  // removing leaves the list alone.
  set.IntensiveSkill(row(1, 2, 8, 5), &skill, false, 1);
  EXPECT_EQ(skill.CommonEffect, (Lists{{7}, {9, 8}})) << "no entry 5: nothing";

  set.IntensiveSkill(row(1, 1, 4), &skill, false, 1);
  EXPECT_TRUE(skill.StartEffect.empty()) << "removing from an empty list";
  // No position is given, so it is 0 and means the first entry. The later 5 goes in front of the
  // 4.
  set.IntensiveSkill(row(1, 1, 4), &skill, true, 1);
  set.IntensiveSkill(row(1, 1, 5), &skill, true, 1);
  EXPECT_EQ(skill.StartEffect, (Lists{{5, 4}}));
  set.IntensiveSkill(row(1, 3, 3), &skill, true, 1);
  EXPECT_EQ(skill.WarheadDisEffect, (Lists{{3}}));
  set.IntensiveSkill(row(1, 9, 3), &skill, true, 1);  // no such list

  // 7 appears twice in one entry and once in another, to show that every occurrence is exchanged.
  // The list holds no 70 of its own, so turning 70 back into 7 gives exactly the starting list.
  skill.CommonEffect = {{7, 1, 7}, {7}};
  set.IntensiveSkill(row(7, 2, 7, 70), &skill, true, 1);
  EXPECT_EQ(skill.CommonEffect, (Lists{{70, 1, 70}, {70}}));
  set.IntensiveSkill(row(7, 2, 7, 70), &skill, false, 1);
  EXPECT_EQ(skill.CommonEffect, (Lists{{7, 1, 7}, {7}}));

  // Only the first match is removed: {1, 2, 1} without 1 is {2, 1}. A value that is not there
  // leaves the array as it was.
  EXPECT_EQ(HeroSkills::RemoveValueInArray({1, 2, 1}, 1), (std::vector<int>{2, 1}));
  EXPECT_EQ(HeroSkills::RemoveValueInArray({1, 2}, 3), (std::vector<int>{1, 2}));
}

TEST_F(HeroSkillsTest, OwnIntensiveRowsApplyUpToTheLevel) {
  // Skill 100's rows: from level 1 the cool-down -1, from level 5 another -1.
  LoadHero({}, Json{{"intensiveEffect", FloatRows({{0, 1, 2, -1}, {0, 5, 2, -1}})}});
  auto hero = Display(1);
  // The skill is at level 1, so only the first row counts: 2 - 1 = 1. With the second row as well
  // it would be 0.
  EXPECT_FLOAT_EQ(Set(*hero).GetSkillByItemId(100)->SkillCD, 1);
}

TEST_F(HeroSkillsTest, ExclusiveEquipmentUnlocksBySlot) {
  // The empty heroBaseArray gives the character no star forms, so the unlock data checked below
  // comes from the equipment.
  auto tables = Json::array({Json{{"id", 10}, {"skills", Ints({100, 101, 102})}, {"extraSkills", Ints({103})},
                                  {"heroBaseArray", Ints({})}, {"exclusiveEquipment", 3}}});
  LoadHero({Json{{"name", "exclusive_equipment"}, {"rows", Json::array({Json{{"id", 3}, {"skillContent", IntRows({{2, 101}, {1, 102}})}}})}},
            Json{{"name", "hero_character"}, {"rows", tables}}});
  auto hero = Display(1);
  const auto big = Set(*hero).GetSkillByItemId(102);
  EXPECT_EQ(big->UnlockType, Skill::UnlockTypes::ExclusiveEquipment);
  // For this unlock type the field holds a slot and not a star: 102 is in the second row of
  // skillContent. The row of 101 is of kind 2 and does not lock it.
  EXPECT_EQ(big->UnlockStarLevel, 2);
  EXPECT_EQ(Set(*hero).UnLockSkillIds(), (std::vector<int>{100, 101, 103}));
}

TEST_F(HeroSkillsTest, DuplicateSkillIdIsLoggedAndKeptOnce) {
  LoadHero({Json{{"name", "hero_character"},
                 {"rows", Json::array({Json{{"id", 10}, {"skills", Ints({100, 101})}, {"extraSkills", Ints({101})}}})}}});
  // The capture has to be there before the hero, since the error is logged while the skill set is
  // being built.
  zarn::engine::LogCapture log;
  auto hero = Display(1);
  EXPECT_EQ(Set(*hero).SkillIds(), (std::vector<int>{100, 101}));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "listed twice"));
}


TEST_F(HeroSkillsTest, BattlePointsCountTheUnlockedSkillsOrThoseTheNextStarUnlocks) {
  LoadHero();
  auto hero = Display(3);
  HeroSkills& set = Set(*hero);
  // Each skill is worth its own id, so the sum tells which skills were counted: 304 without 102
  // and 406 with it.
  for (const auto& [id, skill] : set.Skills) skill->SkillMod = std::vector<float>{static_cast<float>(id), 0};
  EXPECT_FLOAT_EQ(set.OwnSkillBattlePoints(false), 100 + 101 + 103);
  EXPECT_FLOAT_EQ(set.OwnSkillBattlePoints(true), 100 + 101 + 102 + 103) << "the big skill unlocks at star 4";
}

}  // namespace
