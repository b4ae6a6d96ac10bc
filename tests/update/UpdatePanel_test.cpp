// The start-up update panel against the update peer: the locale and table
// steps with their version files and retries, the repair's abort, the asset
// step's patch, and the texts of its progress, size and speed labels. The
// engine's streaming assets are the built sample content (its tables, locale
// text and bundle manifest); the persistent folder is the test's own.
#include "ManagerFixture.h"

#include "update/UpdatePanel.h"
#include "update/UpdateTexts.h"

#include "config/RegionTextLoader.h"
#include "platform/engine/Application.h"
#include "platform/io/Files.h"
#include "platform/io/ZipExtraction.h"
#include "platform/io/ZipReader.h"
#include "platform/script/State.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "net/connection/NetWorkConnection.h"
#include "shell/AssetLoader.h"
#include "shell/DiskManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "ui/HostBindLua.h"

#include <gmock/gmock.h>

namespace zarn::update::testing {
namespace {

using ZarnAux::UpdatePanel;
using ZarnGamePlay::NetWorkConnection;
using ZarnGameUI::PanelAction;
using ZarnGameUI::PanelParams;

const fs::path kContent = ZARN_CONTENT_DIR;

// Tests follow a fixed order: SetUp() lays out the disk, the test writes the held versions and
// serves files, Start() builds the engine and the manager, and Show() opens the panel. Start()
// hands digests_ to the manager, so a test that changes the digests later must call
// SetFileDigests() again.
class UpdatePanelTest : public ManagerTest {
protected:
  void SetUp() override {
    // The base runs first because the steps below use inherited members such as peer_ and prefix_.
    ManagerTest::SetUp();
    ::DiskManager::SetConnection({[] { return std::string("kr"); }, nullptr});
    RegionTextLoader::Instance().LoadFile((kContent / "Configs/kr.bbb").string());
    // The tables and the asset mapper as the start-up leaves them before the update.
    auto archive = io::ZipReader::OpenFile((kContent / "Configs/StaticConfigs.zip").string());
    // A fatal failure in SetUp keeps the test body from running, so no test starts without its
    // tables.
    ASSERT_TRUE(archive);
    ASSERT_TRUE(io::ExtractZip(*archive, (Persistent() / "Binaries").string()));
    // An untouched copy for ServeTable(). Tests and downloads overwrite files in Binaries, so that
    // folder cannot serve as the source.
    fs::copy(Persistent() / "Binaries", folder_ / "shipped-tables");
    fs::create_directories(Workspace());
    fs::copy_file(kContent / "AssetBundles/Android/main_map", Workspace() / "main_map");
    // Scripts whose "Main" counts its calls.
    ZarnGameUI::HostBindLua::ResetInstance();
    // Set after the reset, on the fresh instance; a folder set before it would be lost with the
    // old one.
    ZarnGameUI::HostBindLua::GetInstance().SetShippedScriptsFolder(folder_ / "scripts");
    // Main counts its calls in a global, which ScriptsRanMainOnce() reads back to catch both a
    // missing start and a second one.
    WriteText(folder_ / "scripts/LuaEntrance.lua", "function Main() main_calls = (main_calls or 0) + 1 end");
    WriteText(folder_ / "scripts/CSGuideAssistant.lua", "return {}");
    NetWorkConnection::LOCALE_URL = peer_->Url("/" + prefix_ + "/locale/");
    NetWorkConnection::CONFIG_URL = peer_->Url("/" + prefix_ + "/configures/");
  }
  void TearDown() override {
    // The hook goes first: a test's hook captures that test's local variables by reference, and
    // those are gone by now.
    io::Files::SetBeforeRenameHookForTesting({});
    ManagerTest::TearDown();
    ZarnGameUI::HostBindLua::ResetInstance();
    ::DiskManager::SetConnection({});
  }

  // Builds the engine on the test's persistent folder and puts the update components on one host
  // object that survives scene changes. Panels reach the manager through this host, so call it
  // before Show().
  void Start() {
    engine::EngineConfig config;
    config.application.persistentDataPath = Persistent().string();
    config.application.streamingAssetsPath = kContent.string();
    engine_ = std::make_unique<engine::Engine>(config);
    auto& host = engine::SceneObject::Create("daemon");
    engine::SceneObject::DontDestroyOnLoad(host);
    host.AddComponent<ZarnDaemon::DoOnMainThread>();
    host.AddComponent<AssetBundleManagement::AssetLoader>();
    manager_ = host.AddComponent<UpdateManager>();
    manager_->SetSettings(Settings());
    Frames(1);
    manager_->SetFileDigests(digests_);
  }

