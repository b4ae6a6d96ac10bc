// The cell and pool readers on a table written by the table tool: each tag,
// each poly value kind and each out-of-range case.
#include "TableTestFolder.h"
#include "config/BinLoader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

using namespace StaticConfigStructures;

namespace {

// Column positions of the probe table.
constexpr int kId = 0, kNum = 1, kText = 2, kArr = 3, kArr2 = 4, kObj = 5;

constexpr std::string_view kProbe = R"({"tables": [{
  "name": "probe", "number": 900,
  "columns": [{"name": "id", "kind": "Int"}, {"name": "num", "k": 1, "kind": "Float"},
              {"name": "text", "k": 2, "kind": "String"}, {"name": "arr", "k": 3, "kind": "IntArray1D"},
              {"name": "arr2", "k": 4, "kind": "IntArray2D"}, {"name": "obj", "k": 5, "kind": "StringIntObject"}],
  "rows": [
    {"id": 20, "text": "abcdef", "arr": [{"t": 3, "i": 2}, -5, null, 1.5]},
    {"id": 1, "num": 1.5}, {"id": 2, "num": 7}, {"id": 3, "num": {"tag": 0, "value": 5}},
    {"id": 4, "num": {"tag": 9, "value": 5}}, {"id": 5, "num": 0.1}, {"id": 6, "num": 1.23456789},
    {"id": 7, "num": -16777217},
    {"id": 10, "text": "a\ud83d\ude00b"}, {"id": 11, "text": "c"}, {"id": 12, "text": ""},
    {"id": 30, "arr": [1, {"t": -1, "i": 3}, 7]},
    {"id": 31, "arr": [{"t": -2, "i": 4}, 0.1, 2.5]},
    {"id": 32, "arr": {"headIndex": 999, "length": 0}},
    {"id": 33, "arr": {"headIndex": 60000, "length": 2}},
    {"id": 34, "text": {"index": 2, "length": 9999}},
    {"id": 40, "arr2": [[1, 2], [], [3]]},
    {"id": 50, "obj": {"a": 1, "b": {"t": -1, "i": 0}, "c": "s"}},
    {"id": 51, "obj": [["k", 1], ["k", 2]]},
    {"id": 52, "obj": {"f": {"t": -2, "i": 4}}}
  ]}]})";

class CellReaders : public testing::Test {
protected:
  void SetUp() override {
    folder.WriteTables("probe.bbb", kProbe);
    loader.LoadBinaryFile(folder.Path());
  }
  [[nodiscard]] int Row(int id) const { return loader.GetIdIndex(0, id); }

  TableTestFolder folder;
  BinLoader loader;
};

TEST_F(CellReaders, NumberCellsByTag) {
  struct Case {
    int id;
    int asInt;
    float asFloat;
    double asDouble;
  };
  const Case cases[] = {
      {1, std::bit_cast<int>(1.5f), 1.5f, 1.5},                  // tag 2
      {2, 7, 7.0f, 7.0},                                          // tag 1
      {3, 5, 0.0f, 0.0},                                          // tag 0: no number, the int still reads
      {4, 5, 0.0f, 0.0},                                          // any other tag likewise
      {5, std::bit_cast<int>(0.1f), 0.1f, 0.1},                  // exactly the double 0.1
      {6, std::bit_cast<int>(1.23456789f), 1.23456789f, 1.234568},  // 7 significant digits
      {7, -16777217, -16777216.0f, -16777217.0},                 // int to float: nearest; to double: exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(loader.GetIntField(0, Row(c.id), kNum), c.asInt);
    EXPECT_EQ(loader.GetFloatField(0, Row(c.id), kNum), c.asFloat);
    EXPECT_EQ(loader.GetDoubleField(0, Row(c.id), kNum), c.asDouble);
    EXPECT_EQ(loader.GetIntFieldAsId(0, c.id, kNum), c.asInt);
    EXPECT_EQ(loader.GetFloatFieldAsId(0, c.id, kNum), c.asFloat);
    EXPECT_EQ(loader.GetDoubleFieldAsId(0, c.id, kNum), c.asDouble);
  }
}

