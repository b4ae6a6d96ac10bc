/*
 * Checks the strict JSON layer: parsing with an error message, dumping in member order, the
 * nesting cap and typed member reads. Failures come back as empty results, not exceptions. The
 * typed reads are run over one document, every key against every type.
 */
#include "platform/io/Json.h"

#include <gtest/gtest.h>

using namespace zarn::io;

TEST(Json, KeepsMemberOrderThroughParseAndDump) {
  auto value = ParseJson(R"( {"z":1,"a":{"y":true,"b":null},"m":[3,"x"]} )");
  ASSERT_TRUE(value);
  EXPECT_EQ(DumpJson(*value), R"({"z":1,"a":{"y":true,"b":null},"m":[3,"x"]})");
  (*value)["c"] = 2;
  (*value)["z"] = 5;  // an existing member keeps its place
  EXPECT_EQ(DumpJson(*value), R"({"z":5,"a":{"y":true,"b":null},"m":[3,"x"],"c":2})");
}

TEST(Json, MalformedTextGivesNothingAndAMessage) {
  // The last text escapes half of a surrogate pair, which stands for no character, so it fails
  // although its quotes and syntax are complete.
  for (const char* bad : {"", "{", R"({"a":1,})", "[1 2]", R"({"a":1} x)", "nul", R"("\ud800")"}) {
    std::string error;
    EXPECT_FALSE(ParseJson(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Json, NestingIsCapped) {
  // One level above the cap must fail and one below it must pass. The brackets are balanced, so
  // depth is the only reason to refuse.
  std::string deep(kMaxJsonDepth + 1, '['), shallow(kMaxJsonDepth - 1, '[');
  deep += std::string(kMaxJsonDepth + 1, ']');
  shallow += std::string(kMaxJsonDepth - 1, ']');
  std::string error;
  EXPECT_FALSE(ParseJson(deep, &error));
  EXPECT_NE(error.find("deeper"), std::string::npos);
  EXPECT_TRUE(ParseJson(shallow));
}

TEST(Json, DumpReplacesInvalidUtf8InsteadOfThrowing) {
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  // The bad byte comes out as EF BF BD, the UTF-8 form of U+FFFD.
  Json value = std::string("a\xff" "b");
  EXPECT_EQ(DumpJson(value), "\"a\xEF\xBF\xBD" "b\"");
}

TEST(Json, TypedReadsNeverConvertBetweenKinds) {
  // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, so only the double
  // read returns it. Integers may be read as doubles, but 1.5 is not cut to an int.
  auto doc = *ParseJson(R"({"int":1,"neg":-7,"big":9999999999,"huge":18446744073709551615,
                           "float":1.5,"bool":true,"text":"5","null":null,"list":[1]})");
  struct Case {
    const char* key;
    std::optional<bool> asBool;
    std::optional<int> asInt;
    std::optional<std::int64_t> asInt64;
    std::optional<double> asDouble;
    std::optional<std::string> asString;
  } cases[] = {
      {"int", {}, 1, 1, 1.0, {}},
      {"neg", {}, -7, -7, -7.0, {}},
      {"big", {}, {}, 9999999999, 9999999999.0, {}},
      {"huge", {}, {}, {}, 18446744073709551615.0, {}},
      {"float", {}, {}, {}, 1.5, {}},
      {"bool", true, {}, {}, {}, {}},
      {"text", {}, {}, {}, {}, "5"},
      {"null", {}, {}, {}, {}, {}},
      {"list", {}, {}, {}, {}, {}},
      {"missing", {}, {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonMemberAs<bool>(doc, c.key), c.asBool) << c.key;
    EXPECT_EQ(JsonMemberAs<int>(doc, c.key), c.asInt) << c.key;
    EXPECT_EQ(JsonMemberAs<std::int64_t>(doc, c.key), c.asInt64) << c.key;
    EXPECT_EQ(JsonMemberAs<double>(doc, c.key), c.asDouble) << c.key;
    EXPECT_EQ(JsonMemberAs<std::string>(doc, c.key), c.asString) << c.key;
  }
  // Asking a non-object for a member gives null or nothing, so callers need not check the kind
  // first.
  EXPECT_EQ(JsonMember(Json::array({1}), "a"), nullptr);
  EXPECT_EQ(JsonMemberAs<int>(Json(3), "a"), std::nullopt);
}
