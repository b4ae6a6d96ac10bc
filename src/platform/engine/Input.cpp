/*
 * The Queue calls only store events, keys and text in the current world's InputState; BeginFrame
 * turns them into the state the static getters read. It first ages last frame's touches and clears
 * the one-frame flags, then applies keys, text and finally touch and pointer events. Listeners
 * hear an event right after it has changed the state, so a getter called from OnInput shows that
 * event but none queued behind it.
 */
#include "platform/engine/Input.h"

#include "platform/engine/Log.h"
#include "platform/engine/detail/World.h"

#include <algorithm>
#include <exception>

namespace zarn::engine {

int Input::TouchCount() { return static_cast<int>(detail::World::Get().input->touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& touches = detail::World::Get().input->touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) return {};
  return touches[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && detail::World::Get().input->primaryDown; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && detail::World::Get().input->primaryUp; }
bool Input::GetMouseButton(int button) { return button == 0 && detail::World::Get().input->primaryHeld; }
Vector2 Input::MousePosition() { return detail::World::Get().input->pointer; }

namespace {
// The result indexes arrays of kKeyCount entries, so KeyCode::Count itself must not be passed.
std::size_t KeyIndex(KeyCode key) { return static_cast<std::size_t>(key); }
}  // namespace

bool Input::GetKeyDown(KeyCode key) { return detail::World::Get().input->keyDown[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) { return detail::World::Get().input->keyUp[KeyIndex(key)]; }
bool Input::GetKey(KeyCode key) { return detail::World::Get().input->keyHeld[KeyIndex(key)]; }
const std::string& Input::InputString() { return detail::World::Get().input->inputString; }
void Input::QueueKey(KeyCode key, bool down) { detail::World::Get().input->queuedKeys.emplace_back(key, down); }
void Input::QueueText(std::string_view text) { detail::World::Get().input->queuedText += text; }

void Input::Queue(const InputEvent& event) { detail::World::Get().input->queued.push_back(event); }

void Input::AddListener(InputListener& listener) {
  auto& listeners = detail::World::Get().input->listeners;
  // A listener added twice keeps its first place and hears each event once.
  if (std::find(listeners.begin(), listeners.end(), &listener) == listeners.end()) listeners.push_back(&listener);
}

void Input::RemoveListener(InputListener& listener) {
  // Uses TryGet so that a listener can still be removed when there is no world; nothing is left to
  // do then.
  if (auto* world = detail::World::TryGet()) std::erase(world->input->listeners, &listener);
}

namespace detail {

void InputState::BeginFrame() {
  std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2::Zero();
  }
  primaryDown = primaryUp = false;
  for (int k = 0; k < kKeyCount; ++k) keyDown[k] = keyUp[k] = false;
  // Only changes count: pressing a held key again sets nothing. A press and a release queued for
  // the same frame leave keyDown and keyUp both true and keyHeld false.
  for (const auto& [key, down] : queuedKeys) {
    const auto k = static_cast<std::size_t>(key);
    if (down && !keyHeld[k]) keyDown[k] = keyHeld[k] = true;
    if (!down && keyHeld[k]) {
      keyUp[k] = true;
      keyHeld[k] = false;
    }
  }
  queuedKeys.clear();
  // Last frame's text goes into queuedText with the swap and is dropped by the clear.
  inputString.swap(queuedText);
  queuedText.clear();
  if (queued.empty()) return;
  std::vector<InputEvent> events;
  events.swap(queued);  // a listener may queue events for the next frame
  // The pointer it returns is good only until touches grows or shrinks.
  auto touch = [this](int finger) {
    auto it = std::find_if(touches.begin(), touches.end(), [finger](const Touch& t) { return t.fingerId == finger; });
    return it == touches.end() ? nullptr : &*it;
  };
  for (const InputEvent& e : events) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
      case Kind::FingerDown:
        if (!touch(e.finger)) {
          if (touches.empty()) {
            primaryDown = primaryHeld = true;
            pointer = e.position;
          }
          touches.push_back(Touch{e.finger, e.position, {}, TouchPhase::Began});
        }
        break;
      case Kind::DragBegin:
      case Kind::DragMove:
        if (Touch* t = touch(e.finger)) {
          // Several moves in one frame add up: from x 10 to 14 to 20 gives 4 + 6 = 10. The old
          // position must be read before it is overwritten.
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          // A touch that lands and moves in one frame stays Began, so its start is not missed.
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
          if (t == &touches.front()) pointer = e.position;
        }
        break;
      case Kind::DragEnd:
      case Kind::FingerUp:
        if (Touch* t = touch(e.finger)) {
          t->position = e.position;
          t->phase = TouchPhase::Ended;
          if (t == &touches.front()) {
            primaryUp = true;
            primaryHeld = false;
            pointer = e.position;
          }
        }
        break;
      case Kind::PrimaryButtonDown:
        primaryDown = true;
        primaryUp = true;  // a click: down and up within the frame
        pointer = e.position;
        break;
    }
    // The copy, taken anew for each event, lets OnInput add or remove listeners without upsetting
    // the loop; one added here first hears the next event.
    std::vector<InputListener*> snapshot = listeners;
    for (InputListener* listener : snapshot) {
      if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) continue;  // removed meanwhile
      // A throwing listener is logged and passed over, so the other listeners and the remaining
      // events still get their turn.
      try {
        listener->OnInput(e);
      } catch (const std::exception& ex) {
        Log::Error("an input listener threw: {}", ex.what());
      } catch (...) {
        Log::Error("an input listener threw an unknown exception");
      }
    }
  }
}

}  // namespace detail
}  // namespace zarn::engine
