#pragma once
// The per-frame hook for plain objects that have no frame callback of their
// own (skill cool-downs, buffs, the battle-room client). Subscribing and
// unsubscribing may happen on any thread (a mutex guards the list) and
// allocate nothing while the list stays within the room made when the
// component is created (a few hundred handlers) or the storage it has grown
// to since. A frame
// calls the list that stood when it began, so changes made by a handler take
// effect from the next frame: a handler removed meanwhile is still called in
// this frame (and kept alive until it ends), one added waits for the next.
#include "platform/engine/Component.h"
#include "shell/FrameHookHandler.h"

namespace ZarnDaemon {

class SceneBehaviourSimulator : public zarn::engine::Component {
public:
  using UpdateHandler = FrameHookHandler;

  // Appends a handler; `owner` identifies it for removal (duplicates allowed:
  // each subscription is called). An owner must unsubscribe before it dies.
  static void Subscribe(const void* owner, UpdateHandler handler);
  // Removes the last subscription of `owner`; nothing when it has none.
  static void Unsubscribe(const void* owner);
  [[nodiscard]] static int HandlerCount() noexcept;
  // Calls every handler once, in subscription order. A handler that throws is
  // logged and the rest are still called. A handler must not be destroyed in
  // a way that subscribes or unsubscribes (its captures release no owner).
  static void InvokeHandlers();

protected:
  // Makes the lists' room.
  void OnCreated() override;
  void OnFrame() override { InvokeHandlers(); }
};

}  // namespace ZarnDaemon
