#pragma once
// A date cell of a record as a Unix time stamp: the cell's text read as a
// wall-clock time of the server's zone ("yyyy-M-d" or "yyyy/M/d", optionally
// with "H:m" or "H:m:s"; the same formats whatever the machine's locale), minus
// the server's zone offset when the record is built. Kept in 64 bits, so dates
// after 2038 keep their value; an empty cell is none.
#include "records/RecordRow.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ZarnGamePlay {

struct RecordTime {
  std::optional<std::int64_t> seconds;  // none for an empty cell

  // The time stamp, or 0 for none (what the scripts are handed).
  [[nodiscard]] std::int64_t OrZero() const noexcept { return seconds.value_or(0); }
  friend bool operator==(const RecordTime&, const RecordTime&) = default;
};

// Reads the text cell as a date; a text that is not one throws MalformedCell
// naming the record and the column. `utcOffsetSeconds` is the server zone's
// offset east of UTC.
[[nodiscard]] RecordTime ReadTimeCell(const RecordRow& row, int column, std::string_view columnName,
                                      int utcOffsetSeconds);

}  // namespace ZarnGamePlay
