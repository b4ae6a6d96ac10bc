#pragma once
// Blocking work (a name look-up, a ping) on a thread of its own, its result
// handed to an executor. The returned handle owns the delivery: once it is
// dropped (or cancelled) nothing more reaches the executor, so an owner that
// goes away (a panel, a component, the engine at shutdown) never has its
// executor called by work it started. The thread itself is not waited for: it
// ends by its own time-out, touching only its own state.
//
// An action already handed to the executor still runs; it checks the life of
// what it touches itself.
#include "platform/io/Executor.h"

#include <functional>
#include <memory>

namespace zarn::io {

namespace detail {
struct WorkGate;
}

class WorkHandle {
public:
  WorkHandle() = default;
  explicit WorkHandle(std::shared_ptr<detail::WorkGate> gate) noexcept : gate_(std::move(gate)) {}
  ~WorkHandle() { Cancel(); }
  WorkHandle(WorkHandle&&) noexcept = default;
  WorkHandle& operator=(WorkHandle&& other) noexcept;
  WorkHandle(const WorkHandle&) = delete;
  WorkHandle& operator=(const WorkHandle&) = delete;

  // Any thread: the result, if not handed over yet, is dropped. Waits for a
  // hand-over under way.
  void Cancel();

private:
  std::shared_ptr<detail::WorkGate> gate_;
};

// Runs work on a new thread; the action it returns goes to deliver unless the
// handle was dropped first. Exceptions of work and of deliver are caught (work
// should turn its own failures into its result).
[[nodiscard]] WorkHandle StartBackgroundWork(std::function<std::function<void()>()> work, Executor deliver);

}  // namespace zarn::io
