#pragma once
// A table's id -> row map: open addressing with linear probing over one flat
// array of (id, row) slots, at most half full, so a lookup touches one or two
// cache lines. Built once per load, read-only afterwards.
#include <cstdint>
#include <vector>

class IdIndexMap {
public:
  // Sizes the map for up to `count` ids; drops what it held.
  void Reset(std::size_t count);
  // Maps id to row unless the id is already mapped (the first row wins).
  // Returns whether it was added. Rows are >= 0.
  bool Insert(std::int32_t id, std::int32_t row);
  // The row of id, or -1.
  [[nodiscard]] std::int32_t Find(std::int32_t id) const noexcept {
    if (slots_.empty()) return -1;
    for (std::uint32_t at = Home(id);; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.row < 0) return -1;
      if (slot.id == id) return slot.row;
    }
  }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

private:
  struct Slot {
    std::int32_t id;
    std::int32_t row;  // -1: empty
  };
  [[nodiscard]] std::uint32_t Home(std::int32_t id) const noexcept {
    // Fibonacci hashing: the top bits of the product spread sequential ids.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }

  std::vector<Slot> slots_;
  std::uint32_t mask_ = 0;
  unsigned shift_ = 63;
  std::size_t size_ = 0;
};
