#pragma once
// Attribute maps of the records: keys are attribute indices in decimal text.
#include "config/TableObject.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

// The decimal integer of a whole key text; none for anything else.
[[nodiscard]] std::optional<int> DecimalKey(std::string_view key) noexcept;

// Adds value x times of every entry to the array at its index; keys that are no
// attribute index are logged and skipped.
void AddAttributeMap(std::vector<float>& array, const TableObject<float>& map, float times = 1.0f);

}  // namespace ZarnGamePlay
