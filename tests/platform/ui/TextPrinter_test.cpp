#include "platform/ui/TextPrinter.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

using namespace zarn::ui;
using ::testing::ElementsAre;

namespace {

// "index@x,line" for each position, lines numbered from 0.
std::vector<std::string> Trace(const PrintedText& p, const PrintSettings& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < p.positions.size(); ++i) {
    const float line = (-p.positions[i].y - s.fontSize / 2.0f) / (s.fontSize + s.spacingY);
    out.push_back(std::to_string(p.indices[i]) + "@" + std::to_string(int(p.positions[i].x)) + "," +
                  std::to_string(int(line + 0.5f)));
  }
  return out;
}

PrintSettings Size(int fontSize, float maxWidth = 0) {
  PrintSettings s;
  s.fontSize = fontSize;
  s.maxWidth = maxWidth;
  return s;
}

TEST(TextPrinter, EachCharacterGivesItsLeftAndRightEdgeAndANewlineOnePosition) {
  const auto s = Size(10);
  const auto p = TextPrinter::Print("ab\nc", s);
  EXPECT_THAT(Trace(p, s), ElementsAre("0@0,0", "1@5,0", "1@5,0", "2@10,0", "2@10,0", "3@0,1", "4@5,1"));
  EXPECT_FLOAT_EQ(p.positions[0].y, -5.0f);  // the middle of the first line
  EXPECT_FLOAT_EQ(p.width, 10.0f);
  EXPECT_FLOAT_EQ(p.height, 20.0f);
  EXPECT_EQ(p.lineCount, 2);
}

TEST(TextPrinter, MarkupTakesNoRoomAndGetsNoPosition) {
  const auto s = Size(10);
  // "[27ed42]" is 8 bytes: "5" is at 8, "[-]" at 9..11, "/" at 12.
  const auto p = TextPrinter::Print("[27ed42]5[-]/9", s);
  EXPECT_THAT(Trace(p, s), ElementsAre("8@0,0", "9@5,0", "12@5,0", "13@10,0", "13@10,0", "14@15,0"));
  EXPECT_FLOAT_EQ(p.width, 15.0f);
  // Without markup the codes are plain characters.
  auto plain = s;
  plain.encoding = false;
  EXPECT_FLOAT_EQ(TextPrinter::Print("[b]x", plain).width, 20.0f);
}

TEST(TextPrinter, KnownCodesOnly) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"[b]", 3},        {"[/b]", 4},     {"[i]", 3},        {"[u]", 3},       {"[s]", 3},
      {"[sub]", 5},      {"[/sup]", 6},   {"[c]", 3},        {"[-]", 3},       {"[FF0000]", 8},
      {"[27ED42FF]", 10}, {"[url=x]", 7}, {"[/url]", 6},     {"[27ed4]", 0},   {"[zzzzzz]", 0},
      {"[x]", 0},        {"[b", 0},       {"[]", 0},         {"[27ed42ff0]", 0}, {"plain", 0},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(TextPrinter::MarkupLength(text, 0), length) << text;
  EXPECT_EQ(TextPrinter::StripMarkup("[b]a[/b][ff0000]b[-][x]"), "ab[x]");
}

TEST(TextPrinter, WideCharactersTakeTwiceTheRoom) {
  const auto s = Size(10);
  const auto p = TextPrinter::Print("a\xE4\xBD\xA0" "b", s);  // a, U+4F60, b
  EXPECT_THAT(Trace(p, s), ElementsAre("0@0,0", "1@5,0", "1@5,0", "4@15,0", "4@15,0", "5@20,0"));
  EXPECT_TRUE(TextPrinter::IsWide(0xAC00));
  EXPECT_FALSE(TextPrinter::IsWide(U'e'));
}

