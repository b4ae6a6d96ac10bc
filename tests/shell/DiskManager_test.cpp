/*
 * Exercises the static file and settings calls of DiskManager against real temporary folders,
 * checking both the returned values and what lies on disk afterwards. An engine built per test
 * supplies the two root paths, so the static calls resolve into those folders. Settings go through
 * a read, merge and write of one JSON file, with separate files for the network id and the avatar
 * data. The connection and the rename hook are process-wide state that a test sets and the fixture
 * resets. Log capture shows which failures are reported and which outcomes are quiet.
 */
#include "shell/DiskManager.h"

#include "../platform/io/TestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/ZipWriter.h"

#include <gtest/gtest.h>

using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using zarn::io::Json;
using zarn::io::ParseJson;
using namespace zarn::io::testing;

namespace {

// Members are built in the order written and destroyed in reverse. The folders therefore exist
// before the engine is given their paths and outlast it, and `store` can be derived from
// `persistent` in its initializer. Moving `store` above `persistent` would read an unbuilt folder.
struct DiskManagerTest : ::testing::Test {
  TempFolder persistent, streaming;
  std::unique_ptr<zarn::engine::Engine> engine;
  LogCapture log;
  std::filesystem::path store = persistent / "TemporaryData" / "TemporaryData.json";

  // The engine is created here because its configuration needs the folder paths, which differ from
  // test to test. It has to exist before the first DiskManager call that asks for a data path.
  void SetUp() override {
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = persistent.Path().string();
    config.application.streamingAssetsPath = streaming.Path().string();
    engine = std::make_unique<zarn::engine::Engine>(config);
  }
  // Both settings are static and would outlive the test. A hook left behind would make writes in
  // later tests fail, and a connection callback could refer to local variables that are gone.
  void TearDown() override {
    zarn::io::Files::SetBeforeRenameHookForTesting({});
    DiskManager::SetConnection({});
  }
  std::string P(const std::string& rest) const { return (persistent / rest).string(); }
};

}  // namespace

TEST_F(DiskManagerTest, FolderAndFilePaths) {
  // The first callback supplies the locale. Its "kr" turns up in the expected names
  // "Locales/kr.bbb" and "Configs/kr.bbb"; the second callback stays empty because no id is set
  // here.
  DiskManager::SetConnection({[] { return std::string("kr"); }, {}});
  std::string s = streaming.Path().string();
  struct Case {
    std::string (*operation)();
    std::string path;
    // Several getters create their folder as a side effect, and a file getter creates only the
    // parent: GetConfigVersionPath makes "Configures" but not version.json. The streaming paths
    // and the tempExtract path create nothing in the persistent folder.
    std::string createdFolder;  // empty: nothing created
  } cases[] = {
      {&DiskManager::GetConfigPath, P("Configures"), "Configures"},
      {&DiskManager::GetBinaryPath, P("Binaries"), "Binaries"},
      {&DiskManager::GetAnnouncementPicturePath, P("AnnouncementPicture"), "AnnouncementPicture"},
      {&DiskManager::GetTempImagePath, P("TempImage"), "TempImage"},
      {&DiskManager::GetPermanentImagePath, P("PermanentImage"), "PermanentImage"},
      {&DiskManager::GetLocalePath, P("Locales"), "Locales"},
      {&DiskManager::GetDebugTempDataPath, P("DebugTempData"), "DebugTempData"},
      {&DiskManager::GetConfigVersionPath, P("Configures/version.json"), "Configures"},
      {&DiskManager::GetLocaleVersionPath, P("Configures/locale.json"), "Configures"},
      {&DiskManager::LocalFilePathInPersistent, P("Locales/kr.bbb"), "Locales"},
      {&DiskManager::LocalVersionPathInStreaming, s + "/Configs/locale.json", ""},
      {&DiskManager::LocalFilePathInStreaming, s + "/Configs/kr.bbb", ""},
      {&DiskManager::StaticConfigZipPathInStreaming, s + "/Configs/StaticConfigs.zip", ""},
      {&DiskManager::StaticConfigZipPathInPersistent, P("tempExtract/StaticConfigs.zip"), ""},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty persistent folder. Otherwise "Configures" from the first case
    // would still be listed when the second expects only "Binaries".
    std::filesystem::remove_all(persistent.Path());
    std::filesystem::create_directory(persistent.Path());
    EXPECT_EQ(c.operation(), c.path);
    if (c.createdFolder.empty()) {
      EXPECT_TRUE(Tree(persistent.Path()).empty()) << c.path;
    } else {
      EXPECT_EQ(Tree(persistent.Path()), (std::vector<std::string>{c.createdFolder})) << c.path;
    }
  }
  // These two paths differ in form: the avatar path ends in a slash and the temporary data path
  // does not, so code that appends a file name has to treat them differently.
  EXPECT_EQ(DiskManager::TemporaryData_Path(), P("TemporaryData"));
  EXPECT_EQ(DiskManager::UserAvatarData_Path(), P("UserAvatar") + "/");
}

