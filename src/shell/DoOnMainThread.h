#pragma once
// The locked queue through which background threads (transport, downloads,
// extraction, the asset-map merge) hand work to the main thread. The main thread
// runs the queued actions once per frame, outside the lock, in queue order.
#include "platform/engine/Component.h"

#include <cstdint>
#include <functional>

namespace ZarnDaemon {

// The component (on a persistent object of the first scene) runs the queue in
// its OnFrame; while none exists, queued actions wait.
class DoOnMainThread : public zarn::engine::Component {
public:
  using Action = std::function<void()>;

  // Any thread. An empty action is ignored.
  static void EnqueueToMainThread(Action action);
  // Any thread. Drops the actions queued since the last hand-over; the batch
  // that is running now is not affected.
  static void ClearThread();
  // Background work that may outlive a client repair takes the generation
  // when it starts and queues its completion with it; a completion whose
  // generation is no longer current is dropped when its turn comes, so work
  // begun before the repair never touches the state the repair rebuilt.
  [[nodiscard]] static std::uint64_t Generation() noexcept;
  static void EnqueueForGeneration(std::uint64_t generation, Action action);
  // Makes every earlier generation stale (the client repair).
  static void BeginNewGeneration() noexcept;
  // Main thread, once per frame: takes over the queued actions and runs them.
  // An action that throws is logged with its message and the rest of the batch
  // still runs. Actions queued meanwhile wait for the next frame.
  static void RunQueuedActions();
  // Number of actions waiting for the next hand-over (for tests and tools).
  [[nodiscard]] static std::size_t PendingCount();

protected:
  void OnFrame() override { RunQueuedActions(); }
};

}  // namespace ZarnDaemon
