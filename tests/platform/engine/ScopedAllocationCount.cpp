#include "ScopedAllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t tAllocations = 0;

}  // namespace

// Every plain allocation of the test program is counted on its thread; the
// memory comes from malloc as with the default operator new.
void* operator new(std::size_t size) {
  ++tAllocations;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The non-throwing forms too: every form whose memory the deletes below give
// back to free must take it from malloc (a sanitizer checks the pairs).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++tAllocations;
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zarn::engine::testing {

ScopedAllocationCount::ScopedAllocationCount() noexcept : start_(tAllocations) {}

std::size_t ScopedAllocationCount::Count() const noexcept { return tAllocations - start_; }

}  // namespace zarn::engine::testing
