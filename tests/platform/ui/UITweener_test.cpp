/*
 * Drives tweens frame by frame, 0.25 s at a time, and compares the values they write to
 * transforms, sprites and panels with numbers worked out by hand. The tweens come from JSON
 * descriptions, from Begin(), which starts at the object's present value, or from Prepare(), which
 * makes one that stays idle. A tween that reaches its end writes the end value, disables itself
 * and then calls its finished handlers, and the tests read its enabled flag to see that. The
 * curves that shape the motion are also evaluated on their own.
 */
#include "UiFixture.h"

#include "../engine/ScopedAllocationCount.h"

#include "platform/engine/Time.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "platform/ui/UIWidget.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class Tweens : public UiTest {
protected:
  // A TweenPosition on x from 0 to 100, with extra fields.
  TweenPosition& MakeTween(const std::string& fields) {
    // Extra fields go inside the same JSON object as "from" and "to", so they are given as name
    // and value pairs without braces. The comma is added only when there are some, as a trailing
    // one would break the JSON.
    auto& o = Make(R"({"name": "T", "components": [{"type": "TweenPosition", "fields": {"from": [0, 0, 0], "to": [100, 0, 0])" +
                   (fields.empty() ? "" : ", " + fields) + "}}]}");
    return *o.GetComponent<TweenPosition>();
  }
  // x after each of n frames of 0.25 s, with "done" once the tween has disabled itself.
  std::vector<std::string> Run(TweenPosition& t, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      Frames(1);
      // Rounded to the nearest whole number with halves away from zero, so 12.5 reads "13". The
      // enabled flag is read after the frame, which puts "done" on the very frame that shows the
      // end value.
      out.push_back(std::to_string(int(std::lround(t.GetTransform().LocalPosition().x))) + (t.Enabled() ? "" : " done"));
    }
    return out;
  }
};

TEST_F(Tweens, TimelinesOnFixedFrames) {
  struct Case {
    const char* what;
    std::string fields;
    float timeScale;
    std::vector<std::string> xs;
  };
  // With the delay of 0.375 s, the second frame ends at 0.5 s, 0.125 s into the motion, hence
  // 12.5. The loop of 0.75 s is back at 0 on the frame that completes it and never shows 100.
  // Ease-in follows 1 - sin((1 - t) * 90 degrees), which is 0.076 at t = 0.25. Half-way between
  // the first two Hermite keys, with flat tangents, the value is the mean of 0 and 1.2, so 60.
  const Case cases[] = {
      {"once, 1 s", "", 1, {"25", "50", "75", "100 done", "100 done"}},
      {"time scale 0: unscaled time still runs it", "", 0, {"25", "50", "75", "100 done"}},
      {"time scale 0 holds a scaled tween", R"("ignoreTimeScale": false)", 0, {"0", "0", "0"}},
      {"a scaled tween at time scale 1", R"("ignoreTimeScale": false)", 1, {"25", "50", "75", "100 done"}},
      {"a delay of 0.375 s; what is left of the frame counts", R"("delay": 0.375)", 1, {"0", "13", "38", "63", "88", "100 done"}},
      {"loop", R"("style": "Loop", "duration": 0.75)", 1, {"33", "67", "0", "33", "67", "0"}},
      {"ping-pong", R"("style": "PingPong", "duration": 0.5)", 1, {"50", "100", "50", "0", "50"}},
      {"a duration of 0 ends on the first frame", R"("duration": 0)", 1, {"100 done"}},
      {"ease in", R"("method": "EaseIn")", 1, {"8", "29", "62", "100 done"}},
      {"a Hermite curve that overshoots", R"("animationCurve": [[0, 0, 0, 0], [0.5, 1.2, 0, 0], [1, 1, 0, 0]])", 1,
       {"60", "120", "110", "100 done"}},
  };
  for (const auto& c : cases) {
    Restart();
    // Set for each case, because the time scale is global and a 0 would otherwise hold the scaled
    // tweens of later cases.
    Time::SetTimeScale(c.timeScale);
    auto& t = MakeTween(c.fields);
    // The length of the expected list decides how many frames are run, so an entry after "done"
    // also checks that the tween stays put.
    EXPECT_EQ(Run(t, static_cast<int>(c.xs.size())), c.xs) << c.what;
  }
}

