/*
 * Checks how a UI camera finds the widget under a screen point and turns pointer steps into
 * events. The hit tests build small scenes from JSON and compare the widget, the converted points
 * or the root's size with worked values. The pointer tests feed presses, moves and releases,
 * direct or queued by frame, to the camera's static calls and compare one log shared by three
 * boxes. Selection carries over between steps, and clearing the log does not reset it, so an
 * expected list depends on the steps before it.
 */
#include "UiFixture.h"

#include "platform/engine/Time.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A widget object of 100 x 100 at (x, 0) with extra widget fields.
std::string Box(const std::string& name, int x, const std::string& fields, const std::string& more = "") {
  // Both strings are pasted into the JSON as they are. The text in fields joins the widget's
  // fields and has no leading comma; the text in more lands on the object itself, for keys such as
  // active or layer, and must bring its own comma.
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0])" + more +
         R"(, "components": [{"type": "UIWidget", "fields": {"collider": true)" + (fields.empty() ? "" : ", " + fields) +
         "}}]}";
}

class HitTest : public UiTest {};

TEST_F(HitTest, TheTopWidgetUnderThePointWins) {
  struct Case {
    const char* what;
    std::string children;
    const char* expected;  // "" for none
  };
  // In the skipping, hiding and clipping rows A would win by depth but for the one rule under
  // test, and B under the same point must be found instead, so the search has to go on past A. The
  // row without a collider writes that key twice, as Box has already set it to true, and relies on
  // the later value counting.
  const Case cases[] = {
      {"the deeper widget", "[" + Box("A", 0, R"("depth": 2)") + "," + Box("B", 0, R"("depth": 1)") + "]", "A"},
      {"equal depth: the later one", "[" + Box("A", 0, "") + "," + Box("B", 0, "") + "]", "B"},
      {"an inactive widget is skipped", "[" + Box("A", 0, R"("depth": 2)", R"(, "active": false)") + "," + Box("B", 0, "") + "]", "B"},
      {"a transparent widget is skipped", "[" + Box("A", 0, R"("depth": 2, "alpha": 0)") + "," + Box("B", 0, "") + "]", "B"},
      {"a widget without a collider is skipped",
       "[" + Box("A", 0, R"("depth": 2, "collider": false)") + "," + Box("B", 0, "") + "]", "B"},
      {"a widget off the UI layer is skipped", "[" + Box("A", 0, R"("depth": 2)", R"(, "layer": 0)") + "," + Box("B", 0, "") + "]", "B"},
      {"outside every rectangle", "[" + Box("A", 300, "") + "]", ""},
      {"the deeper panel beats the deeper widget",
       R"([{"name": "Low", "components": [{"type": "UIPanel", "fields": {"depth": 1}}], "children": [)" + Box("A", 0, R"("depth": 50)") +
           R"(]}, {"name": "High", "components": [{"type": "UIPanel", "fields": {"depth": 2}}], "children": [)" + Box("B", 0, "") + "]}]",
       "B"},
      {"a parent's alpha 0 hides the widget",
       R"([{"name": "Hidden", "components": [{"type": "UIWidget", "fields": {"alpha": 0}}], "children": [)" + Box("A", 0, R"("depth": 2)") +
           "]}," + Box("B", 0, "") + "]",
       "B"},
      {"a panel's alpha 0 hides the widget",
       R"([{"name": "P", "components": [{"type": "UIPanel", "fields": {"alpha": 0, "depth": 5}}], "children": [)" + Box("A", 0, "") +
           "]}," + Box("B", 0, "") + "]",
       "B"},
      {"clipped away by its panel",
       R"([{"name": "P", "components": [{"type": "UIPanel", "fields": {"depth": 5, "clipping": "SoftClip", "baseClipRegion": [300, 0, 100, 100]}}], "children": [)" +
           Box("A", 0, "") + "]}," + Box("B", 0, "") + "]",
       "B"},
  };
  for (const auto& c : cases) {
    Restart();
    MakeUi(c.children);
    SceneObject* hit = UICamera::WidgetUnderScreenPoint(Screen(10, 10));
    EXPECT_EQ(hit ? hit->Name() : std::string(), c.expected) << c.what;
  }
}

// With the pivot at the bottom left, the position is the rectangle's lower left corner. Width 40
// times scale 2 reaches from x 100 to 180, and height 20 times 2 from y 50 to 90.
TEST_F(HitTest, RectanglesFollowPivotSizeAndScale) {
  MakeUi(R"([{"name": "W", "position": [100, 50, 0], "scale": [2, 2, 1],
              "components": [{"type": "UIWidget", "fields": {"collider": true, "width": 40, "height": 20, "pivot": "BottomLeft"}}]}])");
  // Covers x 100..180, y 50..90 in UI units.
  EXPECT_NE(UICamera::WidgetUnderScreenPoint(Screen(101, 51)), nullptr);
  EXPECT_NE(UICamera::WidgetUnderScreenPoint(Screen(179, 89)), nullptr);
  EXPECT_EQ(UICamera::WidgetUnderScreenPoint(Screen(99, 60)), nullptr);
  EXPECT_EQ(UICamera::WidgetUnderScreenPoint(Screen(150, 91)), nullptr);
}

