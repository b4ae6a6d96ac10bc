#pragma once
// Counts the allocations of a benchmark program by replacing the global
// operator new. Include it in exactly one source file of the program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace zarn::bench {
inline std::atomic<long long> gAllocations{0};
// Called with the size of each allocation while set (a program's own
// allocation tracing); it must not allocate itself.
inline std::atomic<void (*)(std::size_t)> gAllocationHook{nullptr};
}

// The replaced operators pair malloc with free themselves; GCC cannot see that
// through inlining and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  ++zarn::bench::gAllocations;
  if (auto* hook = zarn::bench::gAllocationHook.load(std::memory_order_relaxed)) hook(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
