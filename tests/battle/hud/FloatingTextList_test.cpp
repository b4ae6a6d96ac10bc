#include "ActorWidgetFixture.h"

#include "battle/hud/FloatingTextList.h"
#include "platform/engine/Time.h"
#include "platform/ui/UILabel.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace widgets_test;
using ZarnGameUI::FloatingTextList;
using ZarnGamePlay::DamageResultTypes;
using zarn::engine::Color;
using zarn::engine::Time;
using zarn::ui::UILabel;

namespace {

class FloatingTexts : public WidgetTest {
protected:
  static const UILabel& LabelOf(const FloatingTextList::Entry* e) { return *e->label.Get(); }
  static float Round2(float v) { return std::round(v * 100) / 100; }
};

TEST_F(FloatingTexts, DefaultCurvesRiseFadeAndParkOnRealTime) {
  // Frames at time scale 0 with tiny frame times: only the list's clock moves.
  Time::SetTimeScale(0);
  FloatingTextList& list = MakeList("Normal");
  list.Add("r1", Color::White(), 0, DamageResultTypes::Normal);
  struct Step {
    double seconds;  // real time since the text was added
    float offset, alpha, scale;
    bool active;
  };
  const Step steps[] = {
      {0.125, 0.2f, 1, 0.5f, true},   // scale half way up its 0.25 s curve
      {0.25, 0.79f, 1, 1, true},
      {1.0, 10.37f, 1, 1, true},       // alpha still 1 until 1 s
      {1.5, 20, 0.84f, 1, true},       // offset half way, alpha easing out
      {2.0, 29.63f, 0.5f, 1, true},
      {3.0, 40, 0, 1, true},           // the last key: still shown
      {3.01, 0, 0, 0, false},          // past the curves' end: parked at scale 0
  };
  double now = 0;
  for (const Step& step : steps) {
    Frame(step.seconds - now, 0.0001);
    now = step.seconds;
    SCOPED_TRACE(step.seconds);
    ASSERT_EQ(list.ActiveEntries().size(), step.active ? 1u : 0u);
    if (!step.active) {
      EXPECT_EQ(list.ParkedCount(), 1u);
      continue;
    }
    const FloatingTextList::Entry* e = list.ActiveEntries().front();
    EXPECT_EQ(Round2(e->offset), step.offset);
    EXPECT_EQ(Round2(LabelOf(e).Alpha()), step.alpha);
    EXPECT_EQ(Round2(LabelOf(e).GetTransform().LocalScale().y), step.scale);
    EXPECT_EQ(Round2(LabelOf(e).GetTransform().LocalPosition().y), step.offset);
  }
  Time::SetTimeScale(1);
}

TEST_F(FloatingTexts, WithoutAClockOfItsOwnTheListRunsOnTheEnginesUnscaledFrames) {
  // Paused game, frames of 0.5 s: the text lives its 3 s of curves in six
  // frames, however much the device's clock moves meanwhile.
  Time::SetTimeScale(0);
  FloatingTextList& list = MakeList("Normal");
  list.SetClock(nullptr);
  list.Add("r1", Color::White(), 0, DamageResultTypes::Normal);
  for (int frame = 1; frame <= 6; ++frame) {
    Frame(frame == 1 ? 100.0 : 0.0, 0.5);
    ASSERT_EQ(list.ActiveEntries().size(), 1u) << frame;
  }
  EXPECT_EQ(Round2(list.ActiveEntries().front()->offset), 40);  // the last key
  Frame(0.0, 0.02);
  EXPECT_TRUE(list.ActiveEntries().empty());
  EXPECT_EQ(list.ParkedCount(), 1u);
  Time::SetTimeScale(1);
}

TEST_F(FloatingTexts, StayDelaysTheMovementAndZeroMeansTheListsStay) {
  struct Case {
    float listStay, addStay;
    float offsetAfterOneSecond;
  };
  const Case cases[] = {
      {0, 0, 10.37f},    // no stay: moving for 1 s
      {1, 0, 0},         // 0 takes the list's StayDuration of 1 s
      {0, 0.5f, 2.96f},  // the given stay wins: moving for 0.5 s
  };
  for (const Case& c : cases) {
    FloatingTextList& list = MakeList("List");
    list.StayDuration = c.listStay;
    list.Add("x", Color::White(), c.addStay, DamageResultTypes::Normal);
    Frame(1.0);
    EXPECT_EQ(Round2(list.ActiveEntries().front()->offset), c.offsetAfterOneSecond) << c.listStay << " " << c.addStay;
  }
}

TEST_F(FloatingTexts, SameTextWithinTheFilterTimeIsShownOnce) {
  FloatingTextList& list = MakeList("List");
  list.MaxCount = 10;
  list.Add("r5", Color::White(), 0, DamageResultTypes::Normal);
  clock->AdvanceSeconds(0.1);
  list.Add("r5", Color::White(), 0, DamageResultTypes::Normal);  // dropped
  list.Add("r6", Color::White(), 0, DamageResultTypes::Normal);  // another text passes
  EXPECT_EQ(list.ActiveEntries().size(), 2u);
  clock->AdvanceSeconds(0.1);
  list.Add("r5", Color::White(), 0, DamageResultTypes::Normal);  // 0.2 s later: shown again
  EXPECT_EQ(list.ActiveEntries().size(), 3u);

  FloatingTextList& unfiltered = MakeList("Unfiltered");
  unfiltered.FilterSameTextTime = 0;
  unfiltered.Add("r5", Color::White(), 0, DamageResultTypes::Normal);
  unfiltered.Add("r5", Color::White(), 0, DamageResultTypes::Normal);
  EXPECT_EQ(unfiltered.ActiveEntries().size(), 2u);
}

TEST_F(FloatingTexts, AFourthTextParksTheEarliestAndLabelsAreReused) {
  FloatingTextList& list = MakeList("List");
  // The labels of the three texts shown and the one being added are made,
  // hidden, with the list; activating it again makes no more.
  list.Object().SetActive(false);
  list.Object().SetActive(true);
  ASSERT_EQ(list.Object().Children().size(), 4u);
  for (const zarn::engine::SceneObject* child : list.Object().Children()) EXPECT_FALSE(child->GetComponent<UILabel>()->Enabled());
  for (const char* text : {"a", "b", "c"}) {
    list.Add(text, Color::White(), 0, DamageResultTypes::Normal);
    clock->AdvanceSeconds(0.05);
  }
  const UILabel* first = list.ActiveEntries().front()->label.Get();
  list.Add("d", Color::White(), 0, DamageResultTypes::Critical);
  std::vector<std::string> shown;
  for (const auto* e : list.ActiveEntries()) shown.push_back(LabelOf(e).Text());
  EXPECT_THAT(shown, ::testing::ElementsAre("b", "c", "d"));
  EXPECT_EQ(list.ActiveEntries().back()->type, DamageResultTypes::Critical);
  EXPECT_FALSE(first->Enabled());
  EXPECT_EQ(first->GetTransform().LocalScale().y, 0);
  // The parked label carries the next text; no new label is made.
  list.Add("e", Color::White(), 0, DamageResultTypes::Normal);
  EXPECT_EQ(list.ActiveEntries().back()->label.Get(), first);
  EXPECT_EQ(list.Object().Children().size(), 4u);
  // Deleting parks an active entry ("b" was parked by "e"); one already parked is left alone.
  FloatingTextList::Entry& earliest = *list.ActiveEntries().front();
  for (int k = 0; k < 2; ++k) {
    list.Delete(earliest);
    EXPECT_EQ(list.ActiveEntries().size(), 2u);
    EXPECT_EQ(list.ParkedCount(), 2u);
  }
}

TEST_F(FloatingTexts, LaterTextsSitLowestAndPushEarlierOnesUp) {
  FloatingTextList& list = MakeList("List");
  list.fontSize = 20;
  list.Space = 1.5f;
  list.OffsetY = 10;
  list.RateX = 0.5f;
  list.Add("old", Color::White(), 0, DamageResultTypes::Normal);
  clock->AdvanceSeconds(1.0);
  list.Add("new", Color::White(), 0, DamageResultTypes::Normal, 30);
  Frame(0.25);  // the new one: scale 1, a little risen; the old one 1.25 s in
  const auto& entries = list.ActiveEntries();
  const auto& oldPos = LabelOf(entries[0]).GetTransform().LocalPosition();
  const auto& newPos = LabelOf(entries[1]).GetTransform().LocalPosition();
  EXPECT_EQ(Round2(newPos.y), Round2(entries[1]->offset + 10));
  EXPECT_LT(entries[0]->offset, entries[1]->offset + 45);
  // The old text starts above the new one's height: its offset + 1.5 x 1 x 30.
  const float h = entries[1]->offset + 45;
  EXPECT_EQ(Round2(oldPos.y), Round2(h + 10));
  EXPECT_EQ(Round2(oldPos.x), Round2(h * 0.5f));
  EXPECT_EQ(LabelOf(entries[1]).FontSize(), 30);
  EXPECT_EQ(LabelOf(entries[0]).FontSize(), 20);
}

TEST_F(FloatingTexts, AListMovesEachTextItGetsAfterStandingEmpty) {
  // An empty list has no work a frame; texts added to it at any time, while
  // it stands empty or after its last text parked, still move.
  FloatingTextList& list = MakeList("List");
  Frame(0.5);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    list.Add("x", Color::White(), 0, DamageResultTypes::Normal);
    Frame(1.0);
    ASSERT_EQ(list.ActiveEntries().size(), 1u);
    EXPECT_EQ(Round2(list.ActiveEntries().front()->offset), 10.37f);
    Frame(2.5);  // past the curves' end
    EXPECT_TRUE(list.ActiveEntries().empty());
    Frame(1.0);
  }
  // Deactivated and activated again while empty, then given a text.
  list.Object().SetActive(false);
  list.Object().SetActive(true);
  list.Add("y", Color::White(), 0, DamageResultTypes::Normal);
  Frame(1.0);
  ASSERT_EQ(list.ActiveEntries().size(), 1u);
  EXPECT_EQ(Round2(list.ActiveEntries().front()->offset), 10.37f);
}

