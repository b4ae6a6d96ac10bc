#pragma once
// Access to the rows of a packed list-of-lists cell (condition rows, special
// arguments, effect rows) for the derivations of records: a value that a row
// lacks throws MalformedCell naming the record, the column and the position.
#include "records/RecordErrors.h"
#include "records/RecordRow.h"

#include <fmt/format.h>

#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

// A table number taken as a whole number, truncated toward zero; a value
// outside int (or NaN) gives int's minimum rather than undefined behaviour.
[[nodiscard]] constexpr int Truncate(double value) noexcept {
  if (!(value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
        value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

template <class X> class PackedCell {
public:
  PackedCell(const RecordRow& row, std::string_view column, const std::vector<std::vector<X>>& rows) noexcept
      : row_(row), column_(column), rows_(rows) {}

  [[nodiscard]] bool Has(std::size_t k) const noexcept { return k < rows_.size(); }
  [[nodiscard]] const std::vector<X>& Row(std::size_t k) const {
    if (!Has(k)) throw MalformedCell(fmt::format("{}, {}: there is no row {}", row_.Name(), column_, k));
    return rows_[k];
  }
  // Value j of row k.
  [[nodiscard]] X At(std::size_t k, std::size_t j) const {
    const std::vector<X>& values = Row(k);
    if (j >= values.size())
      throw MalformedCell(
          fmt::format("{}, {}: row {} has no value {} (it has {})", row_.Name(), column_, k, j, values.size()));
    return values[j];
  }

private:
  const RecordRow& row_;
  std::string_view column_;
  const std::vector<std::vector<X>>& rows_;
};

}  // namespace ZarnGamePlay
