/*
 * Checks the lenient JSON reads, which accept numbers written as text or as whole floats where the
 * strict reads would not. Each case is parsed from JSON text and read into the wanted type, with
 * an empty optional for whatever does not fit. Integer reads refuse a fraction, while the
 * truncating read used for time stamps drops it.
 */
#include "platform/io/JsonLoose.h"

#include <gtest/gtest.h>

using namespace zarn::io;

TEST(JsonLoose, NumbersWrittenAsTextOrFloatsReadAsIntegers) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> wide;
    std::optional<int> narrow;
  };
  const Case cases[] = {
      {"200", 200, 200},
      {"\"200\"", 200, 200},
      {"\" 3010 \"", 3010, 3010},
      {"\"+7\"", 7, 7},
      {"\"-1024\"", -1024, -1024},
      {"200.0", 200, 200},
      {"\"200.0\"", 200, 200},
      {"1e3", 1000, 1000},
      {"9999999999", 9999999999, std::nullopt},     // wider than int
      {"\"9999999999\"", 9999999999, std::nullopt},
      {"200.5", std::nullopt, std::nullopt},        // a fraction is no integer
      {"\"12abc\"", std::nullopt, std::nullopt},
      {"\"\"", std::nullopt, std::nullopt},
      {"\"nan\"", std::nullopt, std::nullopt},
      {"1e300", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"[200]", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const Json value = *ParseJson(c.json);
    // Optionals are compared whole, so a case with nullopt fails if any value comes back.
    // 9999999999 fits 64 bits but not int, hence the separate columns.
    EXPECT_EQ(JsonLooseAs<std::int64_t>(value), c.wide) << c.json;
    EXPECT_EQ(JsonLooseAs<int>(value), c.narrow) << c.json;
  }
}

TEST(JsonLoose, DoublesAndFlags) {
  // As flags, only numbers equal to 0 or 1 are taken here: 0.0 reads as false, while 2 and the
  // text "0.25" give nothing. As a double, "3s" fails because of the trailing letter.
  const Json doc = *ParseJson(R"({"f":2.5,"t":"0.25","i":3,"x":"3s","b":true,"one":1,"zero":0.0,"two":2})");
  EXPECT_EQ(JsonMemberLooseAs<double>(doc, "f"), 2.5);
  EXPECT_EQ(JsonMemberLooseAs<double>(doc, "t"), 0.25);
  EXPECT_EQ(JsonMemberLooseAs<double>(doc, "i"), 3.0);
  EXPECT_FALSE(JsonMemberLooseAs<double>(doc, "x"));
  EXPECT_FALSE(JsonMemberLooseAs<double>(doc, "missing"));
  EXPECT_EQ(JsonMemberLooseAs<bool>(doc, "b"), true);
  EXPECT_EQ(JsonMemberLooseAs<bool>(doc, "one"), true);
  EXPECT_EQ(JsonMemberLooseAs<bool>(doc, "zero"), false);
  EXPECT_FALSE(JsonMemberLooseAs<bool>(doc, "two"));
  EXPECT_FALSE(JsonMemberLooseAs<bool>(doc, "t"));
}

TEST(JsonLoose, TimeStampsWithFractionsAreCutTowardZero) {
  EXPECT_EQ(JsonLooseTruncated(*ParseJson("1767000000.75")), 1767000000);
  EXPECT_EQ(JsonLooseTruncated(*ParseJson("\"1767000000.2\"")), 1767000000);
  EXPECT_EQ(JsonLooseTruncated(*ParseJson("-2.5")), -2);
  EXPECT_EQ(JsonLooseTruncated(*ParseJson("42")), 42);
  // Cutting the fraction does not help here: the value is far outside 64 bits, so nothing is
  // returned.
  EXPECT_FALSE(JsonLooseTruncated(*ParseJson("1e300")));
  EXPECT_FALSE(JsonLooseTruncated(*ParseJson("\"soon\"")));
}
