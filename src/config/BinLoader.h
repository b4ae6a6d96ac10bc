#pragma once
// The store of the binary configuration tables and the reader of their cells.
//
// A load reads every ".bbb" table file of a folder into a new store and, only
// when every file was read whole, puts it in place of the old one; then every
// `Configs` handle and column map is resolved afresh from the loaded
// descriptors (a table that no file holds gets kInvalidHandle). An appending
// load (the scripts' one) reads the folder the same way and adds its tables
// after those already held, resolving the handles and column maps of the
// tables it read. A failed load of either kind leaves the previous store,
// handles and column maps as they were.
//
// Tables stay as their raw row buffers; cells are decoded on each read. A cell
// is addressed by the table's load index (its `Configs` handle), a row (from
// GetIdIndex, or counted from 0) and a column position (a column map field).
// A table's texts, arrays and objects live in the pools of its own file.
//
// Errors: a table index, id or string id that the store does not hold throws
// TableKeyNotFound; a cell, pool entry or text range outside its data throws
// TableOutOfRange (a row of -1, or an unresolved column that still holds its
// meta id, among them); an object whose key occurs twice throws
// TableDuplicateKey. Used from the main thread only; a load must not overlap
// reads. Spans and views handed out stay valid until the next load.
#include "config/FieldOffRetInfo.h"
#include "config/StaticConfigStructures.h"
#include "config/TableErrors.h"
#include "config/TableObject.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TableStore;

class BinLoader {
public:
  using QXString = StaticConfigStructures::QXString;
  using QXPolyArray = StaticConfigStructures::QXPolyArray;
  using QXPolyArray2D = StaticConfigStructures::QXPolyArray2D;
  using QXPolyObject = StaticConfigStructures::QXPolyObject;

  BinLoader();
  ~BinLoader();
  BinLoader(const BinLoader&) = delete;
  BinLoader& operator=(const BinLoader&) = delete;

  // The process-wide store, created on first use (also when two threads ask at
  // once).
  [[nodiscard]] static BinLoader& Instance();

  // Replaces the store with the table files at the top level of the folder, in
  // name order: files whose name ends in ".bbb" (exactly, and longer than it;
  // a file named just ".bbb" is logged and skipped). Throws TableLoadError:
  // "input directory is not exsit" for a missing folder, or a message that
  // names the file that could not be read whole.
  void LoadBinaryFile(const std::string& inputDirectory);
  // The same for a list of table files, read in the order given.
  void LoadTableFiles(std::span<const std::string> files);

  // Called for each table of an appending load, in load order, with its load
  // index, its name and its descriptors (meta ids as the file has them): the
  // table is readable through the store by then, but its `Configs` handle and
  // column map still hold what they held before it.
  using TableCallback = std::function<void(int tableIndex, std::string_view tableName, std::span<const FieldOffRetInfo> columns)>;
  // Adds the folder's tables (listed as for LoadBinaryFile) to the store without
  // clearing it: they get the load indices after those already loaded and read
  // the pools of their own files; the string-id maps of `global_setting` and
  // `panel` come from their last tables, while string ids of `global_setting`
  // mapped by an earlier load keep their rows. Each new table is reported to
  // onTable (may be empty) and then gets its handle and column map; handles of
  // tables that the folder lacks keep their values. Throws TableLoadError as
  // LoadBinaryFile does, before anything is added or reported, and also when
  // called from inside an onTable of the same store. An exception from onTable
  // ends the reports; the tables are then in place with their handles, and it
  // propagates.
  void AppendBinaryFile(const std::string& inputDirectory, const TableCallback& onTable = {});

  // ---- Lookups
  [[nodiscard]] int GetIdIndex(int tableIndex, int id) const;  // -1 for an absent id
  [[nodiscard]] bool IsIdExist(int tableIndex, int id) const;
  // Row of a string id of `global_setting` or `panel`.
  [[nodiscard]] int StringIdToIndex(std::string_view id, int tableIndex) const;
  [[nodiscard]] bool IsGlobalSettingsIdExist(std::string_view id) const noexcept;
  [[nodiscard]] int GetStructureSize(int tableIndex) const;  // row size
  [[nodiscard]] int GetStartBytePos(int tableIndex, int itemIndex, int field) const;
  [[nodiscard]] std::span<const FieldOffRetInfo> GetFieldORInfo(int tableIndex) const;
  [[nodiscard]] int GetObjectCount(int tableIndex) const;  // row count
  [[nodiscard]] int GetGroupIndex(int tableIndex) const;   // the table's pool group
  // The number of tables loaded, a table's name as its file gives it, and the
  // raw bytes of a cell (its descriptor's length), for tools that inspect
  // tables without knowing them.
  [[nodiscard]] int TableCount() const noexcept;
  [[nodiscard]] std::string_view GetTableName(int tableIndex) const;
  [[nodiscard]] std::span<const std::byte> GetCellBytes(int tableIndex, int itemIndex, int field) const;

