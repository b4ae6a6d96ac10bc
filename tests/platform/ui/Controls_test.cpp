/*
 * Builds small UI trees from JSON descriptions, drives them through component setters or the
 * static pointer calls of UICamera, and reads back the widgets they affect. Objects are looked up
 * by path with At, so names and nesting in the JSON must agree with the paths used in the tests.
 * Handlers are hung on a control before it is driven and record values or count calls, which tells
 * a real change from a repeated one. Press, Move and Release form one gesture and must come in
 * that order. The typewriter and anchor tests also run frames before they read results.
 */
#include "UiFixture.h"

#include "platform/engine/Log.h"
#include "platform/ui/TypewriterEffect.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;
using ::testing::ElementsAre;

namespace {

class Controls : public UiTest {};

TEST_F(Controls, ABarShowsItsValueAndRunsItsHandlersOnEachChange) {
  MakeUi(R"([{"name": "Bar", "components": [{"type": "UIWidget", "fields": {"width": 200, "height": 20}},
      {"type": "UIProgressBar", "fields": {"value": 0.5, "foregroundWidget": "Fill", "thumb": "Thumb"}}],
     "children": [{"name": "Fill", "components": [{"type": "UISprite", "fields": {"type": "Filled", "width": 200, "height": 20}}]},
                  {"name": "Thumb"}]},
    {"name": "Plain", "components": [{"type": "UIProgressBar", "fields": {"value": 0.25, "foregroundWidget": "Fg", "fillDirection": "RightToLeft"}}],
     "children": [{"name": "Fg", "components": [{"type": "UIWidget"}]}]}])");
  auto* bar = At("Bar").GetComponent<UIProgressBar>();
  auto* fill = At("Bar/Fill").GetComponent<UISprite>();
  // The value read from the description reaches the foreground without any SetValue call. The
  // thumb sits at (value - 0.5) x 200 along the bar, so 0.5 puts it at 0 and 0.25 at -50.
  EXPECT_FLOAT_EQ(fill->FillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(At("Bar/Thumb").GetTransform().LocalPosition().x, 0.0f);
  std::vector<float> seen;
  // Current() names the bar while its handlers run, so the handler needs no pointer to it.
  bar->onChange.push_back({[&] { seen.push_back(UIProgressBar::Current()->Value()); }});
  // Held to 1 before it is stored, which is why the next call with 1.0 is no change and adds
  // nothing to seen.
  bar->SetValue(1.5f);
  bar->SetValue(1.0f);  // no change
  // Five steps leave four gaps of 0.25: 0.3 x 4 = 1.2 rounds to 1, giving 0.25. Setting the field
  // runs no handler; the snap comes with the next SetValue.
  bar->numberOfSteps = 5;
  bar->SetValue(0.3f);  // snaps to 0.25
  EXPECT_THAT(seen, ElementsAre(1.0f, 0.25f));
  EXPECT_FLOAT_EQ(fill->FillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(At("Bar/Thumb").GetTransform().LocalPosition().x, -50.0f);
  // A foreground that is not a filled sprite narrows its draw region from the far end.
  EXPECT_EQ(At("Plain/Fg").GetComponent<UIWidget>()->DrawRegion(), Vector4(0.75f, 0, 1, 1));
}

TEST_F(Controls, ASliderFollowsThePointer) {
  MakeUi(R"([{"name": "S", "components": [{"type": "UIWidget", "fields": {"width": 200, "height": 20, "collider": true}},
      {"type": "UISlider", "fields": {"value": 0}}]}])");
  auto* slider = At("S").GetComponent<UISlider>();
  int finished = 0;
  slider->onDragFinished.push_back({[&] { ++finished; }});
  // The press alone moves the slider to the pointer: (-50 + 100) / 200 = 0.25 on a bar 200 wide
  // centred on 0.
  UICamera::Press(Screen(-50, 0));
  EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
  UICamera::Move(Screen(50, 0));
  EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
  // The pointer is far outside the collider, but the slider that took the press keeps following it
  // until the release.
  UICamera::Move(Screen(500, 0));  // past the end: held at 1
  EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
  EXPECT_EQ(finished, 0);
  // The finish handler waits for the release and runs once, however many moves came before.
  UICamera::Release(Screen(500, 0));
  EXPECT_EQ(finished, 1);
}

