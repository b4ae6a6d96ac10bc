#include "platform/engine/Handle.h"

#include <algorithm>
#include <limits>
#include <new>

namespace zarn::engine::detail {

constinit LifeTableStorage gLifeTableStorage;

LifeTable::~LifeTable() {
  delete[] generations_;
  delete[] free_;
}

std::uint32_t LifeTable::Take() {
  if (freeCount_ > 0) return free_[--freeCount_];
  if (size_ >= capacity_) {  // the first call finds no room at all
    if (capacity_ == std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const std::uint32_t grown = capacity_ == 0 ? 4096 : capacity_ > std::numeric_limits<std::uint32_t>::max() / 2
                                                          ? std::numeric_limits<std::uint32_t>::max()
                                                          : capacity_ * 2;
    auto* generations = new std::uint32_t[grown];
    auto* free = new std::uint32_t[grown];
    if (generations_) std::copy_n(generations_, size_, generations);
    if (free_) std::copy_n(free_, freeCount_, free);
    delete[] generations_;
    delete[] free_;
    generations_ = generations;
    free_ = free;
    capacity_ = grown;
  }
  generations_[size_] = 0;
  return size_++;
}

void LifeTable::Release(std::uint32_t slot) noexcept {
  // A slot whose generations ran out is never handed out again: a handle that
  // saw its first generation would otherwise take a later object for its own.
  if (++generations_[slot] == std::numeric_limits<std::uint32_t>::max()) return;
  free_[freeCount_++] = slot;
}

}  // namespace zarn::engine::detail
