#include "platform/io/BackgroundWork.h"

#include <mutex>
#include <thread>

namespace zarn::io {

namespace detail {
struct WorkGate {
  std::mutex lock;
  bool open = true;
};
}  // namespace detail

WorkHandle& WorkHandle::operator=(WorkHandle&& other) noexcept {
  if (this != &other) {
    Cancel();
    gate_ = std::move(other.gate_);
  }
  return *this;
}

void WorkHandle::Cancel() {
  if (!gate_) return;
  std::lock_guard guard(gate_->lock);
  gate_->open = false;
}

WorkHandle StartBackgroundWork(std::function<std::function<void()>()> work, Executor deliver) {
  auto gate = std::make_shared<detail::WorkGate>();
  std::thread([gate, work = std::move(work), deliver = std::move(deliver)]() mutable {
    std::function<void()> action;
    try {
      action = work();
    } catch (...) {
      return;  // work reports its failures in its result; nothing to hand over
    }
    std::lock_guard guard(gate->lock);
    if (!gate->open || !action) return;
    try {
      deliver(std::move(action));
    } catch (...) {
      // The executor could not take it (shutting down): nothing can be handed back.
    }
  }).detach();
  return WorkHandle(std::move(gate));
}

}  // namespace zarn::io
