#include "shell/DoOnMainThread.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace ZarnDaemon {
namespace {

struct Queue {
  std::mutex lock;                      // guards allActions only
  std::vector<DoOnMainThread::Action> allActions;
  std::vector<DoOnMainThread::Action> currentActions;  // main thread only
};

std::atomic<std::uint64_t> currentGeneration{0};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

ZARN_COMPONENT(DoOnMainThread);

void DoOnMainThread::EnqueueToMainThread(Action action) {
  if (!action) return;
  auto& q = TheQueue();
  std::lock_guard guard(q.lock);
  q.allActions.push_back(std::move(action));
}

std::uint64_t DoOnMainThread::Generation() noexcept { return currentGeneration.load(); }

void DoOnMainThread::EnqueueForGeneration(std::uint64_t generation, Action action) {
  if (!action) return;
  EnqueueToMainThread([generation, action = std::move(action)] {
    if (generation != currentGeneration.load()) {
      zarn::engine::Log::Warning("a completion of background work begun before the client repair was dropped");
      return;
    }
    action();
  });
}

void DoOnMainThread::BeginNewGeneration() noexcept { ++currentGeneration; }

void DoOnMainThread::ClearThread() {
  auto& q = TheQueue();
  std::lock_guard guard(q.lock);
  q.allActions.clear();
}

void DoOnMainThread::RunQueuedActions() {
  auto& q = TheQueue();
  q.currentActions.clear();
  {
    // The lock is held only for the hand-over; swapping keeps both vectors'
    // capacity from frame to frame.
    std::lock_guard guard(q.lock);
    q.currentActions.swap(q.allActions);
  }
  // The batch is run by index: an action may not append to currentActions, but
  // the index form stays correct even if a nested run empties it.
  for (std::size_t i = 0; i < q.currentActions.size(); ++i) {
    auto action = std::move(q.currentActions[i]);
    if (!action) continue;
    try {
      action();
    } catch (const std::exception& e) {
      zarn::engine::Log::Error("main-thread action failed: {}", e.what());
    } catch (...) {
      zarn::engine::Log::Error("main-thread action failed with an unknown exception");
    }
  }
  q.currentActions.clear();
}

std::size_t DoOnMainThread::PendingCount() {
  auto& q = TheQueue();
  std::lock_guard guard(q.lock);
  return q.allActions.size();
}

}  // namespace ZarnDaemon
