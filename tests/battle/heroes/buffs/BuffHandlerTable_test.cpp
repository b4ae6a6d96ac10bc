// Every code of the effect table has its handler: a code whose category's
// handler table still holds the empty placeholder is listed by name, so the
// table and the handlers cannot drift apart.
#include "battle/heroes/buffs/SingleBuff.h"
#include "records/vocabulary/BuffEnum.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using ZarnGamePlay::BuffEnum;
using ZarnGamePlay::SingleBuff;

// The abnormal, control, attribute, shield and immunity handlers are built
// apart from the rest; until they land, their codes may still lack a handler.
// Empty this set when they do.
const std::set<int> kExpectedMissing = {
    115, 121, 128, 132,                                                                 // direct
    301, 302, 303, 304, 305, 306, 307, 308, 310, 313, 314, 315, 316, 317, 318, 319, 320, 321,  // abnormal
    401, 402, 403,                                                                      // gain
    502, 507, 519, 521, 533, 534, 542, 543, 545, 546, 551, 553, 555,                    // timing
};

TEST(BuffHandlerTable, EveryCodeHasItsHandler) {
  std::vector<int> lacking;
  for (const int code : SingleBuff::CodesWithoutHandler()) {
    if (!kExpectedMissing.contains(code)) lacking.push_back(code);
  }
  EXPECT_EQ(lacking, std::vector<int>{}) << "codes of the table without a handler";
}

TEST(BuffHandlerTable, TheExpectedMissingSetHoldsOnlyCodesStillMissing) {
  const std::vector<int> missing = SingleBuff::CodesWithoutHandler();
  const std::set<int> stillMissing(missing.begin(), missing.end());
  std::vector<int> handled;
  for (const int code : kExpectedMissing) {
    EXPECT_TRUE(BuffEnum::IsCode(code)) << code;
    if (!stillMissing.contains(code)) handled.push_back(code);
  }
  EXPECT_EQ(handled, std::vector<int>{}) << "these have their handlers now: take them out of the set";
}

TEST(BuffHandlerTable, TheTableHas121Codes) {
  int codes = 0;
  for (int code = 1; code < 1000; ++code) codes += BuffEnum::IsCode(code) ? 1 : 0;
  EXPECT_EQ(codes, 121);
}

}  // namespace
