#pragma once
// Test fixture: small real table files and locale texts for the records.
//
// Tables are given as known table names and rows (objects by column name; a
// column a row leaves out is a zeroed cell). Every column of the table's
// schema is written, so every record reader finds its column; columns whose
// kind the schema leaves to the files are written as int lists.
#include "platform/io/JsonFwd.h"
#include "records/StaticConfigManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace records_test {

using Json = zarn::io::Json;

// Cell values, spelled without the single-element brace ambiguity of JSON
// initializer lists.
inline Json Ints(std::vector<int> values) { return Json(std::move(values)); }
inline Json Floats(std::vector<double> values) { return Json(std::move(values)); }
inline Json Texts(std::vector<std::string> values) { return Json(std::move(values)); }
inline Json IntRows(std::vector<std::vector<int>> rows) { return Json(std::move(rows)); }
inline Json FloatRows(std::vector<std::vector<double>> rows) { return Json(std::move(rows)); }
inline Json TextLists(std::vector<std::vector<std::string>> rows) { return Json(std::move(rows)); }
// An id map cell: keys written in decimal.
inline Json IdMapCell(std::vector<std::pair<int, int>> entries) {
  Json object = Json::object();
  for (const auto& [key, value] : entries) object[std::to_string(key)] = value;
  return object;
}

// One table: its name and its rows.
struct TableRows {
  std::string name;
  Json rows;
};

// Replaces the loaded tables with these (written to one table file).
void LoadTables(const std::vector<TableRows>& tables);

// Replaces the locale texts with these key/text pairs.
void LoadTexts(const std::vector<std::pair<std::string, std::string>>& texts);

// Empties the record cache before and after each test, so no record of one
// test's tables reaches another.
class RecordTables : public ::testing::Test {
protected:
  void SetUp() override { ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData(); }
  void TearDown() override { ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData(); }

  static ZarnGamePlay::StaticConfigManager& Cache() { return ZarnGamePlay::StaticConfigManager::GetInstance(); }
};

}  // namespace records_test
