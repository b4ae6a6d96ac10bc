// The hero core's number reads: JSON numbers and numeric texts, and what is
// refused (other kinds, partial or non-finite texts, ints out of range).
#include "battle/heroes/HeroJson.h"

#include "platform/io/Json.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using zarn::io::JsonNode;
using zarn::io::ParseJson;

TEST(HeroJson, NumbersAndNumericTextsAreReadAndEverythingElseRefused) {
  struct Case {
    const char* json;
    std::optional<float> asFloat;
    std::optional<int> asInt;
  };
  const Case cases[] = {
      {"7", 7.0f, 7},
      {"-2.75", -2.75f, -2},  // truncated toward zero
      {"18446744073709551615", 1.8446744e19f, std::nullopt},
      {R"("12.5")", 12.5f, 12},
      {R"("-3")", -3.0f, -3},
      {"2147483647.9", 2147483648.0f, 2147483647},
      {"-2147483647.9", -2147483648.0f, -2147483647},
      {"2147483648", 2147483648.0f, std::nullopt},
      {"-2147483648", -2147483648.0f, std::nullopt},
      {R"("1e999")", std::nullopt, std::nullopt},  // out of range
      {R"("12abc")", std::nullopt, std::nullopt},
      {R"(" 12")", std::nullopt, std::nullopt},
      {R"("")", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"[1]", std::nullopt, std::nullopt},
      {R"({"a":1})", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const JsonNode node = JsonNode::FromJson(*ParseJson(c.json));
    EXPECT_EQ(ZarnGamePlay::JsonFloat(node), c.asFloat);
    EXPECT_EQ(ZarnGamePlay::JsonInt(node), c.asInt);
  }
  EXPECT_EQ(ZarnGamePlay::JsonFloat(JsonNode::Missing()), std::nullopt);
  EXPECT_EQ(ZarnGamePlay::JsonInt(JsonNode::Missing()), std::nullopt);
}

}  // namespace