  // The panel with its five widgets, shown with the start-up reply's parameters.
  UpdatePanel& Show(const std::string& locale, const Json& configures, const Json& sizes, const std::string& patches = "[]") {
    auto& object = engine::SceneObject::Create("UpdatePanel");
    panel_ = object.AddComponent<UpdatePanel>();
    const auto label = [&](const char* name) {
      return engine::SceneObject::Create(name, &object).AddComponent<zarn::ui::UILabel>();
    };
    panel_->uiProgressBar = engine::SceneObject::Create("bar", &object).AddComponent<zarn::ui::UISlider>();
    panel_->progressText = label("progress");
    panel_->descriptionText = label("description");
    panel_->transferSpeedText = label("speed");
    panel_->transferSizeText = label("size");
    // The parameters are positional. After an empty list come the patch names as JSON text, the
    // patch address, the locale version, the tables as key to [version, file name], their sizes by
    // key, and the action run on completion, which here only counts its calls.
    panel_->Show(AssetBundleManagement::AssetUnloadMode::Normal,
                 PanelParams{std::string("[]"), patches, PatchUrl(), locale, configures, sizes,
                             PanelAction([this] { ++completions_; })});
    return *panel_;
  }

  // Records the locale version the client already has. Showing the panel with the same version
  // skips the locale download.
  void HoldLocale(const std::string& version) { WriteText(Persistent() / "Configures/locale.json", Json{{"locale_ver", version}}.dump()); }
  // Records the held tables in the same form as the reply, key to [version, file name], so the two
  // can be compared key by key.
  void HoldTables(const Json& versions) { WriteText(Persistent() / "Configures/version.json", versions.dump()); }
  // A table file of the sample served under its own name (a copy of the shipped one).
  void ServeTable(const std::string& name) {
    const auto path = Served("configures", name + ".bbb");
    fs::create_directories(path.parent_path());
    fs::copy_file(folder_ / "shipped-tables" / (name + ".bbb"), path, fs::copy_options::overwrite_existing);
    // The digest is taken now, from the real file. Rewriting the served file afterwards gives a
    // mismatch, which the digest test relies on.
    List("configures", name + ".bbb");
  }
  void ServeLocale() {
    const auto path = Served("locale", "kr.bbb");
    fs::create_directories(path.parent_path());
    fs::copy_file(kContent / "Configs/kr.bbb", path, fs::copy_options::overwrite_existing);
    List("locale", "kr.bbb");
  }
  // False when no script state exists. Otherwise the Lua assert fails for any count but 1,
  // including the nil left when Main never ran, and Run() then returns false.
  [[nodiscard]] bool ScriptsRanMainOnce() const {
    auto* state = ZarnGameUI::HostBindLua::GetInstance().LuaEntranceState();
    return state && state->Run("assert(main_calls == 1)", "check");
  }
  // Lists the fetched files by bare name in request order, so a path ending in
  // "/configures/audio.bbb" gives "audio.bbb". HEAD requests are left out because an attempt sends
  // one of its own, and counting it would list a file twice.
  [[nodiscard]] std::vector<std::string> Gets() const {
    std::vector<std::string> out;
    for (const auto& entry : peer_->Log())
      if (entry.method == "GET") out.push_back(entry.path.substr(entry.path.rfind('/') + 1));
    return out;
  }
  [[nodiscard]] std::optional<Json> Temp(const std::string& key) const { return ::DiskManager::ReadTempDataFromDisk(key); }
  // Runs frames until the completion action has been called; false means the wait ran out.
  bool Finished() { return FramesUntil([this] { return completions_ > 0; }); }