  // ---- Cell readers: row and column position
  [[nodiscard]] int GetIntField(int tableIndex, int itemIndex, int field) const;
  [[nodiscard]] float GetFloatField(int tableIndex, int itemIndex, int field) const;
  [[nodiscard]] double GetDoubleField(int tableIndex, int itemIndex, int field) const;
  [[nodiscard]] QXString GetQXStringField(int tableIndex, int itemIndex, int field) const;
  [[nodiscard]] QXPolyArray GetQXPolyArrayField(int tableIndex, int itemIndex, int field) const;
  [[nodiscard]] QXPolyArray2D GetQXPolyArray2DField(int tableIndex, int itemIndex, int field) const;
  [[nodiscard]] QXPolyObject GetQXPolyObjectField(int tableIndex, int itemIndex, int field) const;

  // ---- The same by id (an absent id throws TableKeyNotFound)
  [[nodiscard]] int GetIntFieldAsId(int tableIndex, int id, int field) const;
  [[nodiscard]] float GetFloatFieldAsId(int tableIndex, int id, int field) const;
  [[nodiscard]] double GetDoubleFieldAsId(int tableIndex, int id, int field) const;
  [[nodiscard]] QXString GetQXStringFieldAsId(int tableIndex, int id, int field) const;
  [[nodiscard]] QXPolyArray GetQXPolyArrayFieldAsId(int tableIndex, int id, int field) const;
  [[nodiscard]] QXPolyArray2D GetQXPolyArray2DFieldAsId(int tableIndex, int id, int field) const;
  [[nodiscard]] QXPolyObject GetQXPolyObjectFieldAsId(int tableIndex, int id, int field) const;

  // The `value` of the first `global_setting` row with that string id.
  [[nodiscard]] float GetGlobalSettingValueById(std::string_view id) const;

  // ---- Pool readers: a reference and the table whose pools it points into
  // Texts are returned as UTF-8; a range that splits a surrogate pair gives
  // U+FFFD for the unpaired half.
  [[nodiscard]] std::string GetString(QXString text, int tableIndex) const;
  [[nodiscard]] std::vector<int> GetIntArray1D(QXPolyArray array, int tableIndex) const;
  [[nodiscard]] std::vector<float> GetFloatArray1D(QXPolyArray array, int tableIndex) const;
  [[nodiscard]] std::vector<double> GetDoubleArray1D(QXPolyArray array, int tableIndex) const;
  // An element without a value (t below -2) is std::nullopt.
  [[nodiscard]] std::vector<std::optional<std::string>> GetStringArray1D(QXPolyArray array, int tableIndex) const;
  // Row `offset` of a two-dimensional array; an empty row past its end.
  [[nodiscard]] QXPolyArray GetPolyArray1D(QXPolyArray2D array, int offset, int tableIndex) const;
  [[nodiscard]] TableObject<int> GetIntObject(QXPolyObject object, int tableIndex) const;
  [[nodiscard]] TableObject<float> GetFloatObject(QXPolyObject object, int tableIndex) const;
  [[nodiscard]] TableObject<double> GetDoubleObject(QXPolyObject object, int tableIndex) const;
  [[nodiscard]] TableObject<std::string> GetStringObject(QXPolyObject object, int tableIndex) const;

private:
  // The tables from load index `first` on get their handles and column maps,
  // each after it was reported to onTable.
  void RegisterTables(int first, const TableCallback& onTable);
  // Throws TableLoadError when a load is reporting its tables.
  void CheckNotReporting() const;

  std::unique_ptr<TableStore> store_;
  bool reporting_ = false;  // an appending load is calling its onTable
};
