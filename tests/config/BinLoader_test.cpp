// Loading a folder of table files: load indices, pool groups, id maps, handles,
// column maps and string ids.
#include "TableFileWriter.h"
#include "TableTestFolder.h"
#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/IndexMappers.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace StaticConfigStructures;
using zarn::engine::LogCapture;

namespace {

// A table of one text column, named after the file it lies in.
std::string TwoTables(std::string_view file) {
  return fmt::format(R"({{"tables": [
    {{"name": "{0}_first", "number": 901, "columns": [{{"name": "id", "kind": "Int"}}, {{"name": "where", "k": 1, "kind": "String"}}],
      "rows": [[1, "{0} first"]]}},
    {{"name": "{0}_second", "number": 902, "columns": [{{"name": "id", "kind": "Int"}}, {{"name": "where", "k": 1, "kind": "String"}}],
      "rows": [[1, "{0} second"]]}}]}})",
                     file);
}

class BinLoaderLoad : public testing::Test {
protected:
  TableTestFolder folder;
  BinLoader loader;
};

TEST_F(BinLoaderLoad, LoadIndicesAndPoolGroupsFollowTheFilesRead) {
  folder.WriteTables("a.bbb", TwoTables("a"));
  folder.WriteTables("b.bbb", TwoTables("b"));
  folder.WriteTables("c.bbb", TwoTables("c"));
  // Files of other kinds between them take no pool group.
  folder.WriteBytes("a_version.json", "{}");
  folder.WriteBytes("b.txt", "notes");
  loader.LoadBinaryFile(folder.Path());

  ASSERT_EQ(loader.TableCount(), 6);
  const char* names[] = {"a_first", "a_second", "b_first", "b_second", "c_first", "c_second"};
  for (int t = 0; t < 6; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(loader.GetTableName(t), names[t]);
    EXPECT_EQ(loader.GetGroupIndex(t), t / 2);
    // Each table reads the text pool of its own file.
    const std::string expected = std::string(names[t]).replace(1, 1, " ");
    EXPECT_EQ(loader.GetString(loader.GetQXStringFieldAsId(t, 1, 1), t), expected);
  }
}

TEST_F(BinLoaderLoad, ExplicitFileListIsReadInTheOrderGiven) {
  const std::vector<std::string> files{folder.WriteTables("z.bbb", TwoTables("z")),
                                       folder.WriteTables("y.bbb", TwoTables("y"))};
  loader.LoadTableFiles(files);
  ASSERT_EQ(loader.TableCount(), 4);
  EXPECT_EQ(loader.GetTableName(0), "z_first");
  EXPECT_EQ(loader.GetTableName(2), "y_first");
  EXPECT_EQ(loader.GetGroupIndex(3), 1);
}

TEST_F(BinLoaderLoad, RowSizeRowCountAndIdMaps) {
  TableFileWriter writer;
  // The last descriptor gives the row size 0: no rows, the buffer is still read.
  const FieldOffRetInfo empty[] = {{0, 6, 0, 90100001}, {0, 0, 0, 90101001}};
  writer.AddTable("zero_rows", empty, "abc");
  // Row size 4 and 10 bytes: two rows; the last two bytes belong to no row.
  const FieldOffRetInfo narrow[] = {{0, 4, 0, 90200001}};
  std::string narrowRows;
  AppendUInt16(narrowRows, 0);
  AppendUInt16(narrowRows, 11);  // the id of row 0 is bytes 2 to 5, into row 1
  AppendUInt16(narrowRows, 0);
  AppendUInt16(narrowRows, 22);
  AppendUInt16(narrowRows, 0);
  writer.AddTable("narrow", narrow, narrowRows);
  // Two rows with the same id: the first wins.
  const FieldOffRetInfo numbered[] = {{0, 6, 0, 90300001}, {6, 6, 0, 90301001}};
  writer.AddTable("twice", numbered,
                  TableFileWriter::IntCell(5) + TableFileWriter::IntCell(100) + TableFileWriter::IntCell(5) +
                      TableFileWriter::IntCell(200));
  folder.WriteBytes("edge.bbb", writer.Bytes());
  loader.LoadBinaryFile(folder.Path());

  EXPECT_EQ(loader.GetStructureSize(0), 0);
  EXPECT_EQ(loader.GetObjectCount(0), 0);

  EXPECT_EQ(loader.GetStructureSize(1), 4);
  EXPECT_EQ(loader.GetObjectCount(1), 2);
  EXPECT_EQ(loader.GetIdIndex(1, 11), 0);
  EXPECT_EQ(loader.GetIdIndex(1, 22), 1);
  EXPECT_EQ(loader.GetStartBytePos(1, 1, 0), 4);

  EXPECT_EQ(loader.GetObjectCount(2), 2);
  EXPECT_EQ(loader.GetIdIndex(2, 5), 0);
  EXPECT_EQ(loader.GetIntFieldAsId(2, 5, 1), 100);
  EXPECT_EQ(loader.GetIntField(2, 1, 1), 200);
  EXPECT_EQ(loader.GetStartBytePos(2, 1, 1), 18);
  EXPECT_EQ(loader.GetFieldORInfo(2).size(), 2u);
  EXPECT_EQ(loader.GetFieldORInfo(2)[1], (FieldOffRetInfo{6, 6, 0, 90301001}));
}

