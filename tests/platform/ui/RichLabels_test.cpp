/*
 * Tests two labels that turn marked-up text into child objects. UIRichLabel splits a text into
 * runs of one font, size and offset, then gives each run a child label, so run i and LabelAt(i)
 * belong together. UIEmotionLabel swaps picture markers in a sibling UILabel for blanks and puts
 * sprites over the gaps. The parsing of runs is tested without a scene, while the rest builds
 * objects and reads positions straight after the call that lays them out.
 */
#include "UiFixture.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIAtlas.h"
#include "platform/ui/UIEmotionLabel.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRichLabel.h"
#include "platform/ui/UISprite.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;

namespace zarn::ui {
// The test library finds this by argument-dependent lookup, so it has to stand in the namespace of
// RichLabelData. Without it a failed comparison would not show the runs in readable form.
void PrintTo(const RichLabelData& d, std::ostream* os) {
  *os << "{" << d.UIFont << ", \"" << d.Text << "\", " << d.FontSize << ", " << d.OffsetY << "}";
}
}  // namespace zarn::ui

namespace {

TEST(RichLabelMarkup, TextsIntoRuns) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<RichLabelData> runs;
  };
  // Font tags count from 1, so [font=2] picks "second". The first entry is also the font in force
  // before any tag.
  const std::vector<std::string> fonts = {"base", "second"};
  // Tags stack and [-] undoes the latest. In the first case three tags are open over "( 7 )" and
  // three [-] close them, leaving no empty run behind. A value in force applies from its tag on,
  // so text before the tag is closed as a run of its own.
  const Case cases[] = {
      {"a server-list caption: the name, then the number in the second font, 26, 4 lower",
       "Dawn [font=2][size=26][offsetY=-4]( 7 )[-][-][-]",
       {{"base", "Dawn ", 32, 0}, {"second", "( 7 )", 26, -4}}},
      {"no tags: one run", "plain text", {{"base", "plain text", 32, 0}}},
      {"tags only: the whole text, at the size in force at the end", "[size=20]", {{"base", "[size=20]", 20, 0}}},
      {"toolkit codes are not tags", "[b]bold[/b] [ff0000]red", {{"base", "[b]bold[/b] [ff0000]red", 32, 0}}},
      {"but the toolkit's colour end is this label's [-]", "[ff0000]red[-]!", {{"base", "[ff0000]red", 32, 0}, {"base", "!", 32, 0}}},
      {"[font=0] changes nothing and stays; [-] then resets to entry 0", "[font=2]a[font=0]b[-]c",
       {{"second", "a", 32, 0}, {"second", "[font=0]b", 32, 0}, {"base", "c", 32, 0}}},
      {"a font beyond the list changes nothing", "[font=3]x", {{"base", "[font=3]x", 32, 0}}},
      {"a bad size pushes, sets 0 and stays in the next run", "[size=x]ab[-]c", {{"base", "[size=x]ab", 0, 0}, {"base", "c", 32, 0}}},
      {"a size without '=' is a bad value", "[size20]x", {{"base", "[size20]x", 0, 0}}},
      {"an empty value is left alone", "[size=]x", {{"base", "[size=]x", 32, 0}}},
      {"a tag without ']' is left alone", "ab[size=20", {{"base", "ab", 32, 0}, {"base", "[size=20", 32, 0}}},
      {"a decimal offset", "[offsetY=-4.5]x[-]y", {{"base", "x", 32, -4.5f}, {"base", "y", 32, 0}}},
      {"[-] with nothing to undo is dropped", "[-]x", {{"base", "x", 32, 0}}},
      {"an empty text has no runs", "", {}},
  };
  // 32 is the size in force where no tag sets one, which is why it returns after [-]. The
  // comparison covers the number and order of the runs as well.
  for (const Case& c : cases) EXPECT_EQ(UIRichLabel::Analyze(c.text, fonts, 32), c.runs) << c.what;
  // Without fonts the runs have none, and [-] after [font=1] keeps none.
  EXPECT_EQ(UIRichLabel::Analyze("a[font=1]b[-]c", {}, 10),
            (std::vector<RichLabelData>{{"", "a", 10, 0}, {"", "[font=1]b", 10, 0}, {"", "c", 10, 0}}));
}

