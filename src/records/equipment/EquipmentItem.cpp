/*
 * Translates an equipment's quality or star into the id stored in the matching list of its record.
 * Both lookups share one bounds check, which logs a warning and returns nullopt when the list has
 * no such entry, so callers must handle a missing id.
 */
#include "records/equipment/EquipmentRecords.h"

#include "platform/engine/Log.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

namespace {

std::optional<int> Entry(const std::vector<int>& list, long long index, int equipmentId, std::string_view listName,
                         std::string_view grade, int value) {
  // A negative index must be refused before the cast, which would turn it into a huge unsigned
  // number.
  if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return list[static_cast<std::size_t>(index)];
  zarn::engine::Log::Warning("equipment {}: {} {} has no entry in {} (it has {}); no bonus", equipmentId, grade, value,
                             listName, list.size());
  return std::nullopt;
}

}  // namespace

// Qualities count from 1: quality 1 reads entry 0, and quality 0 becomes -1 and finds nothing.
// Widening before the subtraction keeps the lowest int from overflowing.
std::optional<int> EquipmentItem::QualityRecordId(int quality) const {
  return Entry((*this)->QualityList, static_cast<long long>(quality) - 1, (*this)->ItemID, "QualityList", "quality",
               quality);
}

// Stars count from 0, so star 0 reads the first entry and nothing is subtracted.
std::optional<int> EquipmentItem::StarRecordId(int star) const {
  return Entry((*this)->StarList, star, (*this)->ItemID, "StarList", "star", star);
}

}  // namespace ZarnGamePlay
