#pragma once
// The per-frame hook for plain objects that have no frame callback of their
// own (skill cool-downs, buffs, the battle-room client). Subscribing and
// unsubscribing are lock-free and may happen on any thread: the handler list
// is an immutable value swapped in by compare-and-exchange. A frame calls the
// list that stood when it began, so changes made by a handler take effect
// from the next frame.
#include "platform/engine/Component.h"

#include <functional>

namespace ZarnDaemon {

class SceneBehaviourSimulator : public zarn::engine::Component {
public:
  using UpdateHandler = std::function<void()>;

  // Appends a handler; `owner` identifies it for removal (duplicates allowed:
  // each subscription is called). An owner must unsubscribe before it dies.
  static void Subscribe(const void* owner, UpdateHandler handler);
  // Removes the last subscription of `owner`; nothing when it has none.
  static void Unsubscribe(const void* owner);
  [[nodiscard]] static int HandlerCount() noexcept;
  // Calls every handler once, in subscription order. A handler that throws is
  // logged and the rest are still called.
  static void InvokeHandlers();

protected:
  void OnFrame() override { InvokeHandlers(); }
};

}  // namespace ZarnDaemon
