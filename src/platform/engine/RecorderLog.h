#pragma once
// The bounded log of a presentation recorder: the newest `capacity` entries,
// oldest first, and a count of everything ever recorded, so that a test can
// read what was shown without the log growing through a long battle.
#include <cstddef>
#include <vector>

namespace zarn::engine {

template <class Entry>
class RecorderLog {
public:
  static constexpr std::size_t kDefaultCapacity = 256;

  explicit RecorderLog(std::size_t capacity = kDefaultCapacity) : capacity_(capacity == 0 ? 1 : capacity) {}

  void Record(Entry entry) {
    if (ring_.size() < capacity_) {
      ring_.push_back(std::move(entry));
    } else {
      ring_[head_] = std::move(entry);
      head_ = (head_ + 1) % capacity_;
    }
    ++total_;
  }

  // The newest entry, or null before the first.
  [[nodiscard]] const Entry* Last() const noexcept {
    if (ring_.empty()) return nullptr;
    return &ring_[(head_ + ring_.size() - 1) % ring_.size()];
  }
  // The kept entries, oldest first.
  [[nodiscard]] std::vector<Entry> Entries() const {
    std::vector<Entry> out;
    out.reserve(ring_.size());
    for (std::size_t i = 0; i < ring_.size(); ++i) out.push_back(ring_[(head_ + i) % ring_.size()]);
    return out;
  }
  [[nodiscard]] std::size_t Size() const noexcept { return ring_.size(); }
  [[nodiscard]] std::size_t TotalRecorded() const noexcept { return total_; }
  [[nodiscard]] std::size_t Capacity() const noexcept { return capacity_; }
  void Clear() noexcept {
    ring_.clear();
    head_ = 0;
    total_ = 0;
  }

private:
  std::size_t capacity_;
  std::vector<Entry> ring_;
  std::size_t head_ = 0;  // oldest entry once the ring is full
  std::size_t total_ = 0;
};

}  // namespace zarn::engine
