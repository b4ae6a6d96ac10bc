// The skill record: its special arguments, packed cells, skin overrides and
// resource collection.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/skills/SkillItem.h"

#include <functional>
#include <optional>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

using Check = std::function<void(const SkillItemData&)>;

// One skill_base row, built, or the error its construction throws.
struct Built {
  // Empty when construction failed. A test has to check it before using the record.
  std::optional<SkillItem> skill;
  bool failed = false;
};

// Builds a skill from a single row and turns a malformed cell into a flag, so that good and bad
// rows can share one table of cases. Any other exception escapes and fails the test.
class SkillItemTest : public records_test::RecordTables {
protected:
  // Builds skill 1 from a row of its table alone.
  static Built BuildRow(Json row) {
    // The row is a copy, so the case it came from is not changed.
    row["id"] = 1;
    // The effect and buff tables are loaded without rows, so the result rests on the skill row
    // alone.
    LoadTables({{"skill_base", Json::array({row})}, {"skill_effect", Json::array()}, {"buff_base", Json::array()}});
    // Each case builds id 1 again; a cached record would hide the new row.
    Cache().InitConfigData();
    Built built;
    try {
      built.skill = Cache().GetSkillItemByItemID(1);
    } catch (const MalformedCell&) {
      built.failed = true;
      // A skill that fails on a malformed cell must leave no entry behind.
      EXPECT_EQ(Cache().CachedRecordCount(), 0u);
    }
    return built;
  }
};

