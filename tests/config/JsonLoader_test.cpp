/*
 * Checks how tables stored as arrays of rows become objects keyed by row id, and how JsonLoader
 * finds, caches and walks them. The conversion tests run each input through both ConvertJson and
 * ConvertNode, since the two forms must agree. The loader tests use a private folder for table
 * files and a fake source for bundle text assets; GetConfigByName takes a path such as
 * table&key&key and returns a pointer into the cached table, or null. Reads that fail are logged
 * and not cached, so a later call can succeed.
 */
#include "config/JsonLoader.h"

#include "config/ConfigTextAssetSource.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using zarn::io::Json;
using zarn::io::JsonNode;

// The result is dereferenced without a check, so the text must be valid JSON.
Json Parse(std::string_view text) { return *zarn::io::ParseJson(text); }

// A folder of its own for the running test, removed afterwards.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           (std::string("zarn_") + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so that the test starts
    // with an empty folder.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader looks for it. A subfolder in the name must already exist.
  void Write(const std::string& name, std::string_view text) const { std::ofstream(path / name) << text; }
};

// Bundle text assets by path; counts the look-ups.
struct FakeAssets final : ConfigTextAssetSource {
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> assets;
  int lookups = 0;
  std::optional<std::string> LoadTextAsset(std::string_view path) override {
    // Counted before the search, so a miss counts too.
    ++lookups;
    const auto it = assets.find(path);
    return it == assets.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

// The loader's callback captures this and reads folder, so the struct must stay where it was
// built. Sharing the assets lets a test add or change them after the loader exists.
struct Loader {
  TempFolder folder;
  std::shared_ptr<FakeAssets> assets = std::make_shared<FakeAssets>();
  JsonLoader loader{[this] { return folder.path.string(); }, assets};
};

constexpr std::string_view kTwoRows = R"([["id","name"],[1,"a"],[2,"b"]])";

TEST(JsonLoaderConvert, RowArraysBecomeObjectsKeyedByTheirIds) {
  struct Case {
    const char* name;
    std::string_view rows;
    std::string_view expected;
  };
  // The first row names the columns and the first cell of every other row is its id, whatever that
  // column is called. The id becomes a text key, so 1 is stored under "1", and it also stays
  // inside the object.
  const Case cases[] = {
      {"numbers as ids", kTwoRows, R"({"1":{"id":1,"name":"a"},"2":{"id":2,"name":"b"}})"},
      {"the later row wins, in the first place", R"([["id","name"],[1,"a"],[2,"b"],[1,"c"]])",
       R"({"1":{"id":1,"name":"c"},"2":{"id":2,"name":"b"}})"},
      {"string ids", R"([["key","v"],["x",[1,2]],["y",{"z":null}]])",
       R"({"x":{"key":"x","v":[1,2]},"y":{"key":"y","v":{"z":null}}})"},
      {"only the header", R"([["id","name"]])", "{}"},
      {"cells past the header are dropped", R"([["id"],[5,"extra"]])", R"({"5":{"id":5}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json rows = Parse(c.rows);
    // ConvertJson takes a non-const reference and can change its argument, so a copy is kept to
    // show that rows with a header are left alone.
    const Json before = rows;
    EXPECT_EQ(JsonLoader::ConvertJson(rows).dump(), Parse(c.expected).dump());
    EXPECT_EQ(rows, before);  // the input is not changed
    const JsonNode nodes = JsonNode::FromJson(rows);
    EXPECT_EQ(JsonLoader::ConvertNode(nodes).ToJson().dump(), Parse(c.expected).dump()) << "as nodes";
    EXPECT_EQ(nodes.ToJson(), before);
  }
}

TEST(JsonLoaderConvert, AnEmptyArrayBecomesAnEmptyObjectInPlace) {
  Json rows = Json::array();
  // Made before ConvertJson runs, because that call turns rows itself into an object.
  const JsonNode nodes = JsonNode::FromJson(rows);
  const Json result = JsonLoader::ConvertJson(rows);
  EXPECT_TRUE(result.is_object() && result.empty());
  EXPECT_TRUE(JsonLoader::ConvertNode(nodes).IsObject() && JsonLoader::ConvertNode(nodes).Size() == 0);
  EXPECT_TRUE(rows.is_object() && rows.empty());
}

TEST(JsonLoaderConvert, BadRowsAreSkippedWithALogLine) {
  // The header is row 0, so the bad rows are 2 to 5: too short, not an array, and two whose ids
  // are neither number nor string. The valid row after them must still be converted.
  Json rows = Parse(R"([["id","name"],[1,"a"],[2],"row",[true,"t"],[null,"n"],[3,"c"]])");
  const std::string expected = Parse(R"({"1":{"id":1,"name":"a"},"3":{"id":3,"name":"c"}})").dump();
  {
    // Each form has its own capture, and this one ends with the block, so warnings from
    // ConvertJson cannot satisfy the checks on ConvertNode. The space after each number keeps "row
    // 2 " from matching "row 20".
    LogCapture log;
    EXPECT_EQ(JsonLoader::ConvertJson(rows).dump(), expected);
    for (const char* row : {"row 2 ", "row 3 ", "row 4 ", "row 5 "}) EXPECT_TRUE(log.Contains(LogLevel::Warning, row)) << row;
  }
  LogCapture log;
  EXPECT_EQ(JsonLoader::ConvertNode(JsonNode::FromJson(rows)).ToJson().dump(), expected) << "as nodes";
  for (const char* row : {"row 2 ", "row 3 ", "row 4 ", "row 5 "}) EXPECT_TRUE(log.Contains(LogLevel::Warning, row)) << row;
}

TEST(JsonLoaderConvert, DataWithoutAHeaderOfNamesGivesAnEmptyObject) {
  // In turn: an object, a first row that is no array, a column name that is a number, an empty
  // header, and a bare number.
  for (const char* text : {R"({"a":1})", R"([1,[1]])", R"([["id",7],[1,2]])", R"([[],[1]])", "3"}) {
    SCOPED_TRACE(text);
    Json rows = Parse(text);
    const JsonNode nodes = JsonNode::FromJson(rows);
    {
      LogCapture log;
      EXPECT_EQ(JsonLoader::ConvertJson(rows), Json::object());
      EXPECT_TRUE(log.Contains(LogLevel::Error, "JSON table"));
    }
    LogCapture log;
    EXPECT_EQ(JsonLoader::ConvertNode(nodes).ToJson(), Json::object()) << "as nodes";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "JSON table"));
  }
}

TEST(JsonLoader, WalksKeysIntoAConvertedTable) {
  Loader t;
  t.folder.Write("god_mode.json", fmt::format(R"({{"version":3,"content":{}}})", kTwoRows));
  const Json* table = t.loader.GetConfigByName("god_mode");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->dump(), R"({"1":{"id":1,"name":"a"},"2":{"id":2,"name":"b"}})");
  // Walks from the table to the object under "2" and then to its "name". Only the content member
  // of the file is part of the walk.
  const Json* name = t.loader.GetConfigByName("god_mode&2&name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(*name, "b");
  EXPECT_EQ(t.loader.GetConfigByName("god_mode&3"), nullptr);
  // A trailing or doubled separator makes an empty key. No such key exists, so the result is null.
  EXPECT_EQ(t.loader.GetConfigByName("god_mode&2&"), nullptr);
  EXPECT_EQ(t.loader.GetConfigByName("god_mode&&1"), nullptr);
  // A key applied to a string is an error of the caller's path.
  EXPECT_THROW((void)t.loader.GetConfigByName("god_mode&2&name&x"), std::invalid_argument);
  // An ordinary table is read from the folder, and the text assets are not asked.
  EXPECT_EQ(t.assets->lookups, 0);
}

TEST(JsonLoader, ReadsATableOnceAndKeepsIt) {
  Loader t;
  t.folder.Write("shop.json", fmt::format(R"({{"content":{}}})", kTwoRows));
  const Json* first = t.loader.GetConfigByName("shop");
  ASSERT_NE(first, nullptr);
  t.folder.Write("shop.json", R"({"content":[["id"],[9]]})");
  // The same pointer comes back although the file has changed, so callers can hold on to a table
  // while the loader lives.
  EXPECT_EQ(t.loader.GetConfigByName("shop"), first);
  EXPECT_TRUE(first->contains("1"));
}

TEST(JsonLoader, ATableThatCannotBeReadIsLoggedAndNotCached) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
  };
  // The empty content array is an error here, although ConvertJson on its own accepts an empty
  // array and returns an empty object.
  const Case cases[] = {
      {"missing file", nullptr},
      {"not JSON", "{\"content\": [[\"id\"]"},
      {"no content", R"({"rows":[["id"],[1]]})"},
      {"content without header", R"({"content":[]})"},
      {"header with a number", R"({"content":[["id",2],[1,1]]})"},
      {"not an object", R"([["id"],[1]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that the folder is removed after each case; the next case starts
    // without the repaired file.
    Loader t;
    if (c.text) t.folder.Write("broken.json", c.text);
    LogCapture log;
    EXPECT_EQ(t.loader.GetConfigByName("broken&1"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "JSON table broken"));
    // Repaired, the next call reads it.
    t.folder.Write("broken.json", R"({"content":[["id"],[1]]})");
    ASSERT_NE(t.loader.GetConfigByName("broken&1"), nullptr);
  }
}

