/*
 * Checks how update versions are read from archive names and from small files, and how the tables
 * to download are chosen from them. The functions that need no disk run over tables of literal
 * cases. Those that read or write files work in the fixture's temporary folder, where a test
 * writes a file, compares its raw text and reads it back through the matching reader. Damaged or
 * missing files must come back as no value, or as the fallback the caller passed in.
 */
#include "UpdateTestSupport.h"

#include "update/VersionFiles.h"

#include "platform/engine/Log.h"
#include "platform/io/Json.h"

#include <gmock/gmock.h>

namespace zarn::update::testing {
namespace {

using ::testing::ElementsAre;
using ZarnAux::VersionFiles;
using Json = zarn::io::Json;

// The name is cut at the last slash or backslash and loses its extension before it is split, so
// "patch_android_1005.jpg" gives patch, android, 1005. -1 means no version, but a negative third
// part comes back as it is, so comparing with -1 alone does not find every unusable name.
TEST(PatchVersion, IsTheThirdUnderscorePartOfTheFileName) {
  const struct {
    const char* name;
    int version;
  } cases[] = {
      {"patch_android_1005.jpg", 1005},
      {"patch_ios_7.jpg", 7},
      {"https://cdn/patch/patch_android_1005.jpg", 1005},  // the folder part is not the name
      {"C:\\downloads\\patch_android_1006.jpg", 1006},
      {"patch_android_1005_hotfix.jpg", 1005},             // only the third part counts
      {"patch_android_1005", 1005},                        // no extension
      {"patch_android.jpg", -1},                           // two parts
      {"patch.jpg", -1},
      {"patch_android_10x5.jpg", -1},                      // not a decimal integer
      {"patch_android_.jpg", -1},
      {"patch_android_99999999999.jpg", -1},               // does not fit
      {"patch_android_-3.jpg", -3},                        // parses; never wanted (not above 0)
  };
  engine::LogCapture log;
  for (const auto& c : cases) EXPECT_EQ(VersionFiles::PatchVersionOf(c.name), c.version) << c.name;
}

// A base with or without its closing slash gives the same address, and an empty base gives a
// relative one with no leading slash.
TEST(ArchiveAddress, JoinsTheBaseTheKindAndTheNameWithOneSlash) {
  EXPECT_EQ(VersionFiles::ArchiveAddress("https://cdn.test/res/", "patch", "patch_android_7.jpg"),
            "https://cdn.test/res/patch/patch_android_7.jpg");
  EXPECT_EQ(VersionFiles::ArchiveAddress("https://cdn.test/res", "addon", "addon_android.jpg"),
            "https://cdn.test/res/addon/addon_android.jpg");
  EXPECT_EQ(VersionFiles::ArchiveAddress("", "patch", "p.jpg"), "patch/p.jpg");
}

// An empty optional means "not a boolean". Text is matched without regard to case or outer blanks,
// while 2, "yes" and null are refused instead of counting as true.
TEST(LooseBoolean, TakesBooleansZeroOneAndTheirText) {
  const struct {
    Json value;
    std::optional<bool> read;
  } cases[] = {{true, true},     {false, false},  {"True", true},   {"true", true},     {" FALSE ", false},
               {1, true},        {0, false},      {"yes", {}},      {2, {}},            {nullptr, {}}};
  for (const auto& c : cases) EXPECT_EQ(ZarnAux::LooseBoolean(c.value), c.read) << c.value.dump();
}

class VersionFileTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so file names can repeat between tests.
  TempFolder folder_;
  std::filesystem::path File(const std::string& name) const { return folder_ / name; }
};

TEST_F(VersionFileTest, LocaleVersionIsWrittenAsTheOnlyTextKeyAndReadBack) {
  ASSERT_TRUE(VersionFiles::WriteLocaleVersion(File("locale.json"), "17"));
  EXPECT_EQ(ReadText(File("locale.json")), R"({"locale_ver":"17"})");
  EXPECT_EQ(VersionFiles::ReadLocaleVersion(File("locale.json")), "17");

  engine::LogCapture log;
  EXPECT_EQ(VersionFiles::ReadLocaleVersion(File("missing.json")), std::nullopt);
  // The second and third texts are valid JSON: one holds a number where text is required, the
  // other is no object.
  for (const char* damaged : {"{not json", R"({"locale_ver": 17})", "[]"}) {
    WriteText(File("damaged.json"), damaged);
    EXPECT_EQ(VersionFiles::ReadLocaleVersion(File("damaged.json")), std::nullopt) << damaged;
  }
}

TEST_F(VersionFileTest, TablesAreChosenByVersionAsAJsonValueAndEachFileOnce) {
  const Json server = Json::parse(R"({"hero":[4,"hero_base"],"skill":["3","skill_base"],"buff":[1,"buff_base"],
                                      "alias":[9,"hero_base"],"gone":[2,"gone_base"]})");
  // Sizes belong to the table key, not the file, and may be text. With nothing installed the sum
  // is 100 + 20 + 7 + 5 = 132; "alias" names hero_base again and adds nothing.
  const Json sizes = Json::parse(R"({"hero":100,"skill":"20","buff":7,"alias":100,"gone":5})");
  const struct {
    const char* name;
    std::optional<Json> installed;
    std::vector<std::string> files;
    std::int64_t bytes;
  } cases[] = {
      // No "version.json": every table, a file named twice once and counted once.
      {"none installed", std::nullopt, {"hero_base", "skill_base", "buff_base", "gone_base"}, 132},
      // 3 and "3" differ; a key the installed object lacks is downloaded.
      {"some changed",
       Json::parse(R"({"hero":[4,"hero_base"],"skill":[3,"skill_base"],"buff":[1,"buff_base"],"alias":[9,"hero_base"]})"),
       {"skill_base", "gone_base"},
       25},
      {"all current", server, {}, 0},
  };
  for (const auto& c : cases) {
    // A null pointer stands for "nothing installed". The files are compared as a vector, so their
    // order must follow the server's keys.
    const auto chosen = VersionFiles::ChangedTables(server, c.installed ? &*c.installed : nullptr, sizes);
    EXPECT_EQ(chosen.files, c.files) << c.name;
    EXPECT_EQ(chosen.bytes, c.bytes) << c.name;
  }
}

