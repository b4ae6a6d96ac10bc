#pragma once
// A growable list of 3D vectors with direct access to its backing array.
// Searches compare components exactly. Positions from Size() to the end of the
// buffer read as zero vectors once a removal or pop has passed over them.
#include "platform/engine/Vector3.h"

#include <functional>
#include <optional>
#include <vector>

namespace ZarnAux {

class BetterVec3List {
public:
  using Vector3 = zarn::engine::Vector3;
  // Positive when `left` belongs after `right`.
  using CompareFunc = std::function<int(const Vector3& left, const Vector3& right)>;

  explicit BetterVec3List(int capacity = 0);

  // Direct access to the buffer, bounded by its length (not by Size()); an
  // index outside the buffer throws std::out_of_range.
  [[nodiscard]] Vector3& operator[](int i);
  [[nodiscard]] const Vector3& operator[](int i) const;

  void Add(const Vector3& item);
  // Inserts before `index` when 0 <= index < Size(); any other index appends.
  void Insert(int index, const Vector3& item);
  [[nodiscard]] bool Contains(const Vector3& item) const { return IndexOf(item) >= 0; }
  [[nodiscard]] int IndexOf(const Vector3& item) const;
  bool Remove(const Vector3& item);
  void RemoveAt(int index);
  // The last item, or the zero vector on an empty list.
  Vector3 Pop();
  // Trims the buffer to exactly Size() items and returns it; none (and the
  // buffer dropped) when the list is empty.
  [[nodiscard]] const std::optional<std::vector<Vector3>>& ToArray();
  void Clear() noexcept { size_ = 0; }
  void Release() noexcept {
    size_ = 0;
    buffer_.reset();
  }
  // Stable bubble sort of the first Size() items: only a positive comparison swaps.
  void Sort(const CompareFunc& comparer);

  [[nodiscard]] int Size() const noexcept { return size_; }
  [[nodiscard]] int BufferLength() const noexcept { return buffer_ ? static_cast<int>(buffer_->size()) : 0; }
  [[nodiscard]] bool HasBuffer() const noexcept { return buffer_.has_value(); }

  // Iteration over the items in use.
  [[nodiscard]] const Vector3* begin() const noexcept { return buffer_ ? buffer_->data() : nullptr; }
  [[nodiscard]] const Vector3* end() const noexcept { return begin() + (buffer_ ? size_ : 0); }

private:
  void AllocateMore();
  void RemoveAtUnchecked(int index);

  std::optional<std::vector<Vector3>> buffer_;  // none until first allocated
  int size_ = 0;
};

}  // namespace ZarnAux
