#pragma once
// Touch and pointer input of the current engine, as the frame sees it. Input
// arrives as InputEvents (ScriptedInput.h makes them for tests and the
// headless client); the engine applies those queued before a frame at the
// start of that frame, before the fixed steps, in the order they were queued:
// the touches and the primary button below change, then every InputListener
// hears each event (the gesture service is one). Positions are screen pixels.
#include "platform/engine/Vector2.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::engine {

// The keyboard keys the client reads (the device back key arrives as Escape;
// the letters, arrows and keypad digits drive the developer tools).
enum class KeyCode {
  Escape, Z, C, A, W, S, D, Q, E,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  Count  // the number of keys, not a key
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // moved since the last frame
  TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
  enum class Kind {
    FingerDown,         // position
    DragBegin,          // position, other = where the drag started
    DragMove,           // position, other = the move since the last one
    DragEnd,            // position; the finger lifts
    FingerUp,           // position; the finger lifts without a drag
    PrimaryButtonDown,  // position; the pointer's primary button, no touch
  };
  Kind kind = Kind::FingerDown;
  int finger = 0;
  Vector2 position;
  Vector2 other;
};

class InputListener {
public:
  virtual ~InputListener() = default;
  virtual void OnInput(const InputEvent& event) = 0;
};

class Input {
public:
  // Touches down in this frame (lifted ones stay for the frame they lift in,
  // phase Ended), in the order the fingers went down.
  [[nodiscard]] static int TouchCount();
  // An index outside 0 .. TouchCount() - 1 gives a default touch.
  [[nodiscard]] static Touch GetTouch(int index);
  // Button 0 is the primary pointer: it goes down with the first finger of a
  // touch (not with a second one) and with PrimaryButtonDown.
  [[nodiscard]] static bool GetMouseButtonDown(int button);
  [[nodiscard]] static bool GetMouseButtonUp(int button);
  [[nodiscard]] static bool GetMouseButton(int button);
  [[nodiscard]] static Vector2 MousePosition();

  // Keys pressed, released and held this frame, and the text typed this frame.
  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  [[nodiscard]] static bool GetKeyUp(KeyCode key);
  [[nodiscard]] static bool GetKey(KeyCode key);
  [[nodiscard]] static const std::string& InputString();

  // Queues an event for the start of the next frame.
  static void Queue(const InputEvent& event);
  // Queues a key press (down) or release, or typed text, for the next frame.
  static void QueueKey(KeyCode key, bool down);
  static void QueueText(std::string_view text);
  // Listeners hear events in the order they were added.
  static void AddListener(InputListener& listener);
  static void RemoveListener(InputListener& listener);
};

namespace detail {

struct InputState {
  std::vector<InputEvent> queued;
  std::vector<Touch> touches;
  std::vector<InputListener*> listeners;
  bool primaryDown = false, primaryUp = false, primaryHeld = false;
  Vector2 pointer;
  static constexpr int kKeyCount = static_cast<int>(KeyCode::Count);
  std::vector<std::pair<KeyCode, bool>> queuedKeys;
  std::string queuedText;
  bool keyDown[kKeyCount] = {}, keyUp[kKeyCount] = {}, keyHeld[kKeyCount] = {};
  std::string inputString;

  // Applies the queued events and tells the listeners (the frame's first step).
  void BeginFrame();
};

}  // namespace detail
}  // namespace zarn::engine
