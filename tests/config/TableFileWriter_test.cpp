// The table tool writes the file layout byte for byte: blocks, descriptors,
// cells and the five pools, compared with files assembled by hand.
#include "TableFileWriter.h"
#include "TableJsonCompiler.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// name length, name, column count, descriptors, data size, data
Bytes EmptyPoolsByHand() {
  Bytes out;
  for (std::string name : {"float", "polyvalue", "array1d", "kvpair", "text"}) {
    // The name length is a 32-bit little-endian number. One byte and three zeros are enough
    // because the five names are shorter than 256 characters: "text" gives 4, 0, 0, 0.
    out.insert(out.end(), {static_cast<unsigned char>(name.size()), 0, 0, 0});
    out.insert(out.end(), name.begin(), name.end());
    // An empty pool has no descriptors, so its column count and data size stand side by side as
    // two 32-bit zeros.
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0});
  }
  return out;
}

TEST(TableFileWriter, WritesTablesThenTheFivePools) {
  TableFileWriter writer;
  // Start 0, length 6, script kind 0 and meta id 123, expected below as four 32-bit numbers. The
  // length is the width of an int cell: a 16-bit tag 1, then the 32-bit value 7.
  const FieldOffRetInfo columns[] = {{0, 6, 0, 123}};
  writer.AddTable("t", columns, TableFileWriter::IntCell(7));
  Bytes expected = {1, 0, 0, 0, 't', 1, 0, 0, 0,
                    0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 123, 0, 0, 0,
                    6, 0, 0, 0, 1, 0, 7, 0, 0, 0};
  const Bytes pools = EmptyPoolsByHand();
  expected.insert(expected.end(), pools.begin(), pools.end());
  EXPECT_EQ(Of(writer.Bytes()), expected);
}

TEST(TableFileWriter, CompilesJsonIntoCellsAndPools) {
  // The emoji makes text positions differ from byte positions: the first text is 3 UTF-16 units
  // but 5 UTF-8 bytes, so "b" starts at unit 3. The meta ids of probe follow from its number: 900
  // * 100000 + 1 for id, 900 * 100000 + 1000 + 4 for v.
  const std::string bytes = CompileTableFile(R"({"tables": [
    {"name": "global_setting", "columns": ["id", "value"], "rows": [["a\ud83d\ude00", 1.5], ["b", 2]]},
    {"name": "probe", "number": 900, "columns": [{"name": "id", "kind": "Int"}, {"name": "v", "k": 4, "kind": "FloatArray1D"}],
     "rows": [[-1, [0.5, 3]]]}]})");
  // Each data size is row width times row count: (8 + 6) * 2 = 28 and (6 + 4) * 1 = 10. The first
  // half of a poly value tells its type, -1 for an index into the float pool and -2 for an int
  // held in place, so 0.5 becomes {-1, 0} and 3 becomes {-2, 3}.
  const Bytes expected = {
      // global_setting: id (String, 8 bytes, script kind 2, meta id 1100001), value (Float, 6 bytes, 1, 1101001)
      14, 0, 0, 0, 'g', 'l', 'o', 'b', 'a', 'l', '_', 's', 'e', 't', 't', 'i', 'n', 'g', 2, 0, 0, 0,
      0, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 0xE1, 0xC8, 0x10, 0,
      8, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0xC9, 0xCC, 0x10, 0,
      28, 0, 0, 0,
      0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0xC0, 0x3F,  // "a😀" at 0, 3 units; tag 2, 1.5f
      3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0,        // "b" at 3; the integer 2 with tag 1
      // probe: id (Int, meta id 90000001), v (4-byte reference, script kind 6, 90001004)
      5, 0, 0, 0, 'p', 'r', 'o', 'b', 'e', 2, 0, 0, 0,
      0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x4A, 0x5D, 0x05,
      6, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0, 0x6C, 0x4E, 0x5D, 0x05,
      10, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 2, 0,
      // pools: one float, two poly values (float entry 0, int 3), no rows, no entries, the text
      5, 0, 0, 0, 'f', 'l', 'o', 'a', 't', 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0x3F,
      9, 0, 0, 0, 'p', 'o', 'l', 'y', 'v', 'a', 'l', 'u', 'e', 0, 0, 0, 0, 16, 0, 0, 0,
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0,
      7, 0, 0, 0, 'a', 'r', 'r', 'a', 'y', '1', 'd', 0, 0, 0, 0, 0, 0, 0, 0,
      6, 0, 0, 0, 'k', 'v', 'p', 'a', 'i', 'r', 0, 0, 0, 0, 0, 0, 0, 0,
      4, 0, 0, 0, 't', 'e', 'x', 't', 0, 0, 0, 0, 6, 0, 0, 0, 'a', 0xF0, 0x9F, 0x98, 0x80, 'b',
  };
  EXPECT_EQ(Of(bytes), expected);
}