TEST_F(Tweens, TheFinishedHandlersRunOnceAfterTheEndIsShown) {
  auto& t = MakeTween(R"("duration": 0.5)");
  std::vector<std::string> log;
  // The log line captures what a handler may rely on: the end value is already written, Current()
  // is this tween, and it is already disabled, so a handler can start it again without that being
  // undone afterwards.
  t.onFinished.push_back({[&] {
    log.push_back("finished x=" + std::to_string(int(t.GetTransform().LocalPosition().x)) +
                  (UITweener::Current() == &t ? " current" : "") + (t.Enabled() ? " enabled" : " disabled"));
  }});
  // Two frames finish the 0.5 s; the other two would show a second call.
  Frames(4);
  EXPECT_THAT(log, ElementsAre("finished x=100 current disabled"));
  EXPECT_EQ(UITweener::Current(), nullptr);
}

TEST_F(Tweens, ResetPlayForwardAndBack) {
  auto& t = MakeTween("");
  Frames(2);
  EXPECT_FLOAT_EQ(t.Factor(), 0.5f);
  // Turning round keeps the position reached: from 0.5 the next frame goes to 0.25, not to an end.
  t.PlayReverse();
  EXPECT_THAT(Run(t, 3), ElementsAre("25", "0 done", "0 done"));
  t.ResetToBeginning();  // backward: the beginning is the end value
  // The value is written by the reset itself, without a frame.
  EXPECT_FLOAT_EQ(t.GetTransform().LocalPosition().x, 100.0f);
  t.PlayForward();
  // The factor is already 1 after the backward reset, so playing forward has nothing left to run
  // and ends on its first frame.
  EXPECT_THAT(Run(t, 1), ElementsAre("100 done"));
  t.PlayReverse();
  t.ResetToBeginning();
  t.Toggle();  // at factor 1 backward: turns forward
  EXPECT_TRUE(t.PlaysForward());
  t.SetEnabled(false);
  EXPECT_THAT(Run(t, 1), ElementsAre("100 done"));  // a disabled tween holds
}

TEST_F(Tweens, BeginRunsFromTheCurrentValue) {
  auto& o = Make(R"({"name": "S", "position": [10, 0, 0], "components": [{"type": "UISprite", "fields": {"type": "Filled", "fillAmount": 1}}]})");
  auto* move = TweenPosition::Begin(o, 0.5f, {20, 0, 0});
  auto* fade = TweenAlpha::Begin(o, 1.0f, 0.0f);
  auto* fill = TweenFill::Begin(o, 1.0f, 0.0f);
  // With a duration of 0 the end value is applied inside Begin() and the tween is left disabled,
  // which the checks below see before a frame runs.
  auto* scale = TweenScale::Begin(o, 0.0f, {2, 2, 2});  // instant
  auto* spin = TweenRotation::Begin(o, 1.0f, {0, 0, 90});
  auto& other = Make(R"({"name": "U", "components": [{"type": "UISprite"}]})");
  auto* tint = TweenColor::Begin(other, 1.0f, Color(1, 0, 0, 1));
  ASSERT_TRUE(move && fade && fill && scale && spin && tint);
  EXPECT_FALSE(scale->Enabled());
  EXPECT_EQ(o.GetTransform().LocalScale(), Vector3(2, 2, 2));
  // Half a second completes the move of 0.5 s and brings the tweens of 1 s half-way.
  Frames(2);
  auto* sprite = o.GetComponent<UISprite>();
  EXPECT_FLOAT_EQ(o.GetTransform().LocalPosition().x, 20.0f);
  EXPECT_FLOAT_EQ(sprite->Alpha(), 0.5f);
  EXPECT_FLOAT_EQ(sprite->FillAmount(), 0.5f);
  EXPECT_NEAR(o.GetTransform().LocalEulerAngles().z, 45.0f, 1e-3);
  // The sprite starts out white, so half-way to red its green and blue are 0.5.
  EXPECT_EQ(other.GetComponent<UISprite>()->GetColor(), Color(1, 0.5f, 0.5f, 1));
  // Beginning again reuses the tween and starts from where it stands.
  EXPECT_EQ(TweenPosition::Begin(o, 1.0f, {0, 0, 0}), move);
  // The first move ended at 20, so that is the new start, not the 10 the object was made with.
  EXPECT_FLOAT_EQ(move->from.x, 20.0f);
  EXPECT_TRUE(move->onFinished.empty());
}