TEST(TextPrinter, WrapsAtTheWidthMovingWholeWords) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;  // the characters of each printed line
  };
  const Case cases[] = {
      {"abcdef", 20, {"abcd", "ef"}},           // four characters of 5 fill 20
      {"ab cd ef", 30, {"ab cd ", "ef"}},       // the blank fits; "ef" moves down whole
      {"ab cdef", 25, {"ab ", "cdef"}},         // "cdef" would cross: the word moves
      {"abcdefgh", 12, {"ab", "cd", "ef", "gh"}},
      {"a      b", 20, {"a   ", "   b"}},       // a run of blanks breaks inside itself
      {"ab\ncd", 100, {"ab\n", "cd"}},
      {"w", 2, {"w"}},                          // too wide for any line: a line of its own
  };
  for (const auto& c : cases) {
    const auto s = Size(10, c.width);
    const auto p = TextPrinter::Print(c.text, s);
    // Walk the positions: a newline has one, every other character two.
    std::vector<std::string> lines;
    float lastY = 1;
    for (std::size_t i = 0; i < p.positions.size(); ++i) {
      if (p.positions[i].y != lastY) lines.emplace_back(), lastY = p.positions[i].y;
      const char ch = c.text[p.indices[i]];
      lines.back() += ch;
      if (ch != '\n') ++i;
    }
    EXPECT_EQ(lines, c.lines) << c.text;
    EXPECT_EQ(p.lineCount, static_cast<int>(c.lines.size())) << c.text;
  }
}

TEST(TextPrinter, AWrapInsideARunOfBlanksShowsAsTwoLinesAtItsEnds) {
  // The question a caller asks: do index s and index s + n lie on one line?
  // Index k's position is the first one carrying k (the right edge of the
  // character before it, when there is one).
  auto lineOf = [](const PrintedText& p, int index) {
    for (std::size_t i = 0; i < p.indices.size(); ++i)
      if (p.indices[i] == index) return p.positions[i].y;
    return p.positions[0].y;
  };
  // Blanks 4..7 after "abcd": at width 30 only two of them fit on the line.
  auto p = TextPrinter::Print("abcd    ef", Size(10, 30));
  EXPECT_NE(lineOf(p, 4), lineOf(p, 4 + 4));
  // At width 40 all four fit exactly; the break comes after them.
  p = TextPrinter::Print("abcd    ef", Size(10, 40));
  EXPECT_EQ(lineOf(p, 4), lineOf(p, 4 + 4));
  EXPECT_NE(lineOf(p, 4), lineOf(p, 9));
}

TEST(TextPrinter, LimitsCutWholeLines) {
  auto s = Size(10, 20);
  s.spacingY = 2;
  s.maxHeight = 22;  // two lines: 10 + 2 + 10
  auto p = TextPrinter::Print("abcdefghij", s);
  EXPECT_FALSE(p.fits);
  EXPECT_EQ(p.lineCount, 2);
  EXPECT_EQ(p.end, 8u);
  EXPECT_FLOAT_EQ(p.height, 22.0f);
  s.maxHeight = 0;
  s.maxLines = 1;
  p = TextPrinter::Print("abcdefghij", s);
  EXPECT_EQ(p.end, 4u);
  s.maxLines = 0;
  s.maxHeight = 5;  // not even one line
  p = TextPrinter::Print("ab", s);
  EXPECT_EQ(p.lineCount, 0);
  EXPECT_EQ(p.end, 0u);
  EXPECT_TRUE(p.positions.empty());
  // An empty text is one empty line.
  p = TextPrinter::Print("", Size(10));
  EXPECT_TRUE(p.fits);
  EXPECT_EQ(p.lineCount, 1);
  EXPECT_FLOAT_EQ(p.height, 10.0f);
  EXPECT_FLOAT_EQ(p.width, 0.0f);
}

TEST(TextPrinter, SpacingAndBrokenBytes) {
  auto s = Size(10);
  s.spacingX = 2;
  EXPECT_FLOAT_EQ(TextPrinter::Print("abc", s).width, 21.0f);
  // A stray continuation byte and a cut sequence are one character each.
  const auto p = TextPrinter::Print(std::string("a\x80\xE4\xBD"), Size(10));
  EXPECT_EQ(p.positions.size(), 8u);
  std::size_t length = 0;
  EXPECT_EQ(TextPrinter::Decode("\xE4\xBD", 0, length), U'\uFFFD');
  EXPECT_EQ(length, 1u);
}

}  // namespace
