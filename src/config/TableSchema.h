#pragma once
// The schema of every known table: its name, table number, `Configs` handle and
// column map. The data lives in one definition file (TableSchema.def); the
// `...IndexMapper` classes and `Configs` are generated from it.
//
// Column maps keep their meta ids apart from the resolved positions, so every
// load resolves again from the descriptors it read: a re-downloaded table whose
// columns moved is read from the right positions.
#include "config/FieldOffRetInfo.h"

#include <span>
#include <string_view>

// The value kinds in which the readers read a column (and the script access
// converts it).
enum class CellKind {
  Int, Float, Double, String,
  IntArray1D, FloatArray1D, StringArray1D,
  IntArray2D, FloatArray2D, StringArray2D,
  StringIntObject, StringFloatObject, StringStringObject,
};

[[nodiscard]] std::string_view CellKindName(CellKind kind) noexcept;

struct ColumnSchema {
  std::string_view name;  // the column's name, as the column map's field is named
  int k = 0;              // column number: meta id = number * 100000 + 1000 + k
  CellKind kind = CellKind::Int;
  int* position = nullptr;  // the column map's static field
};

struct TableSchema {
  std::string_view name;    // "item_base"
  std::string_view mapper;  // "ItemBaseIndexMapper"
  std::string_view handleName;  // "ItemBase"
  int number = 0;           // table number T
  int* handle = nullptr;    // the `Configs` field
  int* idPosition = nullptr;  // the column map's `id` field
  std::span<const ColumnSchema> columns;

  [[nodiscard]] int IdMetaId() const noexcept { return number * 100000 + 1; }
  [[nodiscard]] int MetaId(const ColumnSchema& c) const noexcept { return number * 100000 + 1000 + c.k; }
};

// Every known table, in declaration order.
[[nodiscard]] std::span<const TableSchema> KnownTables() noexcept;
// The known table of that exact name, or nullptr.
[[nodiscard]] const TableSchema* FindKnownTable(std::string_view name) noexcept;

// Value of an unresolved handle: the table is absent from the loaded files.
inline constexpr int kInvalidHandle = -1;

// Before a load: every handle becomes kInvalidHandle and every column map field
// its meta id again (so a column that no descriptor carries stays unresolved).
void ResetAllColumnMaps() noexcept;
// Resolves the table's column map from its descriptors: each field whose meta id
// a descriptor carries becomes that descriptor's position (the first field of
// that meta id wins), and the table's handle becomes tableIndex.
void ResolveColumnMap(const TableSchema& table, std::span<const FieldOffRetInfo> descriptors, int tableIndex) noexcept;

// Whether the schema fixes the kind in which the readers read this column of a
// known table. Columns that no reader of the client reads have none; their
// `kind` is then only the default (Int), and the cell's kind comes from the
// table file itself. False for a column that is not one of KnownTables()'.
[[nodiscard]] bool IsKindFixed(const ColumnSchema& column) noexcept;