  // The panel shown last. Its scene object owns it, and each Show() makes a new one.
  UpdatePanel* panel_ = nullptr;
  int completions_ = 0;
};

TEST_F(UpdatePanelTest, NothingChangedDownloadsNothingAndStartsTheScripts) {
  HoldLocale("7");
  const Json tables = {{"audio", {"3", "audio"}}, {"items", {"5", "items"}}};
  HoldTables(tables);
  const auto versionFile = Persistent() / "Configures/version.json";
  // Taken before the engine starts. Comparing content alone would miss a rewrite with the same
  // bytes, so the test checks the time as well.
  const auto written = fs::last_write_time(versionFile);
  Start();
  UpdatePanel& panel = Show("7", tables, {{"audio", 100}, {"items", 200}});
  // Checked before any frame runs: with equal versions both steps count as done as soon as Show()
  // returns.
  EXPECT_TRUE(panel.IsLocaleDownloaded());
  EXPECT_TRUE(panel.IsConfigDownloaded());
  EXPECT_TRUE(panel.Files().empty());
  ASSERT_TRUE(Finished());
  EXPECT_EQ(completions_, 1);
  EXPECT_TRUE(peer_->Log().empty()) << "no download";
  EXPECT_EQ(fs::last_write_time(versionFile), written) << "\"version.json\" untouched";
  EXPECT_EQ(ReadText(versionFile), tables.dump());
  EXPECT_TRUE(ScriptsRanMainOnce());
  // The client version is recorded even when there was nothing to download.
  EXPECT_EQ(Temp("clientVersion"), Json(engine::Application::Version()));
  EXPECT_TRUE(panel.Finished());
  EXPECT_FALSE(panel.Object().ActiveSelf()) << "closed";
}

TEST_F(UpdatePanelTest, ALocaleAndTwoTablesAreWrittenInTheirOrder) {
  HoldLocale("1");
  HoldTables({{"audio", {"1", "audio"}}, {"heroes", {"4", "heroes"}}});
  ServeLocale();
  ServeTable("audio");
  ServeTable("items");
  // What is on the disk each time a record file is written.
  std::vector<std::string> writes;
  const auto binaries = Persistent() / "Binaries";
  // Runs just before a written file takes its final name, so it sees exactly what was on the disk
  // when each record was about to become valid. Returning true lets the write go on.
  io::Files::SetBeforeRenameHookForTesting([&](const io::Path&, const io::Path& target) {
    const std::string name = target.filename().string();
    if (name == "TemporaryData.json") {
      writes.push_back(name + (fs::exists(Persistent() / "Locales/kr.bbb") ? " with locale" : " without locale"));
    } else if (name == "locale.json" || name == "version.json") {
      // The shipped and the served "items.bbb" are identical, so the placeholder "old" written
      // below is what shows whether the download has replaced it.
      const bool fetched = fs::exists(binaries / "items.bbb") && ReadText(binaries / "items.bbb") != "old";
      writes.push_back(name + (fetched ? " with new tables" : " with old tables"));
    }
    return true;
  });
  WriteText(binaries / "items.bbb", "old");
  Start();
  // "heroes" is held at its version; "audio" changed; "items" is new and
  // named by two keys: fetched once, its size counted once.
  const Json tables = {{"audio", {"2", "audio"}}, {"heroes", {"4", "heroes"}}, {"items", {"2", "items"}}, {"items2", {"2", "items"}}};
  UpdatePanel& panel = Show("2", tables, {{"audio", 100}, {"heroes", 400}, {"items", 200}, {"items2", 200}});
  ASSERT_TRUE(Finished()) << Gets().size();
  EXPECT_THAT(panel.Files(), ::testing::ElementsAre("audio", "items"));
  EXPECT_EQ(Gets(), (std::vector<std::string>{"kr.bbb", "audio.bbb", "items.bbb"}));
  // Each version record must follow the files it vouches for. If "version.json" came first and the
  // update stopped there, the next start would take the old tables for new ones and skip them.
  EXPECT_THAT(writes, ::testing::ElementsAre("TemporaryData.json without locale",  // isLanguageDownLoaded false
                                             "TemporaryData.json with locale",     // isLanguageDownLoaded true
                                             "locale.json with old tables", "version.json with new tables",
                                             "TemporaryData.json with locale"));  // clientVersion
  EXPECT_EQ(Temp("isLanguageDownLoaded"), Json(true));
  EXPECT_EQ(ReadText(Persistent() / "Configures/locale.json"), Json({{"locale_ver", "2"}}).dump());
  // The record holds the whole new map, including the unchanged "heroes" and both keys that name
  // "items", not just what was fetched.
  EXPECT_EQ(ReadText(Persistent() / "Configures/version.json"), tables.dump());
  EXPECT_EQ(ReadText(binaries / "items.bbb"), ReadText(Served("configures", "items.bbb")));
  EXPECT_TRUE(ScriptsRanMainOnce());
}

// The tables are already in Binaries from SetUp, but without "version.json" nothing says which
// versions they are, so both are fetched.
TEST_F(UpdatePanelTest, WithoutATableVersionFileEveryTableIsFetched) {
  HoldLocale("1");
  ServeTable("audio");
  ServeTable("items");
  Start();
  UpdatePanel& panel = Show("1", {{"audio", {"1", "audio"}}, {"items", {"1", "items"}}}, {{"audio", 100}, {"items", 250}});
  // 100 + 250, known from the reply's sizes before any frame has run.
  EXPECT_EQ(panel.NeedUpdateSize(), 350);
  ASSERT_TRUE(Finished());
  EXPECT_EQ(Gets(), (std::vector<std::string>{"audio.bbb", "items.bbb"}));
}

TEST_F(UpdatePanelTest, TheFourthFailureInARowAsksToRetryAndTheRetryFetchesTheSameFile) {
  HoldLocale("1");
  ServeTable("audio");
  Start();
  // "items" is listed but not served yet: every attempt fails.
  digests_["configures"]["items.bbb"] = digests_["configures"]["audio.bbb"];
  manager_->SetFileDigests(digests_);
  Show("1", {{"audio", {"1", "audio"}}, {"items", {"1", "items"}}}, {});
  ASSERT_TRUE(FramesUntil([this] { return !services_->dialogs.empty(); }));
  // More frames with the dialog open, to show that no further attempt and no second dialog follows
  // by itself.
  Frames(20);
  // Counts HEAD requests, since an attempt for a missing file shows up in the log as a HEAD for
  // it.
  const auto attempts = [this] {
    int n = 0;
    for (const auto& entry : peer_->Log()) n += entry.method == "HEAD" && entry.path.ends_with("/items.bbb");
    return n;
  };
  // The first attempt plus three retries makes four.
  EXPECT_EQ(attempts(), 4) << "three silent retries, then the dialog";
  ASSERT_EQ(services_->dialogs.size(), 1u);
  const auto& dialog = services_->dialogs[0];
  EXPECT_EQ(dialog.key, "http_download_error");
  EXPECT_TRUE(dialog.oneButton);
  EXPECT_EQ(dialog.confirmLabel, "Retry");
  // Clearing the shared counter gives the retry its full allowance; left at four, the next failure
  // would not start a new row.
  EXPECT_EQ(UpdateManager::HttpDownloadErrorTimes, 0) << "zeroed when the dialog opens";
  // "audio" has arrived by now, but the record waits until every table is there.
  EXPECT_FALSE(fs::exists(Persistent() / "Configures/version.json"));
  ServeTable("items");
  // ServeTable() has replaced the borrowed digest with the real one, and the manager needs the new
  // set before the retry checks the file.
  manager_->SetFileDigests(digests_);
  dialog.confirm();
  ASSERT_TRUE(Finished());
  // The confirmed retry adds one attempt for the same file, 4 + 1.
  EXPECT_EQ(attempts(), 5);
  EXPECT_TRUE(fs::exists(Persistent() / "Configures/version.json"));
}

TEST_F(UpdatePanelTest, AFileThatDoesNotMatchItsDigestIsRefusedAsAFailure) {
  HoldLocale("1");
  ServeLocale();
  ServeTable("audio");
  // Both listed with the digests of the real files.
  WriteText(Served("locale", "kr.bbb"), "tampered");
  // Changed after listing, so the content no longer matches the digest the manager is given.
  WriteText(Served("configures", "audio.bbb"), "tampered");
  Start();
  const struct {
    const char* locale;
    fs::path file;
  } cases[] = {{"2", Persistent() / "Locales/kr.bbb"}, {"1", Persistent() / "Binaries/audio.bbb"}};
  // Version "2" differs from the held "1" and fails in the locale step. Version "1" skips that
  // step, so the second case reaches the tables.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    // The wait below looks for any dialog, so one left from the first case would end it at once.
    services_->dialogs.clear();
    Show(c.locale, {{"audio", {"1", "audio"}}}, {});
    ASSERT_TRUE(FramesUntil([this] { return !services_->dialogs.empty(); }));
    EXPECT_EQ(completions_, 0);
    // SetUp already put a good "audio.bbb" in Binaries, so the check is on the content, not on
    // whether the file exists.
    EXPECT_FALSE(fs::exists(c.file) && ReadText(c.file) == "tampered") << "the refused file is not kept";
    EXPECT_EQ(ReadText(Persistent() / "Configures/locale.json"), Json({{"locale_ver", "1"}}).dump());
    EXPECT_FALSE(fs::exists(Persistent() / "Configures/version.json"));
    // Aborts this case's panel so that its retries cannot mix with the next case.
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::FIX_CLIENT);
  }
}