// A fade reused by Begin runs as a fresh one, whatever the run before it
// left behind, and beginning it again takes nothing from the heap. A fade
// made ahead by Prepare shows nothing until it is begun.
TEST_F(Tweens, AReusedFadeRunsAsAFreshOne) {
  // Alpha (in hundredths) after each frame of 0.25 s of a fade from 1 to 0
  // over 1 s, with "done" once it has disabled itself.
  const auto fade = [&](SceneObject& o) {
    // Begin() starts from the present alpha, which the preparation of a case may have changed, so
    // it is put back to 1 for comparable runs.
    o.GetComponent<UISprite>()->SetAlpha(1);
    std::vector<std::string> out;
    UITweener* tween = nullptr;
    {
      // The counter's scope holds little but Begin(). Count() is read before the text is built and
      // appended, so those allocations are not in the number.
      const zarn::engine::testing::ScopedAllocationCount heap;
      tween = TweenAlpha::Begin(o, 1.0f, 0.0f);
      out.push_back("heap " + std::to_string(heap.Count()));
    }
    // Four frames cover the 1 s; the fifth shows that the finished fade holds.
    for (int i = 0; i < 5; ++i) {
      Frames(1);
      out.push_back(std::to_string(std::lround(100 * o.GetComponent<UISprite>()->Alpha())) + (tween->Enabled() ? "" : " done"));
    }
    return out;
  };
  struct Case {
    const char* what;
    // Leaves a TweenAlpha on the object in some used state. A failed ASSERT inside it returns from
    // the lambda only, and the test goes on with the fade.
    std::function<void(SceneObject&)> before;
  };
  const Case cases[] = {
      {"made ahead by Prepare",
       [&](SceneObject& o) {
         TweenAlpha* ahead = UITweener::Prepare<TweenAlpha>(o);
         ASSERT_TRUE(ahead);
         EXPECT_FALSE(ahead->Enabled());
         EXPECT_EQ(UITweener::Prepare<TweenAlpha>(o), ahead);  // one fade, however often prepared
         // A value that is neither end of a usual fade, so a prepared tween that wrote anything
         // would probably show.
         o.GetComponent<UISprite>()->SetAlpha(0.25f);
         Frames(2);
         EXPECT_FLOAT_EQ(o.GetComponent<UISprite>()->Alpha(), 0.25f);  // it shows nothing
       }},
      {"after a finished run", [&](SceneObject& o) {
         // Over after the first of the two frames, so Begin() later has to enable it again.
         TweenAlpha::Begin(o, 0.25f, 0.5f);
         Frames(2);
       }},
      {"stopped turning back in a ping-pong with a delay and a curve", [&](SceneObject& o) {
         TweenAlpha* t = TweenAlpha::Begin(o, 0.25f, 0.5f);
         t->style = UITweener::Style::PingPong;
         t->delay = 0.25f;
         t->animationCurve = AnimationCurve({{0, 0, 0, 0}, {1, 2, 0, 0}});
         Frames(3);
         // Makes sure the tween really is left running backward. Begin() then has to reset
         // direction, style, delay and curve, since one carried over would change the alphas
         // listed by fade().
         ASSERT_FALSE(t->PlaysForward());
       }},
      {"stopped mid-way in a loop", [&](SceneObject& o) {
         TweenAlpha* t = TweenAlpha::Begin(o, 0.5f, 0.0f);
         t->style = UITweener::Style::Loop;
         // Half of the 0.5 s loop has run, so a progress that was not reset would make the next
         // fade start in the middle.
         Frames(1);
       }},
  };
  Restart();
  auto& fresh = Make(R"({"name": "Fresh", "components": [{"type": "UISprite"}]})");
  std::vector<std::string> expected = fade(fresh);
  // The fresh object has no tween yet and Begin() has to add one, so its own count is not the
  // measure; a reused fade has to take nothing.
  expected.front() = "heap 0";
  // The reference run is checked against fixed numbers too, so the comparison below is not just
  // between two runs that could be wrong alike.
  EXPECT_THAT(std::vector<std::string>(expected.begin() + 1, expected.end()),
              ElementsAre("75", "50", "25", "0 done", "0 done"));
  for (const Case& c : cases) {
    Restart();
    auto& o = Make(R"({"name": "Reused", "components": [{"type": "UISprite"}]})");
    c.before(o);
    // Taken before the fade to prove that Begin() uses the same component, neither replacing it
    // nor adding a second.
    const TweenAlpha* kept = o.GetComponent<TweenAlpha>();
    EXPECT_THAT(fade(o), ElementsAreArray(expected)) << c.what;
    EXPECT_EQ(o.GetComponent<TweenAlpha>(), kept) << c.what;
    EXPECT_EQ(o.GetComponents<TweenAlpha>().size(), 1u) << c.what;
  }
}