TEST_F(CellReaders, TextRangesCountUtf16Units) {
  // "abcdef" is 6 units, the emoji outside the BMP 2.
  EXPECT_EQ(loader.GetQXStringFieldAsId(0, 10, kText), (QXString{6, 4}));
  EXPECT_EQ(loader.GetQXStringFieldAsId(0, 11, kText), (QXString{10, 1}));
  EXPECT_EQ(loader.GetString(loader.GetQXStringFieldAsId(0, 10, kText), 0), "a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(loader.GetString(loader.GetQXStringFieldAsId(0, 11, kText), 0), "c");
  EXPECT_EQ(loader.GetString(loader.GetQXStringFieldAsId(0, 12, kText), 0), "");
  // Half of a surrogate pair is no character of its own.
  EXPECT_EQ(loader.GetString(QXString{7, 1}, 0), "\xEF\xBF\xBD");
  EXPECT_THROW((void)loader.GetString(loader.GetQXStringFieldAsId(0, 34, kText), 0), TableOutOfRange);
  EXPECT_THROW((void)loader.GetString(QXString{-1, 1}, 0), TableOutOfRange);
}

TEST_F(CellReaders, ArraysByPolyValueKind) {
  const QXPolyArray mixed = loader.GetQXPolyArrayFieldAsId(0, 20, kArr);
  // {t 3, i 2} over "abcdef", {t -2, i -5}, {t -3}, and a float pool entry from 1.5.
  EXPECT_EQ(loader.GetStringArray1D(mixed, 0),
            (std::vector<std::optional<std::string>>{"de", "-5", std::nullopt, "1.5"}));
  // An int array takes i whatever t says: the pool index 3, not the entry.
  EXPECT_EQ(loader.GetIntArray1D(loader.GetQXPolyArrayFieldAsId(0, 30, kArr), 0), (std::vector<int>{1, 3, 7}));

  const QXPolyArray floats = loader.GetQXPolyArrayFieldAsId(0, 31, kArr);
  EXPECT_EQ(loader.GetFloatArray1D(floats, 0), (std::vector<float>{4.0f, 0.1f, 2.5f}));
  EXPECT_EQ(loader.GetDoubleArray1D(floats, 0), (std::vector<double>{4.0, 0.1, 2.5}));

  const QXPolyArray empty = loader.GetQXPolyArrayFieldAsId(0, 32, kArr);
  EXPECT_EQ(empty, (QXPolyArray{999, 0}));
  EXPECT_TRUE(loader.GetIntArray1D(empty, 0).empty());
  EXPECT_TRUE(loader.GetFloatArray1D(empty, 0).empty());
  EXPECT_TRUE(loader.GetStringArray1D(empty, 0).empty());

  const QXPolyArray outside = loader.GetQXPolyArrayFieldAsId(0, 33, kArr);
  EXPECT_THROW((void)loader.GetIntArray1D(outside, 0), TableOutOfRange);
  EXPECT_THROW((void)loader.GetDoubleArray1D(outside, 0), TableOutOfRange);
  // A float element whose pool entry does not exist.
  EXPECT_THROW((void)loader.GetFloatArray1D(loader.GetQXPolyArrayFieldAsId(0, 30, kArr), 0), TableOutOfRange);
}

TEST_F(CellReaders, TwoDimensionalArraysRowByRow) {
  const QXPolyArray2D matrix = loader.GetQXPolyArray2DFieldAsId(0, 40, kArr2);
  ASSERT_EQ(matrix.length, 3);
  std::vector<std::vector<int>> rows;
  for (int k = 0; k < matrix.length; ++k) rows.push_back(loader.GetIntArray1D(loader.GetPolyArray1D(matrix, k, 0), 0));
  EXPECT_EQ(rows, (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));
  // Past the last row, and a negative offset (compared unsigned): an empty row.
  EXPECT_EQ(loader.GetPolyArray1D(matrix, 3, 0), (QXPolyArray{0, 0}));
  EXPECT_EQ(loader.GetPolyArray1D(matrix, -1, 0), (QXPolyArray{0, 0}));
  EXPECT_TRUE(loader.GetIntArray1D(loader.GetPolyArray1D(matrix, 3, 0), 0).empty());
  EXPECT_THROW((void)loader.GetPolyArray1D(QXPolyArray2D{500, 1}, 0, 0), TableOutOfRange);
}

TEST_F(CellReaders, ObjectsByValueKind) {
  // {"a": int 1, "b": float pool entry 0 (1.5), "c": the text "s"}
  const QXPolyObject object = loader.GetQXPolyObjectFieldAsId(0, 50, kObj);
  using IntEntries = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(loader.GetIntObject(object, 0).Entries(), (IntEntries{{"a", 1}, {"b", 0}, {"c", 0}}));
  EXPECT_EQ(loader.GetFloatObject(object, 0).Entries(),
            (std::vector<std::pair<std::string, float>>{{"a", 1.0f}, {"b", 1.5f}, {"c", 1.0f}}));
  EXPECT_EQ(loader.GetDoubleObject(object, 0).Entries(),
            (std::vector<std::pair<std::string, double>>{{"a", 1.0}, {"b", 1.5}, {"c", 1.0}}));
  EXPECT_EQ(loader.GetStringObject(object, 0).Entries(),
            (std::vector<std::pair<std::string, std::string>>{{"a", ""}, {"b", ""}, {"c", "s"}}));
  ASSERT_NE(loader.GetIntObject(object, 0).Find("a"), nullptr);
  EXPECT_EQ(*loader.GetIntObject(object, 0).Find("a"), 1);

  EXPECT_EQ(*loader.GetFloatObject(loader.GetQXPolyObjectFieldAsId(0, 52, kObj), 0).Find("f"), 4.0f);
  EXPECT_THROW((void)loader.GetIntObject(loader.GetQXPolyObjectFieldAsId(0, 51, kObj), 0), TableDuplicateKey);
  EXPECT_THROW((void)loader.GetStringObject(loader.GetQXPolyObjectFieldAsId(0, 51, kObj), 0), TableDuplicateKey);
  EXPECT_THROW((void)loader.GetIntObject(QXPolyObject{700, 1}, 0), TableOutOfRange);
}

TEST_F(CellReaders, ReferenceCellsByRowAndById) {
  const int row = Row(40);
  EXPECT_EQ(loader.GetQXPolyArray2DField(0, row, kArr2), loader.GetQXPolyArray2DFieldAsId(0, 40, kArr2));
  EXPECT_EQ(loader.GetQXPolyArrayField(0, Row(20), kArr), loader.GetQXPolyArrayFieldAsId(0, 20, kArr));
  EXPECT_EQ(loader.GetQXPolyObjectField(0, Row(50), kObj), loader.GetQXPolyObjectFieldAsId(0, 50, kObj));
  EXPECT_EQ(loader.GetQXStringField(0, Row(11), kText), loader.GetQXStringFieldAsId(0, 11, kText));
}

TEST_F(CellReaders, MissingIdsTablesAndColumns) {
  EXPECT_EQ(loader.GetIdIndex(0, 404), -1);
  EXPECT_FALSE(loader.IsIdExist(0, 404));
  EXPECT_TRUE(loader.IsIdExist(0, 20));
  EXPECT_THROW((void)loader.GetIntFieldAsId(0, 404, kNum), TableKeyNotFound);
  EXPECT_THROW((void)loader.GetQXPolyObjectFieldAsId(0, 404, kObj), TableKeyNotFound);
  // The row GetIdIndex gives for an absent id lies before the buffer.
  EXPECT_THROW((void)loader.GetIntField(0, -1, kNum), TableOutOfRange);
  EXPECT_THROW((void)loader.GetIntField(0, loader.GetObjectCount(0), kNum), TableOutOfRange);
  // A column position outside the descriptors (such as an unresolved meta id).
  EXPECT_THROW((void)loader.GetIntField(0, 0, 90001003), TableOutOfRange);
  EXPECT_THROW((void)loader.GetIntField(0, 0, -1), TableOutOfRange);
  // A table index the store does not hold.
  EXPECT_THROW((void)loader.GetIntField(1, 0, kNum), TableKeyNotFound);
  EXPECT_THROW((void)loader.GetIdIndex(-1, 20), TableKeyNotFound);
  EXPECT_THROW((void)loader.GetString(QXString{0, 1}, 7), TableKeyNotFound);
}

}  // namespace
