/*
 * Turns table files on disk into the store that the lookups read. A load passes through three
 * steps: list or take the paths, read them into a separate store, then swap that store in or
 * append it. Column maps are resolved last, because they need the final load indices. An error
 * while listing or reading is thrown before the current store is touched. The reporting flag ties
 * the steps together, keeping a callback from starting a second load on the store it is being
 * shown.
 */
#include "config/BinLoader.h"

#include "config/TableFileReader.h"
#include "config/TableSchema.h"
#include "config/TableStore.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;
using zarn::engine::Log;

namespace {

constexpr std::string_view kTableExtension = ".bbb";

// The whole file in one read.
void ReadTableFile(TableStore& store, const std::string& path) {
  // Opening at the end makes tellg() give the file size, so the buffer can be allocated once
  // before seeking back to the start.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw TableLoadError(fmt::format("table file \"{}\": cannot be opened", path));
  const std::streamoff size = in.tellg();
  if (size < 0) throw TableLoadError(fmt::format("table file \"{}\": cannot be read", path));
  auto bytes = std::make_unique_for_overwrite<std::byte[]>(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.get()), size);
  // Catches a file that yields fewer bytes than measured. An empty file passes, since 0 equals 0,
  // and goes on to AppendTableFile.
  if (in.gcount() != size) throw TableLoadError(fmt::format("table file \"{}\": cannot be read whole", path));
  AppendTableFile(store, std::move(bytes), static_cast<std::size_t>(size), path);
}

// The table files of the folder, in name order so that every load of the same
// folder gives the same load indices.
std::vector<std::string> ListTableFiles(const std::string& folder) {
  std::vector<fs::path> names;
  std::error_code error;
  // The error_code forms keep a listing failure from escaping as a filesystem_error, which the
  // handlers for TableLoadError would miss. A failure midway ends the loop, and the partial list
  // is dropped below.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // A separate code for each entry: one whose type cannot be read is skipped without ending the
    // listing.
    std::error_code typeError;
    if (it->is_regular_file(typeError)) names.push_back(it->path().filename());
  }
  if (error) throw TableLoadError(fmt::format("input directory \"{}\" cannot be listed: {}", folder, error.message()));
  // The order is by characters, not by number: "a10.bbb" comes before "a2.bbb" and so gets the
  // lower load indices.
  std::sort(names.begin(), names.end());
  std::vector<std::string> files;
  for (const fs::path& name : names) {
    const std::string text = name.string();
    if (!text.ends_with(kTableExtension)) continue;
    const std::string path = (fs::path(folder) / name).string();
    if (text.size() == kTableExtension.size()) {
      Log::Warning("----filePath error : {}", path);
      continue;
    }
    files.push_back(path);
  }
  return files;
}

// The folder's table files. Throws TableLoadError (logged) for a missing
// folder or one that cannot be listed.
std::vector<std::string> TableFilesOf(const std::string& inputDirectory) {
  std::error_code error;
  // Also false for a plain file or a path that cannot be examined, so these get the same message
  // as a missing folder.
  if (!fs::is_directory(inputDirectory, error)) {
    Log::Error("the table folder \"{}\" does not exist", inputDirectory);
    throw TableLoadError("input directory is not exsit");
  }
  try {
    return ListTableFiles(inputDirectory);
  } catch (const TableLoadError& e) {
    Log::Error("{}", e.what());
    throw;
  }
}

// The files read into a store of their own, with its string ids. Throws
// TableLoadError (logged).
TableStore ReadTables(std::span<const std::string> files) {
  // Files accumulate in this local store, so if the third of five fails, the first two vanish with
  // it.
  TableStore store;
  try {
    for (const std::string& path : files) ReadTableFile(store, path);
    // Runs once after the last file, when all the tables it may draw on are present.
    BuildStringIds(store);
  } catch (const TableLoadError& e) {
    Log::Error("table load failed, the tables stay as they were: {}", e.what());
    throw;
  }
  return store;
}

}  // namespace

// Starting with an empty store keeps store_ non-null, so lookups made before a load need no null
// check.
BinLoader::BinLoader() : store_(std::make_unique<TableStore>()) {}
// Defined here because unique_ptr needs the complete TableStore to delete it, and the header only
// declares that type.
BinLoader::~BinLoader() = default;

BinLoader& BinLoader::Instance() {
  static BinLoader instance;
  return instance;
}

void BinLoader::LoadBinaryFile(const std::string& inputDirectory) {
  LoadTableFiles(TableFilesOf(inputDirectory));
}

void BinLoader::LoadTableFiles(std::span<const std::string> files) {
  CheckNotReporting();
  // ReadTables finishes before the assignment, so a throw leaves the old store in place. The
  // assignment destroys the old store and with it whatever its views pointed to.
  store_ = std::make_unique<TableStore>(ReadTables(files));
  // Must come before registration, which only touches tables that were loaded; otherwise tables
  // absent from the new store would keep stale indices.
  ResetAllColumnMaps();
  RegisterTables(0, {});
  Log::Message("loaded {} tables from {} table files", store_->tables.size(), files.size());
}