TEST_F(BinLoaderLoad, KnownTablesGetHandlesAndColumnMaps) {
  folder.WriteTables("client.bbb", kClientTables);
  folder.WriteTables("other.bbb", TwoTables("other"));
  loader.LoadBinaryFile(folder.Path());

  EXPECT_EQ(Configs::GlobalSetting, 0);
  EXPECT_EQ(Configs::Panel, 1);
  EXPECT_EQ(PanelIndexMapper::id, 0);
  EXPECT_EQ(PanelIndexMapper::path, 1);
  EXPECT_EQ(PanelIndexMapper::isLua, 2);
  EXPECT_EQ(GlobalSettingIndexMapper::value, 1);
  // A known table that no file holds: an invalid handle, and reads through it fail.
  EXPECT_EQ(Configs::HeroBase, kInvalidHandle);
  EXPECT_THROW((void)loader.GetIdIndex(Configs::HeroBase, 1), TableKeyNotFound);
  // A column the loaded table does not carry keeps its meta id; a read of it fails.
  EXPECT_EQ(PanelIndexMapper::scenePath, 38 * 100000 + 1000 + 11);
  EXPECT_THROW((void)loader.GetQXStringField(Configs::Panel, 0, PanelIndexMapper::scenePath), TableOutOfRange);
  // Tables of unknown names are loaded under the next load indices.
  EXPECT_EQ(loader.TableCount(), 4);
  EXPECT_EQ(loader.GetTableName(2), "other_first");

  const int login = loader.StringIdToIndex("LoginPanel", Configs::Panel);
  EXPECT_EQ(loader.GetString(loader.GetQXStringField(Configs::Panel, login, PanelIndexMapper::path), Configs::Panel), "UI/Login");
  EXPECT_EQ(loader.GetIntField(Configs::Panel, loader.StringIdToIndex("BagPanel", Configs::Panel), PanelIndexMapper::isLua), 0);
}

TEST_F(BinLoaderLoad, StringIdsOfGlobalSettingAndPanel) {
  folder.WriteTables("client.bbb", kClientTables);
  loader.LoadBinaryFile(folder.Path());

  EXPECT_EQ(loader.GetGlobalSettingValueById("battleSpeed"), 1.5f);
  EXPECT_EQ(loader.GetGlobalSettingValueById("maxLevel"), 80.0f);
  EXPECT_TRUE(loader.IsGlobalSettingsIdExist("maxLevel"));
  EXPECT_FALSE(loader.IsGlobalSettingsIdExist("LoginPanel"));
  EXPECT_EQ(loader.StringIdToIndex("maxLevel", Configs::GlobalSetting), 1);
  EXPECT_THROW((void)loader.GetGlobalSettingValueById("nope"), TableKeyNotFound);
  EXPECT_THROW((void)loader.StringIdToIndex("NoSuchPanel", Configs::Panel), TableKeyNotFound);
}

TEST_F(BinLoaderLoad, StringIdsNeedTheirTablesOnlyWhenAsked) {
  folder.WriteTables("other.bbb", TwoTables("other"));
  loader.LoadBinaryFile(folder.Path());
  EXPECT_FALSE(loader.IsGlobalSettingsIdExist("battleSpeed"));
  EXPECT_THROW((void)loader.GetGlobalSettingValueById("battleSpeed"), TableKeyNotFound);
  EXPECT_THROW((void)loader.StringIdToIndex("LoginPanel", 0), TableKeyNotFound);  // no string ids
  EXPECT_EQ(Configs::Panel, kInvalidHandle);
}

TEST_F(BinLoaderLoad, SecondLoadOfUnchangedFilesGivesTheSameIndicesHandlesAndPositions) {
  folder.WriteTables("b_client.bbb", kClientTables);
  folder.WriteTables("a_other.bbb", TwoTables("other"));
  loader.LoadBinaryFile(folder.Path());
  const int handles[] = {Configs::GlobalSetting, Configs::Panel};
  const int positions[] = {PanelIndexMapper::id, PanelIndexMapper::path, PanelIndexMapper::isLua, GlobalSettingIndexMapper::value};

  loader.LoadBinaryFile(folder.Path());
  EXPECT_EQ(Configs::GlobalSetting, handles[0]);
  EXPECT_EQ(Configs::Panel, handles[1]);
  EXPECT_EQ(Configs::GlobalSetting, 2);
  const int again[] = {PanelIndexMapper::id, PanelIndexMapper::path, PanelIndexMapper::isLua, GlobalSettingIndexMapper::value};
  EXPECT_TRUE(std::equal(std::begin(positions), std::end(positions), std::begin(again)));
  EXPECT_EQ(loader.GetTableName(0), "other_first");
}

