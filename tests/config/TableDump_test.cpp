// What `bbbtool dump` prints: known tables by their column kinds, unknown
// tables as descriptors and raw cells.
#include "TableDump.h"
#include "TableTestFolder.h"
#include "config/BinLoader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each test dumps from the same three tables, compiled from JSON and loaded anew in SetUp. The
// path of BagPanel is given as a raw index and length that cannot be resolved to a text, to show
// what a bad cell does to its row.
class TableDumpTest : public testing::Test {
protected:
  void SetUp() override {
    folder.WriteTables("tables.bbb", R"({"tables": [
      {"name": "panel",
       "columns": ["id", {"name": "desc", "kind": "String"}, "path", {"name": "codeId", "kind": "Int"},
                   {"name": "extra", "metaId": 3801099, "kind": "IntArray1D"}, "isLua"],
       "rows": [["LoginPanel", "login", "UI/Login", 7, [1, 2], 1],
                ["BagPanel", "bag", {"index": 500, "length": 3}, 8, [], 0]]},
      {"name": "skill_condition", "columns": ["id", "targetType", "conditionValue", "chance"],
       "rows": [[5, [[1, 2], []], 0.1, 1.23456789]]},
      {"name": "mystery", "columns": [{"name": "id", "kind": "Int", "metaId": 77}, {"name": "x", "kind": "String", "metaId": 78}],
       "rows": [[258, "q"]]}]})");
    loader.LoadBinaryFile(folder.Path());
  }

  // DumpTables returns the number of rows, which can be smaller than the number of lines, because
  // lines describing a table are not counted.
  std::vector<std::string> Dump(DumpOptions options, int expectedRows) {
    std::ostringstream out;
    EXPECT_EQ(DumpTables(loader, options, out), expectedRows);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TableTestFolder folder;
  BinLoader loader;
};

TEST_F(TableDumpTest, KnownTableRowsAreKeyedByColumnNameAndDecodedByKind) {
  const auto lines = Dump({.table = "panel", .id = {}}, 2);
  ASSERT_EQ(lines.size(), 2u);
  // desc and codeId have no fixed kind: read by their cell width. The column
  // the schema does not name is keyed by its meta id.
  EXPECT_EQ(lines[0],
            R"({"id":"LoginPanel","desc":"login","path":"UI/Login","isLua":1,"codeId":7,"#3801099":{"headIndex":0,"length":2}})");
  // The unresolvable cell becomes an error object in place of its value, and the row is still
  // printed and counted.
  EXPECT_NE(lines[1].find(R"("path":{"error":)"), std::string::npos) << lines[1];
}

TEST_F(TableDumpTest, NumbersAndArraysByTheirKinds) {
  const auto lines = Dump({.table = "skill_condition", .id = "5"}, 1);
  ASSERT_EQ(lines.size(), 1u);
  // The inner empty array is kept. The chance 1.23456789 is shortened to 1.234568, while 0.1
  // prints without float noise.
  EXPECT_EQ(lines[0], R"({"id":5,"targetType":[[1,2],[]],"conditionValue":0.1,"chance":1.234568})");
}

TEST_F(TableDumpTest, StringIdsAndMissingIds) {
  const auto lines = Dump({.table = "panel", .id = "BagPanel"}, 1);
  ASSERT_EQ(lines.size(), 1u);
  // rfind from position 0 tests only the start of the line.
  EXPECT_EQ(lines[0].rfind(R"({"id":"BagPanel")", 0), 0u);
  EXPECT_TRUE(Dump({.table = "panel", .id = "Nope"}, 0).empty());
  EXPECT_TRUE(Dump({.table = "skill_condition", .id = "6"}, 0).empty());
  // The whole id must be a number: reading just the leading digits of "5x" would wrongly find row
  // 5.
  EXPECT_TRUE(Dump({.table = "skill_condition", .id = "5x"}, 0).empty());
}

TEST_F(TableDumpTest, UnknownTablesGiveDescriptorsAndRawCells) {
  const auto lines = Dump({.table = "mystery", .id = {}}, 1);
  // One line for the descriptors and one for the single row.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], R"({"table":"mystery","index":2,"group":0,"rowCount":1,"rowSize":14,"descriptors":)"
                      R"([{"start":0,"length":6,"ret_t":0,"metaId":77},{"start":6,"length":8,"ret_t":2,"metaId":78}]})");
  // The last four bytes, 02 01 00 00, are the id 258 (0x0102) in little-endian order.
  EXPECT_EQ(lines[1].substr(0, 19), R"({"0":"010002010000")");
}

TEST_F(TableDumpTest, EveryTableAfterALineNamingIt) {
  const auto lines = Dump({}, 4);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], R"({"table":"panel","index":0,"group":0,"rowCount":2,"rowSize":40})");
  EXPECT_EQ(lines[3].rfind(R"({"table":"skill_condition")", 0), 0u);
}

}  // namespace
