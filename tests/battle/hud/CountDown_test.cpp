// The count-down widgets: the label's two displays and their rounding, its
// last-second mode and its stop during a story; the clock's direction; the
// 3-2-1 panel, which counts from 3 on every show.
#include "HudFixture.h"

#include "battle/hud/CountDownClock.h"
#include "battle/hud/CountDownLabel.h"
#include "battle/hud/CountDownPanel.h"
#include "platform/ui/UISprite.h"

namespace hud_test {
namespace {

using ZarnGameUI::CountDownClock;
using ZarnGameUI::CountDownLabel;
using ZarnGameUI::CountDownPanel;
using Type = CountDownLabel::CountDownType;

class CountDownTest : public HudTest {
protected:
  // The label's fields name its children, so the template holds L, R and T under those same names.
  // L and R together form the hundredths display, and T alone is the seconds display.
  CountDownLabel& MakeLabel() {
    auto made = zarn::engine::Template::Parse(R"({"name": "cd", "components": [
        {"type": "CountDownLabel", "fields": {"LeftLabel": "L", "RightLabel": "R", "LeftTimeLabel": "T"}}],
      "children": [{"name": "L", "components": [{"type": "UILabel"}]}, {"name": "R", "components": [{"type": "UILabel"}]},
                   {"name": "T", "components": [{"type": "UILabel"}]}]})", "cd");
    return *zarn::engine::SceneManager::Instantiate(made, nullptr)->GetComponent<CountDownLabel>();
  }
};

TEST(CountDownText, SecondsAndHundredths) {
  // From one second up the text is cut to whole seconds, so 2.7 gives "2". Below one second it is
  // rounded to one decimal, so 0.96 and 0.999 both give "1.0" although less than a second is left.
  // A negative time gives "0.0".
  for (auto [left, text] : {std::pair{2.7f, "2"}, {1.0f, "1"}, {0.999f, "1.0"}, {0.96f, "1.0"}, {0.349f, "0.3"},
                            {0.04f, "0.0"}, {-0.2f, "0.0"}}) {
    EXPECT_EQ(CountDownLabel::SecondsText(left), text) << left;
  }
  struct Case {
    float left;
    const char* whole;
    const char* fraction;
  };
  // The fraction is cut after two digits, not rounded: 3.456 gives ".45". It keeps its leading
  // zero, as in ".05", and a negative time shows as 0 and ".00".
  for (const Case& c : {Case{3.456f, "3", ".45"}, Case{12.34f, "12", ".34"}, Case{0.05f, "0", ".05"}, Case{-1, "0", ".00"}}) {
    std::string whole, fraction;
    CountDownLabel::MilliSecondsText(c.left, whole, fraction);
    EXPECT_EQ(whole, c.whole) << c.left;
    EXPECT_EQ(fraction, c.fraction) << c.left;
  }
}

TEST_F(CountDownTest, LabelCountsDownShowsOnlyItsDisplayAndStopsAtZero) {
  CountDownLabel& label = MakeLabel();
  EXPECT_EQ(label.LeftTimeLabel->Alpha(), 0.0f);
  label.StartCountDown(0.5f, Type::ShowMilliSecondsType, false);
  EXPECT_EQ(label.LeftLabel->Alpha(), 1.0f);
  EXPECT_EQ(label.LeftTimeLabel->Alpha(), 0.0f);
  engine->Frame(0.1);
  // The display lags the elapsed time by one step, so after the first 0.1 s frame it still reads
  // the full 0.50.
  EXPECT_EQ(label.LeftLabel->Text() + label.RightLabel->Text(), "0.50");
  Run(1, 0.1);
  EXPECT_FALSE(label._isStart);
  EXPECT_EQ(label._leftTime, 0.0f);
  EXPECT_EQ(label.LeftLabel->Alpha(), 0.0f);
}