TEST(JsonLoader, RefusesTableNamesThatAreNotPlainNames) {
  Loader t;
  // Both x.json files really exist, one in a subfolder and one beside the folder. A null result
  // with a "refused" log line therefore comes from the check of the name, not from a missing file.
  std::filesystem::create_directories(t.folder.path / "sub");
  t.folder.Write("sub/x.json", R"({"content":[["id"],[1]]})");
  std::ofstream(t.folder.path.parent_path() / "x.json") << R"({"content":[["id"],[1]]})";
  for (const char* name : {"../x", "sub/x", "sub\\x", "/etc/passwd", "", "&1", "x.json", "x y", "..", "\xC3\xA9"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_EQ(t.loader.GetConfigByName(name), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
  }
  // This file lies outside the test's folder, so TempFolder does not remove it.
  std::filesystem::remove(t.folder.path.parent_path() / "x.json");
}

TEST(JsonLoader, BundleTablesComeFromTextAssetsUnconverted) {
  Loader t;
  t.folder.Write("audio.json", R"({"content":[["id"],[1]]})");  // not where bundle tables are read
  // The file in the folder is ignored for this table. The miss costs one look-up and is not
  // remembered.
  EXPECT_EQ(t.loader.GetConfigByName("audio&bgm"), nullptr);
  EXPECT_EQ(t.assets->lookups, 1);
  // Once the bundles hold it, the next call loads and keeps it as it is.
  t.assets->assets["Config/audio"] = R"({"bgm":{"clip":"login"}})";
  t.assets->assets["Config/skill_resource_table"] = R"([["id"],[1]])";
  const Json* clip = t.loader.GetConfigByName("audio&bgm&clip");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(*clip, "login");
  // Text assets are kept in the form they have: this one is still an array of rows, not an object
  // keyed by id.
  EXPECT_EQ(t.loader.GetConfigByName("skill_resource_table")->dump(), R"([["id"],[1]])");
  EXPECT_NE(t.loader.GetConfigByName("audio"), nullptr);
  // One look-up for the early miss, one for audio and one for skill_resource_table; the last call
  // for audio was answered from the cache.
  EXPECT_EQ(t.assets->lookups, 3);

  Loader other;
  other.assets->assets["Config/audio"] = "not json";
  LogCapture log;
  EXPECT_EQ(other.loader.GetConfigByName("audio"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Config/audio"));
}

TEST(ConfigFolderTextAssets, ReadsConfigAssetsAsFilesOfTheFolderOnly) {
  TempFolder folder;
  folder.Write("audio.json", R"({"bgm":1})");
  ConfigFolderTextAssets assets([&] { return folder.path.string(); });
  EXPECT_EQ(assets.LoadTextAsset("Config/audio"), R"({"bgm":1})");
  // Apart from the missing file, these lack the Config/ prefix, step out of or below the folder,
  // have no name, or start it with a dot.
  for (const char* path : {"Config/missing", "audio", "Other/audio", "Config/../audio", "Config/", "Config/a/b", "Config/.hidden"})
    EXPECT_EQ(assets.LoadTextAsset(path), std::nullopt) << path;
}

}  // namespace
