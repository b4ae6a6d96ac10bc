// The appending load: tables added after those held, each reported before its
// handle and column map are set, string ids kept, and a failed append that
// changes nothing.
#include "TableJsonCompiler.h"
#include "TableTestFolder.h"
#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/IndexMappers.h"
#include "config/TableSchema.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using zarn::engine::LogCapture;

namespace {

// Two tables of unknown names with one text column, named after their file.
std::string TwoTables(std::string_view file) {
  return fmt::format(R"({{"tables": [
    {{"name": "{0}_first", "number": 901, "columns": [{{"name": "id", "kind": "Int"}}, {{"name": "where", "k": 1, "kind": "String"}}],
      "rows": [[1, "{0} first"]]}},
    {{"name": "{0}_second", "number": 902, "columns": [{{"name": "id", "kind": "Int"}}, {{"name": "where", "k": 1, "kind": "String"}}],
      "rows": [[1, "{0} second"], [2, "{0} second again"]]}}]}})",
                     file);
}

// What a callback saw of one table.
struct Report {
  int tableIndex;
  std::string name;
  std::vector<FieldOffRetInfo> columns;
  int rows;        // the table's row count, read through the store
  int panel;       // Configs::Panel
  int panelPath;   // PanelIndexMapper::path
};

class BinLoaderAppend : public testing::Test {
protected:
  void SetUp() override { ResetAllColumnMaps(); }

  // A subfolder of the test's folder holding these table files.
  std::string Folder(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string>> files) const {
    const std::string path = folder.File(name);
    std::filesystem::create_directories(path);
    for (const auto& [file, json] : files) CompileTableFile(json, path + "/" + std::string(file));
    return path;
  }

  // A callback that records every report.
  BinLoader::TableCallback Recorder() {
    return [this](int t, std::string_view name, std::span<const FieldOffRetInfo> columns) {
      reports.push_back({t, std::string(name), {columns.begin(), columns.end()}, loader.GetObjectCount(t), Configs::Panel,
                         PanelIndexMapper::path});
    };
  }

  std::string Text(int table, int id) const { return loader.GetString(loader.GetQXStringFieldAsId(table, id, 1), table); }

  TableTestFolder folder;
  BinLoader loader;
  std::vector<Report> reports;
};

TEST_F(BinLoaderAppend, AfterALoadOfTheSameFolderTheTablesAreThereTwice) {
  const std::string tables = Folder("tables", {{"client.bbb", std::string(kClientTables)}, {"other.bbb", TwoTables("other")}});
  loader.LoadBinaryFile(tables);
  ASSERT_EQ(loader.TableCount(), 4);
  ASSERT_EQ(Configs::Panel, 1);

  loader.AppendBinaryFile(tables, Recorder());

  ASSERT_EQ(loader.TableCount(), 8);
  ASSERT_EQ(reports.size(), 4u);
  const char* names[] = {"global_setting", "panel", "other_first", "other_second"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const Report& report = reports[static_cast<std::size_t>(k)];
    // The second set, under the next load indices, with the descriptors as
    // the file has them (meta ids, not positions).
    EXPECT_EQ(report.tableIndex, 4 + k);
    EXPECT_EQ(report.name, names[k]);
    const auto first = loader.GetFieldORInfo(k);
    EXPECT_TRUE(std::equal(report.columns.begin(), report.columns.end(), first.begin(), first.end()));
    EXPECT_EQ(report.rows, loader.GetObjectCount(k));
    EXPECT_EQ(loader.GetTableName(4 + k), names[k]);
    // The second set reads its own files' pools.
    EXPECT_EQ(loader.GetGroupIndex(4 + k), 2 + k / 2);
  }
  EXPECT_EQ(Text(6, 1), "other first");
  EXPECT_EQ(Text(7, 2), "other second again");

  // Until the panel of the second set was reported, the handle held the first.
  EXPECT_EQ(reports[1].panel, 1);
  EXPECT_EQ(reports[2].panel, 5);
  EXPECT_EQ(Configs::GlobalSetting, 4);
  EXPECT_EQ(Configs::Panel, 5);
  EXPECT_EQ(PanelIndexMapper::path, 1);
  EXPECT_EQ(PanelIndexMapper::isLua, 2);
  EXPECT_EQ(GlobalSettingIndexMapper::value, 1);

  // String ids through the new handles, and those of the first set still.
  EXPECT_EQ(loader.StringIdToIndex("BagPanel", Configs::Panel), 1);
  EXPECT_EQ(loader.StringIdToIndex("BagPanel", 1), 1);
  EXPECT_EQ(loader.StringIdToIndex("maxLevel", Configs::GlobalSetting), 1);
  EXPECT_EQ(loader.GetGlobalSettingValueById("battleSpeed"), 1.5f);
  EXPECT_EQ(loader.GetGlobalSettingValueById("maxLevel"), 80.0f);
}

