#pragma once
// A fixed ring buffer of 65536 slots, all constructed when the queue is made.
// One slot always stays free to tell a full queue from an empty one, so it
// holds at most 65535 elements. DeQueue drops the oldest element.
#include <vector>

namespace DeviceRuntimeDebug {

template <class T>
class CircleQueue {
public:
  static constexpr int MAX_CAPACITY = 65536;

  CircleQueue() : _queue(MAX_CAPACITY) {}

  // False (nothing stored) when the queue is full.
  bool EnQueue(T item) {
    if (IsFull()) return false;
    _queue[static_cast<std::size_t>(_tail)] = std::move(item);
    _tail = (_tail + 1) % MAX_CAPACITY;
    return true;
  }
  // False when the queue is empty.
  bool DeQueue() {
    if (IsEmpty()) return false;
    _head = (_head + 1) % MAX_CAPACITY;
    return true;
  }
  [[nodiscard]] bool IsFull() const noexcept { return _head == (_tail + 1) % MAX_CAPACITY; }
  [[nodiscard]] bool IsEmpty() const noexcept { return _head == _tail; }
  [[nodiscard]] int Count() const noexcept { return (_tail - _head + MAX_CAPACITY) % MAX_CAPACITY; }

private:
  std::vector<T> _queue;
  int _head = 0;
  int _tail = 0;
};

}  // namespace DeviceRuntimeDebug