TEST(TableFileWriter, DescriptionErrorsNameWhereTheyAre) {
  // A bare column name is enough where the schema fixes the kind, as for path of panel; nope is
  // not in that schema, so it has to state one. 4294967296 is 2 to the power of 32, one past the
  // largest unsigned 32-bit value.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"tables": [{"name": "x", "columns": [{"name": "id", "kind": "Int"}]}]})", "table x: column id needs a \"metaId\""},
      {R"({"tables": [{"name": "x", "number": 1, "columns": [{"name": "id", "kind": "Int"}], "rows": [["a"]]}]})",
       "table x: row 0, column id: must be an integer"},
      {R"({"tables": [{"name": "panel", "columns": ["id", "path"], "rows": [["a", 5]]}]})", "row 0, column path: must be a text"},
      {R"({"tables": [{"name": "panel", "columns": ["id", "nope"]}]})", "column nope needs a \"kind\""},
      {R"({"tables": [{"name": "panel", "columns": [{"name": "id", "kind": "Vector"}]}]})", "unknown kind \"Vector\""},
      {R"({"tables": [{"name": "panel", "columns": ["id"], "rows": [{"id": "a", "path": "b"}]}]})", "\"path\", which is not a column"},
      {R"({"tables": [{"name": "panel", "columns": ["id"], "rows": [["a", "b"]]}]})", "row 0 has 2 values for 1 columns"},
      {R"({"tables": [{"name": "x", "number": 1, "columns": [{"name": "id", "kind": "Int"}], "rows": [[4294967296]]}]})",
       "does not fit 32 bits"},
      {R"({"tables": [{"name": "x"}]})", "table x: needs a non-empty \"columns\" array"},
      {R"({"tables": 3})", "needs a \"tables\" array"},
      {R"({"tables": [)", "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      (void)CompileTableFile(c.json);
      ADD_FAILURE() << "compiled";
    } catch (const std::runtime_error& e) {
      // The message may say more before and after the expected part. An exception of another type
      // is not caught here, and gtest reports it as a failure.
      EXPECT_NE(std::string_view(e.what()).find(c.message), std::string_view::npos) << e.what();
    }
  }
}

TEST(TableFileWriter, ArrayPoolsStopAtSixteenBitReferences) {
  TableFileWriter writer;
  // 65535 is the largest length a 16-bit reference can hold; this one array fills pool entries 0
  // to 65534.
  const std::vector<TableFileWriter::QXPolyValue> many(0xFFFF, {-2, 1});
  EXPECT_EQ(writer.AddPolyValues(many).length, 0xFFFF);
  const TableFileWriter::QXPolyValue one[] = {{-2, 1}};
  // Index 65535 is the last one a 16-bit head can name. The pool then holds 65536 values, so the
  // next array would need head 65536 and is refused instead of wrapping round to 0.
  EXPECT_EQ(writer.AddPolyValues(one).headIndex, 0xFFFF);
  EXPECT_THROW((void)writer.AddPolyValues(one), std::length_error);
}

}  // namespace