TEST_F(BinLoaderAppend, OnAnEmptyStoreTheIndicesStartAtZero) {
  const std::string tables = Folder("tables", {{"b.bbb", TwoTables("b")}, {"a.bbb", TwoTables("a")}});
  loader.AppendBinaryFile(tables, Recorder());
  ASSERT_EQ(reports.size(), 4u);
  const char* names[] = {"a_first", "a_second", "b_first", "b_second"};
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(reports[static_cast<std::size_t>(t)].tableIndex, t);
    EXPECT_EQ(reports[static_cast<std::size_t>(t)].name, names[t]);
  }
  EXPECT_EQ(reports[3].rows, 2);
  EXPECT_EQ(Text(2, 1), "b first");
  // An empty callback and an empty folder are fine; nothing is added.
  loader.AppendBinaryFile(Folder("empty", {}));
  EXPECT_EQ(loader.TableCount(), 4);
}

TEST_F(BinLoaderAppend, StringIdsMappedEarlierKeepTheRowsTheyWereFoundIn) {
  loader.LoadBinaryFile(Folder("first", {{"client.bbb", std::string(kClientTables)}}));
  // The appended global_setting has another row order, another value for
  // battleSpeed, a new id and lacks maxLevel; its panel moved its columns.
  loader.AppendBinaryFile(Folder("second", {{"client.bbb", R"({"tables": [
    {"name": "global_setting", "columns": ["id", "value"], "rows": [["newSetting", 7], ["battleSpeed", 3]]},
    {"name": "panel", "columns": ["id", "scenePath", "path"], "rows": [["LoginPanel", "Scenes/Login", "UI/Login2"]]}]})"}}),
                          Recorder());

  ASSERT_EQ(Configs::GlobalSetting, 2);
  ASSERT_EQ(Configs::Panel, 3);
  // The ids of the first load keep their first rows, read from their table.
  EXPECT_EQ(loader.GetGlobalSettingValueById("battleSpeed"), 1.5f);
  EXPECT_EQ(loader.GetGlobalSettingValueById("maxLevel"), 80.0f);
  EXPECT_EQ(loader.GetGlobalSettingValueById("newSetting"), 7.0f);
  EXPECT_TRUE(loader.IsGlobalSettingsIdExist("maxLevel"));
  // Each table's own string-id map is its own rows.
  EXPECT_EQ(loader.StringIdToIndex("battleSpeed", Configs::GlobalSetting), 1);
  EXPECT_EQ(loader.StringIdToIndex("battleSpeed", 0), 0);
  EXPECT_THROW((void)loader.StringIdToIndex("maxLevel", Configs::GlobalSetting), TableKeyNotFound);
  EXPECT_THROW((void)loader.StringIdToIndex("BagPanel", Configs::Panel), TableKeyNotFound);

  // The panel's column map follows the appended table, which reads its own texts.
  EXPECT_EQ(reports[1].panelPath, 1);
  EXPECT_EQ(PanelIndexMapper::scenePath, 1);
  EXPECT_EQ(PanelIndexMapper::path, 2);
  const int login = loader.StringIdToIndex("LoginPanel", Configs::Panel);
  EXPECT_EQ(loader.GetString(loader.GetQXStringField(Configs::Panel, login, PanelIndexMapper::path), Configs::Panel), "UI/Login2");
}

TEST_F(BinLoaderAppend, HandlesOfTablesTheFolderLacksKeepTheirValues) {
  loader.LoadBinaryFile(Folder("first", {{"client.bbb", std::string(kClientTables)}}));
  loader.AppendBinaryFile(Folder("second", {{"other.bbb", TwoTables("other")}}));
  EXPECT_EQ(loader.TableCount(), 4);
  EXPECT_EQ(Configs::GlobalSetting, 0);
  EXPECT_EQ(Configs::Panel, 1);
  EXPECT_EQ(PanelIndexMapper::isLua, 2);
  EXPECT_EQ(loader.StringIdToIndex("BagPanel", Configs::Panel), 1);
  EXPECT_EQ(loader.GetGlobalSettingValueById("battleSpeed"), 1.5f);
  EXPECT_EQ(Text(2, 1), "other first");
}

