/*
 * Expands the definition file again and again, with ZARN_TABLE and ZARN_COLUMN given another
 * meaning each time, into constant arrays that describe the tables. The arrays are parallel: one
 * TableIndex value selects a table's column count, its offset and its record, so the inclusions
 * must yield the same order. The records are constant, but they point at the static ints of
 * Configs and of the column maps. Those ints are what ResetAllColumnMaps and ResolveColumnMap
 * write.
 */
#include "config/TableSchema.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <numeric>

namespace {

// The kind tokens of the definition file: a reader's kind, or FromFile for a
// column whose kind no reader of the client fixes.
struct DeclaredKind {
  CellKind kind;
  bool fixed;
};

namespace declared {
// Each constant bears the name of its CellKind, so the kind token of a column line can be pasted
// after declared:: as it stands. A kind that no column uses leaves its constant unused, hence
// maybe_unused.
#define ZARN_KIND(K) [[maybe_unused]] inline constexpr DeclaredKind K{CellKind::K, true};
ZARN_KIND(Int)
ZARN_KIND(Float)
ZARN_KIND(Double)
ZARN_KIND(String)
ZARN_KIND(IntArray1D)
ZARN_KIND(FloatArray1D)
ZARN_KIND(StringArray1D)
ZARN_KIND(IntArray2D)
ZARN_KIND(FloatArray2D)
ZARN_KIND(StringArray2D)
ZARN_KIND(StringIntObject)
ZARN_KIND(StringFloatObject)
ZARN_KIND(StringStringObject)
#undef ZARN_KIND
inline constexpr DeclaredKind FromFile{CellKind::Int, false};
}  // namespace declared

// Index of each table in declaration order.
enum TableIndex : std::size_t {
#define ZARN_TABLE(name, Pascal, number) kTable_##name,
#include "config/TableSchema.def"
  kTableCount
};

// Each table's columns, bound to its column map's fields.
#define ZARN_TABLE(name, Pascal, number) \
  struct Columns_##name {               \
    using Mapper = Pascal##IndexMapper; \
    static constexpr ColumnSchema kColumns[] = {
// The column name serves as text and as a member of the column map, so a column without such a
// field there does not compile.
#define ZARN_COLUMN(name, k, Kind) ColumnSchema{#name, k, declared::Kind.kind, &Mapper::name},
#define ZARN_TABLE_END() \
  };                     \
  };
#include "config/TableSchema.def"

// Takes the first argument's place, so that each table's expansion can begin with a comma.
struct ConcatStart {};

// Array references keep each length for deduction: parts of 3 and 5 columns give an array of 8.
template <std::size_t... N>
constexpr auto Concat(ConcatStart, const ColumnSchema (&... parts)[N]) {
  std::array<ColumnSchema, (N + ...)> all{};
  auto at = all.begin();
  ((at = std::copy(std::begin(parts), std::end(parts), at)), ...);
  return all;
}

// Every column of every table in one array, so that IsKindFixed can find a
// column's flag by its place.
constexpr auto kColumns = Concat(ConcatStart{}
#define ZARN_TABLE(name, Pascal, number) , Columns_##name::kColumns
#include "config/TableSchema.def"
);

// Parallel to kColumns: the flags run through the tables in the same order, and the assertion
// below compares the lengths.
constexpr bool kKindFixed[] = {
#define ZARN_COLUMN(name, k, Kind) declared::Kind.fixed,
#include "config/TableSchema.def"
};
static_assert(std::size(kKindFixed) == kColumns.size());

constexpr std::array<std::size_t, kTableCount> kColumnCounts = {
#define ZARN_TABLE(name, Pascal, number) std::size(Columns_##name::kColumns),
#include "config/TableSchema.def"
};

// Where each table's run starts in kColumns: counts of 3, 5 and 2 give the offsets 0, 3 and 8.
constexpr auto kColumnOffsets = [] {
  std::array<std::size_t, kTableCount> offsets{};
  std::exclusive_scan(kColumnCounts.begin(), kColumnCounts.end(), offsets.begin(), std::size_t{0});
  return offsets;
}();

// Views kColumns and not the table's own kColumns array, because IsKindFixed recognises a column
// by its address in the joined array.
constexpr std::span<const ColumnSchema> ColumnsOf(TableIndex t) {
  return std::span<const ColumnSchema>(kColumns).subspan(kColumnOffsets[t], kColumnCounts[t]);
}

