// Numbers the game cannot compute with: a column that the readers of a known
// table read as a number holds a NaN, an infinity, a float so large that any
// product with it overflows, or is no number column at all. The load fails naming the table, the
// row and the column (or the float pool's entry), and the store stays as it
// was, as for any other corrupt table file.
#include "TableTestFolder.h"
#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/TableErrors.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr std::uint32_t kNaN = 0x7FC00000, kInfinity = 0x7F800000, kMinusInfinity = 0xFF800000;

// A raw number cell of tag 2 with these float bits.
std::string FloatBits(std::uint32_t bits) { return fmt::format(R"({{"tag": 2, "value": {}}})", static_cast<std::int32_t>(bits)); }

// hero_base with a good first row and the second row's cell of column given:
// hp is read as a Float (its kind may be overridden), cid as an Int, rankAttr
// has no fixed kind.
std::string Heroes(const std::string& column, const std::string& cell, const std::string& hpKind = "Float") {
  return fmt::format(R"({{"tables": [{{"name": "hero_base",
    "columns": ["id", {{"name": "hp", "kind": "{}"}}, "cid", {{"name": "rankAttr", "kind": "Float"}}],
    "rows": [{{"id": 100, "hp": {}, "cid": 100, "rankAttr": 1}}, {{"id": 101, "{}": {}}}]}}]}})",
                     hpKind, hpKind == "String" ? "\"2400\"" : "2400", column, cell);
}

class BinLoaderNumbers : public testing::Test {
protected:
  void SetUp() override {
    good.WriteTables("good.bbb", kClientTables);
    loader.LoadBinaryFile(good.Path());
    std::filesystem::create_directory(good.File("bad"));
  }

  // "" when the load took the file, else the load's message.
  std::string Load(const std::string& json) {
    good.WriteTables("bad/table.bbb", json);
    try {
      loader.LoadBinaryFile(good.File("bad"));
      loader.LoadBinaryFile(good.Path());  // back to the first store for the next case
      return "";
    } catch (const TableLoadError& e) {
      EXPECT_EQ(loader.TableCount(), 2) << "the store changed";
      EXPECT_EQ(loader.GetGlobalSettingValueById("battleSpeed"), 1.5f);
      return e.what();
    }
  }

  TableTestFolder good;
  BinLoader loader;
};

}  // namespace

TEST_F(BinLoaderNumbers, NumberColumnsHoldFiniteNumbersWithRoomToMultiply) {
  const std::string row = R"(table "hero_base", row 1 (id 101), column )";
  struct Case {
    std::string json;
    std::string says;  // "" when the file is taken
  } cases[] = {
      {Heroes("hp", FloatBits(kNaN)), row + R"("hp": nan is not a finite number of at most 3.4e+32 either way)"},
      {Heroes("hp", FloatBits(kInfinity)), row + R"("hp": inf is not)"},
      {Heroes("hp", FloatBits(kMinusInfinity)), row + R"("hp": -inf is not)"},
      {Heroes("hp", "3e38"), row + R"("hp": 3e+38 is not)"},
      {Heroes("hp", "3.41e32"), row + R"("hp": 3.41e+32 is not)"},
      {Heroes("hp", "-3.41e32"), row + R"("hp": -3.41e+32 is not)"},
      {Heroes("hp", "3.4e32"), ""},
      {Heroes("hp", "-3.4e32"), ""},
      {Heroes("hp", "1e20"), ""},
      // A float where an int is read is checked the same way.
      {Heroes("cid", FloatBits(kNaN)), row + R"("cid": nan is not)"},
      // Ints, and cells of tags the readers read as 0, are numbers.
      {Heroes("hp", "2147483647"), ""},
      {Heroes("hp", R"({"tag": 0, "value": 7})"), ""},
      {Heroes("hp", R"({"tag": 9, "value": 7})"), ""},
      // A text where a number belongs: the column's cells are no number cells.
      {Heroes("hp", "\"a text\"", "String"), R"(table "hero_base", column "hp": its cells are 8 bytes, not 6-byte numbers)"},
      // A column no reader reads as a number, and a table the client does not know, are not checked.
      {Heroes("rankAttr", FloatBits(kNaN)), ""},
      {R"({"tables": [{"name": "probe", "number": 900, "columns": ["id", {"name": "v", "k": 1, "kind": "Float"}],
          "rows": [[1, {"tag": 2, "value": 2143289344}]]}]})", ""},
      // Every float of the file's float pool, whichever cell points at it.
      {R"({"tables": [{"name": "skill_base", "columns": ["id", "hitPoints"], "rows": [[1001, [0.5, 1e39]]]}]})",
       R"(entry 1 of the "float" pool holds inf, not a finite number of at most 3.4e+32 either way)"},
  };
  for (const auto& c : cases) {
    const std::string message = Load(c.json);
    if (c.says.empty()) {
      EXPECT_EQ(message, "") << c.json;
    } else {
      EXPECT_NE(message.find(c.says), std::string::npos) << c.json << "\n" << message;
      EXPECT_NE(message.find(good.File("bad/table.bbb")), std::string::npos) << message;
    }
  }
}
