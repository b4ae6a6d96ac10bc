#pragma once
// Scripted touches for tests and the headless client: each call queues one
// input event for the start of the next frame (Input.h), in call order.
//
//   ScriptedInput::FingerDown(0, {100, 300});
//   ScriptedInput::DragBegin(0, {120, 300}, {100, 300});
//   engine.Frame(0.02);                       // both arrive in this frame
//   ScriptedInput::DragMove(0, {160, 300}, {40, 0});
//   ScriptedInput::DragEnd(0, {160, 300});
#include "platform/engine/Input.h"

namespace zarn::engine {

class ScriptedInput {
public:
  static void FingerDown(int finger, Vector2 position) { Queue(InputEvent::Kind::FingerDown, finger, position, {}); }
  static void DragBegin(int finger, Vector2 position, Vector2 start) {
    Queue(InputEvent::Kind::DragBegin, finger, position, start);
  }
  static void DragMove(int finger, Vector2 position, Vector2 delta) {
    Queue(InputEvent::Kind::DragMove, finger, position, delta);
  }
  static void DragEnd(int finger, Vector2 position) { Queue(InputEvent::Kind::DragEnd, finger, position, {}); }
  static void FingerUp(int finger, Vector2 position) { Queue(InputEvent::Kind::FingerUp, finger, position, {}); }
  // A click of the primary pointer without a touch.
  static void PrimaryButtonDown(Vector2 position) { Queue(InputEvent::Kind::PrimaryButtonDown, 0, position, {}); }
  // A finger that goes down and lifts again in one frame.
  static void Tap(int finger, Vector2 position) {
    FingerDown(finger, position);
    FingerUp(finger, position);
  }

private:
  static void Queue(InputEvent::Kind kind, int finger, Vector2 position, Vector2 other) {
    Input::Queue(InputEvent{kind, finger, position, other});
  }
};

}  // namespace zarn::engine