TEST_F(Tweens, WorldSpacePositionAndAPanelsAlpha) {
  auto& parent = Make(R"({"name": "P", "position": [50, 0, 0], "components": [{"type": "UIPanel"}]})");
  auto& child = Make(R"({"name": "C", "components": [{"type": "TweenPosition", "fields": {"from": [0, 0, 0], "to": [100, 0, 0], "worldSpace": true, "duration": 0.25}}]})", &parent);
  TweenAlpha::Begin(parent, 0.25f, 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(child.GetTransform().Position().x, 100.0f);
  // The parent stands at x = 50, so a world position of 100 is 50 in local terms.
  EXPECT_FLOAT_EQ(child.GetTransform().LocalPosition().x, 50.0f);
  // The child has no alpha of its own here; the 0 comes down from the panel that the fade has
  // worked on.
  EXPECT_FLOAT_EQ(UIWidget::FinalAlpha(child), 0.0f);
}

// Takes the message a description-bound finished handler sends.
class FillWatcher : public Component, public UIEventHandler {
public:
  std::vector<std::string> got;
  void OnMessage(std::string_view m) override {
    // The fill is read from the sprite on the same object while the message arrives, which shows
    // whether the end value was written first. Four characters keep two decimals: "1.000000"
    // becomes "1.00".
    got.push_back(std::string(m) + " fill=" + std::to_string(GetComponent<UISprite>()->FillAmount()).substr(0, 4));
  }
};

TEST_F(Tweens, AFinishedHandlerBoundInADescriptionSendsItsMessage) {
  auto& o = Make(R"({"name": "Btn", "components": [{"type": "UISprite", "fields": {"type": "Filled"}},
      {"type": "TweenFill", "enabled": false, "fields": {"from": 0, "to": 1, "duration": 0.5,
        "onFinished": [{"method": "TweenFillPressFinished"}]}}]})");
  // The description names only a method and no target; the message is expected at a handler on the
  // tween's own object.
  auto* watcher = o.AddComponent<FillWatcher>();
  auto* fill = o.GetComponent<TweenFill>();
  Frames(2);
  EXPECT_TRUE(watcher->got.empty());  // disabled: holds
  // The reset puts the start value on the sprite at once, as the check before the next frames
  // shows, and PlayForward() then sets the tween going.
  fill->ResetToBeginning();
  fill->PlayForward();
  EXPECT_FLOAT_EQ(o.GetComponent<UISprite>()->FillAmount(), 0.0f);
  Frames(2);
  EXPECT_THAT(watcher->got, ElementsAre("TweenFillPressFinished fill=1.00"));
}

