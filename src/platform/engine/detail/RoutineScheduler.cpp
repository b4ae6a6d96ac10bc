/*
 * Drives coroutines as tasks, from their first step to the destruction of their frames. Start runs
 * a routine at once up to its first wait; the awaiter calls Suspend, which records the innermost
 * coroutine and its wait, and control returns to Step. ResumeDue later steps the tasks whose waits
 * are over. Every ending goes through Drop, which empties root but leaves the task in tasks_, so
 * that loops over the list stay valid; the outermost ResumeDue then moves such tasks to spare_ for
 * reuse.
 */
#include "platform/engine/detail/RoutineScheduler.h"

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/World.h"

#include <algorithm>
#include <functional>

namespace zarn::engine {

// The suspending coroutine may be nested in the root, so h is passed on as the place to resume.
// Returning void hands control back to the resume call in Step.
void Routine::WaitAwaiter::await_suspend(CoroutineHandle h) noexcept {
  detail::RoutineTask* task = h.promise().task;
  task->scheduler->Suspend(*task, h, std::move(wait));
}

}  // namespace zarn::engine

namespace zarn::engine::detail {
namespace {

// Tolerance of second waits against the rounding of summed frame times.
constexpr double kTimeTolerance = 1e-9;

using OwnerCount = std::pair<const Component*, std::size_t>;

// std::less orders pointers to unrelated objects, which a plain < does not guarantee.
bool OwnerBefore(const OwnerCount& entry, const Component* owner) noexcept {
  return std::less<const Component*>{}(entry.first, owner);
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (auto& task : tasks_) {
    if (task->root) task->root.destroy();
  }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  // From here the frame belongs to the scheduler, so the refusal below has to destroy it.
  auto root = routine.Release();
  if (!root) return {};
  if (!owner.IsActiveAndEnabled()) {
    Log::Warning("routine of {} on '{}' not started: the component is not active and enabled", owner.TypeName(),
                 owner.Object().Name());
    root.destroy();
    return {};
  }
  std::unique_ptr<RoutineTask> owned;
  if (spare_.empty()) {
    owned = std::make_unique<RoutineTask>();
  } else {
    owned = std::move(spare_.back());
    spare_.pop_back();
    *owned = RoutineTask{};
    if (reserved_ > 0) --reserved_;
  }
  RoutineTask& task = *owned;
  task.id = nextId_++;
  task.owner = &owner;
  task.root = task.current = root;
  task.scheduler = this;
  root.promise().task = &task;
  // Listed before its first step, so that a stop asked during that step finds it, and before
  // CountStarted, which sizes its list by the capacity of tasks_.
  tasks_.push_back(std::move(owned));
  CountStarted(owner);
  Step(task);
  // A routine that ended within its first step has no root left and gives an empty handle.
  return task.root ? RoutineHandle{task.id} : RoutineHandle{};
}

void RoutineScheduler::Suspend(RoutineTask& task, Routine::CoroutineHandle at, Routine::Wait wait) {
  task.current = at;
  task.waitFrame = time_.frameCount;
  // The start is read from the same clock that Due compares with later.
  task.waitStart = wait.kind == Routine::WaitKind::UnscaledSeconds ? time_.unscaledNow : time_.now;
  task.wait = std::move(wait);
}

void RoutineScheduler::Step(RoutineTask& task) {
  task.running = true;
  task.current.resume();
  task.running = false;
  // Tested first because Drop only marks a running task; running is already false here, so this
  // call really ends it.
  if (task.stopped) {
    Drop(task);
  } else if (task.root.done()) {
    End(task);
  }
}

void RoutineScheduler::End(RoutineTask& task) {
  if (auto error = task.root.promise().error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Log::Error("routine of {} on '{}' ended by an exception: {}", task.owner->TypeName(), task.owner->Object().Name(),
                 e.what());
    } catch (...) {
      Log::Error("routine of {} on '{}' ended by an unknown exception", task.owner->TypeName(),
                 task.owner->Object().Name());
    }
  }
  Drop(task);
}

void RoutineScheduler::Drop(RoutineTask& task) {
  if (!task.root) return;
  if (task.running) {  // its step is on the call stack: end it when the step returns
    task.stopped = true;
    return;
  }
  task.root.destroy();  // destroys the nested routines' frames with it
  task.root = task.current = {};
  // The owner is used only as an address here, to find its count.
  CountEnded(task.owner);
  ended_ = true;
  task.wait.request.reset();
}

void RoutineScheduler::Stop(const Component& owner, RoutineHandle handle) {
  for (auto& task : tasks_) {
    if (task->id == handle.id && task->owner == &owner) Drop(*task);
  }
}

void RoutineScheduler::CountStarted(const Component& owner) {
  const auto at = std::lower_bound(pendingByOwner_.begin(), pendingByOwner_.end(), &owner, OwnerBefore);
  if (at != pendingByOwner_.end() && at->first == &owner) {
    ++at->second;
    return;
  }
  // The owners are at most the tasks: room for as many as the task list holds.
  if (pendingByOwner_.size() == pendingByOwner_.capacity()) {
    pendingByOwner_.reserve(std::max(tasks_.capacity(), 2 * pendingByOwner_.capacity()));
  }
  // Looked up again because the reserve above may have moved the storage and left the first
  // iterator dangling.
  pendingByOwner_.insert(std::lower_bound(pendingByOwner_.begin(), pendingByOwner_.end(), &owner, OwnerBefore),
                         {&owner, 1});
}

void RoutineScheduler::CountEnded(const Component* owner) noexcept {
  const auto at = std::lower_bound(pendingByOwner_.begin(), pendingByOwner_.end(), owner, OwnerBefore);
  if (at == pendingByOwner_.end() || at->first != owner) return;
  // Entries at zero are removed, so a listed owner has at least one pending routine, which StopAll
  // relies on.
  if (--at->second == 0) pendingByOwner_.erase(at);
}

void RoutineScheduler::StopAll(const Component& owner) {
  const auto at = std::lower_bound(pendingByOwner_.begin(), pendingByOwner_.end(), &owner, OwnerBefore);
  // The iterator is not used past this line, since Drop may erase the entry.
  if (at == pendingByOwner_.end() || at->first != &owner) return;  // nothing pending
  for (auto& task : tasks_) {
    if (task->owner == &owner) Drop(*task);
  }
}

bool RoutineScheduler::Due(const RoutineTask& task) const {
  // A wait lasts at least until the next frame, even one of 0 seconds. A wait of 0.5 begun at 10.0
  // is due in the first later frame whose clock reads 10.5, less the tolerance.
  if (time_.frameCount <= task.waitFrame) return false;
  switch (task.wait.kind) {
    case Routine::WaitKind::Frame: return true;
    case Routine::WaitKind::ScaledSeconds: return time_.now - task.waitStart + kTimeTolerance >= task.wait.seconds;
    case Routine::WaitKind::UnscaledSeconds:
      return time_.unscaledNow - task.waitStart + kTimeTolerance >= task.wait.seconds;
    case Routine::WaitKind::Request: return !task.wait.request || task.wait.request->IsDone();
  }
  return true;
}

void RoutineScheduler::ResumeDue() {
  ++resuming_;
  // Routines started meanwhile are appended; their waits began this frame.
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    // The reference survives growth of tasks_ during the step, because the list holds pointers; an
    // iterator would not.
    RoutineTask& task = *tasks_[i];
    if (task.root && !task.running && Due(task)) Step(task);
  }
  --resuming_;
  // A nested call must not compact the list, or the outer loop's index would skip tasks.
  if (resuming_ > 0) return;
  // A frame's reservations are for the routines started soon; later frames
  // reserve their own.
  reserved_ = 0;
  if (!ended_) return;
  ended_ = false;
  // Ended tasks are kept for the routines started later.
  auto kept = tasks_.begin();
  for (auto& task : tasks_) {
    if (!task->root) {
      spare_.push_back(std::move(task));
    } else {
      // Pending tasks close the gaps in start order: of A, B, C with B ended, C moves to the
      // second slot and the tail is erased.
      if (&*kept != &task) *kept = std::move(task);
      ++kept;
    }
  }
  tasks_.erase(kept, tasks_.end());
}

void RoutineScheduler::Reserve(std::size_t count) {
  // The spare tasks count towards the reservations: only what they lack is made.
  reserved_ = std::min(reserved_ + count, kMostSpare);
  // With 3 spare tasks and nothing reserved, a call for 5 makes 2 more; a second call for 4 raises
  // the reservation to 9 and makes 4.
  const std::size_t spare = std::max(spare_.size(), reserved_);
  // Leaves room for the listed tasks too, as each of them becomes spare when it ends.
  spare_.reserve(tasks_.size() + spare);
  while (spare_.size() < spare) spare_.push_back(std::make_unique<RoutineTask>());
  tasks_.reserve(tasks_.size() + spare_.size());
  pendingByOwner_.reserve(tasks_.capacity());
}

std::size_t RoutineScheduler::PendingCount() const noexcept {
  // Ended tasks stay listed until the next sweep, so the size of the list would count too many.
  return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->root; }));
}

}  // namespace zarn::engine::detail
