// Table files that break their own lengths: each load fails, names the file,
// and leaves the previous store, handles and column maps in place.
#include "TableFileWriter.h"
#include "TableTestFolder.h"
#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/IndexMappers.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>

using zarn::engine::Log;
using zarn::engine::LogCapture;

namespace {

// Every block kind, every pool non-empty.
constexpr std::string_view kFullFile = R"({"tables": [
  {"name": "global_setting", "columns": ["id", "value"], "rows": [["battleSpeed", 1.5], ["maxLevel", 80]]},
  {"name": "panel", "columns": ["id", "path", "isLua"], "rows": [["LoginPanel", "UI/Login", 1]]},
  {"name": "probe", "number": 900,
   "columns": [{"name": "id", "kind": "Int"}, {"name": "a", "k": 1, "kind": "FloatArray2D"},
               {"name": "o", "k": 2, "kind": "StringIntObject"}],
   "rows": [[1, [[0.5, 2], ["x"]], {"k": 3}]]}]})";

class BinLoaderCorrupt : public testing::Test {
protected:
  void SetUp() override {
    good.WriteTables("good.bbb", kFullFile);
    loader.LoadBinaryFile(good.Path());
    std::filesystem::create_directory(good.File("bad"));
  }

  // Loads a folder holding only this file; expects the load to fail naming it
  // and the earlier store to be untouched.
  void ExpectRejected(std::string_view bytes, std::string_view why) {
    SCOPED_TRACE(why);
    const std::string path = good.File("bad/table.bbb");
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    try {
      loader.LoadBinaryFile(good.File("bad"));
      ADD_FAILURE() << "the load succeeded";
    } catch (const TableLoadError& e) {
      EXPECT_NE(std::string_view(e.what()).find(path), std::string_view::npos) << e.what();
    }
    ExpectStoreIntact();
  }

  void ExpectStoreIntact() {
    ASSERT_EQ(loader.TableCount(), 3);
    EXPECT_EQ(Configs::Panel, 1);
    EXPECT_EQ(PanelIndexMapper::isLua, 2);
    EXPECT_EQ(loader.GetGlobalSettingValueById("battleSpeed"), 1.5f);
    EXPECT_EQ(loader.GetIntField(Configs::Panel, loader.StringIdToIndex("LoginPanel", Configs::Panel), PanelIndexMapper::isLua), 1);
    EXPECT_EQ(loader.GetIntObject(loader.GetQXPolyObjectFieldAsId(2, 1, 2), 2).Entries().at(0).second, 3);
  }

  TableTestFolder good;
  BinLoader loader;
};

TEST_F(BinLoaderCorrupt, EveryTruncationFailsCleanly) {
  const std::string bytes = CompileTableFile(kFullFile);
  Log::SetEnabled(false);  // one error line per offset otherwise
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    ExpectRejected(std::string_view(bytes).substr(0, size), "cut at " + std::to_string(size));
    if (HasFailure()) break;
  }
  Log::SetEnabled(true);
}

std::string Header(std::int32_t nameLength, std::string_view name, std::int32_t columns) {
  std::string out;
  AppendInt32(out, nameLength);
  out += name;
  AppendInt32(out, columns);
  return out;
}

std::string Descriptor(std::int32_t start, std::int32_t length, std::int32_t metaId = 90000001) {
  std::string out;
  for (std::int32_t v : {start, length, 0, metaId}) AppendInt32(out, v);
  return out;
}

std::string Sized(std::int32_t size, std::string_view data) {
  std::string out;
  AppendInt32(out, size);
  out += data;
  return out;
}

std::string EmptyPools() { return TableFileWriter().Bytes(); }

TEST_F(BinLoaderCorrupt, LengthsThatBreakTheFileAreRejected) {
  const std::string sixBytes = TableFileWriter::IntCell(1);
  const struct {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"negative name length", Header(-1, "", 0) + EmptyPools()},
      {"name past the end", Header(1000, "ab", 0)},
      {"column count past the end", Header(1, "t", 0x7FFFFFFF) + Descriptor(0, 6)},
      {"negative data size", Header(1, "t", 1) + Descriptor(0, 6) + Sized(-6, sixBytes) + EmptyPools()},
      {"data past the end", Header(1, "t", 1) + Descriptor(0, 6) + Sized(100, sixBytes)},
      {"negative column start", Header(1, "t", 2) + Descriptor(-6, 6) + Descriptor(0, 6) + Sized(6, sixBytes) + EmptyPools()},
      {"negative last length", Header(1, "t", 1) + Descriptor(0, -6) + Sized(6, sixBytes) + EmptyPools()},
      {"column past the row", Header(1, "t", 2) + Descriptor(0, 6) + Descriptor(0, 2) + Sized(6, sixBytes) + EmptyPools()},
      {"id cell past the data", Header(1, "t", 1) + Descriptor(0, 2) + Sized(4, "abcd") + EmptyPools()},
      {"block header cut short", EmptyPools() + "\x01\x00\x00"},
      {"a pool missing", Header(1, "t", 1) + Descriptor(0, 6) + Sized(6, sixBytes) + Header(4, "text", 0) + Sized(0, "")},
      {"an empty file", ""},
  };
  for (const auto& c : cases) ExpectRejected(c.bytes, c.why);
}

TEST_F(BinLoaderCorrupt, UnknownAndMalformedPoolBlocksAreSkippedByTheirSize) {
  TableFileWriter writer;
  writer.AddBlock("extra", 0, "seven b");  // a pool this client does not know
  writer.AddBlock("float", -1, "six by");  // not a whole number of floats
  const TableFileWriter::QXPolyValue half{-1, writer.AddFloat(0.5f)};
  const auto array = writer.AddPolyValues({&half, 1});
  const FieldOffRetInfo columns[] = {{0, 6, 0, 90000001}, {6, 4, 0, 90001001}};
  writer.AddTable("t", columns, TableFileWriter::IntCell(4) + TableFileWriter::ReferenceCell(array.headIndex, array.length));
  good.WriteBytes("bad/table.bbb", writer.Bytes());

  LogCapture log;
  loader.LoadBinaryFile(good.File("bad"));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "\"extra\""));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "not a whole number"));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "second \"float\""));
  // The blocks after them were read from their own headers.
  EXPECT_EQ(loader.GetIntFieldAsId(0, 4, 0), 4);
  const auto cell = loader.GetQXPolyArrayFieldAsId(0, 4, 1);
  EXPECT_EQ(loader.GetIntArray1D(cell, 0), std::vector<int>{0});
  // The file's float pool was the malformed one: it is empty.
  EXPECT_THROW((void)loader.GetDoubleArray1D(cell, 0), TableOutOfRange);
}

}  // namespace
