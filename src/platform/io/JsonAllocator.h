#pragma once
// The allocator of the client's JSON values: small blocks (the members,
// elements and containers of a tree) come from a free list of the calling
// thread, so that building and dropping a server push or reply costs a few
// instructions per node instead of a trip through the general heap, whose
// own per-thread cache holds only a handful of blocks of each size.
//
// Every block is got from and given back to the global operator new/delete,
// so a value made on one thread may be freed on any other: the freeing
// thread keeps the block (up to a budget per size) and hands it out next.
// What a thread keeps is given back when it ends. Sanitizer builds use the
// global heap directly, so that its checks see every block.
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZARN_JSON_BLOCKS_DIRECT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZARN_JSON_BLOCKS_DIRECT 1
#endif
#endif

namespace zarn::io {
namespace json_blocks {

inline constexpr std::size_t kGrain = 16;                 // block sizes are multiples of this
inline constexpr std::size_t kClasses = 32;               // so blocks of up to 512 bytes are kept
inline constexpr std::size_t kBudgetPerClass = 32 * 1024;  // bytes a thread keeps of each size

struct FreeBlock {
  FreeBlock* next;
};

// One thread's free lists. Constant-initialised and trivially destructible,
// so that reaching it costs no initialisation check; Keep() arranges once
// per thread for what it holds to be given back at the thread's end.
struct Cache {
  FreeBlock* heads[kClasses];
  std::uint32_t counts[kClasses];
  // kFresh until the first block is kept, kKeeping once the thread's end will
  // empty the lists, kEnded once it has: nothing more is kept then.
  std::uint8_t state;
};
inline constexpr std::uint8_t kFresh = 0, kKeeping = 1, kEnded = 2;
inline constinit thread_local Cache tCache{};

// The size class that serves bytes; a request of 0 bytes maps past the last
// class, to the heap.
inline constexpr std::size_t ClassOf(std::size_t bytes) noexcept { return (bytes + kGrain - 1) / kGrain - 1; }
inline constexpr std::size_t BlockBytes(std::size_t cls) noexcept { return (cls + 1) * kGrain; }

// Gives this thread's blocks back to the heap when the thread ends; blocks
// freed after that (by other thread-local objects' destructors) go straight
// back too.
struct Returner {
  Returner() noexcept = default;
  Returner(const Returner&) = delete;
  Returner& operator=(const Returner&) = delete;
  ~Returner() {
    Cache& cache = tCache;
    for (std::size_t cls = 0; cls < kClasses; ++cls) {
      while (FreeBlock* block = cache.heads[cls]) {
        cache.heads[cls] = block->next;
        ::operator delete(block);
      }
      cache.counts[cls] = 0;
    }
    cache.state = kEnded;
  }
};

// Arranges for this thread's lists to be emptied at its end; false when the
// thread is ending and nothing more may be kept.
inline bool Keep() noexcept {
  Cache& cache = tCache;
  if (cache.state == kEnded) return false;
  thread_local Returner returner;
  (void)returner;
  cache.state = kKeeping;
  return true;
}

// Blocks this thread keeps of the size that serves bytes (for tests).
inline std::size_t KeptFor(std::size_t bytes) noexcept {
  const std::size_t cls = ClassOf(bytes);
  return cls < kClasses ? tCache.counts[cls] : 0;
}

[[gnu::always_inline]] inline void* Take(std::size_t bytes) {
#ifndef ZARN_JSON_BLOCKS_DIRECT
  if (const std::size_t cls = ClassOf(bytes); cls < kClasses) {
    Cache& cache = tCache;
    if (FreeBlock* block = cache.heads[cls]) {
      cache.heads[cls] = block->next;
      --cache.counts[cls];
      return block;
    }
    return ::operator new(BlockBytes(cls));
  }
#endif
  return ::operator new(bytes);
}

[[gnu::always_inline]] inline void Give(void* pointer, std::size_t bytes) noexcept {
#ifndef ZARN_JSON_BLOCKS_DIRECT
  const std::size_t cls = ClassOf(bytes);
  Cache& cache = tCache;
  if (cls < kClasses && cache.counts[cls] * BlockBytes(cls) < kBudgetPerClass && (cache.state == kKeeping || Keep())) {
    auto* block = static_cast<FreeBlock*>(pointer);
    block->next = cache.heads[cls];
    cache.heads[cls] = block;
    ++cache.counts[cls];
    return;
  }
#endif
  (void)bytes;
  ::operator delete(pointer);
}

}  // namespace json_blocks

// A stateless standard allocator over those lists; every instance is equal.
template <class T>
class JsonAllocator {
public:
  using value_type = T;

  JsonAllocator() noexcept = default;
  template <class U>
  JsonAllocator(const JsonAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor): rebinding

  [[nodiscard]] T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks have the global heap's alignment");
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(json_blocks::Take(n * sizeof(T)));
  }
  void deallocate(T* pointer, std::size_t n) noexcept { json_blocks::Give(pointer, n * sizeof(T)); }

  template <class U>
  bool operator==(const JsonAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace zarn::io
