/*
 * Builds text labels from JSON descriptions and checks the size, font size, visible text and
 * character positions their layout settles on. The expected numbers come from one measure: a
 * character is half the font size wide, and a line is as high as the font size. Results are read
 * straight after a label is made or a setter is called, with no frame run in between, so the
 * layout has to be up to date whenever it is asked for.
 */
#include "UiFixture.h"

#include "platform/ui/UILabel.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;

namespace {

class Label : public UiTest {
protected:
  // The argument is pasted in as the whole value of "fields", so it has to be a complete JSON
  // object with its own braces.
  UILabel& NewLabel(const std::string& fields) {
    auto& o = Make(R"({"name": "L", "components": [{"type": "UILabel", "fields": )" + fields + "}]}");
    return *o.GetComponent<UILabel>();
  }
};

TEST_F(Label, OverflowModes) {
  // width and height are the widget's own size after the layout, while printed is the room the
  // text takes inside it. The two differ when a clamped box is not filled: "ab" in a box 20 wide
  // prints only 10 wide.
  struct Case {
    const char* what;
    std::string fields;
    int width, height, finalFontSize;
    const char* processed;
    Vector2 printed;
  };
  // Font size 10: a character is 5 units wide, a line 10 high.
  const Case cases[] = {
      {"resize freely: no wrap, the size follows", R"({"text": "abcdefgh", "fontSize": 10, "overflow": "ResizeFreely", "width": 20})",
       40, 10, 10, "abcdefgh", {40, 10}},
      {"resize freely: line breaks only", R"({"text": "ab\nabcd", "fontSize": 10, "overflow": "ResizeFreely", "spacingY": 4})",
       20, 24, 10, "ab\nabcd", {20, 24}},
      {"resize height: wraps at the width", R"({"text": "abcdefgh", "fontSize": 10, "overflow": "ResizeHeight", "width": 20, "height": 2})",
       20, 20, 10, "abcdefgh", {20, 20}},
      {"clamp: the lines beyond the height go", R"({"text": "abcdefghij", "fontSize": 10, "overflow": "ClampContent", "width": 20, "height": 25})",
       20, 25, 10, "abcdefgh", {20, 20}},
      {"clamp: the line limit", R"({"text": "abcdefghij", "fontSize": 10, "overflow": "ClampContent", "width": 20, "height": 100, "maxLineCount": 1})",
       20, 100, 10, "abcd", {20, 10}},
      {"clamp: everything fits", R"({"text": "ab", "fontSize": 10, "overflow": "ClampContent", "width": 20, "height": 10})",
       20, 10, 10, "ab", {10, 10}},
      // At 10 "abcdefgh" takes 2 lines, 20 high (too high for 12); at 6 (3
      // units a character) two lines of 6 and 2 characters, 12 high.
      {"shrink: the font shrinks until the text fits", R"({"text": "abcdefgh", "fontSize": 10, "overflow": "ShrinkContent", "width": 20, "height": 12})",
       20, 12, 6, "abcdefgh", {18, 12}},
      {"shrink: a line limit shrinks too", R"({"text": "abcdefgh", "fontSize": 10, "overflow": "ShrinkContent", "width": 20, "height": 100, "maxLineCount": 1})",
       20, 100, 5, "abcdefgh", {20, 5}},
      {"shrink: never below 1", R"({"text": "abcdefgh", "fontSize": 10, "overflow": "ShrinkContent", "width": 2, "height": 2})",
       2, 2, 1, "abcdefgh", {2, 2}},
      {"markup takes no room", R"({"text": "[27ed42]12[-]/34", "fontSize": 10, "overflow": "ResizeFreely"})",
       25, 10, 10, "[27ed42]12[-]/34", {25, 10}},
  };
  // With spacingY 4, two lines come to 10 + 4 + 10 = 24. Under a line limit of 1, eight characters
  // share a width of 20, so one may be 2.5 wide, which is font size 5. In the markup case only
  // "12/34" is measured, five characters or 25 units, although the processed text keeps its tags.
  for (const auto& c : cases) {
    Restart();
    UILabel& label = NewLabel(c.fields);
    EXPECT_EQ(label.Width(), c.width) << c.what;
    EXPECT_EQ(label.Height(), c.height) << c.what;
    EXPECT_EQ(label.FinalFontSize(), c.finalFontSize) << c.what;
    EXPECT_EQ(label.ProcessedText(), c.processed) << c.what;
    EXPECT_EQ(label.PrintedSize(), c.printed) << c.what;
  }
}

TEST_F(Label, ChangesLayOutAgain) {
  UILabel& label = NewLabel(R"({"text": "ab", "fontSize": 10, "overflow": "ResizeFreely"})");
  EXPECT_EQ(label.Width(), 10);
  label.SetText("abcd");
  EXPECT_EQ(label.Width(), 20);
  label.SetFontSize(20);
  EXPECT_EQ(label.Width(), 40);
  EXPECT_EQ(label.Height(), 20);
  // From here the width is fixed and the height follows: 20 holds two characters of 10, so "abcd"
  // takes two lines, 40 high.
  label.SetOverflow(UILabel::Overflow::ResizeHeight);
  label.SetWidth(20);
  EXPECT_EQ(label.Height(), 40);
  // A sizing text keeps the size of the full text.
  label.SetSizingText("abcdef");
  // "a" alone needs one line, but the six characters of the sizing text need three lines of 20, so
  // the height is 60.
  label.SetText("a");
  EXPECT_EQ(label.Height(), 60);
  label.SetSizingText("");
  EXPECT_EQ(label.Height(), 20);
}

TEST_F(Label, CharacterPositionsFollowTheLabelsSettings) {
  UILabel& label = NewLabel(R"({"text": "[b]ab[/b] cd", "fontSize": 10, "overflow": "ResizeHeight", "width": 20})");
  const PrintedText p = label.Print();
  // Two entries per printed character, none for markup: a, b, the blank, c and d make 10. Entry 4
  // is therefore the first of the blank and entry 6 the first of "c", while the indices count
  // bytes of the raw text, tags included.
  ASSERT_EQ(p.positions.size(), 10u);
  EXPECT_EQ(p.indices.front(), 3);  // "a", after "[b]"
  EXPECT_FLOAT_EQ(p.positions[4].x, 10.0f);  // the blank after "[/b]"
  EXPECT_EQ(p.indices[4], 9);
  // y is the middle of a line: the second one runs from -10 to -20.
  EXPECT_FLOAT_EQ(p.positions[6].y, -15.0f);  // "cd" on the second line
  EXPECT_EQ(label.PrinterSettings().maxWidth, 20.0f);
  // Positions of another text with the same settings.
  EXPECT_EQ(label.Print("abcde").lineCount, 2);
}

TEST_F(Label, WrapGivesThePartThatFitsAHeight) {
  UILabel& label = NewLabel(R"({"fontSize": 10, "overflow": "ResizeHeight", "width": 20})");
  std::string fitted;
  // The result is false when part of the text had to be left out. Height 20 holds two lines of
  // four characters, so "ij" is dropped.
  EXPECT_FALSE(label.Wrap("abcdefghij", fitted, 20));
  EXPECT_EQ(fitted, "abcdefgh");
  EXPECT_TRUE(label.Wrap("abc", fitted, 20));
  EXPECT_EQ(fitted, "abc");
  // Not even one line of 10 fits a height of 5, and the "abc" left in the output by the call
  // before must not survive.
  EXPECT_FALSE(label.Wrap("abc", fitted, 5));
  EXPECT_EQ(fitted, "");
}

TEST_F(Label, FieldsOfTheLook) {
  UILabel& label = NewLabel(R"({"text": "x", "font": "Main", "fontKind": "Bitmap", "fontStyle": "BoldAndItalic",
    "alignment": "Center", "applyGradient": true, "gradientTop": "ff0000", "gradientBottom": [0, 0, 1],
    "effect": "Outline8", "effectColor": "00000080", "effectDistance": [2, 3], "spacingX": 1, "spacingY": 2,
    "supportEncoding": false, "pivot": "TopLeft", "depth": 7, "color": [1, 1, 0, 0.5]})");
  EXPECT_EQ(label.font, "Main");
  EXPECT_EQ(label.fontKind, UILabel::FontKind::Bitmap);
  EXPECT_EQ(label.fontStyle, UILabel::FontStyle::BoldAndItalic);
  EXPECT_EQ(label.alignment, UILabel::Alignment::Center);
  EXPECT_TRUE(label.applyGradient);
  // Six hex digits or an array of three numbers give no alpha, which then becomes 1.
  EXPECT_EQ(label.gradientTop, Color(1, 0, 0, 1));
  EXPECT_EQ(label.gradientBottom, Color(0, 0, 1, 1));
  EXPECT_EQ(label.effect, UILabel::Effect::Outline8);
  // The last two of eight hex digits are the alpha: 80 is 128 of 255.
  EXPECT_NEAR(label.effectColor.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(label.effectDistance, Vector2(2, 3));
  EXPECT_EQ(label.SpacingX(), 1);
  EXPECT_EQ(label.SpacingY(), 2);
  EXPECT_FALSE(label.SupportEncoding());
  EXPECT_EQ(label.GetPivot(), Pivot::TopLeft);
  EXPECT_EQ(label.Depth(), 7);
  EXPECT_FLOAT_EQ(label.Alpha(), 0.5f);
}

}  // namespace