class Scrolling : public UiTest {
protected:
  // A vertical view showing 100 of a column of 4 items, 50 high each, the
  // first at the top of the region.
  Scrolling() {
    // Item positions are centres: "a" at 25 covers 0 to 50 and "d" at -125 ends at -150, so the
    // content is 200 high against a region from -50 to 50. The view names its bar by an absolute
    // path, although the bar stands later in the description.
    MakeUi(R"([{"name": "View", "components": [
        {"type": "UIPanel", "fields": {"clipping": "SoftClip", "baseClipRegion": [0, 0, 100, 100]}},
        {"type": "UIScrollView", "fields": {"movement": "Vertical", "verticalScrollBar": "/camera_ui/Bar"}}],
       "children": [)" + Item("a", 25) + "," + Item("b", -25) + "," + Item("c", -75) + "," + Item("d", -125) + R"(]},
      {"name": "Bar", "components": [{"type": "UIWidget", "fields": {"width": 10, "height": 100}},
        {"type": "UIScrollBar", "fields": {"fillDirection": "TopToBottom"}}]}])");
    view = At("View").GetComponent<UIScrollView>();
    bar = At("Bar").GetComponent<UIScrollBar>();
  }
  // The collider lets the item take the press, and UIDragScrollView passes the drag on to the
  // view. The name goes into the JSON unescaped, so it must hold no quotes or backslashes.
  static std::string Item(const std::string& name, int y) {
    return R"({"name": ")" + name + R"(", "position": [0, )" + std::to_string(y) +
           R"(, 0], "components": [{"type": "UIWidget", "fields": {"width": 100, "height": 50, "collider": true}}, {"type": "UIDragScrollView"}]})";
  }
  // Scrolling moves the view's own transform: 0 at the first item, 100 at the last, growing as the
  // content goes up.
  float Top() const { return At("View").GetTransform().LocalPosition().y; }
  // Both pointers are borrowed from the scene and are set by the constructor once MakeUi has built
  // the objects.
  UIScrollView* view;
  UIScrollBar* bar;
};

TEST_F(Scrolling, DragAmountsMoveTheContentUnderTheRegion) {
  EXPECT_EQ(view->DragAmount(), Vector2(0, 0));
  EXPECT_FLOAT_EQ(bar->BarSize(), 0.5f);  // 100 of 200 shown
  // An amount of 1 scrolls by all that is hidden, 200 - 100 = 100. The clip offset moves the
  // opposite way by the same distance, which keeps the region still on the screen while the
  // content passes under it.
  view->SetDragAmount(0, 1);
  EXPECT_FLOAT_EQ(Top(), 100.0f);
  EXPECT_FLOAT_EQ(view->Panel()->clipOffset.y, -100.0f);
  EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
  // The bar scrolls the view.
  bar->SetValue(0.5f);
  EXPECT_FLOAT_EQ(Top(), 50.0f);
  view->ResetPosition();
  EXPECT_FLOAT_EQ(Top(), 0.0f);
  EXPECT_EQ(At("View").GetTransform().LocalPosition().x, 0.0f);
}

TEST_F(Scrolling, DraggingAnItemScrollsTheViewAndTheReleaseKeepsItInRange) {
  // The drag is measured from this point, so the later distances are 65 - 25 = 40 and 265 - 25 =
  // 240.
  UICamera::Press(Screen(0, 25));  // on "a"
  EXPECT_EQ(UICamera::PressedObject(), &At("View/a"));
  UICamera::Move(Screen(5, 65));   // up by 40 (the sideways part is dropped)
  EXPECT_FLOAT_EQ(Top(), 40.0f);
  // 40 of the 100 hidden units have been scrolled.
  EXPECT_NEAR(view->DragAmount().y, 0.4f, 1e-5);
  // While the pointer is held the view may go past its end; the limit of 100 is applied on
  // release.
  UICamera::Move(Screen(5, 265));  // 240 up: past the end
  EXPECT_FLOAT_EQ(Top(), 240.0f);
  UICamera::Release(Screen(5, 265));
  EXPECT_FLOAT_EQ(Top(), 100.0f);  // back to the last item's bottom
  // An item scrolled out of the region takes no touch.
  EXPECT_EQ(UICamera::WidgetUnderScreenPoint(Screen(0, 120)), nullptr);  // "a", above the region
  // After scrolling by 100, "c" has its centre at -75 + 100 = 25 and covers 0 to 50.
  EXPECT_EQ(UICamera::WidgetUnderScreenPoint(Screen(0, 10)), &At("View/c"));
}

