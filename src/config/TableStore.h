#pragma once
// What one load holds: the tables in load order, the pools of each table file
// read (one pool group per file), the bytes of the files, into which the row
// buffers point, and the string ids of `global_setting` and `panel`.
//
// A table's pools are those of its own file: a file that is not read (another
// kind of file in the folder) takes no pool group, so it cannot shift later
// tables onto another file's pools.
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
using StringIdMap = std::unordered_map<std::string, int, StringHash, std::equal_to<>>;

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
  StringIdMap globalSettingIds;   // string id -> first row of global_setting
  int globalSettingTable = -1;    // load index of global_setting, or -1
  int globalSettingValue = -1;    // position of its `value` column, or -1

  // The table of that load index, or TableKeyNotFound.
  [[nodiscard]] const LoadedTable& Table(int tableIndex) const;
  // The pools of that table's file.
  [[nodiscard]] const TablePools& Pools(int tableIndex) const { return groups[static_cast<std::size_t>(Table(tableIndex).group)]; }
};