TEST_F(HitTest, NoCameraNoWidget) {
  // Make adds no camera, unlike MakeUi. The widget has a collider and sits on the UI camera's
  // layer, so the missing camera is what causes the miss.
  Make(R"({"name": "W", "layer": 8, "components": [{"type": "UIWidget", "fields": {"collider": true}}]})");
  EXPECT_EQ(UICamera::WidgetUnderScreenPoint({640, 360}), nullptr);
  EXPECT_FALSE(UICamera::Press({640, 360}));
  EXPECT_EQ(UICamera::HoveredObject(), nullptr);
}

TEST_F(HitTest, ScreenAndWorldPointsConvertBothWays) {
  MakeUi("[]");
  const UICamera* cam = UICamera::Main();
  ASSERT_NE(cam, nullptr);
  // Two world units span the screen's height.
  EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint({640, 360, 0}), {0, 0, 0}));
  EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint({640, 720, 0}), {0, 1, 0}));
  EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint({0, 360, 0}), {-640.0f / 360.0f, 0, 0}));
  const Vector3 p{0.25f, -0.5f, 0};
  EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p));
  EXPECT_EQ(UICamera::FindCameraForLayer(8), cam);
  EXPECT_EQ(UICamera::FindCameraForLayer(0), nullptr);
}

TEST_F(HitTest, RootActiveHeightAndScale) {
  struct Case {
    int screenW, screenH;
    std::string fields;
    int height;
  };
  // Fitting the width gives manualWidth divided by the aspect: 2340 / 1080 is about 2.167, and
  // 1280 / 2.167 is 590.8, rounded to 591. With both fits in force the larger height counts, so
  // the same screen gives 720. Flexible takes the screen's own height, held between 320 and 1536.
  const Case cases[] = {
      {1280, 720, R"({"manualHeight": 720})", 720},
      {1920, 1080, R"({"manualHeight": 720})", 720},
      // Narrower than 1280 x 720 and fitting the width: 1280 / (4 / 3) = 960.
      {1024, 768, R"({"manualWidth": 1280, "manualHeight": 720, "fitWidth": true})", 960},
      // Wider than the design: the height holds.
      {2340, 1080, R"({"manualWidth": 1280, "manualHeight": 720, "fitWidth": true})", 720},
      {1024, 768, R"({"manualWidth": 1280, "manualHeight": 720, "fitWidth": true, "fitHeight": false})", 960},
      {2340, 1080, R"({"manualWidth": 1280, "manualHeight": 720, "fitWidth": true, "fitHeight": false})", 591},
      {1280, 2000, R"({"scalingStyle": "Flexible"})", 1536},
      {1280, 200, R"({"scalingStyle": "Flexible"})", 320},
      {1280, 900, R"({"scalingStyle": "Flexible"})", 900},
  };
  for (const auto& c : cases) {
    Restart(c.screenW, c.screenH);
    auto& o = Make(R"({"name": "camera_ui", "components": [{"type": "UIRoot", "fields": )" + c.fields + "}]}");
    const auto* root = o.GetComponent<UIRoot>();
    EXPECT_EQ(root->ActiveHeight(), c.height) << c.screenW << "x" << c.screenH << " " << c.fields;
    // The scale makes the active height span the two world units of the camera's view: at 720, one
    // UI unit is 2 / 720 of a world unit.
    EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().x, 2.0f / c.height);
  }
}

// Records the events its object gets.
class EventLog : public Component, public UIEventHandler {
public:
  // Not owned, and followed without a check, so it must be set before the first event arrives.
  // Sharing one log keeps the order of events across objects.
  std::vector<std::string>* log = nullptr;
  void Note(const std::string& what) { log->push_back(Object().Name() + "." + what); }
  void OnPress(bool p) override { Note(p ? "press" : "release"); }
  void OnClick() override { Note("click"); }
  void OnDragStart() override { Note("dragstart"); }
  void OnDrag(Vector2 d) override { Note("drag(" + std::to_string(int(d.x)) + "," + std::to_string(int(d.y)) + ")"); }
  void OnDragEnd() override { Note("dragend"); }
  void OnLongPress() override { Note("longpress@" + std::to_string(Time::FrameCount())); }
  void OnSelect(bool s) override { Note(s ? "select" : "deselect"); }
};

class Pointer : public UiTest {
protected:
  // Back and Front lie on the same spot, where Front wins by its depth of 3; Other stands 300
  // units away and overlaps neither.
  Pointer() {
    MakeUi("[" + Box("Back", 0, "") + "," + Box("Front", 0, R"("depth": 3)") + "," + Box("Other", 300, "") + "]");
    for (const char* name : {"Back", "Front", "Other"}) At(name).AddComponent<EventLog>()->log = &log;
  }
  std::vector<std::string> log;
};

