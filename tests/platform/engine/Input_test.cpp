#include "EngineFixture.h"

#include "platform/engine/Input.h"
#include "platform/engine/ScriptedInput.h"

#include <gtest/gtest.h>

using namespace zarn::engine;
using namespace zarn::engine::testing;

namespace {

class InputTest : public EngineTest {};

TEST_F(InputTest, TouchesAndThePrimaryButtonFollowTheScript) {
  ScriptedInput::FingerDown(0, {100, 200});
  EXPECT_EQ(Input::TouchCount(), 0);  // arrives with the next frame
  Frames(1);
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frames(1);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));  // only in the frame it went down
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  // A second finger is a touch but not a primary press.
  ScriptedInput::FingerDown(1, {300, 50});
  ScriptedInput::DragMove(0, {130, 200}, {30, 0});
  Frames(1);
  EXPECT_EQ(Input::TouchCount(), 2);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(300, 50));  // the last touch
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, 0));
  EXPECT_EQ(Input::MousePosition(), Vector2(130, 200));
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch

  ScriptedInput::DragEnd(0, {130, 200});
  ScriptedInput::FingerUp(1, {300, 50});
  Frames(1);
  EXPECT_EQ(Input::TouchCount(), 2);  // lifted this frame, still seen
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Frames(1);
  EXPECT_EQ(Input::TouchCount(), 0);

  ScriptedInput::PrimaryButtonDown({5, 5});
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::TouchCount(), 0);
}

}  // namespace
