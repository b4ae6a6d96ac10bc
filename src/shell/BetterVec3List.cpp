/*
 * Keeps a list of vectors in one optional buffer whose first size_ slots are the live items. Add
 * and Insert call AllocateMore when the buffer is absent or full, and Remove and RemoveAt check
 * the index before sharing RemoveAtUnchecked. ToArray trims the buffer itself, so the next Add
 * after it has to allocate.
 */
#include "shell/BetterVec3List.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ZarnAux {

BetterVec3List::BetterVec3List(int capacity) : buffer_(std::vector<Vector3>(std::max(capacity, 0))) {}

BetterVec3List::Vector3& BetterVec3List::operator[](int i) {
  if (i < 0 || i >= BufferLength()) throw std::out_of_range("BetterVec3List index " + std::to_string(i) + " outside its buffer");
  return (*buffer_)[i];
}

const BetterVec3List::Vector3& BetterVec3List::operator[](int i) const {
  return const_cast<BetterVec3List&>(*this)[i];
}

void BetterVec3List::AllocateMore() {
  // Doubles, but never to fewer than 32 slots: 10 become 32, 40 become 80.
  const int length = buffer_ ? std::max(BufferLength() * 2, 32) : 32;
  std::vector<Vector3> grown(length);
  if (buffer_ && size_ > 0) std::copy_n(buffer_->begin(), size_, grown.begin());
  buffer_ = std::move(grown);
}

void BetterVec3List::Add(const Vector3& item) {
  if (!buffer_ || size_ == BufferLength()) AllocateMore();
  (*buffer_)[size_++] = item;
}

void BetterVec3List::Insert(int index, const Vector3& item) {
  if (!buffer_ || size_ == BufferLength()) AllocateMore();
  if (index < 0 || index >= size_) {
    Add(item);
    return;
  }
  // Source and target overlap, so the tail is moved from its last item backwards; the growth check
  // above ensures the free slot at size_.
  std::copy_backward(buffer_->begin() + index, buffer_->begin() + size_, buffer_->begin() + size_ + 1);
  (*buffer_)[index] = item;
  ++size_;
}

int BetterVec3List::IndexOf(const Vector3& item) const {
  if (!buffer_) return -1;
  for (int i = 0; i < size_; ++i) {
    if ((*buffer_)[i] == item) return i;
  }
  return -1;
}

void BetterVec3List::RemoveAtUnchecked(int index) {
  auto& b = *buffer_;
  --size_;
  b[index] = Vector3::Zero();
  // size_ is already lowered, so size_ + 1 is the old end: removing index 1 of 4 copies slots 2
  // and 3 down, then clears slot 3.
  std::copy(b.begin() + index + 1, b.begin() + size_ + 1, b.begin() + index);
  b[size_] = Vector3::Zero();
}

bool BetterVec3List::Remove(const Vector3& item) {
  const int index = IndexOf(item);
  if (index < 0) return false;
  RemoveAtUnchecked(index);
  return true;
}

void BetterVec3List::RemoveAt(int index) {
  if (index < 0 || !buffer_ || index >= size_) return;
  RemoveAtUnchecked(index);
}

BetterVec3List::Vector3 BetterVec3List::Pop() {
  if (!buffer_ || size_ == 0) return Vector3::Zero();
  --size_;
  const Vector3 item = (*buffer_)[size_];
  (*buffer_)[size_] = Vector3::Zero();
  return item;
}

const std::optional<std::vector<BetterVec3List::Vector3>>& BetterVec3List::ToArray() {
  if (size_ == 0) {
    buffer_.reset();
  } else if (size_ < BufferLength()) {
    buffer_->resize(size_);
    buffer_->shrink_to_fit();
  }
  return buffer_;
}

void BetterVec3List::Sort(const CompareFunc& comparer) {
  if (!buffer_) return;
  auto& b = *buffer_;
  const int size = size_;
  // With the first swap at i = 5, start was last set at i = 4, to 3, so the next pass begins ahead
  // of the pair (4, 5), which the swap may have put out of order.
  int start = 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = start; i < size - 1; ++i) {
      if (comparer(b[i], b[i + 1]) > 0) {
        std::swap(b[i], b[i + 1]);
        changed = true;
      } else if (!changed) {
        // Nothing before i moved in this pass: the next pass may start here.
        start = i == 0 ? 0 : i - 1;
      }
    }
  }
}

}  // namespace ZarnAux