class RichLabel : public UiTest {
protected:
  // Makes a label without text. The reference belongs to the current scene, so a test that
  // restarts has to call this again.
  UIRichLabel& New() {
    auto& o = Make(R"({"name": "R", "components": [{"type": "UIRichLabel", "fields": {"fontSize": 20}}]})");
    return *o.GetComponent<UIRichLabel>();
  }
  // Positions are relative to the rich label, in run order. Each run must already have its label.
  static std::vector<Vector3> Places(const UIRichLabel& r) {
    std::vector<Vector3> out;
    for (std::size_t i = 0; i < r.Runs().size(); ++i) out.push_back(r.LabelAt(i)->GetTransform().LocalPosition());
    return out;
  }
};

TEST_F(RichLabel, PlacesRunsByAlignment) {
  // Font size 20: 10 units a character, 20 high; runs of widths 100 and 50.
  struct Case {
    QXAlignMent horizontal;
    float x0, x1;
  };
  // The runs are 150 wide together and positions are their centres. Centred they start at -75,
  // giving -75 + 50 = -25 and 25 + 25 = 50; from the left they start at 0, and to the right they
  // end at 0. Automatic means centred here.
  const Case cases[] = {{QXAlignMent::Center, -25, 50}, {QXAlignMent::Automatic, -25, 50}, {QXAlignMent::Left, 50, 125},
                        {QXAlignMent::Right, -100, -25}};
  for (const Case& c : cases) {
    Restart();
    UIRichLabel& r = New();
    r.SetHorizontal(c.horizontal);
    // The tag repeats the size already in force, so it splits the text without changing the
    // height.
    r.SetText("aaaaaaaaaa[size=20]bbbbb");
    // Two runs are needed for the indexes below.
    ASSERT_EQ(r.Runs().size(), 2u);
    EXPECT_EQ(r.width(), 150);
    EXPECT_EQ(Places(r)[0].x, c.x0) << int(c.horizontal);
    EXPECT_EQ(Places(r)[1].x, c.x1) << int(c.horizontal);
    EXPECT_EQ(r.LabelAt(0)->Object().Name(), "0");
    EXPECT_EQ(r.LabelAt(1)->Object().Name(), "1");
  }

  // A first run 20 high and a second 40 high, the second 3 units up.
  struct VCase {
    QXVAlignMent vertical;
    float y1;
  };
  // The first run stays at 0 and the second is moved by half the difference in height, (40 - 20) /
  // 2 = 10: down to line up the tops, up to line up the bottoms. The offset of 3 is added
  // afterwards. Automatic means bottom here, unlike the horizontal case.
  for (const VCase& c : {VCase{QXVAlignMent::Top, 3 - 10}, VCase{QXVAlignMent::Bottom, 3 + 10},
                         VCase{QXVAlignMent::Automatic, 3 + 10}, VCase{QXVAlignMent::Center, 3}}) {
    Restart();
    UIRichLabel& r = New();
    r.SetVertical(c.vertical);
    r.SetText("aa[size=40][offsetY=3]bb");
    EXPECT_EQ(Places(r)[0].y, 0) << int(c.vertical);
    EXPECT_EQ(Places(r)[1].y, c.y1) << int(c.vertical);
  }

  Restart();
  UIRichLabel& stacked = New();
  stacked.SetLabelSpace(5);
  stacked.SetIsSortY(true);
  // The heights are 20, 40 and 20 with gaps of 5. The tops lie at 0, -25 and -70, so the centres
  // come to -10, -45 and -80.
  stacked.SetText("aa[size=40]bb[-]cc");
  // Each run sits below the one before by its height plus the label space.
  EXPECT_THAT(Places(stacked), ::testing::ElementsAre(Vector3(0, -10, 0), Vector3(0, -20 - 20 - 5, 0), Vector3(0, -10 - 60 - 10, 0)));
}

