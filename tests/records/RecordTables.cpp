/*
 * Turns rows written as JSON into a real table file, loads it through the table loader and deletes
 * it, while texts are built and loaded in memory. Both loaders are process-wide instances, so
 * loaded data outlives the test that loaded it. An unknown table name or rejected texts throw,
 * which stops a test before it checks anything against wrong data.
 */
#include "RecordTables.h"

#include "TableJsonCompiler.h"
#include "config/BinLoader.h"
#include "config/RegionTextFile.h"
#include "config/RegionTextLoader.h"
#include "config/TableSchema.h"

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace records_test {

namespace {

Json Columns(const std::string& table) {
  const TableSchema* schema = FindKnownTable(table);
  if (!schema) throw std::invalid_argument("not a known table: " + table);
  Json columns = Json::array({"id"});
  for (const ColumnSchema& column : schema->columns) {
    // A bare name leaves the kind to the schema; a column without a fixed kind must state one in
    // the file.
    if (IsKindFixed(column)) columns.push_back(std::string(column.name));
    else columns.push_back(Json{{"name", std::string(column.name)}, {"kind", "IntArray1D"}});
  }
  return columns;
}

}  // namespace

void LoadTables(const std::vector<TableRows>& tables) {
  Json file{{"tables", Json::array()}};
  for (const TableRows& table : tables)
    file["tables"].push_back(Json{{"name", table.name}, {"columns", Columns(table.name)}, {"rows", table.rows}});
  // The process id keeps test programs that run side by side off each other's file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zarn_records_test_" + std::to_string(::getpid()) + ".bbb");
  CompileTableFile(file.dump(), path.string());
  const std::vector<std::string> files{path.string()};
  BinLoader::Instance().LoadTableFiles(files);
  std::filesystem::remove(path);
}

void LoadTexts(const std::vector<std::pair<std::string, std::string>>& texts) {
  RegionTextFileBuilder builder;
  for (const auto& [key, text] : texts) builder.Add(key, text);
  if (!RegionTextLoader::Instance().LoadBytes(builder.Bytes(), "test.bbb")) throw std::runtime_error("locale texts rejected");
}

}  // namespace records_test
