#pragma once
// Counts the allocations this thread makes through the global operator new
// while the counter lives. The engine tests replace the global operator new
// (ScopedAllocationCount.cpp) so that a test can check a path allocates nothing.
#include <cstddef>

namespace zarn::engine::testing {

class ScopedAllocationCount {
public:
  ScopedAllocationCount() noexcept;
  ScopedAllocationCount(const ScopedAllocationCount&) = delete;
  ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;

  // The allocations since the counter was made.
  [[nodiscard]] std::size_t Count() const noexcept;

private:
  std::size_t start_;
};

}  // namespace zarn::engine::testing
