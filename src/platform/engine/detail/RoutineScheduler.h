#pragma once
// Runs the routines of all components: keeps each started routine as a task
// with its innermost suspended coroutine and what it waits for, and resumes
// tasks whose waits have ended once per frame, in start order.
#include "platform/engine/Routine.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zarn::engine {
class Component;
}

namespace zarn::engine::detail {

struct TimeState;

struct RoutineTask {
  std::uint64_t id = 0;
  Component* owner = nullptr;
  Routine::CoroutineHandle root;     // owned; null once ended or stopped
  Routine::CoroutineHandle current;  // innermost suspended routine
  Routine::Wait wait;
  int waitFrame = 0;       // frame count when the wait began
  double waitStart = 0.0;  // clock reading when the wait began
  bool running = false;    // a step of it is on the call stack
  bool stopped = false;    // stop asked while running: ends when the step returns
  class RoutineScheduler* scheduler = nullptr;
};

class RoutineScheduler {
public:
  explicit RoutineScheduler(const TimeState& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(const Component& owner, RoutineHandle handle);
  void StopAll(const Component& owner);
  void ResumeDue();
  // Makes room for `count` more routines: spare tasks (at most kMostSpare in
  // all) and list storage, so that starting them takes nothing from the heap.
  // The reservations of one frame add up, less the routines started from
  // spare tasks meanwhile; spare tasks left from ended routines count
  // towards them, so a reservation makes new tasks only where those lack.
  void Reserve(std::size_t count);
  // Routines still pending, and spare tasks (tests).
  [[nodiscard]] std::size_t PendingCount() const noexcept;
  [[nodiscard]] std::size_t SpareCount() const noexcept { return spare_.size(); }

  void Suspend(RoutineTask& task, Routine::CoroutineHandle at, Routine::Wait wait);

private:
  void Step(RoutineTask& task);
  void End(RoutineTask& task);
  void Drop(RoutineTask& task);
  [[nodiscard]] bool Due(const RoutineTask& task) const;
  // The count of the owner's pending routines, kept as they start and end.
  void CountStarted(const Component& owner);
  void CountEnded(const Component* owner) noexcept;  // by address: it may be on its way out

  static constexpr std::size_t kMostSpare = 4096;

  const TimeState& time_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::vector<std::unique_ptr<RoutineTask>> spare_;  // ended, for reuse
  std::size_t reserved_ = 0;  // this frame's reservations not yet started
  std::uint64_t nextId_ = 1;
  int resuming_ = 0;
  bool ended_ = false;  // a task ended since the ended ones were last set aside
  // Owners with pending routines and how many, by the owner's address: a
  // component that is switched off without routines (most are) is passed
  // over without a walk of every task. Only looked up, never walked in order.
  std::vector<std::pair<const Component*, std::size_t>> pendingByOwner_;
};

}  // namespace zarn::engine::detail