void BinLoader::AppendBinaryFile(const std::string& inputDirectory, const TableCallback& onTable) {
  CheckNotReporting();
  const std::vector<std::string> files = TableFilesOf(inputDirectory);
  TableStore more = ReadTables(files);
  // Taken before the append, this is the load index of the first new table: with 40 tables held
  // and 3 read, registration covers 40 to 42.
  const int first = TableCount();
  store_->Append(std::move(more));
  Log::Message("appended {} tables from {} table files, {} tables in all", TableCount() - first, files.size(), TableCount());
  RegisterTables(first, onTable);
}

void BinLoader::RegisterTables(int first, const TableCallback& onTable) {
  // Keeps the first callback exception until the loop ends. If the callback throws at table 41 of
  // 40 to 42, table 42 is not reported, yet all three still get their column maps.
  std::exception_ptr failure;
  for (int t = first; t < TableCount(); ++t) {
    const LoadedTable& table = store_->tables[static_cast<std::size_t>(t)];
    if (onTable && !failure) {
      // No load may replace or grow the store while the callback holds its views.
      reporting_ = true;
      try {
        onTable(t, table.name, table.columns);
      } catch (...) {
        failure = std::current_exception();
      }
      // Reached after a throw too, because the handler above catches everything; a flag left set
      // would make later loads refuse to start.
      reporting_ = false;
    }
    // A table without a known schema stays in the store and can be read by its load index.
    if (const TableSchema* schema = FindKnownTable(table.name)) ResolveColumnMap(*schema, table.columns, t);
  }
  if (failure) std::rethrow_exception(failure);
}

void BinLoader::CheckNotReporting() const {
  if (!reporting_) return;
  Log::Error("a table load cannot start while another load reports its tables");
  throw TableLoadError("a table load cannot start while another load reports its tables");
}

int BinLoader::TableCount() const noexcept { return static_cast<int>(store_->tables.size()); }

std::string_view BinLoader::GetTableName(int tableIndex) const { return store_->Table(tableIndex).name; }

std::span<const std::byte> BinLoader::GetCellBytes(int tableIndex, int itemIndex, int field) const {
  const LoadedTable& table = store_->Table(tableIndex);
  (void)table.Cell(itemIndex, field, 0);  // checks the column position
  // The zero-width Cell call above must come first, as this subscript has no check of its own. The
  // second Cell call then checks the cell at its full length.
  const int length = table.columns[static_cast<std::size_t>(field)].length;
  return {table.Cell(itemIndex, field, length), static_cast<std::size_t>(length)};
}

int BinLoader::GetIdIndex(int tableIndex, int id) const { return store_->Table(tableIndex).ids.Find(id); }

bool BinLoader::IsIdExist(int tableIndex, int id) const { return GetIdIndex(tableIndex, id) >= 0; }

int BinLoader::StringIdToIndex(std::string_view id, int tableIndex) const {
  const LoadedTable& table = store_->Table(tableIndex);
  // Only some tables carry a string-id map; asking another one throws the same type as an unknown
  // id.
  if (!table.stringIds) throw TableKeyNotFound(fmt::format("table {} has no string ids", table.name));
  const auto it = table.stringIds->find(id);
  if (it == table.stringIds->end()) throw TableKeyNotFound(fmt::format("table {} has no string id \"{}\"", table.name, id));
  return it->second;
}

bool BinLoader::IsGlobalSettingsIdExist(std::string_view id) const noexcept {
  return store_->globalSettingIds.find(id) != store_->globalSettingIds.end();
}

int BinLoader::GetStructureSize(int tableIndex) const { return store_->Table(tableIndex).rowSize; }

int BinLoader::GetStartBytePos(int tableIndex, int itemIndex, int field) const {
  const LoadedTable& table = store_->Table(tableIndex);
  if (field < 0 || static_cast<std::size_t>(field) >= table.columns.size()) {
    throw TableOutOfRange(fmt::format("table {}: column position {} is not one of its {} columns", table.name, field,
                                      table.columns.size()));
  }
  // For a column starting at 6 in rows of 20 bytes, row 3 gives 6 + 3 * 20 = 66. The row must be
  // valid already, since only the column position is checked here.
  return static_cast<int>(table.columns[static_cast<std::size_t>(field)].start + static_cast<std::int64_t>(itemIndex) * table.rowSize);
}

std::span<const FieldOffRetInfo> BinLoader::GetFieldORInfo(int tableIndex) const { return store_->Table(tableIndex).columns; }

int BinLoader::GetObjectCount(int tableIndex) const { return store_->Table(tableIndex).rowCount; }

int BinLoader::GetGroupIndex(int tableIndex) const { return store_->Table(tableIndex).group; }
