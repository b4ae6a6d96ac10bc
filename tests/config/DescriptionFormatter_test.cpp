/*
 * Checks how description texts are filled with arguments and with numbers taken from skill, buff,
 * condition and effect records. The fixture loads two texts from a table built in memory and hands
 * the loader to the formatter; a fake skill supplies the records and the description rows. The
 * static functions are tested first on plain texts, single numbers and effect rows. The later
 * skill tests put the same steps together: a row picks a number, the number is scaled by level and
 * rounded, and the result replaces the placeholder that the row names.
 */
#include "config/DescriptionFormatter.h"

#include "config/RegionTextFile.h"
#include "config/RegionTextLoader.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zarn::engine::LogCapture;
using zarn::engine::LogLevel;

// A described skill with made-up records.
struct FakeSkill : SkillDescriptionSource {
  int level = 1;
  std::vector<std::vector<std::string>> rows;
  SkillBaseNumbers base{3, 4.5f, 0.5f, 6, 10.0f, 0.5f};
  std::map<int, SkillEffectNumbers> effects{{20, {2, 1.5f, 4}}};
  // Buff 30 carries two effect rows of different length; description rows choose between them by a
  // number that counts from 1.
  std::map<int, BuffNumbers> buffs{
      {30, {2.5f, 3, 5, 7, {0.5f, 0.05f}, {{101, 0.5, 100, 0.05, 10}, {600, 7, 0.125}}}}};
  std::map<int, SkillConditionNumbers> conditions{{40, {1, 0.155, 0.75f}}};

  int Level() const override { return level; }
  float SingDuration() const override { return 1.25f; }
  float GuideDuration() const override { return 2.0f; }
  // The span looks into rows, so rows must not be reassigned while a formatting call is using it.
  std::span<const std::vector<std::string>> DescriptionRows() const override { return rows; }
  SkillBaseNumbers SkillBase() const override { return base; }
  // With at(), an id that has no record throws instead of yielding zeros that could pass for real
  // numbers.
  SkillEffectNumbers SkillEffect(int id) const override { return effects.at(id); }
  BuffNumbers Buff(int id) const override { return buffs.at(id); }
  SkillConditionNumbers SkillCondition(int id) const override { return conditions.at(id); }
};

class DescriptionFormatterTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegionTextFileBuilder builder;
    builder.Add("ui_level", "Lv.{1} {2}").Add("skill_desc", "cd {1}s, {2} targets, {3}");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an empty
    // text table.
    ASSERT_TRUE(texts.LoadBytes(builder.Bytes(), "test.bbb"));
  }

  // Must stay declared before formatter, which is constructed from it; members are initialised in
  // declaration order.
  RegionTextLoader texts{[](bool) {}};
  DescriptionFormatter formatter{texts};
  FakeSkill skill;
};

using Args = std::vector<FormatArg>;

