#pragma once
// A first-in first-out queue in one vector: taking from the front moves a
// head index, and the taken slots are reused when the back reaches the end of
// the storage. Objects going round a pool (stored at the back, taken from the
// front) then cost no allocation once the queue has held its most, where a
// std::deque allocates and frees a block every few dozen rounds.
#include <cstddef>
#include <utility>
#include <vector>

namespace ZarnGamePlay {

template <class T>
class FifoQueue {
public:
  [[nodiscard]] bool empty() const noexcept { return head_ == items_.size(); }
  [[nodiscard]] std::size_t size() const noexcept { return items_.size() - head_; }
  [[nodiscard]] T& front() noexcept { return items_[head_]; }

  void pop_front() {
    items_[head_++] = T();  // lets go of what the slot held
    if (head_ == items_.size()) clear();
  }
  void push_back(T value) {
    // Full storage with taken slots in front: move the queue down into them.
    if (head_ > 0 && items_.size() == items_.capacity()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    items_.push_back(std::move(value));
  }
  // Room for `count` queued objects: up to that many are held without allocating.
  void reserve(std::size_t count) { items_.reserve(count); }
  void clear() noexcept {
    items_.clear();
    head_ = 0;
  }

private:
  std::vector<T> items_;
  std::size_t head_ = 0;  // the front; slots before it were taken
};

}  // namespace ZarnGamePlay