// The first value of row 0 is the type, and the rows after it, counted from 1, are the arguments
// of that type. What a row means therefore depends on row 0.
TEST_F(SkillItemTest, SpecialArgumentsByType) {
  struct Case {
    const char* name;
    Json specialArgs;
    // Put into the row of each case, though among these types the rotation is the one whose result
    // depends on it.
    float effectInterval;
    Check check;  // null: construction fails
  };
  const Case cases[] = {
      {"no rows: everything cleared, birth radius used", Json::array(), 0,
       [](const SkillItemData& d) {
         EXPECT_EQ(d.SpecialType, SkillSpecialArgTypes::None);
         // The flag is true unless something clears it, unlike the others here, which start at
         // false.
         EXPECT_TRUE(d.IsUseBirthRadius);
         EXPECT_EQ(d.BulletCount, 0);
         EXPECT_FALSE(d.NeedFixedBulletPos);
       }},
      {"1 rotation: speed, duration, type and the effect count from duration over interval",
       FloatRows({{1}, {90}, {3}, {2.9}}), 0.5f,
       [](const SkillItemData& d) {
         EXPECT_EQ(d.SpecialType, SkillSpecialArgTypes::Rotation);
         EXPECT_TRUE(d.NeedSelfRotation);
         EXPECT_EQ(d.RotateSpeed, 90);
         EXPECT_EQ(d.RotateDuration, 3);
         EXPECT_EQ(d.RotateType, RotationTypes::Anticlockwise);
         // The duration 3 over the interval 0.5 gives 6. The next cases break this division: 1
         // over 0.3 is about 3.33 and not whole, and an interval of 0 has no quotient.
         EXPECT_EQ(d.EffectCount, 6);
       }},
      {"1 rotation whose quotient is not whole fails", FloatRows({{1}, {90}, {1}, {1}}), 0.3f, nullptr},
      {"1 rotation with an interval of 0 fails", FloatRows({{1}, {90}, {3}, {1}}), 0, nullptr},
      {"1 rotation without row 3 fails", FloatRows({{1}, {90}, {3}}), 0.5f, nullptr},
      {"2 bullet positions, rows 1 to 3 only: defaults for the rest, offsets copied from the radii",
       FloatRows({{2}, {-30, 30}, {1, 2}, {5, 15}}), 0,
       [](const SkillItemData& d) {
         // Row 1 gives the birth angles -30 and 30, row 2 the radii 1 and 2, and row 3 the degrees
         // 5 and 15. Rows 1 to 3 have to be there with two values each, as the failing case below
         // shows for row 2.
         EXPECT_TRUE(d.NeedFixedBulletPos);
         EXPECT_EQ(d.MinBirthAngle, -30);
         EXPECT_EQ(d.MaxBirthAngle, 30);
         EXPECT_EQ(d.DirectMaxDegree, 15);
         // From here on the values are defaults, because the cell ends at row 3: one bullet,
         // dependent on the last one and not on the attacker's rotation.
         EXPECT_EQ(d.BulletCount, 1);
         EXPECT_TRUE(d.NeedDependLastBullet);
         EXPECT_FALSE(d.NeedDependAttackerRotation);
         // Row 9 would give the offset radii. Without it they repeat the 1 and 2 of row 2.
         EXPECT_EQ(d.MinOffsetRadius, 1);
         EXPECT_EQ(d.MaxOffsetRadius, 2);
         EXPECT_TRUE(d.IsUseBirthRadius);
         EXPECT_FALSE(d.ReverseBulletPos);
       }},
      {"2 bullet positions, all thirteen rows",
       FloatRows({{2}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {4.7}, {0}, {1}, {11, 12}, {13, 14}, {15, 16}, {1}}), 0,
       [](const SkillItemData& d) {
         // The numbers run on from row to row so that a mix-up shows: 7 is the first value of row
         // 4 and 10 the second value of row 5.
         EXPECT_EQ(d.NextExplosionMinDegree, 7);
         EXPECT_EQ(d.NextBulletMaxDegree, 10);
         // Row 6 holds 4.7, and the fraction is dropped.
         EXPECT_EQ(d.BulletCount, 4);
         // Rows 7 and 8 hold 0 and 1, the opposite of both defaults, so a reader that skipped them
         // would fail here.
         EXPECT_FALSE(d.NeedDependLastBullet);
         EXPECT_TRUE(d.NeedDependAttackerRotation);
         EXPECT_EQ(d.MinOffsetRadius, 11);
         EXPECT_EQ(d.MaxOffsetRadius, 12);
         // False here, where the offsets have a row of their own; in the short case, where they
         // are copies, it stays true.
         EXPECT_FALSE(d.IsUseBirthRadius);
         // 14 is the second value of row 10, 15 the first of row 11, and the closing 1 of row 12
         // turns the reversal on.
         EXPECT_EQ(d.NextExplosionMaxRadius, 14);
         EXPECT_EQ(d.NextBulletMinRadius, 15);
         EXPECT_TRUE(d.ReverseBulletPos);
       }},
      {"2 bullet positions with a one-value row 2 fails", FloatRows({{2}, {1, 2}, {3}, {5, 6}}), 0, nullptr},
      {"3 limited bullets", FloatRows({{3}, {1}}), 0,
       [](const SkillItemData& d) { EXPECT_TRUE(d.IsBulletCountLimit); }},
      {"3 without row 1 fails", FloatRows({{3}}), 0, nullptr},
      {"4 dice with row 2 starting with 1: six bullets", FloatRows({{4}, {0}, {1}}), 0,
       [](const SkillItemData& d) {
         // Row 2 decides the count: a first value of 1 gives six bullets, and the 2 of the next
         // case gives one. Row 1 is 0 in both.
         EXPECT_TRUE(d.NeedFixedBulletPos);
         EXPECT_EQ(d.BulletCount, 6);
       }},
      {"4 dice with row 2 starting otherwise: one bullet", FloatRows({{4}, {0}, {2}}), 0,
       [](const SkillItemData& d) { EXPECT_EQ(d.BulletCount, 1); }},
      {"4 without row 2 fails", FloatRows({{4}, {0}}), 0, nullptr},
      {"5 re-lock: only the type", FloatRows({{5}, {1}}), 0,
       [](const SkillItemData& d) {
         // The type is recorded, but row 1 changes none of the bullet settings.
         EXPECT_EQ(d.SpecialType, SkillSpecialArgTypes::ReLockTargets);
         EXPECT_FALSE(d.NeedFixedBulletPos);
       }},
      {"6 shuttle", FloatRows({{6}, {5}, {0.4}}), 0,
       [](const SkillItemData& d) {
         // Row 1 is the range, 5, and row 2 the duration, 0.4. Both rows are required.
         EXPECT_TRUE(d.IsShuttle);
         EXPECT_EQ(d.FindNextTargetRange, 5);
         EXPECT_EQ(d.MoveToTargetDuration, 0.4f);
       }},
      {"6 shuttle without row 2 fails", FloatRows({{6}, {5}}), 0, nullptr},
      {"an unknown type is kept and does nothing else", FloatRows({{9.8}}), 0,
       [](const SkillItemData& d) { EXPECT_EQ(static_cast<int>(d.SpecialType), 9); }},
      {"an empty row 0 fails", Json::array({Json::array()}), 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The effect count in the row is 2, so the 6 expected of the rotation has to come from the
    // division and not from this cell.
    const Built built = BuildRow(Json{{"specialArgs", c.specialArgs}, {"effectInterval", c.effectInterval}, {"effectCount", 2}});
    if (!c.check) {
      EXPECT_TRUE(built.failed);
      continue;
    }
    ASSERT_TRUE(built.skill.has_value());
    // The first star opens the optional and the second reaches the data behind the record handle.
    c.check(**built.skill);
  }
}

// Each case fills one or a few cells in which several settings are packed together. The cells that
// a case leaves out read as zero, so the remaining fields keep their defaults.
TEST_F(SkillItemTest, PackedCells) {
  struct Case {
    const char* name;
    Json row;
    Check check;  // null: construction fails
  };
  const Case cases[] = {
      {"condition: row 0 says how, the last later row is the list",
       Json{{"condition", IntRows({{2}, {11, 12}, {13}})}},
       [](const SkillItemData& d) {
         // The 2 in row 0 reads as And; the 1 of the next case reads as Or.
         EXPECT_EQ(d.ConditionType, LogicalOperators::And);
         // A later row replaces the list and does not add to it, so 13 stands alone and 11 and 12
         // are gone.
         EXPECT_EQ(d.Conditions, std::vector<int>{13});
       }},
      {"condition of one row: an empty list", Json{{"condition", IntRows({{1}})}},
       [](const SkillItemData& d) {
         EXPECT_EQ(d.ConditionType, LogicalOperators::Or);
         EXPECT_TRUE(d.Conditions.empty());
       }},
      {"condition with an empty row 0 fails", Json{{"condition", Json::array({Json::array()})}}, nullptr},
      {"operation hints: first values, the boss hint from the last row flagged 1",
       Json{{"operationHint", IntRows({{3, 1}, {2, 0}, {5, 1}, {4, 0}})}},
       [](const SkillItemData& d) {
         // The first value of each row in row order, whatever its flag.
         EXPECT_EQ(d.OperationHint, (std::vector<int>{3, 2, 5, 4}));
         // Rows 3 and 5 carry the flag 1, and the later one, 5, decides. The closing row with 4 is
         // flagged 0 and does not count.
         EXPECT_EQ(d.BossSkillBarOperationHint, SkillOperationHint::Increase_HP);
       }},
      {"an operation hint row of one value fails", Json{{"operationHint", IntRows({{3}})}}, nullptr},
      {"special effects: every row kept, the last row starting with 1 is the ready effect",
       Json{{"specialEffect", IntRows({{1, 5, 6}, {2, 7}, {1, 8}})}},
       [](const SkillItemData& d) {
         EXPECT_EQ(d.SpecialEffect.size(), 3u);
         // An absent ready effect is different from an empty one, so the value has to be checked
         // before it is opened.
         ASSERT_TRUE(d.CdRedayEffect.has_value());
         // The leading 1 marks the row and is not part of the list: {1, 8} leaves 8, and replaces
         // what {1, 5, 6} had given.
         EXPECT_EQ(*d.CdRedayEffect, std::vector<int>{8});
       }},
      {"no special effect row starting with 1: no ready effect", Json{{"specialEffect", IntRows({{2, 7}})}},
       [](const SkillItemData& d) { EXPECT_FALSE(d.CdRedayEffect.has_value()); }},
      {"an empty special effect row fails", Json{{"specialEffect", Json::array({Json::array()})}}, nullptr},
      {"operate types set their flags and ignore other values", Json{{"operateTypes", Ints({2, 4, 9})}},
       [](const SkillItemData& d) {
         // The values 2 and 4 each turn one flag on, the unknown 9 turns on none, and the other
         // two flags stay off.
         EXPECT_FALSE(d.CanChooseTarget);
         EXPECT_TRUE(d.CanTrigger);
         EXPECT_FALSE(d.CanCancel);
         EXPECT_TRUE(d.CanReleaseAll);
       }},
      {"special effect arguments: only the first value counts", Json{{"specialEffectArgs", Ints({2, 1})}},
       [](const SkillItemData& d) {
         // The first value, 2, picks the attacker as locator. The 1 after it would matter only in
         // first place.
         EXPECT_FALSE(d.BulletNeedRotate);
         EXPECT_TRUE(d.EffectLocatorIsAttacker);
       }},
      {"move attack 2: may move-attack, not always; release count 0 reads 1",
       Json{{"canMoveAttack", 2}, {"releaseCount", 0}, {"canBeInterrupt", 3}},
       [](const SkillItemData& d) {
         EXPECT_TRUE(d.CanMoveAttack);
         EXPECT_FALSE(d.CanMoveAttackAlways);
         // A count of 0 is raised to 1, so a row that leaves the cell out still releases once.
         EXPECT_EQ(d.ReleaseCount, 1);
         // One cell feeds two fields: 3 is the count, and being above 0 it also allows the
         // interruption.
         EXPECT_TRUE(d.CanBeInterrupt);
         EXPECT_EQ(d.InterruptCount, 3);
       }},
      {"move attack 1: always", Json{{"canMoveAttack", 1}, {"releaseCount", 3}},
       [](const SkillItemData& d) {
         // The value 1 means always, while the 2 of the case above allows the attack without it.
         EXPECT_TRUE(d.CanMoveAttackAlways);
         EXPECT_EQ(d.ReleaseCount, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Built built = BuildRow(c.row);
    if (!c.check) {
      EXPECT_TRUE(built.failed);
      continue;
    }
    ASSERT_TRUE(built.skill.has_value());
    c.check(**built.skill);
  }
}

// Skill 1 fires effects 10 and 11 (common) and 12 (warhead); skill 2 only 12;
// skill 3 an effect that does not exist; skill 4 an effect whose skin 6 names
// a skin record that does not exist. Skill 1 has skin records for skins 0 and 5.
class SkillResourcesTest : public records_test::RecordTables {
protected:
  // Buff 100 is reached twice, through effect 10 and effect 11, which is what makes repeats and
  // counts visible. Effect 11 has an empty URL and buff 101 an empty text, so the two kinds of
  // empty entry can be told apart.
  void SetUp() override {
    RecordTables::SetUp();
    LoadTables({
        {"skill_base", Json::array({
                           Json{{"id", 1}, {"commonEffect", IntRows({{10, 11}})}, {"warheadDisEffect", IntRows({{12}})},
                                {"skillAction", Texts({"act/own"})}, {"warningEffect", TextLists({{"warn/own", "1"}})},
                                {"skin", IdMapCell({{0, 20}, {5, 21}})}},
                           Json{{"id", 2}, {"commonEffect", IntRows({{12}})}},
                           Json{{"id", 3}, {"commonEffect", IntRows({{99}})}},
                           Json{{"id", 4}, {"commonEffect", IntRows({{13}})}},
                       })},
        {"skill_base_skin", Json::array({Json{{"id", 20}, {"skillAction", Texts({"act/skin0"})}},
                                         Json{{"id", 21}, {"skillAction", Texts({"act/skin5"})}, {"warningEffect", TextLists({{"warn/skin5"}})}}})},
        {"skill_effect", Json::array({
                             Json{{"id", 10}, {"particleURL", "fx/a"}, {"skin", IdMapCell({{5, 50}})}, {"startBuffs", Ints({100})},
                                  {"effectBuffs", Ints({101})}},
                             Json{{"id", 11}, {"particleURL", ""}, {"effectBuffs", Ints({100})}},
                             Json{{"id", 12}, {"particleURL", "fx/c"}},
                             Json{{"id", 13}, {"particleURL", "fx/d"}, {"skin", IdMapCell({{6, 404}})}},
                         })},
        {"skill_effect_skin", Json::array({Json{{"id", 50}, {"particleURL", "fx/a5"}}})},
        {"buff_base", Json::array({
                          Json{{"id", 100}, {"particleURL1", TextLists({{"p/1", "0"}})}, {"particleURL3", TextLists({{"p/3", "1"}})},
                               {"audio1", 7}, {"audio3", 7}, {"effects", FloatRows({{701, 9001}, {706, 9002.7}, {101, 0.5}})},
                               {"skin", IdMapCell({{5, 500}})}},
                          Json{{"id", 101}, {"particleURL2", TextLists({{""}})}, {"audio2", 8}, {"effects", FloatRows({{701, 9001}})}},
                      })},
        {"buff_base_skin", Json::array({Json{{"id", 500}, {"particleURL1", TextLists({{"s/1"}})}, {"audio2", 9}}})},
    });
  }
};

using Urls = std::vector<std::string>;

TEST_F(SkillResourcesTest, CollectsUrlsAudioAndSummonsPerSkin) {
  // For skin 0, effect 10 gives fx/a, then p/1 and p/3 from buff 100 and the empty text from buff
  // 101. Effect 11 adds no URL of its own but p/1 and p/3 again, and effect 12 closes with fx/c.
  const SkillItem skill = Cache().GetSkillItemByItemID(1);
  // Skin 0 is collected at construction: repeats kept, empty effect URLs left out, empty buff texts kept.
  EXPECT_EQ(skill.ResourcesURLBySkin(0), (Urls{"fx/a", "p/1", "p/3", "", "p/1", "p/3", "fx/c"}));
  ASSERT_NE(skill.AudioIdsBySkin(0), nullptr);
  // Unlike URLs, sounds are kept once: buff 100 names 7 in two columns and is visited twice, yet 7
  // is listed a single time, before the 8 of buff 101.
  EXPECT_EQ(*skill.AudioIdsBySkin(0), (std::vector<int>{7, 8}));
  // Summons are counted per buff that names them, at construction only.
  ASSERT_EQ(skill->SummonInfo.size(), 2u);
  // Buff 100 counts twice and buff 101 once, which makes 3.
  EXPECT_EQ(*skill->SummonInfo.Find(9001), 3);
  // The cell holds 9002.7 and loses its fraction. Only buff 100 names it, and its two visits make
  // 2. The row that starts with 101 adds no summon.
  EXPECT_EQ(*skill->SummonInfo.Find(9002), 2);

  // Null means that there is no list for the skin. Asking for the sounds does not start a
  // collection; asking for the URLs does.
  EXPECT_EQ(skill.AudioIdsBySkin(5), nullptr) << "not collected yet";
  const SkillItem copy = Cache().GetSkillItemByItemID(1);
  // Effect 10 now gives fx/a5. Buff 100 gives s/1 from its skin record in place of both p/1 and
  // p/3, on each of its two visits. Buff 101 and effect 12 have no skin 5 and keep their own
  // entries.
  EXPECT_EQ(copy.ResourcesURLBySkin(5), (Urls{"fx/a5", "s/1", "", "s/1", "fx/c"}));
  ASSERT_NE(skill.AudioIdsBySkin(5), nullptr) << "a collection through one copy serves them all";
  // The skin record's 9 takes the place of both 7s of buff 100, while 8 still comes from buff 101.
  EXPECT_EQ(*skill.AudioIdsBySkin(5), (std::vector<int>{9, 8}));
  // Compares addresses, not contents: a second request must not build the list again.
  EXPECT_EQ(&skill.ResourcesURLBySkin(5), &copy.ResourcesURLBySkin(5)) << "the same list every time";

  EXPECT_EQ(skill.ResourcesURLBySkin(7), skill.ResourcesURLBySkin(0)) << "an unknown skin collects the base resources";
  // Three skins have been collected by now, and the summons are still those counted for skin 0.
  EXPECT_EQ(skill->SummonInfo.size(), 2u);
}

// Effect 12 names no buff, so there is nothing to take a sound from, and the answer is null
// instead of an empty list.
TEST_F(SkillResourcesTest, ASkinWhoseBuffsNameNoSoundHasNoAudioList) {
  const SkillItem skill = Cache().GetSkillItemByItemID(2);
  EXPECT_EQ(skill.ResourcesURLBySkin(0), Urls{"fx/c"});
  EXPECT_EQ(skill.AudioIdsBySkin(0), nullptr);
}

// The effects are fetched while the skill is being built, so the missing effect 99 surfaces from
// the skill's getter.
TEST_F(SkillResourcesTest, AnEffectThatCannotBeBuiltFailsTheSkill) {
  EXPECT_THROW((void)Cache().GetSkillItemByItemID(3), RecordNotFound);
  EXPECT_EQ(Cache().CachedRecordCount(), 0u);
}

// The skill itself builds, because its construction collects skin 0 and does not touch the missing
// record 404. That record is first looked up when skin 6 is collected.
TEST_F(SkillResourcesTest, AFailedSkinCollectionKeepsNothingForTheSkin) {
  const SkillItem skill = Cache().GetSkillItemByItemID(4);
  EXPECT_THROW((void)skill.ResourcesURLBySkin(6), RecordNotFound);
  // An empty list left by the first attempt would be returned here and hide the failure.
  EXPECT_THROW((void)skill.ResourcesURLBySkin(6), RecordNotFound) << "asked again, it collects again";
  EXPECT_EQ(skill.AudioIdsBySkin(6), nullptr);
  // Looks into the map itself, since asking through the skin getter would start another
  // collection.
  EXPECT_EQ(skill->ResourcesURL.count(6), 0u);
  // The failure for skin 6 leaves the list made at construction as it was.
  EXPECT_EQ(skill.ResourcesURLBySkin(0), Urls{"fx/d"});
}

// Skin 0 is mapped to record 20 in the table, so its case proves that the map is not consulted for
// 0.
TEST_F(SkillResourcesTest, BySkinOperations) {
  const SkillItem skill = Cache().GetSkillItemByItemID(1);
  struct Case {
    int skin;
    Urls action;
    std::string warning;
  };
  const Case cases[] = {
      {0, {"act/own"}, "warn/own"},    // skin 0 is the skill's own, even with a skin record under 0
      {9, {"act/own"}, "warn/own"},    // a skin that the skill does not map
      {5, {"act/skin5"}, "warn/skin5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    EXPECT_EQ(*skill.SkillActionBySkin(c.skin), c.action);
    // The cell is a list of rows, so the text compared is the first one of the first row.
    EXPECT_EQ(skill.TargetWaringEffectBySkin(c.skin)->at(0).at(0), c.warning);
  }
}

// The returned value shares ownership of what it points to. A plain pointer into the cached skin
// record would dangle once the cache is emptied.
TEST_F(SkillResourcesTest, ASkinValueOutlivesTheCache) {
  const SkillItem skill = Cache().GetSkillItemByItemID(1);
  const auto action = skill.SkillActionBySkin(5);
  Cache().InitConfigData();
  EXPECT_EQ(*action, Urls{"act/skin5"});
}

}  // namespace
