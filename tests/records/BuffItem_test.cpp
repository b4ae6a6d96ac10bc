// The buff record: its conditions, effect rows and skin overrides.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/buffs/BuffItem.h"

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

class BuffItemTest : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    // Buff 1 fills the cells under test, buff 2 has none of them, and buff 3 has a condition cell
    // whose only row is empty. Skin 0 is mapped to a record on purpose, with an audio2 of 99 that
    // must never show up.
    LoadTables({
        {"buff_base", Json::array({
                          Json{{"id", 1}, {"effectConditions", IntRows({{2}, {11, 12}, {13}})},
                               {"effects", FloatRows({{600, 7, 0.3}, {101, 0.1, 100}})}, {"interruptCon", Ints({1, 5})},
                               {"canBeDispel", 3}, {"chance", Floats({0.5, 0.05})},
                               {"particleURL2", TextLists({{"p/own", "2"}})}, {"audio1", 11}, {"audio2", 12},
                               {"skin", IdMapCell({{0, 10}, {5, 15}})}},
                          Json{{"id", 2}},
                          Json{{"id", 3}, {"effectConditions", Json::array({Json::array()})}},
                      })},
        {"buff_base_skin", Json::array({Json{{"id", 10}, {"audio2", 99}},
                                        Json{{"id", 15}, {"particleURL2", TextLists({{"p/skin5"}})}, {"audio1", 51}}})},
    });
  }
};

TEST_F(BuffItemTest, ReadsItsCellsAndConditions) {
  const BuffItem buff = Cache().GetBuffItemByItemID(1);
  // The rows are {2}, {11, 12} and {13}; the record ends up with And and the single condition 13,
  // so 11 and 12 are not among its conditions.
  EXPECT_EQ(buff->ConditionType, LogicalOperators::And);
  EXPECT_EQ(buff->EffectConditions, std::vector<int>{13});
  EXPECT_EQ(buff->InterruptConditions,
            (std::vector<InterruptBuffType>{InterruptBuffType::Interrupt_By_Single_Damage, InterruptBuffType::Interrupt_By_Caster_Dead}));
  // The cell holds 3, so the flag is not limited to a stored 1.
  EXPECT_TRUE(buff->CanBeDispel);
  ASSERT_EQ(buff->Effects.size(), 2u);
  // Compared exactly as a double: the float nearest to 0.3, merely widened, would be about
  // 0.300000012 and fail here. The chances below stay floats and are compared as such.
  EXPECT_EQ(buff->Effects[0][2], 0.3) << "a stored float reads as the decimal written in the table";
  EXPECT_EQ(buff->Effects[1][1], 0.1);
  EXPECT_EQ(buff->Chance, (std::vector<float>{0.5f, 0.05f}));

  const BuffItem plain = Cache().GetBuffItemByItemID(2);
  // A missing cell is allowed and means no conditions, unlike the present but empty first row of
  // buff 3.
  EXPECT_EQ(plain->ConditionType, LogicalOperators::None);
  EXPECT_TRUE(plain->EffectConditions.empty());
}

TEST_F(BuffItemTest, AnEmptyFirstConditionRowFailsTheBuff) {
  EXPECT_THROW((void)Cache().GetBuffItemByItemID(3), MalformedCell);
  // The record that failed while it was being built leaves nothing behind in the cache.
  EXPECT_EQ(Cache().CachedRecordCount(), 0u);
}

TEST_F(BuffItemTest, SkinOverrides) {
  const BuffItem buff = Cache().GetBuffItemByItemID(1);
  struct Case {
    int skin;
    std::string particle2;  // first text of the first row, "" for no rows
    int audio1, audio2;
  };
  // Skin 5 leads to record 15, which has no audio2 cell, so the answer is 0 and not the buff's own
  // 12. Skin 9 has no mapping at all, and only then do the buff's own values apply.
  const Case cases[] = {
      {0, "p/own", 11, 12},   // skin 0 is the buff's own, even with a skin record under 0
      {9, "p/own", 11, 12},   // a skin that the buff does not map
      {5, "p/skin5", 51, 0},  // the skin record's values, its 0 included
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    const auto rows = buff.ParticleURL2BySkin(c.skin);
    EXPECT_EQ(rows->empty() ? "" : rows->at(0).at(0), c.particle2);
    EXPECT_EQ(buff.Audio1BySkin(c.skin), c.audio1);
    EXPECT_EQ(buff.Audio2BySkin(c.skin), c.audio2);
    // Neither the buff nor its skin records have cells for these two, so every case gives the
    // empty value.
    EXPECT_EQ(buff.Audio3BySkin(c.skin), 0);
    EXPECT_TRUE(buff.ParticleURL1BySkin(c.skin)->empty());
  }
}

}  // namespace