TEST_F(DiskManagerTest, FirstWriteCreatesTheStoreWithOnlyThatMember) {
  // Reading before a store exists gives no value, and the exact text expected after the write
  // below shows that no default members are added.
  EXPECT_EQ(DiskManager::ReadTempDataFromDisk("Settings"), std::nullopt);
  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("Settings", *ParseJson(R"({"isBgMusicOn":1,"isSoundOn":0})")));
  EXPECT_EQ(ReadText(store), R"({"Settings":{"isBgMusicOn":1,"isSoundOn":0}})");

  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("clientVersion", "1.0.3"));
  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("Settings", *ParseJson(R"({"autoBattle":1})")));
  // A write replaces the whole named member and leaves the others alone. `isBgMusicOn` and
  // `isSoundOn` are gone because the new Settings value holds just `autoBattle`, while
  // `clientVersion` stays.
  EXPECT_EQ(ReadText(store), R"({"Settings":{"autoBattle":1},"clientVersion":"1.0.3"})");
  EXPECT_EQ(DiskManager::ReadTempDataFromDisk("clientVersion"), Json("1.0.3"));
  EXPECT_EQ(DiskManager::ReadTempDataFromDisk("never written"), std::nullopt);
  // The folder listing also proves that no temporary file is left after successful writes.
  EXPECT_EQ(Tree(persistent / "TemporaryData"), (std::vector<std::string>{"TemporaryData.json"}));
}

TEST_F(DiskManagerTest, DamagedOrOddStoreFilesGiveTheirDefinedOutcome) {
  struct Case {
    std::string label;
    std::string content;
    // True when the read must rename the file to "TemporaryData.json.corrupt" and warn. An empty
    // or blank file counts as having no data and is left in place without that warning, while
    // valid JSON that is not an object is treated like damage.
    bool movedAside;
  } cases[] = {
      {"empty", "", false},
      {"white space", " \n", false},
      {"not an object", "[1,2]", true},
      {"a bare number", "5", true},
      {"truncated", R"({"Settings":{"isSoundOn":1},"clientVer)", true},
      {"not JSON", "\x01\x02garbage", true},
  };
  for (const auto& c : cases) {
    // Removing the folder also removes the ".corrupt" copy of the previous case, so the content
    // check below cannot see an older one.
    std::filesystem::remove_all(persistent / "TemporaryData");
    WriteText(store, c.content);
    // Without this, the warning from "not an object" would still satisfy the check for "a bare
    // number".
    log.Clear();
    EXPECT_EQ(DiskManager::ReadTempDataFromDisk("Settings"), std::nullopt) << c.label;
    EXPECT_EQ(log.Contains(LogLevel::Warning, "moved to"), c.movedAside) << c.label;
    if (c.movedAside) {
      // The damaged bytes are kept unchanged under the new name, so the content can still be
      // recovered by hand.
      EXPECT_EQ(ReadText(store.string() + ".corrupt"), c.content) << c.label;
    }
    // After any of these files a write must succeed and start from an empty object. For the
    // truncated case this means the half-readable `Settings` does not come back into the new
    // store.
    ASSERT_TRUE(DiskManager::WriteTempDataToDisk("addon_flag", true)) << c.label;
    EXPECT_EQ(ReadText(store), R"({"addon_flag":true})") << c.label;
  }
}