TEST_F(BinLoaderLoad, ColumnsThatMovedAreReadFromTheirNewPositions) {
  folder.WriteTables("client.bbb", kClientTables);
  loader.LoadBinaryFile(folder.Path());
  ASSERT_EQ(PanelIndexMapper::path, 1);

  // The re-downloaded panel table lists its columns in another order and
  // without isLua.
  folder.WriteTables("client.bbb", R"({"tables": [
    {"name": "panel", "columns": ["id", "scenePath", "path"], "rows": [["LoginPanel", "Scenes/Login", "UI/Login2"]]}]})");
  loader.LoadBinaryFile(folder.Path());
  EXPECT_EQ(PanelIndexMapper::scenePath, 1);
  EXPECT_EQ(PanelIndexMapper::path, 2);
  const int row = loader.StringIdToIndex("LoginPanel", Configs::Panel);
  EXPECT_EQ(loader.GetString(loader.GetQXStringField(Configs::Panel, row, PanelIndexMapper::path), Configs::Panel), "UI/Login2");
  EXPECT_EQ(PanelIndexMapper::isLua, 38 * 100000 + 1000 + 3);
  EXPECT_THROW((void)loader.GetIntField(Configs::Panel, row, PanelIndexMapper::isLua), TableOutOfRange);
  EXPECT_EQ(Configs::GlobalSetting, kInvalidHandle);
}

TEST_F(BinLoaderLoad, OnlyFilesEndingInTheTableExtensionAreRead) {
  folder.WriteTables("tables.bbb", TwoTables("t"));
  for (const char* name : {"upper.BBB", "old.bbb.bak", "short.bb", ".bbb"}) folder.WriteBytes(name, "not a table file");
  std::filesystem::create_directory(folder.File("dir.bbb"));
  LogCapture log;
  loader.LoadBinaryFile(folder.Path() + "/");
  EXPECT_EQ(loader.TableCount(), 2);
  EXPECT_TRUE(log.Contains("----filePath error : " + folder.File(".bbb")));
}

TEST_F(BinLoaderLoad, MissingFolderFailsAndKeepsTheStore) {
  folder.WriteTables("client.bbb", kClientTables);
  loader.LoadBinaryFile(folder.Path());
  try {
    loader.LoadBinaryFile(folder.File("absent"));
    FAIL() << "loaded a missing folder";
  } catch (const TableLoadError& e) {
    EXPECT_STREQ(e.what(), "input directory is not exsit");
  }
  EXPECT_EQ(loader.TableCount(), 2);
  EXPECT_EQ(loader.GetGlobalSettingValueById("battleSpeed"), 1.5f);
  EXPECT_EQ(Configs::Panel, 1);
}

TEST_F(BinLoaderLoad, DuplicateStringIdFailsTheLoadAndKeepsTheStore) {
  folder.WriteTables("client.bbb", kClientTables);
  loader.LoadBinaryFile(folder.Path());
  folder.WriteTables("client.bbb", R"({"tables": [
    {"name": "panel", "columns": ["id", "path"], "rows": [["LoginPanel", "a"], ["LoginPanel", "b"]]}]})");
  LogCapture log;
  EXPECT_THROW(loader.LoadBinaryFile(folder.Path()), TableLoadError);
  EXPECT_TRUE(log.Contains("\"LoginPanel\" occurs in rows 0 and 1"));
  EXPECT_TRUE(log.Contains(folder.File("client.bbb")));
  EXPECT_EQ(loader.StringIdToIndex("BagPanel", Configs::Panel), 1);
  EXPECT_EQ(PanelIndexMapper::isLua, 2);
}

TEST_F(BinLoaderLoad, TextPoolKeepsAByteOrderMarkAndReplacesMalformedBytes) {
  TableFileWriter writer;
  // U+FEFF, then 'x', a stray continuation byte, 'y', and a cut-off three-byte sequence.
  writer.AddRawText("\xEF\xBB\xBFx\x80y\xE2\x82");
  const FieldOffRetInfo columns[] = {{0, 6, 0, 90100001}};
  writer.AddTable("texts", columns, TableFileWriter::IntCell(1));
  folder.WriteBytes("texts.bbb", writer.Bytes());
  loader.LoadBinaryFile(folder.Path());
  EXPECT_EQ(loader.GetString(QXString{0, 1}, 0), "\xEF\xBB\xBF");
  EXPECT_EQ(loader.GetString(QXString{1, 4}, 0), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  EXPECT_THROW((void)loader.GetString(QXString{1, 5}, 0), TableOutOfRange);
}

}  // namespace
