/*
 * Gives bounds-checked access to the text pool, the float pool and the row bytes of loaded tables,
 * and joins one store to another. Bad positions end in TableOutOfRange, an unknown load index in
 * TableKeyNotFound.
 */
#include "config/TableStore.h"

#include "config/FloatText.h"
#include "config/TableErrors.h"

#include <fmt/format.h>

#include <cstdint>
#include <type_traits>

std::u16string_view TablePools::Text(int start, int length) const {
  // The signs are tested first, since a negative int would turn into a huge size. An empty range
  // at the very end of the pool is allowed.
  if (start < 0 || length < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > text.size()) {
    throw TableOutOfRange(fmt::format("text range ({}, {}) outside the text pool of {} code units", start, length, text.size()));
  }
  return std::u16string_view(text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

double TablePools::Float(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= floats.size()) {
    throw TableOutOfRange(fmt::format("float pool entry {} outside the pool of {}", index, floats.size()));
  }
  return FloatToDouble7(floats[static_cast<std::size_t>(index)]);
}

const std::byte* LoadedTable::Cell(int row, int field, int width) const {
  if (field < 0 || static_cast<std::size_t>(field) >= columns.size()) {
    throw TableOutOfRange(fmt::format("table {}: column position {} is not one of its {} columns", name, field, columns.size()));
  }
  // Computed in 64 bits so that a large row number cannot overflow. With rowSize 20 and start 8,
  // row 3 lies at 68, and a width of 4 needs 72 bytes.
  const std::int64_t at = static_cast<std::int64_t>(row) * rowSize + columns[static_cast<std::size_t>(field)].start;
  if (at < 0 || at + width > static_cast<std::int64_t>(dataSize)) {
    throw TableOutOfRange(fmt::format("table {}: cell of row {} column {} lies outside its {} bytes", name, row, field, dataSize));
  }
  return rows + at;
}

const LoadedTable& TableStore::Table(int tableIndex) const {
  if (tableIndex < 0 || static_cast<std::size_t>(tableIndex) >= tables.size()) {
    throw TableKeyNotFound(fmt::format("no table with load index {} is loaded", tableIndex));
  }
  return tables[static_cast<std::size_t>(tableIndex)];
}

void TableStore::Append(TableStore&& more) {
  static_assert(std::is_nothrow_move_constructible_v<LoadedTable> && std::is_nothrow_move_constructible_v<TablePools>,
                "the tables and pools are moved in after the last allocation");
  // Indices in `more` count from zero: with 3 tables loaded, its table 1 becomes table 4.
  const int tableBase = static_cast<int>(tables.size());
  const int groupBase = static_cast<int>(groups.size());
  // What allocates comes first, so that running out of memory changes nothing.
  StringKeyMap<GlobalSettingRow> settings;
  if (!more.globalSettingIds.empty()) {
    settings = globalSettingIds;
    // try_emplace leaves an existing id alone, so the setting loaded earlier wins.
    for (const auto& [id, at] : more.globalSettingIds) settings.try_emplace(id, GlobalSettingRow{at.table + tableBase, at.row, at.valueColumn});
  }
  // Reserving here keeps the push_backs below from allocating.
  files.reserve(files.size() + more.files.size());
  fileNames.reserve(fileNames.size() + more.fileNames.size());
  groups.reserve(groups.size() + more.groups.size());
  tables.reserve(tables.size() + more.tables.size());

  for (auto& bytes : more.files) files.push_back(std::move(bytes));
  for (auto& name : more.fileNames) fileNames.push_back(std::move(name));
  for (auto& pools : more.groups) groups.push_back(std::move(pools));
  for (auto& table : more.tables) {
    table.group += groupBase;
    tables.push_back(std::move(table));
  }
  // Swapping puts the merged map in place without copying it.
  if (!more.globalSettingIds.empty()) globalSettingIds.swap(settings);
  more = TableStore{};
}