TEST_F(Pointer, AClickReachesTheTopWidgetOnly) {
  int clicks = 0;
  UIEventListener::Get(At("Front")).onClick = [&](SceneObject& o) { ++clicks; };
  // Adding 100 shows which handler ran: a click that also reached Back would leave 101.
  UIEventListener::Get(At("Back")).onClick = [&](SceneObject&) { clicks += 100; };
  ASSERT_TRUE(UICamera::Click(Screen(0, 0)));
  EXPECT_EQ(clicks, 1);
  EXPECT_THAT(log, ElementsAre("Front.select", "Front.press", "Front.release", "Front.click"));
  EXPECT_EQ(UICamera::HoveredObject(), &At("Front"));
  EXPECT_EQ(UICamera::SelectedObject(), &At("Front"));
}

TEST_F(Pointer, ADragPastTheThresholdMakesNoClick) {
  UICamera::Press(Screen(0, 0));
  UICamera::Move(Screen(5, 0));   // within 10 pixels: still a tap
  UICamera::Move(Screen(20, 0));  // the drag starts with the whole way
  // A later step reports the way since the last move: 26 - 20 = 6 across and 4 - 0 = 4 up.
  UICamera::Move(Screen(26, 4));
  UICamera::Release(Screen(26, 4));
  EXPECT_THAT(log, ElementsAre("Front.select", "Front.press", "Front.dragstart", "Front.drag(20,0)", "Front.drag(6,4)",
                               "Front.release", "Front.dragend"));
}

TEST_F(Pointer, ReleaseOverAnotherObjectOrACancelledClickMakesNoClick) {
  UICamera::Press(Screen(0, 0));
  UICamera::Release(Screen(0, 0) + Vector2(0, 0.5f));  // still over Front
  UICamera::Press(Screen(0, 0));
  // Cancelling drops the click but not the release.
  UICamera::CancelClick();
  UICamera::Release(Screen(0, 0));
  EXPECT_THAT(log, ElementsAre("Front.select", "Front.press", "Front.release", "Front.click", "Front.press", "Front.release"));
  log.clear();
  // A release with no object under it still reaches the pressed one, without a click;
  // pressing elsewhere moves the selection.
  UICamera::Press(Screen(300, 0));
  UICamera::Release(Screen(300, 0));
  UICamera::Press(Screen(0, 0));
  // The pointer leaves Front, but the drag and the release stay with the pressed object. One jump
  // of 300 passes the threshold, so the drag starts and reports its full distance at once.
  UICamera::Move(Screen(0, 300));
  UICamera::Release(Screen(0, 300));
  EXPECT_EQ(UICamera::HoveredObject(), nullptr);
  EXPECT_THAT(log, ElementsAre("Front.deselect", "Other.select", "Other.press", "Other.release", "Other.click",
                               "Other.deselect", "Front.select", "Front.press", "Front.dragstart", "Front.drag(0,300)",
                               "Front.release", "Front.dragend"));
}

TEST_F(Pointer, QueuedStepsRunAtTheirFramesAndALongPressFiresOnce) {
  // Queued first yet run last: steps go by frame number, not by the order of queuing.
  UICamera::Queue(3, PointerAction::Release, Screen(0, 0));
  UICamera::Queue(1, PointerAction::Press, Screen(0, 0));
  Frames(1);  // frame 1: press at t = 0.25
  EXPECT_THAT(log, ElementsAre("Front.select", "Front.press"));
  EXPECT_TRUE(UICamera::IsPressed());
  Frames(1);  // frame 2: 0.25 s held: not yet
  EXPECT_EQ(log.size(), 2u);
  // The press is now 0.5 s old, enough for a long press; were the hold checked before the queued
  // release, a longpress would be logged here.
  Frames(1);  // frame 3: the release comes first, then nothing is held
  EXPECT_THAT(log, ElementsAre("Front.select", "Front.press", "Front.release", "Front.click"));
  log.clear();
  // Frame numbers are absolute: three frames have run, so 4 is the next one.
  UICamera::Queue(4, PointerAction::Press, Screen(0, 0));
  // Runs frames 4 to 7. The press is still held on frame 7, which must not log a second longpress.
  Frames(4);  // pressed on frame 4, 0.5 s held on frame 6
  EXPECT_THAT(log, ElementsAre("Front.press", "Front.longpress@6"));
  UICamera::Release(Screen(0, 0));
  EXPECT_THAT(log, ElementsAre("Front.press", "Front.longpress@6", "Front.release", "Front.click"));
}

TEST_F(Pointer, AThrowingHandlerDoesNotStopTheOthers) {
  int clicks = 0;
  // The exception must neither leave Click nor keep the button on the same object from running its
  // own callback.
  UIEventListener::Get(At("Front")).onClick = [](SceneObject&) { throw std::runtime_error("boom"); };
  auto* button = At("Front").AddComponent<UIButton>();
  button->onClick.push_back({[&] { ++clicks; }});
  UICamera::Click(Screen(0, 0));
  EXPECT_EQ(clicks, 1);
  button->isEnabled = false;
  UICamera::Click(Screen(0, 0));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
