#pragma once
// Stand-in for the touch-gesture recogniser: hears the engine's input events
// (Input.h; ScriptedInput makes them) and hands finger-down, finger-up, drag-begin,
// drag-move and drag-end events to the handlers added for them. Handlers run
// at the start of the frame, before the fixed steps, in the order they were
// added; one removed while an event is delivered gets no further calls, and
// one added meanwhile hears only later events. Main thread only.
//
// One recogniser listens to the engine that is current when it is made, until
// it is destroyed.
#include "platform/engine/Input.h"
#include "platform/engine/Vector2.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zarn::engine {
class Engine;
}

namespace zarn::device {

class GestureRecognizer final : public engine::InputListener {
public:
  using FingerDownHandler = std::function<void(int finger, engine::Vector2 position)>;
  using FingerUpHandler = std::function<void(int finger, engine::Vector2 position)>;
  using DragBeginHandler = std::function<void(int finger, engine::Vector2 position, engine::Vector2 start)>;
  using DragMoveHandler = std::function<void(int finger, engine::Vector2 position, engine::Vector2 delta)>;
  using DragEndHandler = std::function<void(int finger, engine::Vector2 position)>;

  // Names one added handler, for RemoveHandler.
  struct Subscription {
    std::uint64_t id = 0;
    [[nodiscard]] explicit operator bool() const noexcept { return id != 0; }
    friend bool operator==(Subscription, Subscription) noexcept = default;
  };

  // Throws std::logic_error when no engine is running.
  GestureRecognizer();
  ~GestureRecognizer() override;
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  Subscription AddFingerDownHandler(FingerDownHandler handler);
  // Every lift of a finger: a tap's and the end of a drag.
  Subscription AddFingerUpHandler(FingerUpHandler handler);
  Subscription AddDragBeginHandler(DragBeginHandler handler);
  Subscription AddDragMoveHandler(DragMoveHandler handler);
  Subscription AddDragEndHandler(DragEndHandler handler);
  // Removing a handler that is not there (or was removed) changes nothing.
  void RemoveHandler(Subscription subscription);
  [[nodiscard]] std::size_t HandlerCount() const noexcept;

  void OnInput(const engine::InputEvent& event) override;

private:
  struct Entry {
    std::uint64_t id = 0;
    engine::InputEvent::Kind kind;
    FingerDownHandler fingerDown;  // FingerDown, FingerUp and DragEnd take (finger, position)
    DragBeginHandler drag;         // DragBegin and DragMove take (finger, position, other)
  };
  Subscription Add(Entry entry);

  engine::Engine* engine_ = nullptr;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  int delivering_ = 0;
};

}  // namespace zarn::device
