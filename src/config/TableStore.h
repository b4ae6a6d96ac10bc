#pragma once
// What the loads hold: the tables in load order, the pools of each table file
// read (one pool group per file), the bytes of the files, into which the row
// buffers point, and the string ids of `global_setting` and `panel`.
//
// A table's pools are those of its own file: a file that is not read (another
// kind of file in the folder) takes no pool group, so it cannot shift later
// tables onto another file's pools, and the files of an appended load take the
// groups after those already held.
#include "config/FieldOffRetInfo.h"
#include "config/IdIndexMap.h"
#include "config/StaticConfigStructures.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TablePools {
  std::u16string text;
  // The float32 records. Each is read as the double of its 7-digit text,
  // converted on each read, which costs less than converting every entry of
  // every file at load time.
  std::vector<float> floats;
  std::vector<StaticConfigStructures::QXPolyValue> polyValues;
  std::vector<StaticConfigStructures::QXPolyArray> arrays1d;
  std::vector<StaticConfigStructures::QXPolyKVPair> kvPairs;

  // The text range, or TableOutOfRange.
  [[nodiscard]] std::u16string_view Text(int start, int length) const;
  // Float pool entry index as a double, or TableOutOfRange.
  [[nodiscard]] double Float(int index) const;
};

struct StringHash {
  using is_transparent = void;
  [[nodiscard]] std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V> using StringKeyMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;
using StringIdMap = StringKeyMap<int>;

// Where a string id of `global_setting` was first found: the table (its load
// index), the row, and the position of that table's `value` column (-1 when it
// has none). Keeping the table with the row lets an id that an earlier load
// mapped be read from the table it was found in.
struct GlobalSettingRow {
  int table = -1;
  int row = 0;
  int valueColumn = -1;
};

struct LoadedTable {
  std::string name;
  std::vector<FieldOffRetInfo> columns;
  const std::byte* rows = nullptr;  // dataSize bytes inside the file's buffer
  std::size_t dataSize = 0;
  int rowSize = 0;
  int rowCount = 0;
  int group = 0;  // index of the file's pools in TableStore::groups
  IdIndexMap ids;
  std::optional<StringIdMap> stringIds;  // global_setting and panel only

  // The first byte of a cell `width` bytes wide, or TableOutOfRange when the
  // column is not in the table or the cell does not lie inside the row buffer.
  [[nodiscard]] const std::byte* Cell(int row, int field, int width) const;
};

struct TableStore {
  // One entry per file read, in reading order; a table's group indexes them.
  std::vector<std::unique_ptr<std::byte[]>> files;
  std::vector<std::string> fileNames;
  std::vector<TablePools> groups;
  std::vector<LoadedTable> tables;
  StringKeyMap<GlobalSettingRow> globalSettingIds;  // string id -> its first row

  // The table of that load index, or TableKeyNotFound.
  [[nodiscard]] const LoadedTable& Table(int tableIndex) const;
  // The pools of that table's file.
  [[nodiscard]] const TablePools& Pools(int tableIndex) const { return groups[static_cast<std::size_t>(Table(tableIndex).group)]; }

  // Adds a store read on its own (its load indices and pool groups counted
  // from 0) after what this one holds: its tables get the next load indices and
  // read their own files' pools; string ids of `global_setting` that this store
  // already maps keep their rows, the others are added. Either all of it is
  // added or, when memory runs out, nothing. `more` is left empty.
  void Append(TableStore&& more);
};