TEST_F(Controls, AnInputTakesTextWhileItHasFocus) {
  MakeUi(R"([{"name": "In", "components": [{"type": "UIWidget", "fields": {"collider": true}},
      {"type": "UIInput", "fields": {"characterLimit": 4, "defaultText": "name", "label": "Text"}}],
     "children": [{"name": "Text", "components": [{"type": "UILabel"}]}]},
    {"name": "Else", "position": [300, 0, 0], "components": [{"type": "UIWidget", "fields": {"collider": true}}]}])");
  auto* input = At("In").GetComponent<UIInput>();
  auto* label = At("In/Text").GetComponent<UILabel>();
  std::vector<std::string> changes;
  input->onChange.push_back({[&] { changes.push_back(UIInput::Current()->Value()); }});
  // The label shows the default text while the value is empty, and Value() does not take it over.
  EXPECT_EQ(label->Text(), "name");
  input->Insert("x");  // no focus: nothing
  UICamera::Click(Screen(0, 0));
  EXPECT_TRUE(input->IsSelected());
  input->Insert("ab");
  // The limit counts characters, not bytes. "ab" leaves room for two, and the insert is cut
  // between characters rather than refused as a whole.
  input->Insert("\xC3\xA9\xC3\xA9\xC3\xA9");  // three characters of two bytes: two fit
  EXPECT_EQ(input->Value(), "ab\xC3\xA9\xC3\xA9");
  input->Insert("z");  // full
  EXPECT_EQ(label->Text(), "ab\xC3\xA9\xC3\xA9");
  // A click on another widget takes the focus away, even though that widget has no input of its
  // own.
  UICamera::Click(Screen(300, 0));
  EXPECT_FALSE(input->IsSelected());
  // SetValue works without focus, unlike Insert, and also runs the handlers.
  input->SetValue("");
  EXPECT_EQ(label->Text(), "name");
  // The inserts without focus and at the full length changed nothing, so they ran no handler.
  EXPECT_THAT(changes, ElementsAre("ab", "ab\xC3\xA9\xC3\xA9", ""));
  // Selecting from code also makes the object the camera's selected one, as a click would.
  input->SetSelected(true);
  EXPECT_EQ(UICamera::SelectedObject(), &At("In"));
}

TEST_F(Controls, ATypewriterTypesAtItsRateAndKeepsTheFullSize) {
  auto& o = Make(R"({"name": "L", "components": [
      {"type": "UILabel", "fields": {"text": "[b]ab[/b]c.d", "fontSize": 10, "overflow": "ResizeFreely"}},
      {"type": "TypewriterEffect", "fields": {"charsPerSecond": 4, "delayOnPeriod": 0.5, "keepFullDimensions": true}}]})");
  auto* label = o.GetComponent<UILabel>();
  auto* typer = o.GetComponent<TypewriterEffect>();
  int finished = 0;
  typer->onFinished.push_back({[&] { ++finished; }});
  std::vector<std::string> shown;
  // Five characters take five frames and the period adds two, so the text is complete on the
  // seventh; the eighth shows that it then stays put. Tags take no time of their own: "[b]"
  // appears along with "a" and "[/b]" along with "c". The width is that of the whole text from the
  // first frame, 5 characters x 5 = 25.
  for (int i = 0; i < 8; ++i) {
    Frames(1);  // 0.25 s: one character a frame, two frames more after "."
    shown.push_back(label->Text() + "|" + std::to_string(label->Width()));
  }
  EXPECT_THAT(shown, ElementsAre("[b]a|25", "[b]ab|25", "[b]ab[/b]c|25", "[b]ab[/b]c.|25", "[b]ab[/b]c.|25",
                                 "[b]ab[/b]c.|25", "[b]ab[/b]c.d|25", "[b]ab[/b]c.d|25"));
  EXPECT_FALSE(typer->IsActive());
  EXPECT_EQ(finished, 1);
  // Reset types the text again; Finish shows it at once.
  typer->ResetToBeginning();
  Frames(1);
  EXPECT_EQ(label->Text(), "[b]a");
  // Finish also runs the finished handlers, so the count goes from 1 to 2.
  typer->Finish();
  EXPECT_EQ(label->Text(), "[b]ab[/b]c.d");
  EXPECT_EQ(finished, 2);
}