TEST_F(UpdatePanelTest, APlainHttpTableAddressIsRefusedWithoutARequest) {
  HoldLocale("1");
  ServeTable("audio");
  // Replaces the address from SetUp with the same peer under the plain scheme. The refusal takes
  // the ordinary failure path and ends in the same retry dialog, yet the peer logs nothing.
  NetWorkConnection::CONFIG_URL = "http://127.0.0.1:" + std::to_string(peer_->Port()) + "/" + prefix_ + "/configures/";
  Start();
  Show("1", {{"audio", {"1", "audio"}}}, {});
  ASSERT_TRUE(FramesUntil([this] { return !services_->dialogs.empty(); }));
  EXPECT_EQ(services_->dialogs[0].key, "http_download_error");
  EXPECT_TRUE(peer_->Log().empty());
  EXPECT_EQ(completions_, 0);
}

TEST_F(UpdatePanelTest, TheRepairDuringATableAbortsAndNoCompletionIsProcessedAfterIt) {
  HoldLocale("1");
  ServeTable("audio");
  ServeTable("items");
  Start();
  UpdatePanel& panel = Show("1", {{"audio", {"1", "audio"}}, {"items", {"1", "items"}}}, {});
  // No frame has run yet, so Show() itself starts the first download. Without one in progress the
  // abort below would prove nothing.
  ASSERT_TRUE(panel.Downloading()) << "the first table is on its way";
  EXPECT_TRUE(panel.progressText->Object().ActiveSelf());
  EXPECT_TRUE(panel.uiProgressBar->Object().ActiveSelf());
  EXPECT_EQ(panel.descriptionText->Text(), "Updating game data (0/2)…");
  // The panel handles the notification during the call, so the checks below need no frame in
  // between.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::FIX_CLIENT);
  EXPECT_FALSE(panel.Downloading());
  EXPECT_FALSE(panel.Object().ActiveSelf());
  // Whatever the first download does now, nothing follows it.
  for (int i = 0; i < 50; ++i) {
    // 50 rounds of 10 ms give the first download about half a second to end and its completion a
    // chance to be delivered.
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A processed completion of "audio" would have moved the index to 1.
  EXPECT_EQ(panel.FileIndex(), 0);
  // "audio" may or may not have been requested before the abort, so only the second table is ruled
  // out.
  EXPECT_THAT(Gets(), ::testing::Not(::testing::Contains("items.bbb")));
  EXPECT_FALSE(fs::exists(Persistent() / "Configures/version.json"));
  EXPECT_EQ(completions_, 0);
  EXPECT_EQ(ZarnGameUI::HostBindLua::GetInstance().LuaEntranceState(), nullptr) << "the scripts did not start";
}

TEST_F(UpdatePanelTest, TheLocaleSizeIsTheLengthOfItsOwnDownload) {
  ServeLocale();
  const auto size = static_cast<std::int64_t>(fs::file_size(Served("locale", "kr.bbb")));
  // The stall holds the download open after its length is known, so the labels can be read in
  // mid-transfer.
  peer_->Fault("stall", "get", 16);  // the body stops after 16 bytes
  Start();
  // The reply lists no tables or sizes, so the total can only come from the locale download
  // itself.
  UpdatePanel& panel = Show("2", Json::object(), Json::object());
  ASSERT_TRUE(FramesUntil([&] { return panel.NeedUpdateSize() > 0; }, std::chrono::seconds(10)));
  EXPECT_EQ(panel.NeedUpdateSize(), size);
  // How much has arrived at this moment is not fixed, so the expected text is worked out from the
  // bar: its value times the size gives the bytes received.
  EXPECT_EQ(panel.transferSizeText->Text(),
            ZarnAux::GetTransferProgressString(panel.uiProgressBar->Value() * static_cast<double>(size), static_cast<double>(size)));
  // Ends the stalled download, which would otherwise still be open at teardown.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::FIX_CLIENT);
}

TEST_F(UpdatePanelTest, APatchIsInstalledAndTheResourceVersionIsItsOwn) {
  HoldLocale("1");
  // The patch carries its own bundle list and one bundle, both under "AssetBundles/android/".
  Serve("patch", "patch_android_1001.jpg",
        {{"AssetBundles/android/bundle_version", Table({{"config", 2}})},
         {"AssetBundles/android/AssetBundles/config", ReadText(kContent / "AssetBundles/Android/AssetBundles/config")}});
  Start();
  // 999 is not above the build's resource version: filtered out.
  Show("1", Json::object(), Json::object(), R"(["patch_android_999.jpg", "patch_android_1001.jpg"])");
  ASSERT_TRUE(Finished());
  EXPECT_EQ(services_->version, 1001);
  // The version is the number in the patch's file name, 1001.
  EXPECT_EQ(ReadText(Workspace() / "clientAssetVersion"), "1001");
  // The leading "AssetBundles/android/" of the entry name is dropped, so
  // "AssetBundles/android/AssetBundles/config" lands in "AssetBundles/config" of the workspace.
  EXPECT_TRUE(fs::exists(Workspace() / "AssetBundles/config"));
  EXPECT_TRUE(ScriptsRanMainOnce());
  EXPECT_EQ(Gets(), (std::vector<std::string>{"patch_android_1001.jpg"}));
}

// ---- the labels' texts (the sample's English texts)

class UpdateTextsTest : public ::testing::Test {
protected:
  void SetUp() override { RegionTextLoader::Instance().LoadFile((kContent / "Configs/kr.bbb").string()); }
};

TEST_F(UpdateTextsTest, PercentagesAndTheTableShareStopAt99) {
  const std::vector<std::pair<double, std::string>> percent{
      {0.0, "00%"}, {0.05, "05%"}, {0.5, "50%"}, {0.994, "99%"}, {0.996, "100%"}, {1.0, "100%"}};
  // Rounds to the nearest whole per cent with at least two digits: 0.994 gives 99, while 0.996
  // already gives 100.
  for (const auto& [value, text] : percent) EXPECT_EQ(ZarnAux::PercentText(value), text) << value;
  EXPECT_EQ(ZarnAux::PercentTextF2(0.12345), "12.35%");
  // This variant cuts instead of rounding: 99.9 becomes 99, where PercentText would show 100.
  EXPECT_EQ(ZarnAux::PercentTextWhole(0.999), "99%");
  EXPECT_FLOAT_EQ(ZarnAux::TableFilesProgress(1, 4), 0.25f);
  // 3 / 3 would be 1.0 and is held at 0.99, while 1 / 4 passes through unchanged.
  EXPECT_FLOAT_EQ(ZarnAux::TableFilesProgress(3, 3), 0.99f) << "99 % until the last file completes";
  EXPECT_FLOAT_EQ(ZarnAux::TableFilesProgress(99, 100), 0.99f);
  EXPECT_EQ(ZarnAux::PercentText(ZarnAux::TableFilesProgress(2, 2)), "99%");
}

TEST_F(UpdateTextsTest, SizesAndSpeedsPickTheirUnitByThreshold) {
  const std::vector<std::tuple<double, double, std::string>> sizes{
      {500, 1000, "500KB/1000KB"},  // up to 1000 bytes: the numbers as they are
      {512, 1024, "0.50KB/1.00KB"},
      {1048576, 1048576, "1024.00KB/1024.00KB"},  // 1048576 is not above the MB threshold
      {524288, 1048577, "0.50MB/1.00MB"}};
  // The total alone picks the unit for both numbers: 524288 bytes would fit in KB but show as
  // 0.50MB beside a total just above 1048576.
  for (const auto& [current, total, text] : sizes) EXPECT_EQ(ZarnAux::GetTransferProgressString(current, total), text) << total;
  const std::vector<std::pair<std::int64_t, std::string>> speeds{
      {0, "0B/s"}, {1000, "1000B/s"}, {1001, "0.98KB/s"}, {1048576, "1024.00KB/s"}, {1048577, "1.00MB/s"}};
  // The KB unit starts above 1000 but divides by 1024, so 1001 shows as 0.98KB/s. Both limits are
  // exclusive: 1000 stays in bytes and 1048576 in KB.
  for (const auto& [bytes, text] : speeds) EXPECT_EQ(ZarnAux::GetTransferSpeedString(bytes), text) << bytes;
}

}  // namespace
}  // namespace zarn::update::testing
