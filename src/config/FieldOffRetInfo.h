#pragma once
// The column descriptor of a table block: where a column's cell lies in a row,
// the table tool's value-type code, and the column's meta id.
#include <cstdint>

struct FieldOffRetInfo {
  std::int32_t start = 0;   // byte offset of the cell within a row
  std::int32_t length = 0;  // byte length of the cell
  std::int32_t ret_t = 0;   // value-type code written by the table tool; passed on, never interpreted
  std::int32_t metaId = 0;  // T * 100000 + 1 for the id column, T * 100000 + 1000 + k for column k

  friend bool operator==(const FieldOffRetInfo&, const FieldOffRetInfo&) = default;
};