TEST_F(DiskManagerTest, ValuesOfTheWrongKindAreNotConverted) {
  // The number 1 stands where a flag is expected, and "1.4" is a string where a number is
  // expected. Typed reads give no value instead of converting, yet the same members can be read as
  // int and as string.
  WriteText(store, R"({"isLanguageDownLoaded":1,"Settings":{"battleTimeScale":"1.4"}})");
  auto flag = DiskManager::ReadTempDataFromDisk("isLanguageDownLoaded");
  ASSERT_TRUE(flag);
  EXPECT_EQ(zarn::io::JsonAs<bool>(*flag), std::nullopt);
  EXPECT_EQ(zarn::io::JsonAs<int>(*flag), 1);
  auto settings = DiskManager::ReadTempDataFromDisk("Settings");
  EXPECT_EQ(zarn::io::JsonMemberAs<double>(*settings, "battleTimeScale"), std::nullopt);
  EXPECT_EQ(zarn::io::JsonMemberAs<std::string>(*settings, "battleTimeScale"), "1.4");

  // The id lives in its own file. As the string "3" it is not taken as 3: the getter falls back to
  // 0, the same result as with no file, and the warning is what tells the two apart.
  WriteText(persistent / "TemporaryData" / "Network.json", R"({"NetworkId":"3"})");
  EXPECT_EQ(DiskManager::GetSwitchedNetworkId(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "NetworkId"));
}

TEST_F(DiskManagerTest, AStoreThatCannotBeReadIsNeverOverwritten) {
  // A folder where the file should be: it exists but cannot be read as a file.
  std::filesystem::create_directories(store);
  WriteText(store / "inside", "x");
  // A write has to read the store first to keep its other members. When that read fails, the write
  // returns false and leaves the path alone, since going on would lose whatever is there.
  EXPECT_FALSE(DiskManager::WriteTempDataToDisk("Settings", Json::object()));
  EXPECT_EQ(DiskManager::ReadTempDataFromDisk("Settings"), std::nullopt);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read"));
  // The file inside is the witness: it would be missing had the write cleared or replaced the
  // folder.
  EXPECT_EQ(ReadText(store / "inside"), "x");
}

TEST_F(DiskManagerTest, AWriteInterruptedBeforeTheRenameLeavesTheOldStoreReadable) {
  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("Settings", *ParseJson(R"({"isSoundOn":1})")));
  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("clientVersion", "1.0.0"));
  // Returning false from the hook stops the write just before the new file takes the place of the
  // old one, which imitates a crash at that moment. DiskManager reports the failure to its caller.
  zarn::io::Files::SetBeforeRenameHookForTesting([](auto&, auto&) { return false; });
  EXPECT_FALSE(DiskManager::WriteTempDataToDisk("clientVersion", "2.0.0"));
  // The hook must be removed before the last write of this test, which would be stopped too.
  zarn::io::Files::SetBeforeRenameHookForTesting({});

  EXPECT_EQ(DiskManager::ReadTempDataFromDisk("clientVersion"), Json("1.0.0"));
  EXPECT_EQ(DiskManager::ReadTempDataFromDisk("Settings"), *ParseJson(R"({"isSoundOn":1})"));
  // The next write works and the temporary file of the "crash" does not matter.
  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("clientVersion", "2.0.0"));
  EXPECT_EQ(DiskManager::ReadTempDataFromDisk("clientVersion"), Json("2.0.0"));
}

TEST_F(DiskManagerTest, RouteIdIsToldToTheConnectionAndStored) {
  EXPECT_EQ(DiskManager::GetSwitchedNetworkId(), 0);
  // Starts at a value that is never set as an id here, so a callback that is not called shows up
  // as -1.
  int told = -1;
  DiskManager::SetConnection({{}, [&](int id) { told = id; }});
  DiskManager::SetSwitchedNetworkId(7);
  EXPECT_EQ(told, 7);
  EXPECT_EQ(DiskManager::GetSwitchedNetworkId(), 7);
  EXPECT_EQ(ReadText(persistent / "TemporaryData" / "Network.json"), R"({"NetworkId":7})");
  // Also drops the lambda that refers to the local `told` before that variable goes out of scope.
  DiskManager::SetConnection({});
  DiskManager::SetSwitchedNetworkId(2);  // without a connection: only stored
  EXPECT_EQ(DiskManager::GetSwitchedNetworkId(), 2);
}

