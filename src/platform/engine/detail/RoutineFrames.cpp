#include "platform/engine/Routine.h"

#include <array>
#include <mutex>
#include <new>

namespace zarn::engine::detail {
namespace {

// Coroutine frames by size class: frames of up to kLargest bytes, in steps of
// kStep, go back to a free list of their class when they end and are handed
// out again to the next frame of that class. A battle starts and ends the same
// few routines over and over, so once warm it takes nothing from the heap.
constexpr std::size_t kStep = 64;
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kClasses = kLargest / kStep;

struct FreeFrame {
  FreeFrame* next;
};

struct FramePool {
  std::mutex mutex;  // routines run on the main thread; the lock is for the odd frame ended elsewhere
  std::array<FreeFrame*, kClasses> free{};
};

// Made once and never destroyed: frames may end while statics are destroyed
// at exit. The free frames stay reachable from it.
FramePool& Pool() {
  static FramePool* pool = new FramePool;
  return *pool;
}

constexpr std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

// Under the address sanitizer every frame comes from the heap, so that a frame
// used after its end is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  if (!kRecycle || size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t sizeClass = ClassOf(size);
  FramePool& pool = Pool();
  {
    const std::scoped_lock lock(pool.mutex);
    if (FreeFrame* frame = pool.free[sizeClass]) {
      pool.free[sizeClass] = frame->next;
      return frame;
    }
  }
  return ::operator new((sizeClass + 1) * kStep);
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (!kRecycle || size == 0 || size > kLargest) {
    ::operator delete(frame);
    return;
  }
  const std::size_t sizeClass = ClassOf(size);
  FramePool& pool = Pool();
  const std::scoped_lock lock(pool.mutex);
  pool.free[sizeClass] = ::new (frame) FreeFrame{pool.free[sizeClass]};
}

std::size_t SpareRoutineFrames(std::size_t size) noexcept {
  if (!kRecycle || size == 0 || size > kLargest) return 0;
  FramePool& pool = Pool();
  const std::scoped_lock lock(pool.mutex);
  std::size_t count = 0;
  for (const FreeFrame* frame = pool.free[ClassOf(size)]; frame; frame = frame->next) ++count;
  return count;
}

std::size_t SpareRoutineFrames() noexcept {
  std::size_t count = 0;
  for (std::size_t c = 0; c < kClasses; ++c) count += SpareRoutineFrames((c + 1) * kStep);
  return count;
}

}  // namespace zarn::engine::detail