constexpr TableSchema kTables[] = {
#define ZARN_TABLE(name, Pascal, number)                                               \
  TableSchema{#name, #Pascal "IndexMapper", #Pascal, number, &Configs::Pascal, \
              &Pascal##IndexMapper::id, ColumnsOf(kTable_##name)},
#include "config/TableSchema.def"
};
static_assert(std::size(kTables) == kTableCount);

// Table indices sorted by name, for FindKnownTable.
constexpr auto kByName = [] {
  std::array<std::size_t, kTableCount> order{};
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indices and leaves kTables in declaration order, on which TableIndex and KnownTables
  // depend.
  std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return kTables[a].name < kTables[b].name; });
  return order;
}();

}  // namespace

std::string_view CellKindName(CellKind kind) noexcept {
  switch (kind) {
    case CellKind::Int: return "Int";
    case CellKind::Float: return "Float";
    case CellKind::Double: return "Double";
    case CellKind::String: return "String";
    case CellKind::IntArray1D: return "IntArray1D";
    case CellKind::FloatArray1D: return "FloatArray1D";
    case CellKind::StringArray1D: return "StringArray1D";
    case CellKind::IntArray2D: return "IntArray2D";
    case CellKind::FloatArray2D: return "FloatArray2D";
    case CellKind::StringArray2D: return "StringArray2D";
    case CellKind::StringIntObject: return "StringIntObject";
    case CellKind::StringFloatObject: return "StringFloatObject";
    case CellKind::StringStringObject: return "StringStringObject";
  }
  return "Unknown";
}

std::span<const TableSchema> KnownTables() noexcept { return kTables; }

const TableSchema* FindKnownTable(std::string_view name) noexcept {
  const auto it = std::lower_bound(kByName.begin(), kByName.end(), name,
                                   [](std::size_t t, std::string_view n) { return kTables[t].name < n; });
  // lower_bound stops at the first name not less than the one asked for, so equality still has to
  // be tested.
  return it != kByName.end() && kTables[*it].name == name ? &kTables[*it] : nullptr;
}

// The argument must be the schema's own element: a copy with equal contents lies at another
// address and gives false.
bool IsKindFixed(const ColumnSchema& column) noexcept {
  const ColumnSchema* first = kColumns.data();
  const ColumnSchema* last = first + kColumns.size();
  // std::less orders unrelated pointers too, so any column may be asked about.
  if (std::less<>{}(&column, first) || !std::less<>{}(&column, last)) return false;
  return kKindFixed[&column - first];
}

void ResetAllColumnMaps() noexcept {
  for (const TableSchema& table : kTables) {
    *table.handle = kInvalidHandle;
    *table.idPosition = table.IdMetaId();
    // For table number 12, the column with k 3 gets 1201003, and the id field above gets 1200001.
    for (const ColumnSchema& column : table.columns) *column.position = table.MetaId(column);
  }
}

void ResolveColumnMap(const TableSchema& table, std::span<const FieldOffRetInfo> descriptors, int tableIndex) noexcept {
  // Meta ids are unique within a table, so each field takes the first
  // descriptor carrying its meta id, or stays at its meta id when none does.
  const auto positionOf = [descriptors](int metaId) {
    const auto it = std::find_if(descriptors.begin(), descriptors.end(),
                                 [metaId](const FieldOffRetInfo& d) { return d.metaId == metaId; });
    // With descriptors carrying the meta ids 1200001 and 1201003, in that order, meta id 1201003
    // resolves to position 1.
    return it == descriptors.end() ? metaId : static_cast<int>(it - descriptors.begin());
  };
  *table.idPosition = positionOf(table.IdMetaId());
  for (const ColumnSchema& column : table.columns) *column.position = positionOf(table.MetaId(column));
  *table.handle = tableIndex;
}

// Init passes the table's current handle back as the index, so it renews the positions and leaves
// the handle's value as it was.
#define ZARN_TABLE(name, Pascal, number)                                                  \
  void Pascal##IndexMapper::Init(std::span<const FieldOffRetInfo> descriptors) noexcept { \
    ResolveColumnMap(kTables[kTable_##name], descriptors, Configs::Pascal);               \
  }
#include "config/TableSchema.def"
