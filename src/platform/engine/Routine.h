#pragma once
// Routines: step functions a component runs across frames, written as C++20
// coroutines.
//
//   Routine Blink() {
//     co_await WaitSeconds(0.5);       // scaled (game) time
//     co_await WaitUnscaledSeconds(1); // real frame time, ignores the time scale
//     co_await WaitFrame();
//     co_await WaitUntilDone(request); // an AsyncRequest
//     co_await FadeOut();              // a nested routine, run to its end first
//   }
//   StartRoutine(Blink());
//
// Starting a routine runs its first step at once, inside the caller; so does a
// nested routine's first step. A wait never ends in the frame it began: a wait
// of zero or less seconds, like WaitFrame, resumes on the next frame. A
// request that is already done, or a nested routine that ends in its first
// step, lets the routine go on at once. The engine resumes routines whose waits
// have ended once per frame, after OnFrame, in the order they were started.
// Stopping a component's routines (or deactivating or destroying it) destroys
// their coroutine frames, nested ones included: pending steps never run.
// An exception that escapes a routine ends it (and the routines it is nested
// in) and is logged. Write routines as functions or member functions: the
// captures of a lambda die with the lambda, before the routine's later steps.
#include "platform/engine/AsyncRequest.h"

#include <array>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace zarn::engine {

namespace detail {
struct RoutineTask;
// The storage of routines' coroutine frames, recycled by size.
[[nodiscard]] void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
// Frames kept for reuse in the size class of `size` (none above the largest
// class, nor where frames are not recycled), and in all classes; for tests.
[[nodiscard]] std::size_t SpareRoutineFrames(std::size_t size) noexcept;
[[nodiscard]] std::size_t SpareRoutineFrames() noexcept;
}  // namespace detail

struct WaitFrame {};
struct WaitSeconds {
  explicit WaitSeconds(double s) noexcept : seconds(s) {}
  double seconds;
};
struct WaitUnscaledSeconds {
  explicit WaitUnscaledSeconds(double s) noexcept : seconds(s) {}
  double seconds;
};
// A null request counts as done.
struct WaitUntilDone {
  explicit WaitUntilDone(std::shared_ptr<const AsyncRequest> r) noexcept : request(std::move(r)) {}
  std::shared_ptr<const AsyncRequest> request;
};

// Identifies a started routine, for Component::StopRoutine. Empty (false) when
// the routine ended in its first step or could not start.
struct RoutineHandle {
  std::uint64_t id = 0;
  [[nodiscard]] explicit operator bool() const noexcept { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) noexcept = default;
};

class [[nodiscard]] Routine {
public:
  struct promise_type;
  using CoroutineHandle = std::coroutine_handle<promise_type>;

  enum class WaitKind { Frame, ScaledSeconds, UnscaledSeconds, Request };
  struct Wait {
    WaitKind kind = WaitKind::Frame;
    double seconds = 0.0;
    std::shared_ptr<const AsyncRequest> request;
  };

  struct WaitAwaiter {
    Wait wait;
    [[nodiscard]] bool await_ready() const noexcept {
      return wait.kind == WaitKind::Request && (!wait.request || wait.request->IsDone());
    }
    void await_suspend(CoroutineHandle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct NestedAwaiter {
    CoroutineHandle child;
    [[nodiscard]] bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(CoroutineHandle parent) noexcept {
      child.promise().task = parent.promise().task;
      child.promise().continuation = parent;
      return child;  // the nested routine's first step runs now
    }
    void await_resume() const {
      if (child && child.promise().error) std::rethrow_exception(child.promise().error);
    }
  };

  struct FinalAwaiter {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(CoroutineHandle h) noexcept {
      auto next = h.promise().continuation;
      return next ? std::coroutine_handle<>(next) : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineTask* task = nullptr;
    CoroutineHandle continuation;
    std::exception_ptr error;

    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }

    Routine get_return_object() noexcept { return Routine(CoroutineHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    WaitAwaiter await_transform(WaitFrame) const noexcept { return {{WaitKind::Frame, 0.0, nullptr}}; }
    WaitAwaiter await_transform(WaitSeconds w) const noexcept { return {{WaitKind::ScaledSeconds, w.seconds, nullptr}}; }
    WaitAwaiter await_transform(WaitUnscaledSeconds w) const noexcept {
      return {{WaitKind::UnscaledSeconds, w.seconds, nullptr}};
    }
    WaitAwaiter await_transform(WaitUntilDone w) const noexcept {
      return {{WaitKind::Request, 0.0, std::move(w.request)}};
    }
    NestedAwaiter await_transform(Routine&& nested) const noexcept { return {nested.handle_}; }
  };

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = other.handle_;
      other.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine frame over to the scheduler.
  [[nodiscard]] CoroutineHandle Release() noexcept {
    auto h = handle_;
    handle_ = {};
    return h;
  }

private:
  explicit Routine(CoroutineHandle h) noexcept : handle_(h) {}
  CoroutineHandle handle_;
};

// Up to N routines kept unstarted in place, with no storage of its own on
// the heap: for making routines' frames ahead of their use and dropping them
// together. Clear drops them first to last.
template <std::size_t N>
class RoutineBatch {
public:
  RoutineBatch() = default;
  RoutineBatch(const RoutineBatch&) = delete;
  RoutineBatch& operator=(const RoutineBatch&) = delete;

  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] static constexpr std::size_t capacity() noexcept { return N; }
  // Keeps `routine`; a batch that is full drops it at once and answers false.
  bool push_back(Routine routine) {
    if (size_ == N) return false;
    routines_[size_++].emplace(std::move(routine));
    return true;
  }
  void clear() noexcept {
    for (std::size_t i = 0; i < size_; ++i) routines_[i].reset();
    size_ = 0;
  }

private:
  std::array<std::optional<Routine>, N> routines_;
  std::size_t size_ = 0;
};

}  // namespace zarn::engine