TEST_F(VersionFileTest, TableVersionsAreStoredAsTheServerSentThem) {
  const Json server = Json::parse(R"({"hero":[4,"hero_base"],"skill":["3","skill_base"]})");
  ASSERT_TRUE(VersionFiles::WriteTableVersions(File("version.json"), server));
  // The raw text pins 4 as a number and "3" as text. Rewriting either would make ChangedTables see
  // a difference on the next comparison.
  EXPECT_EQ(ReadText(File("version.json")), R"({"hero":[4,"hero_base"],"skill":["3","skill_base"]})");
  EXPECT_EQ(VersionFiles::ReadTableVersions(File("version.json")), server);
  engine::LogCapture log;
  WriteText(File("array.json"), "[1]");
  EXPECT_EQ(VersionFiles::ReadTableVersions(File("array.json")), std::nullopt);
}

TEST_F(VersionFileTest, ResourceVersionIsDigitsOnlyAndTheBuildsWhenMissingOrDamaged) {
  ASSERT_TRUE(VersionFiles::WriteResourceVersion(File("clientAssetVersion"), 1007));
  EXPECT_EQ(ReadText(File("clientAssetVersion")), "1007");  // no line end
  EXPECT_EQ(VersionFiles::ReadResourceVersion(File("clientAssetVersion"), 1000), 1007);
  EXPECT_EQ(VersionFiles::ReadResourceVersion(File("missing"), 1000), 1000);
  engine::LogCapture log;
  // "10.5" is refused whole, not cut to 10, and the last value does not fit an int.
  for (const char* damaged : {"", "abc", "10.5", "99999999999"}) {
    WriteText(File("damaged"), damaged);
    EXPECT_EQ(VersionFiles::ReadResourceVersion(File("damaged"), 1000), 1000) << damaged;
  }
  WriteText(File("spaced"), " 1003\n");
  EXPECT_EQ(VersionFiles::ReadResourceVersion(File("spaced"), 1000), 1003);
}

// Unlike the resource version there is no fallback here: whatever cannot be read gives an empty
// optional.
TEST_F(VersionFileTest, ExtraInfoGivesTheResourceVersionOfAnAddOnFromANumberOrItsText) {
  const struct {
    const char* text;
    std::optional<int> version;
  } cases[] = {{R"({"res_version":1002})", 1002}, {R"({"res_version":"1002","other":1})", 1002},
               {R"({"other":1})", std::nullopt},   {"", std::nullopt},
               {R"({"res_version":"x"})", std::nullopt}, {"{", std::nullopt}};
  engine::LogCapture log;
  for (const auto& c : cases) {
    WriteText(File("extra_info"), c.text);
    EXPECT_EQ(VersionFiles::ReadExtraInfoVersion(File("extra_info")), c.version) << c.text;
  }
  EXPECT_EQ(VersionFiles::ReadExtraInfoVersion(File("missing")), std::nullopt);
}

TEST_F(VersionFileTest, ARecordReplacesTheFileWholeAndNeedsItsFolder) {
  // The old text is longer on purpose: writing over it without truncating would leave "new content
  // that is longer".
  WriteText(File("record"), "old content that is longer");
  ASSERT_TRUE(VersionFiles::Record(File("record"), "new"));
  EXPECT_EQ(ReadText(File("record")), "new");
  EXPECT_THAT(Tree(folder_.Path()), ElementsAre("record"));  // no temporary left beside it
  EXPECT_FALSE(VersionFiles::Record(File("no-folder/record"), "x"));
}

}  // namespace
}  // namespace zarn::update::testing
