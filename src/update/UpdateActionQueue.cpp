/*
 * Passes work between threads under one lock: posts append to a deque or overwrite a single
 * progress slot, and RunOne empties the slot and takes the front action.
 */
#include "update/UpdateActionQueue.h"

#include <utility>

namespace ZarnAux {

void UpdateActionQueue::Post(Action action) {
  if (!action) return;
  std::lock_guard guard(lock_);
  actions_.push_back(std::move(action));
}

void UpdateActionQueue::PostProgress(float value) {
  std::lock_guard guard(lock_);
  progress_ = value;
}

void UpdateActionQueue::RunOne(const std::function<void(float)>& report) {
  std::optional<float> progress;
  Action action;
  {
    std::lock_guard guard(lock_);
    progress = std::exchange(progress_, std::nullopt);
    if (!actions_.empty()) {
      action = std::move(actions_.front());
      actions_.pop_front();
    }
  }
  if (progress && report) report(*progress);
  if (action) action();
}

void UpdateActionQueue::Clear() {
  // Declared outside the locked block, so the dropped actions are destroyed after unlocking; a
  // captured object's destructor may then post without a deadlock.
  std::deque<Action> dropped;
  {
    std::lock_guard guard(lock_);
    dropped.swap(actions_);
    progress_.reset();
  }
}

std::size_t UpdateActionQueue::Count() const {
  std::lock_guard guard(lock_);
  return actions_.size();
}

}  // namespace ZarnAux
