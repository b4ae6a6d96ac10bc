#pragma once
// A stored move callback that runs without being copied. A callback may
// start the next move (replacing itself) or end the move once more (running
// itself again) while it runs, so it runs out of its slot: every reader still
// sees it as the stored callback, a nested run runs a copy of it, and it goes
// back into the slot afterwards unless it was replaced meanwhile (or the
// owner was destroyed by it). A callback may come with a guard, an engine
// object it serves: it then runs only while that object lives, so that it may
// reach the object by a plain pointer, small enough for the callback to be
// stored without an allocation, where it would otherwise hold a handle.
// Main thread only.
#include "platform/engine/Handle.h"

#include <functional>
#include <utility>

namespace AILocomotion {

class MoveCallBackSlot {
public:
  using CallBack = std::function<void()>;
  // The object a callback serves; an empty guard guards nothing.
  using Guard = zarn::engine::Handle<const zarn::engine::detail::Tracked>;

  MoveCallBackSlot() = default;
  MoveCallBackSlot(const MoveCallBackSlot&) = delete;
  MoveCallBackSlot& operator=(const MoveCallBackSlot&) = delete;

  void Set(CallBack callBack, Guard guard = Guard()) {
    _stored = std::move(callBack);
    _guard = std::move(guard);
    _running = nullptr;
  }
  // The stored callback (the running one while it runs), without its guard:
  // for slots that store unguarded callbacks.
  [[nodiscard]] const CallBack& Get() const noexcept { return _running ? *_running : _stored; }
  // The stored callback, for a caller that sets it back at once (a copy while
  // it runs); without its guard, as Get.
  [[nodiscard]] CallBack Take() { return _running ? *_running : std::move(_stored); }

  // Runs the stored callback, if any; `owner` holds the slot.
  template <class Owner>
  void Run(Owner& owner) {
    if (_running) {
      if (!Serves(*_runningGuard)) return;
      if (CallBack again = *_running) again();
      return;
    }
    if (!_stored || !Serves(_guard)) return;
    CallBack running = std::move(_stored);
    Guard guard = std::move(_guard);
    _stored = nullptr;
    _running = &running;
    _runningGuard = &guard;
    const PutBack<Owner> back(zarn::engine::Handle<Owner>(owner), *this, running, guard);
    running();
  }

private:
  // No guard, or a guard whose object lives.
  [[nodiscard]] static bool Serves(const Guard& guard) noexcept { return guard == Guard() || guard.Get(); }

  template <class Owner>
  struct PutBack {
    zarn::engine::Handle<Owner> owner;
    MoveCallBackSlot& slot;
    CallBack& running;
    Guard& guard;
    PutBack(zarn::engine::Handle<Owner> o, MoveCallBackSlot& s, CallBack& r, Guard& g)
        : owner(std::move(o)), slot(s), running(r), guard(g) {}
    PutBack(const PutBack&) = delete;
    PutBack& operator=(const PutBack&) = delete;
    ~PutBack() {
      if (!owner.Get()) return;
      if (slot._running == &running) {
        slot._stored = std::move(running);
        slot._guard = std::move(guard);
      }
      slot._running = nullptr;
      slot._runningGuard = nullptr;
    }
  };

  CallBack _stored;
  Guard _guard;
  CallBack* _running = nullptr;
  const Guard* _runningGuard = nullptr;
};

}  // namespace AILocomotion