TEST_F(Controls, AnchorsAndRelativeBounds) {
  MakeUi(R"([{"name": "Box", "components": [{"type": "UIWidget", "fields": {"width": 200, "height": 100}}], "children": [
      {"name": "Strip", "components": [{"type": "UIWidget", "fields": {"height": 10,
        "leftAnchor": {"relative": 0, "absolute": 10}, "rightAnchor": {"relative": 1, "absolute": -30}}}]}]},
    {"name": "Wide", "components": [{"type": "UIWidget", "fields": {"height": 10, "leftAnchor": {"absolute": 88}, "rightAnchor": {"absolute": 0}}}]}])");
  // A frame runs before the anchored widgets are read.
  Frames(1);
  auto* strip = At("Box/Strip").GetComponent<UIWidget>();
  // The box spans -100 to 100, so the edges lie at -100 + 10 and 100 - 30. The strip's centre
  // follows as (-90 + 70) / 2 = -10.
  EXPECT_EQ(strip->Width(), 160);  // -90 .. 70
  EXPECT_FLOAT_EQ(At("Box/Strip").GetTransform().LocalPosition().x, -10.0f);
  // Anchored to the screen through the UI root: 1280 wide, 88 in from the left.
  EXPECT_EQ(At("Wide").GetComponent<UIWidget>()->Width(), 1280 - 88);
  // The strip lies inside the box, so the result is the box's own 200 by 100 rectangle.
  const Bounds b = UIWidget::RelativeBounds(At("Box").GetTransform(), At("Box"));
  EXPECT_TRUE(Vector3::Approximately(b.Min(), {-100, -50, 0}));
  EXPECT_TRUE(Vector3::Approximately(b.Max(), {100, 50, 0}));
  EXPECT_EQ(UIWidget::RelativeBounds(At("Box").GetTransform(), At("Camera")).Size(), Vector3());
}

// Receives the messages that delegates named in descriptions send.
class MessageSink : public Component, public UIEventHandler {
public:
  // Messages in order of arrival. They are stored as strings of their own, since a view need not
  // outlive the call that brings it.
  std::vector<std::string> got;
  void OnMessage(std::string_view m) override { got.emplace_back(m); }
};

TEST_F(Controls, DelegatesNamedInADescriptionSendMessages) {
  MakeUi(R"([{"name": "Btn", "components": [{"type": "UIWidget", "fields": {"collider": true}},
      {"type": "UIButton", "fields": {"onClick": [{"target": "../Sink", "method": "Pressed"}, {"target": "Nowhere", "method": "Lost"}]}}]},
    {"name": "Sink"}])");
  // Added after the description was read, yet it still receives the message, so the receiver is
  // looked up when the click comes.
  auto* sink = At("Sink").AddComponent<MessageSink>();
  LogCapture capture;
  UICamera::Click(Screen(0, 0));
  EXPECT_THAT(sink->got, ElementsAre("Pressed"));
  // Stops the test here when nothing was logged, since the next line reads the first entry. The
  // delegate without a target costs one log line and does not keep the other from sending.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].text.find("'Lost'"), std::string::npos);
}

TEST_F(Controls, ABadFieldIsReportedAndTheRestStillRead) {
  // The capture has to exist before Make, because the warnings are logged while the fields are
  // read.
  LogCapture capture;
  auto& o = Make(R"({"name": "L", "components": [{"type": "UILabel", "fields": {
      "text": 5, "fontSize": "big", "overflow": "Sideways", "color": [1, 2], "width": 50, "pivot": "Left"}}]})");
  auto* label = o.GetComponent<UILabel>();
  // Each rejected field keeps its default: a number is no text, a word is no size, "Sideways" is
  // no overflow and two numbers are no colour. Width and pivot are still read although they come
  // after the bad ones.
  EXPECT_EQ(label->Text(), "");
  EXPECT_EQ(label->FontSize(), 16);
  EXPECT_EQ(label->GetOverflow(), UILabel::Overflow::ShrinkContent);
  EXPECT_EQ(label->GetColor(), Color::White());
  EXPECT_EQ(label->Width(), 50);
  EXPECT_EQ(label->GetPivot(), Pivot::Left);
  // One warning for each of the four bad fields and none for the two good ones.
  EXPECT_EQ(capture.Lines().size(), 4u);
  for (const auto& line : capture.Lines()) EXPECT_EQ(line.level, LogLevel::Warning) << line.text;
}

}  // namespace
