/*
 * Plays scripted touches to a GestureRecognizer and compares what its handlers hear, and in which
 * order. Touches are only queued by ScriptedInput; the handlers run inside the next engine.Frame,
 * so each test scripts first, then runs a frame, then looks at the recorded texts. An Engine has
 * to exist before a recognizer is made, which is why the fixture declares it first.
 */
#include "platform/device/GestureRecognizer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScriptedInput.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace zarn::device;
using namespace zarn::engine;
using ::testing::ElementsAre;

namespace {

// Events with a single point leave b at its default and so end in "(0,0)".
std::string Text(const char* what, int finger, Vector2 a, Vector2 b = {}) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s %d (%g,%g) (%g,%g)", what, finger, a.x, a.y, b.x, b.y);
  return buffer;
}

class Gestures : public ::testing::Test {
protected:
  Engine engine;
  GestureRecognizer gestures;
  std::vector<std::string> seen;

  void Listen(const std::string& who) {
    // The copy capture matters: who is a reference that ends with this call, while the handlers
    // live on.
    gestures.AddFingerDownHandler([=, this](int f, Vector2 p) { seen.push_back(who + Text(":down", f, p)); });
    gestures.AddDragBeginHandler([=, this](int f, Vector2 p, Vector2 s) { seen.push_back(who + Text(":begin", f, p, s)); });
    gestures.AddDragMoveHandler([=, this](int f, Vector2 p, Vector2 d) { seen.push_back(who + Text(":move", f, p, d)); });
    gestures.AddDragEndHandler([=, this](int f, Vector2 p) { seen.push_back(who + Text(":end", f, p)); });
  }
};

TEST_F(Gestures, ScriptedTouchesReachTheHandlersAtTheNextFrameInOrder) {
  Listen("A");
  ScriptedInput::FingerDown(0, {100, 300});
  ScriptedInput::DragBegin(0, {120, 300}, {100, 300});
  EXPECT_TRUE(seen.empty());
  engine.Frame(0.02);
  ScriptedInput::DragMove(0, {160, 300}, {40, 0});
  ScriptedInput::FingerDown(1, {500, 80});
  ScriptedInput::DragEnd(0, {160, 300});
  ScriptedInput::FingerUp(1, {500, 80});  // a tap ends without a drag end
  engine.Frame(0.02);
  EXPECT_THAT(seen, ElementsAre("A:down 0 (100,300) (0,0)", "A:begin 0 (120,300) (100,300)", "A:move 0 (160,300) (40,0)",
                                "A:down 1 (500,80) (0,0)", "A:end 0 (160,300) (0,0)"));
}

// A finger-up handler hears every lift: a tap's and the end of a drag.
TEST_F(Gestures, FingerUpHearsTapsAndDragEnds) {
  gestures.AddFingerUpHandler([this](int f, Vector2 p) { seen.push_back(Text("up", f, p)); });
  ScriptedInput::FingerDown(0, {10, 20});
  ScriptedInput::FingerUp(0, {10, 20});
  // No FingerDown comes first; the drag's end is heard as a lift all the same.
  ScriptedInput::DragBegin(1, {50, 60}, {40, 60});
  ScriptedInput::DragEnd(1, {70, 60});
  engine.Frame(0.02);
  EXPECT_THAT(seen, ElementsAre("up 0 (10,20) (0,0)", "up 1 (70,60) (0,0)"));
}

TEST_F(Gestures, HandlersRemovedDuringAnEventGetNoFurtherCalls) {
  // Declared ahead of the first handler, which captures it by reference and reads it only when the
  // event comes, after it has been filled.
  GestureRecognizer::Subscription second;
  gestures.AddFingerDownHandler([&](int, Vector2) {
    seen.push_back("first");
    gestures.RemoveHandler(second);
    // Added while the event is being handed round, so it is counted but not called for this event.
    gestures.AddFingerDownHandler([&](int, Vector2) { seen.push_back("added"); });
  });
  second = gestures.AddFingerDownHandler([&](int, Vector2) { seen.push_back("second"); });
  ScriptedInput::FingerDown(0, {});
  engine.Frame(0.02);
  EXPECT_THAT(seen, ElementsAre("first"));
  // The first handler and the one it added; the removed one is gone.
  EXPECT_EQ(gestures.HandlerCount(), 2u);
  gestures.RemoveHandler(second);  // again: nothing
  gestures.RemoveHandler({});
  EXPECT_EQ(gestures.HandlerCount(), 2u);
}

TEST(GesturesWithoutEngine, CannotBeMade) { EXPECT_THROW(GestureRecognizer(), std::logic_error); }

}  // namespace