TEST_F(Tweens, HermiteCurves) {
  const AnimationCurve linear = AnimationCurve::Linear();
  for (float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) EXPECT_NEAR(linear.Evaluate(t), t, 1e-6) << t;
  // The ease-out of two keys with tangent 2 at the start and 0 at the end.
  const AnimationCurve easeOut({{0, 0, 2, 2}, {1, 1, 0, 0}});
  EXPECT_NEAR(easeOut.Evaluate(0.5f), 0.75f, 1e-6);  // 0.5 h01 + 2 h10 = 0.5 + 0.25
  // Outside its keys a curve holds the value of the nearest end, and without keys it is 0.
  EXPECT_FLOAT_EQ(easeOut.Evaluate(-1), 0.0f);
  EXPECT_FLOAT_EQ(easeOut.Evaluate(2), 1.0f);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
  // Keys given out of order are sorted.
  EXPECT_NEAR(AnimationCurve({{1, 1, 1, 1}, {0, 0, 1, 1}}).Evaluate(0.25f), 0.25f, 1e-6);
}

// The segment of a time is found in short and long curves alike: a ramp of
// unit tangents is the line y = 2x + 1 on every segment; keys sharing a time
// make a step, where the later key holds from that time on.
TEST_F(Tweens, CurvesOfManyKeysFindTheSegmentOfATime) {
  const auto ramp = [](int keys) {
    std::vector<CurveKey> k;
    // Tangents equal to the slope of 2 turn the cubic into a straight line, so expected values
    // need no Hermite sums: at 20.25 it is 2 * 20.25 + 1 = 41.5.
    for (int i = 0; i < keys; ++i) k.push_back({float(i), 2.0f * float(i) + 1, 2, 2});
    return AnimationCurve(std::move(k));
  };
  const AnimationCurve step({{0, 0}, {1, 0}, {1, 5}, {2, 5}});
  struct Case {
    const AnimationCurve* curve;
    float t, value;
  };
  const AnimationCurve shortRamp = ramp(3), longRamp = ramp(40);
  const Case cases[] = {
      {&shortRamp, 0.5f, 2.0f}, {&shortRamp, 1.0f, 3.0f},  {&shortRamp, 1.75f, 4.5f}, {&shortRamp, 9, 5},
      {&longRamp, 0.5f, 2.0f},  {&longRamp, 20.25f, 41.5f}, {&longRamp, 38.5f, 78},   {&longRamp, 39, 79},
      {&longRamp, -3, 1},       {&step, 0.5f, 0},           {&step, 1, 5},            {&step, 1.5f, 5},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.value, 1e-4) << c.t;
  // A time that is not a number finds a segment, not memory past the keys.
  EXPECT_TRUE(std::isnan(longRamp.Evaluate(std::nanf(""))));
}

}  // namespace

TEST_F(Tweens, ATransformTweenMovesFromOnePoseToAnother) {
  auto& start = Make(R"({"name": "Start", "position": [0, 0, 0], "scale": [1, 1, 1]})");
  auto& end = Make(R"({"name": "End", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [3, 3, 3]})");
  (void)start;
  (void)end;
  auto& o = Make(R"({"name": "Moved", "components": [{"type": "TweenTransform",
      "fields": {"from": "/Start", "to": "/End", "duration": 1}}]})");
  // Half of the way gives x = 5, a turn of 45 degrees, and a scale of 2 between 1 and 3.
  Frames(2);  // half-way
  const Transform& t = o.GetTransform();
  EXPECT_NEAR(t.Position().x, 5.0f, 1e-4);
  EXPECT_NEAR(t.EulerAngles().y, 45.0f, 1e-3);
  EXPECT_NEAR(t.LocalScale().x, 2.0f, 1e-4);
  Frames(2);
  EXPECT_NEAR(t.Position().x, 10.0f, 1e-4);
  EXPECT_NEAR(t.LocalScale().y, 3.0f, 1e-4);
  EXPECT_FALSE(o.GetComponent<TweenTransform>()->Enabled());
}

TEST_F(Tweens, ATransformTweenWithoutAStartRunsFromWhereTheObjectWas) {
  Make(R"({"name": "End", "position": [0, 8, 0]})");
  auto& o = Make(R"({"name": "Moved", "position": [0, 4, 0], "components": [{"type": "TweenTransform",
      "fields": {"to": "/End", "duration": 1}}]})");
  // The start is the object's own y of 4, so half-way to 8 is 6. It must be kept from the
  // beginning of the run: reading the moving position anew on each frame would give other values.
  Frames(2);
  EXPECT_NEAR(o.GetTransform().Position().y, 6.0f, 1e-4);
}
