// The text and number conversions of table pools, and the id map.
#include "config/FloatText.h"
#include "config/IdIndexMap.h"
#include "config/Utf16Text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>

namespace {

TEST(Utf16Text, MalformedSequencesBecomeOneReplacementEach) {
  const struct {
    std::string_view utf8;
    std::u16string_view utf16;
  } cases[] = {
      {"plain", u"plain"},
      {"\xEF\xBB\xBF" "bom", u"\uFEFFbom"},  // the byte-order mark is a character
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
      {"\xED\x9F\xBF", u"\uD7FF"},            // the last character before the surrogates
      {"\xF1\x80\x80\x80", u"\U00040000"},    // a lead byte between F0 and F4
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},    // the last character
      {"a\x80" "b", u"a\uFFFDb"},           // stray continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong: neither byte can start a sequence
      {"\xE2\x82", u"\uFFFD"},              // cut short at the end: one maximal subpart
      {"\xE2\x82x", u"\uFFFDx"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
    EXPECT_EQ(DecodeUtf8ToUtf16(c.utf8), c.utf16);
    // Into a caller's buffer: the same units, and nothing past the room of
    // one unit a byte.
    std::u16string room(c.utf8.size() + 1, u'#');
    const std::size_t written = DecodeUtf8ToUtf16(c.utf8, room.data());
    EXPECT_EQ(std::u16string_view(room.data(), written), c.utf16);
    EXPECT_EQ(room.back(), u'#');
  }
}

TEST(Utf16Text, EncodesBackAndCountsUnits) {
  EXPECT_EQ(EncodeUtf16ToUtf8(u"h\u20ACllo \U0001F600"), "h\xE2\x82\xACllo \xF0\x9F\x98\x80");
  EXPECT_EQ(EncodeUtf16ToUtf8(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");  // unpaired high surrogate
  EXPECT_EQ(EncodeUtf16ToUtf8(u"\xDE00x"), "\xEF\xBF\xBDx");                  // unpaired low surrogate
  EXPECT_EQ(Utf16Length("a\xF0\x9F\x98\x80" "b\xE2\x82\xAC"), 5u);
}

TEST(FloatText, FloatsBecomeTheirSevenDigitDecimal) {
  EXPECT_EQ(FloatToDouble7(0.1f), 0.1);
  EXPECT_EQ(FloatToDouble7(1.23456789f), 1.234568);
  EXPECT_EQ(FloatToDouble7(1.5f), 1.5);
  EXPECT_EQ(FloatToDouble7(-2.25f), -2.25);
  EXPECT_EQ(FloatToDouble7(16777216.0f), 16777220.0);
  // Exact ties of the seventh digit round half to even, as the text does.
  EXPECT_EQ(FloatToDouble7(1234568.5f), 1234568.0);
  EXPECT_EQ(FloatToDouble7(1234567.5f), 1234568.0);
  EXPECT_EQ(FloatToDouble7(-1234568.5f), -1234568.0);
  EXPECT_EQ(FloatToDouble7(12345685.0f), 12345680.0);
  EXPECT_EQ(FloatToDouble7(12345675.0f), 12345680.0);
  EXPECT_EQ(FloatToDouble7(1e-30f), 1e-30);
  EXPECT_EQ(FloatToDouble7(0.0f), 0.0);
  EXPECT_TRUE(std::isinf(FloatToDouble7(std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isnan(FloatToDouble7(std::numeric_limits<float>::quiet_NaN())));
}

// The conversion without text gives what the 7-digit text gives, read back:
// over every exact tie of the seventh digit in two decades, and a stride
// through every positive finite float.
TEST(FloatText, SevenDigitConversionMatchesTheTextRoute) {
  const auto throughText = [](float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
    double result = 0;
    std::from_chars(text, written.ptr, result);
    return result;
  };
  int mismatches = 0;
  const auto check = [&](float value) {
    if (FloatToDouble7(value) != throughText(value) && ++mismatches <= 10) {
      ADD_FAILURE() << "float " << std::hexfloat << value << std::defaultfloat << " (" << value << ")";
    }
  };
  for (int n = 1'000'000; n < 1'200'000; ++n) check(static_cast<float>(n) + 0.5f);  // ties below the point
  for (int n = 10'000'005; n < 12'000'000; n += 10) check(static_cast<float>(n));    // ties of the tens
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 7919) check(std::bit_cast<float>(bits));
  EXPECT_EQ(mismatches, 0);
}

TEST(FloatText, DoublesInTheGeneralFormat) {
  EXPECT_EQ(DoubleText(1.5), "1.5");
  EXPECT_EQ(DoubleText(0.1), "0.1");
  EXPECT_EQ(DoubleText(3.0), "3");
  EXPECT_EQ(DoubleText(100000.0), "100000");
  EXPECT_EQ(DoubleText(-0.25), "-0.25");
}

TEST(IdIndexMap, FirstRowWinsAndAbsentIdsAreMinusOne) {
  IdIndexMap ids;
  EXPECT_EQ(ids.Find(1), -1);  // never sized
  constexpr int kRows = 5000;
  ids.Reset(kRows + 1);
  for (int row = 0; row < kRows; ++row) EXPECT_TRUE(ids.Insert(row * 7 - 10000, row));
  EXPECT_FALSE(ids.Insert(-10000, kRows));
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kRows));
  for (int row = 0; row < kRows; ++row) ASSERT_EQ(ids.Find(row * 7 - 10000), row);
  EXPECT_EQ(ids.Find(-9999), -1);
  EXPECT_EQ(ids.Find(std::numeric_limits<int>::min()), -1);
  ids.Reset(0);
  EXPECT_EQ(ids.Find(-10000), -1);
}

}  // namespace
