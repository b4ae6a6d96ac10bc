#pragma once
// A stored move callback that runs without being copied. A callback may
// start the next move (replacing itself) or end the move once more (running
// itself again) while it runs, so it runs out of its slot: every reader still
// sees it as the stored callback, a nested run runs a copy of it, and it goes
// back into the slot afterwards unless it was replaced meanwhile (or the
// owner was destroyed by it). Main thread only.
#include "platform/engine/Handle.h"

#include <functional>
#include <utility>

namespace AILocomotion {

class MoveCallBackSlot {
public:
  using CallBack = std::function<void()>;

  MoveCallBackSlot() = default;
  MoveCallBackSlot(const MoveCallBackSlot&) = delete;
  MoveCallBackSlot& operator=(const MoveCallBackSlot&) = delete;

  void Set(CallBack callBack) {
    _stored = std::move(callBack);
    _running = nullptr;
  }
  // The stored callback (the running one while it runs).
  [[nodiscard]] const CallBack& Get() const noexcept { return _running ? *_running : _stored; }
  // The stored callback, for a caller that sets it back at once (a copy while it runs).
  [[nodiscard]] CallBack Take() { return _running ? *_running : std::move(_stored); }

  // Runs the stored callback, if any; `owner` holds the slot.
  template <class Owner>
  void Run(Owner& owner) {
    if (_running) {
      if (CallBack again = *_running) again();
      return;
    }
    if (!_stored) return;
    CallBack running = std::move(_stored);
    _stored = nullptr;
    _running = &running;
    const PutBack<Owner> back(zarn::engine::Handle<Owner>(owner), *this, running);
    running();
  }

private:
  template <class Owner>
  struct PutBack {
    zarn::engine::Handle<Owner> owner;
    MoveCallBackSlot& slot;
    CallBack& running;
    PutBack(zarn::engine::Handle<Owner> o, MoveCallBackSlot& s, CallBack& r) : owner(std::move(o)), slot(s), running(r) {}
    PutBack(const PutBack&) = delete;
    PutBack& operator=(const PutBack&) = delete;
    ~PutBack() {
      if (!owner.Get()) return;
      if (slot._running == &running) slot._stored = std::move(running);
      slot._running = nullptr;
    }
  };

  CallBack _stored;
  CallBack* _running = nullptr;
};

}  // namespace AILocomotion
