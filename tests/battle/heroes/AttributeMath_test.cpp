// The rounding and rating rules of the attribute formulas.
#include "battle/heroes/AttributeMath.h"

#include <gtest/gtest.h>

namespace {

using namespace ZarnGamePlay;

// The values beside 2.5 show that only exact halves go to the even side. The result for -0.4 may
// be negative zero, which compares equal to 0.
TEST(AttributeMath, RoundHalfEvenSendsExactHalvesToTheEvenNeighbour) {
  struct Case {
    float in, out;
  };
  for (const Case c : {Case{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2}, {2.4999f, 2}, {2.5001f, 3},
                       {-292.89f, -293}, {0, 0}, {-0.4f, 0}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RoundHalfEven(c.in), c.out);
  }
}

// Format 1 rounds to a whole number with halves away from zero, unlike RoundHalfEven. Formats 2, 3
// and 4 keep one, two and three decimals, where 1.25 gives 1.2. Other formats give 0.
TEST(AttributeMath, DisplayFormats) {
  struct Case {
    float value;
    int format;
    float expected;
  };
  for (const Case c : {Case{2.5f, 1, 3}, {-2.5f, 1, -3}, {2.44f, 1, 2}, {1.25f, 2, 1.2f}, {1.35f, 2, 1.4f}, {0.125f, 3, 0.12f},
                       {0.0125f, 4, 0.012f}, {123.0f, 0, 0}, {123.0f, 5, 0}, {123.0f, -1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.value << " format " << c.format);
    EXPECT_FLOAT_EQ(FormatAttributesValue(c.value, c.format), c.expected);
  }
}

// The chance is the first value over the sum of both. For -150 and 100 that would be -150 / -50 =
// 3, hence the check on the denominator.
TEST(AttributeMath, ALevelRatingWithoutAPositiveDenominatorGivesNoChance) {
  EXPECT_FLOAT_EQ(LevelRatingChance(100, 100), 0.5f);
  EXPECT_EQ(LevelRatingChance(0, 100), 0.0f);
  EXPECT_EQ(LevelRatingChance(0, 0), 0.0f) << "0 / 0";
  EXPECT_EQ(LevelRatingChance(-100, 100), 0.0f) << "x / 0";
  EXPECT_EQ(LevelRatingChance(-150, 100), 0.0f) << "a negative denominator would flip the sign";
}

}  // namespace
