#pragma once
// A temporary table folder for one test: table files written from JSON
// descriptions (through the table tool's compiler) or from raw bytes.
#include "TableJsonCompiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

// The two tables the load reads by string id, with two rows each.
inline constexpr std::string_view kClientTables = R"({"tables": [
  {"name": "global_setting",
   "columns": ["id", "value"],
   "rows": [["battleSpeed", 1.5], ["maxLevel", 80]]},
  {"name": "panel",
   "columns": ["id", "path", "isLua"],
   "rows": [["LoginPanel", "UI/Login", 1], ["BagPanel", "UI/Bag", 0]]}]})";

class TableTestFolder {
public:
  TableTestFolder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("zarn_tables_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TableTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TableTestFolder(const TableTestFolder&) = delete;
  TableTestFolder& operator=(const TableTestFolder&) = delete;

  [[nodiscard]] std::string Path() const { return path_.string(); }
  [[nodiscard]] std::string File(std::string_view name) const { return (path_ / name).string(); }

  // Writes a file of the folder; returns its path.
  std::string WriteBytes(std::string_view name, std::string_view bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return File(name);
  }
  // Compiles a JSON description into a table file of the folder.
  std::string WriteTables(std::string_view name, std::string_view json) const {
    return WriteBytes(name, CompileTableFile(json));
  }

private:
  std::filesystem::path path_;
};