TEST_F(CountDownTest, LastSecondModeHidesUntilOneSecondIsLeft) {
  CountDownLabel& label = MakeLabel();
  label.StartCountDown(5, Type::ShowSecondsType, true);
  std::vector<float> alphas;
  for (int i = 0; i < 5; ++i) {
    engine->Frame(1.0);
    alphas.push_back(label.LeftTimeLabel->Alpha());
  }
  // With the display one step behind, the five frames see 5, 4, 3, 2 and 1 seconds left. Exactly
  // one second already counts as the last second, so only the fifth frame shows the label.
  EXPECT_EQ(alphas, (std::vector<float>{0, 0, 0, 0, 1}));
}

TEST_F(CountDownTest, StoryOfAClientBattleHoldsTheCount) {
  CountDownLabel& label = MakeLabel();
  manager->SetCurrentBattleType(BattleTypes::PVE);
  clientBattle->CurrentState = ZarnGamePlay::BattleStates::StoryMode;
  // The count is started while the story is on. It must keep its full 3 seconds through the story
  // and go on from there by itself once the battle state changes, without a second start.
  label.StartCountDown(3, Type::ShowSecondsType, false);
  Run(1, 0.1);
  EXPECT_FLOAT_EQ(label._leftTime, 3);
  clientBattle->CurrentState = ZarnGamePlay::BattleStates::CheckPointBattle;
  Run(1, 0.1);
  EXPECT_NEAR(label._leftTime, 2, 1e-4);
}

TEST_F(CountDownTest, ClockTurnsTheOtherWayWhenItsFillIsInverted) {
  for (bool inverted : {false, true}) {
    auto made = zarn::engine::Template::Parse(
        std::string(R"({"name": "clock", "components": [{"type": "CountDownClock", "fields": {"Progress": "P", "Pointer": "N"}}],
          "children": [{"name": "P", "components": [{"type": "UISprite", "fields": {"type": "Filled", "invert": )") +
            (inverted ? "true" : "false") + R"(}}]}, {"name": "N"}]})",
        "clock");
    auto& clock = *zarn::engine::SceneManager::Instantiate(made, nullptr)->GetComponent<CountDownClock>();
    clock.StartCountDown(4);
    engine->Frame(1.0);
    // One of 4 seconds is gone, so the fill is 3/4 and the pointer stands at 0.75 * 360 = 270
    // degrees. Inverting the fill changes only the sign of the angle.
    EXPECT_FLOAT_EQ(clock.Progress->FillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(clock.PointerAngle(), inverted ? -270.0f : 270.0f);
    // Only 3 seconds are left here, so this runs a second past the end and the fill has to stop at
    // 0 instead of going below it.
    Run(4, 1.0);
    EXPECT_FALSE(clock.IsCounting());
    EXPECT_FLOAT_EQ(clock.Progress->FillAmount(), 0.0f);
  }
}

TEST_F(CountDownTest, PanelCountsThreeTwoOneThenReadyGoAndCountsAgainOnTheNextShow) {
  auto made = PanelTemplate("CountDownPanel");
  auto& countDown = *zarn::engine::SceneManager::Instantiate(made, nullptr)->GetComponent<CountDownPanel>();
  auto link = std::make_shared<RecordingBattleMainUI>();
  env->panel = link;
  // The second round starts from the state the first one left behind: an inactive panel with the
  // go texture shown last. If a show did not reset that, the list would begin with "go" instead of
  // "3".
  for (int show = 0; show < 2; ++show) {
    SCOPED_TRACE(show);
    link->Calls.clear();
    countDown.OnShowCompleted();
    std::vector<std::string> seen;
    // The look is read before each frame, so the "3" of the very start is caught too. Repeats in a
    // row are merged, which leaves the order of the looks, and 26 steps of 0.1 s give the whole
    // run 2.6 seconds to finish.
    for (int step = 0; step < 26; ++step) {
      const std::string now = countDown.ReadyGoTexture->Alpha() == 1 ? "go" : countDown.NumberSprite->spriteName;
      if (seen.empty() || seen.back() != now) seen.push_back(now);
      engine->Frame(0.1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "go"}));
    EXPECT_FALSE(countDown.Object().ActiveSelf());
    // The calls are cleared at the start of each round, so this demands exactly one refresh per
    // show.
    EXPECT_EQ(link->Calls, std::vector<std::string>{"RefreshContainerState"});
  }
}

}  // namespace
}  // namespace hud_test