TEST_F(DescriptionFormatterTest, TextFormatting) {
  struct Case {
    const char* operation;
    std::string text;
    Args args;
    std::string expected;
  };
  // Format counts placeholders from 1 and TextFormat from 0, so "{0}" stays as written in the
  // first and takes the first argument in the second. A null argument leaves its placeholder
  // standing: "Lv.{1} {2}" with 5 and null gives "Lv.5 {2}". For the two Desc operations the text
  // column holds a key to look up, and an unknown key gives the empty text.
  const Case cases[] = {
      {"Format", "Lv.{1} {2}", {5, nullptr}, "Lv.5 {2}"},
      {"Format", "{1}{1}", {"x"}, "xx"},
      {"Format", "{0}", {"x"}, "{0}"},
      {"Format", "", {"x"}, ""},
      {"Format", "{1}", {"{2}", "y"}, "y"},  // the second argument also fills what the first brought in
      {"Format", "{3} of {1}", {"a", "b"}, "{3} of a"},
      {"Format", "{1}={2}", {2.5, 0.1f}, "2.5=0.1"},
      {"Format", "{1}", {"{1}{1}"}, "{1}{1}"},  // inserted text is not searched again for the same number
      {"TextFormat", "{0}+{1}", {"a", "b"}, "a+b"},
      {"TextFormat", "a{0", {"x"}, "a{0"},
      {"TextFormat", "{1}{0}{1}", {"a", "b"}, "bab"},
      // A placeholder that names no argument stays as written instead of failing the call.
      {"TextFormat", "hp {5}, {x} and {0}", {"9"}, "hp {5}, {x} and 9"},
      {"TextFormat", "{0}", {}, "{0}"},
      {"DescFormat", "ui_level", {7}, "Lv.7 {2}"},
      {"DescFormat", "no_such_key", {7}, ""},
      {"DescFormatWithArrayArg", "ui_level", {1, "a"}, "Lv.1 a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.text);
    const std::string operation = c.operation;
    std::string result;
    if (operation == "Format") result = DescriptionFormatter::Format(c.text, c.args);
    else if (operation == "TextFormat") result = DescriptionFormatter::TextFormat(c.text, c.args);
    else if (operation == "DescFormat") result = formatter.DescFormat(c.text, c.args);
    else result = formatter.DescFormatWithArrayArg(c.text, c.args);
    EXPECT_EQ(result, c.expected);
    // The array variant must agree with Format on the same cases.
    if (operation == "Format") {
      EXPECT_EQ(DescriptionFormatter::FormatWithArrayArg(c.text, c.args), c.expected);
    }
  }
  EXPECT_EQ(formatter.DescFormat("ui_level"), "Lv.{1} {2}");
  EXPECT_EQ(formatter.DescFormat("no_such_key"), "");
}

TEST_F(DescriptionFormatterTest, TextFormatLogsItsSource) {
  LogCapture log;
  (void)DescriptionFormatter::TextFormat("raw {0}", Args{"x"});
  // The logged text is the source with its placeholder still in it, not the filled result "raw x".
  EXPECT_TRUE(log.Contains(LogLevel::Message, "raw {0}"));
}

TEST_F(DescriptionFormatterTest, NumberTexts) {
  // The sign is dropped and halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and
  // 0.125 as a percentage is 12.5, hence 12%.
  const struct {
    bool percentage;
    float value;
    const char* expected;
  } cases[] = {
      {true, 0.155f, "16%"}, {true, 0.125f, "12%"}, {true, -0.3f, "30%"}, {true, 1e-8f, "0%"},
      {false, 2.5f, "2"},    {false, 3.5f, "4"},    {false, -2.5f, "2"},  {false, 1e-8f, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescriptionFormatter::FormatValueByPercentage(c.percentage, c.value), c.expected) << c.value;
  }
}

TEST_F(DescriptionFormatterTest, EffectRowValues) {
  const struct {
    std::vector<double> row;
    int level;
    bool percentage;
    int position;
    const char* expected;
  } cases[] = {
      {{101, 0.5, 100, 0.05, 10}, 3, false, 1, "60%+120"},
      {{101, 0, 100, 0, 10}, 1, false, 1, "100"},
      {{101, 0.5, 0, 0, 0}, 1, true, 1, "50%"},
      {{501, 0, 0, 0, 0}, 4, false, 1, "0"},
      {{600, 7, 0.1}, 1, true, 1, "10%"},  // three numbers: the same value at every level
      {{600, 7, 0.1}, 9, true, 1, "10%"},
      {{600, 7, 0.1, 0.05}, 3, true, 1, "20%"},
      {{124, 1, 0.2, 0.1}, 2, true, 1, "30%"},
      {{130, 1, 2, 9, 1}, 3, false, 1, "4"},
      {{515, 0.25, 0.25}, 2, true, 1, "50%"},
      {{541, 0, 0, 0.1, 0, 0, 2, 0.1, 1}, 2, true, 1, "20%"},
      {{541, 0, 0, 0.1, 0, 0, 2, 0.1, 1}, 2, false, 2, "3"},
      {{544, 0, 0, 3.5}, 5, false, 1, "4"},
      {{544, 0, 0, 1, 1}, 5, false, 1, "5"},
      {{301.9, 1, 2, 3, 4}, 1, false, 1, ""},  // not a code with a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row[0]);
    EXPECT_EQ(DescriptionFormatter::CalculateEffectsValue(nullptr, c.level, c.row, c.percentage, c.position), c.expected);
  }
  LogCapture log;
  (void)DescriptionFormatter::CalculateEffectsValue(nullptr, 2, std::vector<double>{541, 0, 0, 0.1, 0, 0, 2, 0.1}, true, 1);
  // The log line holds the result, then base and growth: 0.1 + 0.1 * 1 = 0.2.
  EXPECT_TRUE(log.Contains(LogLevel::Message, "0.2 0.1 0.1"));

  // Each row stops before a number its code needs, and the empty one lacks even the code. Codes
  // 600 and 544 accept a missing growth, so their rows here lack the base itself.
  for (const std::vector<double>& shortRow : std::vector<std::vector<double>>{
           {}, {101, 0.5, 100, 0.05}, {124, 1, 2}, {130, 1, 2, 3}, {515, 1}, {600, 7}, {541, 0, 0, 0, 0, 0, 0}, {544, 0, 0}}) {
    EXPECT_THROW((void)DescriptionFormatter::CalculateEffectsValue(nullptr, 1, shortRow, false, 1), std::out_of_range);
  }
  // Eight numbers were enough for position 1 above; position 2 also reads a ninth, its growth.
  EXPECT_THROW((void)DescriptionFormatter::CalculateEffectsValue(nullptr, 1, std::vector<double>{541, 0, 0, 0, 0, 0, 0, 0}, false, 2),
               std::out_of_range);
}

TEST_F(DescriptionFormatterTest, SkillDescriptions) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    int level;
    std::string description;
    std::string expected;
    const char* logged = nullptr;
  };
  // A row holds the placeholder number, the table, the record id and the field; a fifth entry of
  // "1" asks for a percentage. The cool-down falls with level: 10 - 0.5 * 2 = 9 at level 3. Buff
  // field 6 rises: 0.5 + 0.05 * 2 = 60%. In the "12%" case, entries 7 and 8 pick row 2 and its
  // third number, 0.125.
  const Case cases[] = {
      {"skill numbers by field; the cool-down at the level",
       {{"1", "skill_base", "0", "7"}, {"2", "skill_base", "0", "1"}, {"3", "skill_base", "0", "2"}},
       3, "cd {1}s, {2} targets, {3}", "cd 9s, 3 targets, 1"},
      {"level -1 is the skill's current level", {{"1", "skill_base", "0", "7"}}, -1, "{1}", "10"},
      {"placeholders 1 and 3: the skipped one stays", {{"1", "skill_base", "0", "6"}, {"3", "skill_base", "0", "4"}}, 1,
       "{1} {2} {3}", "6 {2} 4"},
      {"an unknown field gives 0", {{"1", "skill_base", "0", "99", "1"}}, 1, "{1}", "0%"},
      {"skill effect, condition and buff numbers",
       {{"1", "skill_effect", "20", "2"}, {"2", "skill_condition", "40", "2", "1"}, {"3", "buff_base", "30", "6", "1"}},
       3, "{1}|{2}|{3}", "2|16%|60%"},
      {"a buff effect value by row and value number", {{"1", "buff_base", "30", "0", "1", "0", "2", "3"}}, 1, "{1}", "12%"},
      {"a computed buff effect: entry 7 chooses the row", {{"1", "buff_base", "30", "1", "0", "1", "9", "1", "1"}}, 3, "{1}",
       "60%+120"},
      {"an unknown table repeats the row before; first of all the empty text",
       {{"1", "nowhere", "0", "0"}, {"2", "skill_base", "0", "1"}, {"3", "nowhere", "0", "0"}}, 1, "[{1}][{2}][{3}]",
       "[][3][3]"},
      {"a number that does not rise is logged and adds nothing",
       {{"2", "skill_base", "0", "1"}, {"2", "skill_base", "0", "6"}, {"3", "skill_base", "0", "4"}}, 1, "{1}{2}{3}",
       "{1}34", "Parameters error at 2"},
      {"an empty description stays empty", {{"1", "skill_base", "0", "1"}}, 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skill.rows = c.rows;
    LogCapture log;
    EXPECT_EQ(formatter.SkillDescFormatByDesc(nullptr, skill, c.description, c.level), c.expected);
    // Cases without an expected message leave the log unchecked.
    if (c.logged) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
    }
  }

  skill.rows = {{"1", "skill_base", "0", "7"}, {"2", "skill_base", "0", "1"}, {"3", "skill_base", "0", "5"}};
  skill.level = 2;
  // No level is passed, so the skill's own level 2 applies: the cool-down is 9.5, which rounds to
  // the even 10. Level 1 in the next call gives exactly 10, hence the same text. Field 5 is 0.5
  // and rounds to 0.
  EXPECT_EQ(formatter.SkillDescFormat(nullptr, skill, "skill_desc"), "cd 10s, 3 targets, 0");
  EXPECT_EQ(formatter.SkillDescFormat(nullptr, skill, "skill_desc", 1), "cd 10s, 3 targets, 0");
  EXPECT_EQ(formatter.SkillDescFormat(nullptr, skill, "no_such_key", 1), "");
}