TEST_F(RichLabel, ReusesChildrenAndLaysOutOnlyOnChange) {
  UIRichLabel& r = New();
  EXPECT_TRUE(r.Object().Children().empty()) << "nothing is laid out before a property is set";
  r.SetText("ab[size=30]cd[-]ef");
  ASSERT_EQ(r.Object().Children().size(), 3u);
  // Kept to show below that the same object is used again rather than replaced by an equal one.
  SceneObject* first = r.Object().Children()[0];
  EXPECT_EQ(r.LabelAt(1)->FontSize(), 30);
  EXPECT_EQ(r.LabelAt(1)->Text(), "cd");

  // Disturbs the child on purpose, so that the reset done by the next layout can be seen.
  first->GetTransform().SetLocalScale({3, 3, 3});
  r.SetText("only");
  ASSERT_EQ(r.Object().Children().size(), 1u) << "surplus children leave at once";
  EXPECT_EQ(first->GetTransform().LocalScale(), Vector3(1, 1, 1)) << "a reused child is put back to unit scale";
  EXPECT_EQ(r.Object().Children()[0], first) << "reused by index";
  EXPECT_EQ(r.LabelAt(0)->Text(), "only");
  // Four characters of 10 at font size 20.
  EXPECT_EQ(r.width(), 40);

  r.SetText("");
  EXPECT_TRUE(r.Object().Children().empty());
  EXPECT_EQ(r.width(), 40) << "no label placed: the width stays";

  r.SetText("moved");
  Transform& t = r.LabelAt(0)->GetTransform();
  // Works as a marker: a layout would put the single run back to 0, so a position that stays at 7
  // proves that none took place.
  t.SetLocalPosition({7, 7, 0});
  r.SetFontSize(20);
  EXPECT_EQ(t.LocalPosition(), Vector3(7, 7, 0)) << "the same size lays nothing out";
  r.SetText("moved");
  EXPECT_EQ(t.LocalPosition(), Vector3(0, 0, 0)) << "setting the same text does";
  // The layer order arrives at the child labels as their depth.
  r.SetSortInLayer(4);
  EXPECT_EQ(r.LabelAt(0)->Depth(), 4);
  // A size that differs reaches the existing child at once, without a new SetText.
  r.SetFontSize(10);
  EXPECT_EQ(r.LabelAt(0)->FontSize(), 10);
  Frames(1);
}

class EmotionLabel : public UiTest {
protected:
  // The text goes in through SetText and not through the JSON, where a raw line break would not be
  // allowed. The pivot at the top left makes x grow from the left edge and y fall from 0, and the
  // fixed width is the edge that blanks must not cross. The atlas has to be set before
  // ShowEmotionLabel, which takes the picture sizes from it.
  UIEmotionLabel& New(const std::string& text, int width = 200) {
    auto& o = Make(R"({"name": "E", "components": [{"type": "UILabel", "fields": {"fontSize": 20, "pivot": "TopLeft",
                   "overflow": "ResizeHeight", "width": )" +
                   std::to_string(width) + R"(}}, {"type": "UIEmotionLabel"}]})");
    o.GetComponent<UILabel>()->SetText(text);
    auto* e = o.GetComponent<UIEmotionLabel>();
    e->atlas = std::make_shared<UIAtlas>(
        "Emoji", std::map<std::string, SpriteSize, std::less<>>{{"smile", {20, 20}}, {"tall", {20, 40}}});
    return *e;
  }
  static std::vector<Vector3> Positions(const UIEmotionLabel& e) {
    std::vector<Vector3> out;
    for (const auto& d : e.Pictures()) out.push_back(d.pos);
    return out;
  }
};

