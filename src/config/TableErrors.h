#pragma once
// The errors of the table store. A failed load throws TableLoadError (the
// store is then as it was before the load); a read throws TableKeyNotFound for
// a table index, id or string id that the store does not hold, TableOutOfRange
// for a cell, pool entry or text range outside its data, and TableDuplicateKey
// for an object with a key that occurs twice.
#include <stdexcept>

struct TableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct TableLoadError : TableError {
  using TableError::TableError;
};
struct TableKeyNotFound : TableError {
  using TableError::TableError;
};
struct TableOutOfRange : TableError {
  using TableError::TableError;
};
struct TableDuplicateKey : TableError {
  using TableError::TableError;
};