TEST_F(DiskManagerTest, TextFilesAreReadWholeAndWrittenWhole) {
  // Line ends must come back byte for byte, so "\r\n" may not become "\n" on any platform.
  WriteText(persistent / "two-lines.txt", "a\nb\r\n");
  EXPECT_EQ(DiskManager::ReadFile(P("two-lines.txt")), "a\nb\r\n");
  // The three leading bytes are the UTF-8 byte order mark, which ReadFile strips; the caller gets
  // text that starts at the brace.
  WriteText(persistent / "bom.json", "\xEF\xBB\xBF{}");
  EXPECT_EQ(DiskManager::ReadFile(P("bom.json")), "{}");
  EXPECT_EQ(DiskManager::ReadFile(P("missing.txt")), std::nullopt);
  EXPECT_FALSE(DiskManager::IsFileExists(P("missing.txt")));

  EXPECT_TRUE(DiskManager::WriteFile(P("out.txt"), "first"));
  // The second text is shorter on purpose: writing over "first" without truncating would leave
  // "2ndst".
  EXPECT_TRUE(DiskManager::WriteFile(P("out.txt"), "2nd"));
  EXPECT_EQ(ReadText(persistent / "out.txt"), "2nd");
  // WriteFile does not create a missing parent folder; it fails and logs the path, so callers
  // create the folder beforehand.
  EXPECT_FALSE(DiskManager::WriteFile(P("no-folder/out.txt"), "x"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no-folder"));

  // The result tells whether the folder was already there, not whether the call worked: false on
  // the call that creates it, true on the next.
  EXPECT_FALSE(DiskManager::CheckAndCreateFolder(P("f")));
  EXPECT_TRUE(DiskManager::CheckAndCreateFolder(P("f")));
  // Created in reverse order to show that GetFiles sorts its result. It returns full paths and
  // skips the subfolder `sub`.
  WriteText(persistent / "f" / "b.txt", "");
  WriteText(persistent / "f" / "a.txt", "");
  std::filesystem::create_directory(persistent / "f" / "sub");
  EXPECT_EQ(DiskManager::GetFiles(P("f")), (std::vector<std::string>{P("f/a.txt"), P("f/b.txt")}));
  DiskManager::DeleteFile(P("f/a.txt"));
  EXPECT_EQ(DiskManager::GetFiles(P("f")), (std::vector<std::string>{P("f/b.txt")}));
}

TEST_F(DiskManagerTest, ClearPersistentDataKeepsTheStoreAndTheKeptFolders) {
  for (const char* f : {"Configures/version.json", "Binaries/a.bbb", "Locales/kr.bbb", "DebugTempData/x", "AssetBundles/b",
                        "Lua/main.lua", "TempImage/t.png", "PermanentImage/p.png", "AnnouncementPicture/a.png",
                        "UserAvatar/1.png", "tempExtract/x.zip"})
    WriteText(persistent / f, "data");
  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("Settings", *ParseJson(R"({"isSoundOn":1})")));
  // The language flag is the one store member that clearing changes. It goes back to false because
  // the downloaded Locales folder is deleted, while Settings survives.
  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", true));

  DiskManager::ClearPersistentData();
  // Seven of the eleven folders go, among them Configures, Lua and TempImage. Pictures, avatars,
  // tempExtract and the store stay, so a new data folder needs a decision on which group it joins.
  EXPECT_EQ(Tree(persistent.Path()),
            (std::vector<std::string>{"AnnouncementPicture", "AnnouncementPicture/a.png", "PermanentImage",
                                      "PermanentImage/p.png", "TemporaryData", "TemporaryData/TemporaryData.json",
                                      "UserAvatar", "UserAvatar/1.png", "tempExtract", "tempExtract/x.zip"}));
  EXPECT_EQ(ReadText(store), R"({"Settings":{"isSoundOn":1},"isLanguageDownLoaded":false})");
}

TEST_F(DiskManagerTest, ClearPersistentDataSaysSoWhenAFileStandsForAFolder) {
  // A plain file has the name of a data folder. Clearing removes it as well, but logs a warning
  // because this state is unexpected.
  WriteText(persistent / "Binaries", "not a folder");
  WriteText(persistent / "Lua" / "main.lua", "data");
  DiskManager::ClearPersistentData();
  EXPECT_FALSE(std::filesystem::exists(persistent / "Binaries"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Binaries\" is a file where a data folder belongs"));
  EXPECT_FALSE(log.Contains("Lua"));  // an ordinary folder goes quietly
}

TEST_F(DiskManagerTest, ClearAvatarBufferKeepsOnlyTheCounters) {
  ASSERT_TRUE(DiskManager::WriteAvatarDataToDisk("bufferCount", 12));
  ASSERT_TRUE(DiskManager::WriteAvatarDataToDisk("todayDownloadCount", 5));
  // A member that is not one of the two counters, so it must vanish from the avatar data when the
  // buffer is cleared.
  ASSERT_TRUE(DiskManager::WriteAvatarDataToDisk("10001", 1700000000));
  WriteText(persistent / "UserAvatar" / "10001.png", "png");
  WriteText(persistent / "UserAvatar" / "old" / "x.png", "png");

  DiskManager::ClearAvatarBuffer();
  EXPECT_EQ(Tree(persistent / "UserAvatar"), (std::vector<std::string>{"UserAvatarData.json"}));
  // The file is rebuilt with `bufferCount` set from 12 to 0, as no pictures remain, while
  // `todayDownloadCount` keeps its 5. Deleting the pictures must not reset the day's count.
  EXPECT_EQ(ReadText(persistent / "UserAvatar" / "UserAvatarData.json"), R"({"bufferCount":0,"todayDownloadCount":5})");
  EXPECT_EQ(DiskManager::ReadAvatarDataFromDisk("todayDownloadCount"), Json(5));

  std::filesystem::remove_all(persistent / "UserAvatar");
  // With the folder missing, the call creates it again and writes both counters as 0.
  DiskManager::ClearAvatarBuffer();  // nothing to delete
  EXPECT_EQ(ReadText(persistent / "UserAvatar" / "UserAvatarData.json"), R"({"bufferCount":0,"todayDownloadCount":0})");
}

TEST_F(DiskManagerTest, AddOnArchiveIsUnpackedOnlyIntoThePersistentFolder) {
  auto archive = streaming / "addon.zip";
  {
    auto writer = zarn::io::ZipWriter::Create(archive);
    ASSERT_TRUE(writer->AddFolder("x/"));
    ASSERT_TRUE(writer->AddBytes("x/y.txt", zarn::io::AsBytes("y")));
    // No folder entry is added for "Lua/", unlike "x/", so unpacking must create missing parent
    // folders itself.
    ASSERT_TRUE(writer->AddBytes("Lua/main.lua", zarn::io::AsBytes("print(1)")));
    ASSERT_TRUE(writer->Close());
  }
  ASSERT_TRUE(DiskManager::DeCompressFile(archive.string()));
  EXPECT_EQ(ReadText(persistent / "x" / "y.txt"), "y");
  EXPECT_EQ(ReadText(persistent / "Lua" / "main.lua"), "print(1)");

  auto evil = streaming / "evil.zip";
  {
    auto writer = zarn::io::ZipWriter::Create(evil);
    // The harmless entry comes first. Unpacking entry by entry until the bad one would leave
    // z/fine.txt behind, so the unchanged tree below proves that the archive is refused as a
    // whole.
    ASSERT_TRUE(writer->AddBytes("z/fine.txt", zarn::io::AsBytes("f")));
    ASSERT_TRUE(writer->AddBytes("../escaped.txt", zarn::io::AsBytes("e")));
    ASSERT_TRUE(writer->Close());
  }
  auto before = Tree(persistent.Path());
  EXPECT_FALSE(DiskManager::DeCompressFile(evil.string()));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
  EXPECT_EQ(Tree(persistent.Path()), before);
  EXPECT_FALSE(std::filesystem::exists(persistent.Path().parent_path() / "escaped.txt"));

  EXPECT_FALSE(DiskManager::DeCompressFile(""));
  EXPECT_FALSE(DiskManager::DeCompressFile((streaming / "missing.zip").string()));
  // A zip archive keeps its directory at the end, so the first 40 bytes contain local entry data
  // but no directory to open it by.
  WriteText(streaming / "cut.zip", ReadText(archive).substr(0, 40));
  EXPECT_FALSE(DiskManager::DeCompressFile((streaming / "cut.zip").string()));
}