TEST_F(EmotionLabel, MarkersIntoBlanksLinesAndPictures) {
  // Font size 20: a character is 10 wide, a line 20 high with its middle at
  // -10 - 20 x line. A 20-wide picture takes ceil(20 / 20 x 4) = 4 blanks.
  struct Case {
    const char* what;
    const char* text;
    int width;
    const char* processed;
    std::vector<Vector3> positions;
  };
  const Case cases[] = {
      {"no marker: unchanged", "plain", 200, "plain", {}},
      {"a picture in a line", "ab%psmile$cd", 200, "ab    cd", {{20, -20, 0}}},
      {"blanks that would cross the edge start a new line", "abcdefgh%psmile$", 100, "abcdefgh\n    ", {{0, -40, 0}}},
      {"a two-line picture on the first line opens nothing", "ab%ptall$", 200, "ab    ", {{20, -20, 0}}},
      {"on a later line it opens two lines above its own", "ab\ncd%ptall$", 200, "ab\n\n\ncd    ", {{20, -80, 0}}},
      {"the first line is that of character 0, even a line break", "\nab%ptall$", 200, "\n\n\nab    ", {{20, -80, 0}}},
      {"pictures that share a line take the last one's y", "x\na%psmile$b%ptall$", 200, "x\n\n\na    b    ",
       {{10, -80, 0}, {60, -80, 0}}},
      {"a %p without $ stays with what follows", "a%psmile$b%pno", 200, "a    b%pno", {{10, -20, 0}}},
  };
  for (const Case& c : cases) {
    Restart();
    UIEmotionLabel& e = New(c.text, c.width);
    // The processed text is both returned and written into the label, so the markers are gone from
    // it afterwards.
    EXPECT_EQ(e.ShowEmotionLabel(true), c.processed) << c.what;
    EXPECT_EQ(e.GetComponent<UILabel>()->Text(), c.processed) << c.what;
    EXPECT_EQ(Positions(e), c.positions) << c.what;
    for (const auto& d : e.Pictures()) {
      const SceneObject* go = d.go.Get();
      // The picture holds a handle to its object, and Get may give null; the lines below need the
      // object.
      ASSERT_NE(go, nullptr);
      EXPECT_EQ(go->Name(), "(clone)emotion_sprite");
      EXPECT_EQ(go->Parent(), &e.Object());
      // This pivot makes the sprite's origin agree with the bottom left corner stored as the
      // position.
      EXPECT_EQ(go->GetComponent<UISprite>()->GetPivot(), Pivot::BottomLeft);
      EXPECT_EQ(go->GetComponent<UISprite>()->spriteName, d.sprite_name);
      // Passing true shows the pictures at once; false makes them hidden, as the next test needs.
      EXPECT_TRUE(go->ActiveSelf());
    }
  }
}

TEST_F(EmotionLabel, ShowsPicturesLaterAndStartsAfresh) {
  UIEmotionLabel& e = New("a%psmile$b%psmile$");
  e.ShowEmotionLabel(false);
  ASSERT_EQ(e.Pictures().size(), 2u);
  // Indexes count in the processed text "a    b    ": the second picture starts at 1 + 4 + 1 = 6,
  // not at 10 where its marker stood.
  EXPECT_EQ(e.Pictures()[0].start_index, 1);
  EXPECT_EQ(e.Pictures()[1].start_index, 6);
  SceneObject* first = e.Pictures()[0].go.Get();
  SceneObject* second = e.Pictures()[1].go.Get();
  EXPECT_FALSE(first->ActiveSelf());
  // Index 3 falls inside the blanks of the first picture, but only an exact start index shows one.
  e.ShowPictureAtIndex(3);
  EXPECT_FALSE(first->ActiveSelf() || second->ActiveSelf()) << "no marker began there";
  e.ShowPictureAtIndex(6);
  EXPECT_TRUE(second->ActiveSelf());
  EXPECT_FALSE(first->ActiveSelf());
  e.ShowPictureAll();
  EXPECT_TRUE(first->ActiveSelf());

  // The text is processed already: the pictures go and none are made.
  EXPECT_EQ(e.ShowEmotionLabel(true), "a    b    ");
  EXPECT_TRUE(e.Pictures().empty());
  // The sprites leave the label at once, without a frame in between, so first and second must not
  // be used from here on.
  EXPECT_TRUE(e.Object().Children().empty());
  Frames(1);
}

}  // namespace
