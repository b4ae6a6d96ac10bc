#pragma once
// A stack in which an item occurs at most once: pushing an item that is already
// in it moves that item to the top. The panel manager keeps the names of the
// shown panels in one, most recent first.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace ZarnAux {

template <class T>
class PellumarStack {
public:
  void Push(const T& item) {
    Remove(item);
    list_.insert(list_.begin(), item);
  }

  // Pop and Peek on an empty stack throw std::out_of_range.
  T Pop() {
    T top = Peek();
    list_.erase(list_.begin());
    return top;
  }

  [[nodiscard]] const T& Peek() const {
    if (list_.empty()) throw std::out_of_range("PellumarStack is empty");
    return list_.front();
  }

  void Remove(const T& item) {
    auto it = std::find(list_.begin(), list_.end(), item);
    if (it != list_.end()) list_.erase(it);
  }

  void Clear() noexcept { list_.clear(); }
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(list_.size()); }
  [[nodiscard]] bool IsInStack(const T& item) const {
    return std::find(list_.begin(), list_.end(), item) != list_.end();
  }

  // Items from the top down.
  [[nodiscard]] const std::vector<T>& Items() const noexcept { return list_; }

private:
  std::vector<T> list_;  // top at position 0
};

}  // namespace ZarnAux
