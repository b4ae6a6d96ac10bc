// The code table: the 121 effect codes and their categories, strict and
// tolerant look-up, and how a row's code is read.
#include "battle/heroes/buffs/BuffTypeDic.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace {

using namespace ZarnGamePlay;

// The codes of each category as the game's tables use them.
const std::map<BuffTypes, std::vector<int>>& ExpectedCodes() {
  // Written out by hand instead of read from the table under test, so a code that is dropped,
  // added or moved to another category there shows up as a difference.
  static const std::map<BuffTypes, std::vector<int>> codes = {
      {BuffTypes::DirectType, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 117, 118, 119, 120,
                               121, 122, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141}},
      {BuffTypes::AbnormalType, {301, 302, 303, 304, 305, 306, 307, 308, 310, 313, 314, 315, 316, 317, 318, 319, 320, 321}},
      {BuffTypes::GainType, {401, 402, 403}},
      {BuffTypes::TimingType, {501, 502, 507, 513, 514, 515, 518, 519, 521, 522, 524, 525, 526, 527, 528,
                               529, 530, 531, 532, 533, 534, 535, 536, 537, 538, 539, 540, 541, 542, 543,
                               544, 545, 546, 547, 548, 549, 550, 551, 552, 553, 554, 555, 556}},
      {BuffTypes::AttributeType, {600}},
      {BuffTypes::SpecialType, {701, 702, 703, 704, 705, 706, 707, 708, 709, 711, 712, 713, 714, 715, 716, 717, 718}},
  };
  return codes;
}

TEST(BuffTypeDicTest, ExactlyTheListedCodesHaveTheirCategories) {
  std::map<int, BuffTypes> expected;
  for (const auto& [category, codes] : ExpectedCodes()) {
    for (int code : codes) expected[code] = category;
  }
  // A code listed twice would collapse into one map entry and make the size fall short, so this
  // also guards the list above.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(BuffTypeDic::kCodeCount));
  int found = 0;
  for (int code = -5; code < 2000; ++code) {
    // Set afresh for each code, so a category found in one pass cannot leak into the next and a
    // failed look-up has to leave None.
    BuffTypes category = BuffTypes::None;
    const bool has = BuffTypeDic::TryGetBuffType(code, category);
    const auto want = expected.find(code);
    if (want == expected.end()) {
      EXPECT_FALSE(has) << code;
      EXPECT_EQ(category, BuffTypes::None) << code;
    } else {
      ++found;
      EXPECT_TRUE(has) << code;
      EXPECT_EQ(category, want->second) << code;
    }
  }
  // Counts the hits inside the scan; a listed code outside -5 to 1999 would otherwise go untested
  // without a sign.
  EXPECT_EQ(found, 121);
}

TEST(BuffTypeDicTest, StrictLookUpReportsACodeWithoutCategory) {
  zarn::engine::LogCapture log;
  EXPECT_EQ(BuffTypeDic::GetBuffType(600, 1), BuffTypes::AttributeType);
  EXPECT_TRUE(log.Lines().empty());
  // Zero, gaps inside the ranges and a code past the end: each gives no value and an error that
  // names both the buff and the code.
  for (int code : {0, 116, 123, 309, 503, 710, 800}) {
    EXPECT_FALSE(BuffTypeDic::GetBuffType(code, 30401).has_value()) << code;
  }
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "buff 30401: effect code 710 has no category"));
}

TEST(BuffTypeDicTest, ARowsCodeIsItsFirstElementTruncated) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    EffectRow row;
    int code;
  } cases[] = {
      {{301.9, 1}, 301}, {{600}, 600}, {{-101.5}, -101}, {{}, 0}, {{nan}, 0}, {{1e300}, 0}, {{-1e300}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(EffectCodeOf(c.row), c.code);
}

}  // namespace
