#pragma once
// Reading the elements of an effect row: element i as a double, truncated
// toward zero to an int, or as a float; 0 past the row's end (and, for the
// int, outside the int range), so a short or malformed row reads as zeros.
#include "records/buffs/BuffItem.h"

#include <cmath>

namespace ZarnGamePlay {

[[nodiscard]] inline double RowValue(const EffectRow& row, std::size_t i) noexcept { return i < row.size() ? row[i] : 0.0; }

[[nodiscard]] inline int RowInt(const EffectRow& row, std::size_t i) noexcept {
  const double v = std::trunc(RowValue(row, i));
  return std::isfinite(v) && std::abs(v) < 2.0e9 ? static_cast<int>(v) : 0;
}

[[nodiscard]] inline float RowFloat(const EffectRow& row, std::size_t i) noexcept {
  return static_cast<float>(RowValue(row, i));
}

}  // namespace ZarnGamePlay
