// The skill effect record's special arguments and skin override.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/skills/SkillEffectItem.h"
#include "records/skills/SkillEffectSkinItem.h"

#include <functional>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

class SkillEffectItemTest : public RecordTables {};

// The first value of a row is its kind, and the case names count the values after it from 1. Each
// case reloads the table with effect 7 holding the rows under test.
TEST_F(SkillEffectItemTest, SpecialArgumentsByKind) {
  struct Case {
    const char* name;
    Json specialArgs;
    std::function<void(const SkillEffectItemData&)> check;  // null: construction fails
  };
  const Case cases[] = {
      {"no rows: everything cleared, no range parameters", Json::array(),
       [](const SkillEffectItemData& d) {
         // No row sets anything here, so these are the values that every kind starts from.
         EXPECT_EQ(d.CanEffectTimes, 0);
         EXPECT_EQ(d.DelayTime, 0);
         EXPECT_FALSE(d.CanChangeRangeValue);
         EXPECT_FALSE(d.ChangeRangeValueParams.has_value());
         EXPECT_FALSE(d.IsProgressEffectType);
       }},
      {"1 effect times and 2 delay; a later row of a kind wins", FloatRows({{1, 3.9}, {2, 0.25}, {1, 5}}),
       [](const SkillEffectItemData& d) {
         // The rows are applied in order, so the 5 of the third row replaces the 3.9 of the first,
         // and the delay set between them stays.
         EXPECT_EQ(d.CanEffectTimes, 5);
         EXPECT_EQ(d.DelayTime, 0.25f);
       }},
      {"3 changing range: the row without its kind, stop type from value 4", FloatRows({{3, 1.5, 2.5, 0, 2}}),
       [](const SkillEffectItemData& d) {
         EXPECT_TRUE(d.CanChangeRangeValue);
         // Of the values 1.5, 2.5, 0 and 2, the fourth is the stop type. It also stays in the
         // parameter list checked below.
         EXPECT_EQ(d.StopChangeRangeType, 2);
         ASSERT_TRUE(d.ChangeRangeValueParams.has_value());
         EXPECT_EQ(*d.ChangeRangeValueParams, (std::vector<float>{1.5f, 2.5f, 0, 2}));
       }},
      {"4 progress in mode 1 with inversion times and a lower limit", FloatRows({{4, 1, 2, 1, 0.5, 0.75, 3}}),
       [](const SkillEffectItemData& d) {
         // The values after the kind are forward time 1, reverse time 2, mode 1, the two inversion
         // times 0.5 and 0.75, and the lower limit 3.
         EXPECT_TRUE(d.IsProgressEffectType);
         EXPECT_EQ(d.ProgressForwardTime, 1);
         EXPECT_EQ(d.ProgressReverseTime, 2);
         EXPECT_EQ(d.ProgressMode, 1);
         EXPECT_EQ(d.ProgressForwardTimeInversion, 0.5f);
         EXPECT_EQ(d.ProgressReverseTimeInversion, 0.75f);
         EXPECT_EQ(d.LowerLimitCount, 3);
       }},
      {"4 progress in mode 2 leaves the inversion times 0", FloatRows({{4, 1, 2, 2, 9, 9}}),
       [](const SkillEffectItemData& d) {
         EXPECT_EQ(d.ProgressMode, 2);
         // The row does hold two values of 9 in these places, but mode 2 does not read them.
         EXPECT_EQ(d.ProgressForwardTimeInversion, 0);
         EXPECT_EQ(d.ProgressReverseTimeInversion, 0);
         // The lower limit is value 6; a row that ends before it gives 0 and does not fail.
         EXPECT_EQ(d.LowerLimitCount, 0);
       }},
      {"6 and 7 set their flags; 5 and unknown kinds do nothing", FloatRows({{6}, {7}, {5, 1}, {42}}),
       [](const SkillEffectItemData& d) {
         // A row of kind 6 or 7 needs no value after the kind, as its presence is enough to set
         // the flag.
         EXPECT_TRUE(d.IsCheckEffectByActorMove);
         EXPECT_TRUE(d.NeedDispappearedEffect);
       }},
      {"an empty row fails", Json::array({Json::array()}), nullptr},
      {"1 without value 1 fails", FloatRows({{1}}), nullptr},
      {"2 without value 1 fails", FloatRows({{2}}), nullptr},
      {"3 without value 4 fails", FloatRows({{3, 1, 2, 3}}), nullptr},
      {"4 without value 3 fails", FloatRows({{4, 1, 2}}), nullptr},
      {"4 in mode 1 without value 5 fails", FloatRows({{4, 1, 2, 1, 0.5}}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadTables({{"skill_effect", Json::array({Json{{"id", 7}, {"specialArgs", c.specialArgs}}})}});
    // All cases use id 7, so without this the getter would answer with the record built from the
    // previous case's rows.
    Cache().InitConfigData();
    if (!c.check) {
      EXPECT_THROW((void)Cache().GetSkillEffectItemByItemID(7), MalformedCell);
      // The record that threw must not stay behind in the cache, or a later call would find a
      // half-built effect.
      EXPECT_EQ(Cache().CachedRecordCount(), 0u);
      continue;
    }
    const SkillEffectItem effect = Cache().GetSkillEffectItemByItemID(7);
    EXPECT_EQ(effect->ItemID, 7);
    // The row has no text for this column, and a zeroed cell reads as an empty string.
    EXPECT_EQ(effect->Desc, "");
    c.check(*effect);
  }
}

// Skin 0 maps to record 70 and skin 5 to record 75, so a lookup that took the map at its word
// would give fx/skin0 for skin 0.
TEST_F(SkillEffectItemTest, ParticleUrlBySkin) {
  LoadTables({
      {"skill_effect", Json::array({Json{{"id", 7}, {"particleURL", "fx/own"}, {"skin", IdMapCell({{0, 70}, {5, 75}})},
                                         {"startBuffs", Ints({1, 2})}, {"endBuffs", Ints({3})}}})},
      {"skill_effect_skin", Json::array({Json{{"id", 70}, {"particleURL", "fx/skin0"}}, Json{{"id", 75}, {"particleURL", "fx/skin5"}}})},
  });
  const SkillEffectItem effect = Cache().GetSkillEffectItemByItemID(7);
  EXPECT_EQ(effect->StartBuffs, (std::vector<int>{1, 2}));
  EXPECT_EQ(effect->EndBuffs, (std::vector<int>{3}));
  EXPECT_EQ(effect.ParticleURLBySkin(0), "fx/own") << "skin 0 is the effect's own even when Skin maps 0";
  // Skin 9 is not in the map, so the effect falls back to its own URL without an error.
  EXPECT_EQ(effect.ParticleURLBySkin(9), "fx/own");
  EXPECT_EQ(effect.ParticleURLBySkin(5), "fx/skin5");
}

}  // namespace
