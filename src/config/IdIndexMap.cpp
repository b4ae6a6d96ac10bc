/*
 * Builds the map: Reset sizes the slots, then Insert probes from an id's home slot to a free one,
 * so Reset must come first.
 */
#include "config/IdIndexMap.h"

#include <bit>

void IdIndexMap::Reset(std::size_t count) {
  size_ = 0;
  if (count == 0) {
    slots_.clear();
    slots_.shrink_to_fit();
    mask_ = 0;
    return;
  }
  // For 5 ids, bit_ceil(10) gives 16 slots and shift_ becomes 60.
  const std::size_t capacity = std::bit_ceil(count * 2);
  slots_.assign(capacity, Slot{0, -1});
  mask_ = static_cast<std::uint32_t>(capacity - 1);
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
}

bool IdIndexMap::Insert(std::int32_t id, std::int32_t row) {
  for (std::uint32_t at = Home(id);; at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    if (slot.row < 0) {
      slot = Slot{id, row};
      ++size_;
      return true;
    }
    if (slot.id == id) return false;
  }
}