TEST_F(BinLoaderAppend, AFailedAppendKeepsTheStoreAndReportsNothing) {
  const std::string panelTwice = R"({"tables": [
    {"name": "panel", "columns": ["id", "path"], "rows": [["LoginPanel", "a"], ["LoginPanel", "b"]]}]})";
  std::string cutShort = CompileTableFile(TwoTables("cut"));
  cutShort.resize(cutShort.size() - 3);
  const struct {
    const char* why;
    std::function<std::string()> folder;
    std::string logged;
  } cases[] = {
      {"missing folder", [&] { return folder.File("absent"); }, "the table folder \"" + folder.File("absent") + "\" does not exist"},
      {"a file cut short after a good one",
       [&] {
         const std::string path = Folder("cut", {{"a.bbb", TwoTables("a")}});
         folder.WriteBytes("cut/b.bbb", cutShort);
         return path;
       },
       "cut/b.bbb"},
      {"a string id twice", [&] { return Folder("twice", {{"a.bbb", TwoTables("a")}, {"client.bbb", panelTwice}}); },
       "\"LoginPanel\" occurs in rows 0 and 1"},
  };
  loader.LoadBinaryFile(Folder("first", {{"client.bbb", std::string(kClientTables)}, {"other.bbb", TwoTables("other")}}));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string path = c.folder();
    LogCapture log;
    EXPECT_THROW(loader.AppendBinaryFile(path, Recorder()), TableLoadError);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(loader.TableCount(), 4);
    EXPECT_EQ(Configs::GlobalSetting, 0);
    EXPECT_EQ(Configs::Panel, 1);
    EXPECT_EQ(PanelIndexMapper::path, 1);
    EXPECT_EQ(loader.StringIdToIndex("LoginPanel", Configs::Panel), 0);
    EXPECT_EQ(loader.GetGlobalSettingValueById("maxLevel"), 80.0f);
    EXPECT_EQ(loader.GetGroupIndex(3), 1);
    EXPECT_EQ(Text(3, 2), "other second again");
  }
  // The next append takes the indices right after the store's.
  loader.AppendBinaryFile(Folder("good", {{"a.bbb", TwoTables("a")}}), Recorder());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].tableIndex, 4);
  EXPECT_EQ(loader.GetGroupIndex(4), 2);
  EXPECT_EQ(Text(4, 1), "a first");
}

TEST_F(BinLoaderAppend, ALoadStartedFromTheCallbackIsRefused) {
  const std::string tables = Folder("tables", {{"client.bbb", std::string(kClientTables)}});
  int refused = 0;
  loader.AppendBinaryFile(tables, [&](int, std::string_view, std::span<const FieldOffRetInfo>) {
    EXPECT_THROW(loader.LoadBinaryFile(tables), TableLoadError);
    EXPECT_THROW(loader.AppendBinaryFile(tables), TableLoadError);
    ++refused;
  });
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(loader.TableCount(), 2);
  EXPECT_EQ(Configs::Panel, 1);
  // Once the append is over, loads run again.
  loader.AppendBinaryFile(tables);
  EXPECT_EQ(loader.TableCount(), 4);
}

TEST_F(BinLoaderAppend, ACallbackThatThrowsEndsTheReportsButEveryTableGetsItsHandle) {
  const std::string tables = Folder("tables", {{"client.bbb", std::string(kClientTables)}, {"other.bbb", TwoTables("other")}});
  loader.LoadBinaryFile(tables);
  int calls = 0;
  EXPECT_THROW(loader.AppendBinaryFile(tables,
                                       [&](int, std::string_view, std::span<const FieldOffRetInfo>) {
                                         ++calls;
                                         throw std::runtime_error("script gave up");
                                       }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(loader.TableCount(), 8);
  EXPECT_EQ(Configs::GlobalSetting, 4);
  EXPECT_EQ(Configs::Panel, 5);
  EXPECT_EQ(loader.StringIdToIndex("BagPanel", Configs::Panel), 1);
}

}  // namespace
