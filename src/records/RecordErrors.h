#pragma once
// The errors of record construction. A record that cannot be built throws one
// of these (or an error of the table store, TableErrors.h) from its
// constructor; nothing is built and the record cache keeps nothing.
#include "config/TableErrors.h"

namespace ZarnGamePlay {

// The table has no row for the id asked for. An out-of-range error, like a
// cell read outside the table, which is what it replaces: no cell of a missing
// row is ever read.
struct RecordNotFound : TableOutOfRange {
  using TableOutOfRange::TableOutOfRange;
};

// A packed cell lacks a value that its kind reads, or holds one that the record
// cannot take (a row too short, a quotient that is not a whole number, a key of
// an id map that is not a decimal integer).
struct MalformedCell : TableError {
  using TableError::TableError;
};

}  // namespace ZarnGamePlay