TEST_F(FloatingTexts, ADisabledListAddsNothing) {
  FloatingTextList& list = MakeList("List");
  list.Object().SetActive(false);
  list.Add("x", Color::White(), 0, DamageResultTypes::Normal);
  EXPECT_TRUE(list.ActiveEntries().empty());
  EXPECT_FALSE(list.IsNew());
}

TEST_F(FloatingTexts, ALegacyFontMovesIntoTheFontOfItsKind) {
  FloatingTextList& dynamic = MakeList("Dynamic");
  dynamic.font = "arial";
  dynamic.Object().SetActive(false);
  dynamic.Object().SetActive(true);
  EXPECT_EQ(dynamic.trueTypeFont, "arial");
  EXPECT_TRUE(dynamic.font.empty());
  dynamic.Add("x", Color::White(), 0, DamageResultTypes::Normal);
  EXPECT_EQ(LabelOf(dynamic.ActiveEntries().front()).font, "arial");

  FloatingTextList& bitmap = MakeList("Bitmap");
  bitmap.font = "digits";
  bitmap.fontIsDynamic = false;
  bitmap.Object().SetActive(false);
  bitmap.Object().SetActive(true);
  EXPECT_EQ(bitmap.bitmapFont, "digits");
  EXPECT_TRUE(bitmap.trueTypeFont.empty());
}

}  // namespace