TEST_F(DescriptionFormatterTest, MalformedDescriptionRowsFailTheCall) {
  // The buff rows fail because buff 30 has two effect rows and its first holds five numbers. The
  // last placeholder number still fits a 32-bit int, so it is refused for its size and not as
  // unreadable text.
  const std::vector<std::vector<std::vector<std::string>>> invalid{
      {{"1", "skill_base", "0"}},                            // fewer than four entries
      {{"one", "skill_base", "0", "1"}},                      // not a decimal integer
      {{"1", "buff_base", "30", "0", "0", "0", "3", "1"}},    // no effect row 3
      {{"1", "buff_base", "30", "0", "0", "0", "1", "9"}},    // no value 9
      {{"1", "buff_base", "30", "0", "0", "1", "1", "5"}},    // no effect row 5 to compute
      {{"2000000000", "skill_base", "0", "1"}},              // a placeholder number no text can use
  };
  for (const auto& rows : invalid) {
    skill.rows = rows;
    EXPECT_ANY_THROW((void)formatter.SkillDescFormatByDesc(nullptr, skill, "{1}", 1)) << rows[0][0];
  }
}

// Needs no fixture, and so uses another suite name: GoogleTest does not allow TEST and TEST_F to
// share one.
TEST(DescriptionFormatter, StringCopy) {
  std::vector<char> destination(5, '.');
  // Arguments are source, source start, destination, destination start and count: "cde" lands on
  // positions 1 to 3 and the dots around it survive.
  DescriptionFormatter::StringCopy("abcdef", 2, destination, 1, 3);
  EXPECT_EQ(std::string(destination.begin(), destination.end()), ".cde.");
  DescriptionFormatter::StringCopy("abcdef", 0, destination, 0, 0);
  EXPECT_EQ(std::string(destination.begin(), destination.end()), ".cde.");
  // Both ends are checked against their range: here 1 + 3 passes the 3 source characters, below 3
  // + 3 passes the 5 destination places. The destination is not grown.
  EXPECT_THROW(DescriptionFormatter::StringCopy("abc", 1, destination, 0, 3), std::out_of_range);
  EXPECT_THROW(DescriptionFormatter::StringCopy("abcdef", 0, destination, 3, 3), std::out_of_range);
}

}  // namespace
