/*
 * Runs an update manager through whole update runs against a test download peer, then checks the
 * files on disk, the reported resource version, the callbacks and the requests made. The scenarios
 * build on one another: a standard update of one add-on and two patches, then an already installed
 * client that is offered a single patch, then narrower tests on the bare manager fixture. A test
 * lays out archives, manifest and workspace files first, then starts the engine, and only then
 * starts a flow or calls the manager. Work advances by frames, so results are read after a wait on
 * a condition. Digests gathered while serving archives are handed over when the run starts, so the
 * serving has to come first.
 */
#include "ManagerFixture.h"

#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "ui/HostBindLua.h"

#include <gmock/gmock.h>

#include <mutex>

namespace zarn::update::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The list mixes order and kinds on purpose. With the add-on at 1002, only 1003 and 1004 are
// wanted: 1001 is too old and "x" carries no number to compare.
const std::vector<std::string> kAssets = {"patch_android_1004.jpg", "patch_android_1001.jpg", "patch_android_x.jpg",
                                          "patch_android_1003.jpg"};

// Files only (folders left out).
std::map<std::string, std::string> FilesIn(const std::map<std::string, std::string>& snapshot) {
  // A snapshot marks a folder by the content "/", so a test file whose whole text is "/" would be
  // dropped here too.
  std::map<std::string, std::string> out;
  for (const auto& [path, content] : snapshot)
    if (content != "/") out.emplace(path, content);
  return out;
}

// The served archives and the expected files below describe one scenario and are compared exactly,
// by both the plain run and the killed runs. A change to an archive usually needs a matching
// change in the expected map.
class UpdateRunTest : public ManagerTest {
protected:
  // A server add-on that brings resource version 1002, a patch at or below it
  // (never wanted), and two patches that the start-up reply lists out of order.
  void ServeStandardUpdate() {
    // The first add-on has flag_ 0 and is fetched during the run. The second has flag_ 1 and is
    // not even served: the run must leave it unrequested and still marked as not downloaded.
    ShipManifest(R"([{"name_":"addon_android.jpg","flag_":0,"hasDownloaded_":false,"location_":1},)"
                 R"({"name_":"addon_android_later.jpg","flag_":1,"hasDownloaded_":false,"location_":1}])");
    // Both bundles start at version 1. The res_version in extra_info lifts the client from the
    // build's 1000 to 1002, and that decides which patches are wanted afterwards.
    Serve("addon", "addon_android.jpg",
          {{"AssetBundles/android/AssetBundles/ui/a", "a-v1"},
           {"AssetBundles/android/AssetBundles/ui/b", "b-v1"},
           {"AssetBundles/android/AssetBundles/assetbundlemanifest", "manifest-v1"},
           {"AssetBundles/android/bundle_version", Table({{"ui/a", 1}, {"ui/b", 1}})},
           {"AssetBundles/android/extra_info", R"({"res_version":"1002"})"},
           {"AssetBundles/android/main_map", "main-map"},
           {"Lua/Lua/lib.lua", "lib-v1"},
           {"Lua/LuaScripts64/Main.lua", "main-v1"}});
    // The table claims version 9 for ui/a, higher than any other archive does, so applying this
    // patch by mistake would show in both the merged table and the bundle's text.
    Serve("patch", "patch_android_1001.jpg",
          {{"AssetBundles/android/bundle_version", Table({{"ui/a", 9}})}, {"AssetBundles/android/AssetBundles/ui/a", "WRONG"}});
    // Against the add-on's table ui/a rises from 1 to 2 while ui/b stays at 1, so "b-repacked"
    // must not replace "b-v1". The text file beside the scripts must not be installed either,
    // which is why the expected files lack it.
    Serve("patch", "patch_android_1003.jpg",
          {{"AssetBundles/android/bundle_version", Table({{"ui/a", 2}, {"ui/b", 1}})},
           {"AssetBundles/android/AssetBundles/ui/a", "a-v2"},
           {"AssetBundles/android/AssetBundles/ui/b", "b-repacked"},  // same version: never moved
           {"AssetBundles/android/AssetBundles/assetbundlemanifest", "manifest-v3"},
           {"AssetBundles/android/maps/m1003", "map-1003"},
           {"Lua/Lua/lib2.lua", "lib2"},
           {"Lua/LuaScripts64/Battle.lua", "battle-v3"},
           {"Lua/LuaScripts64/readme.txt", "not a script"}});
    // ui/a rises again, to 3, and ui/c is new. ui/b is missing from this table, so its entry
    // survives only if tables are merged rather than replaced.
    Serve("patch", "patch_android_1004.jpg",
          {{"AssetBundles/android/bundle_version", Table({{"ui/a", 3}, {"ui/c", 1}})},
           {"AssetBundles/android/AssetBundles/ui/a", "a-v3"},
           {"AssetBundles/android/AssetBundles/ui/c", "c-v1"},
           {"AssetBundles/android/AssetBundles/assetbundlemanifest", "manifest-v4"},
           {"AssetBundles/android/maps/m1004", "map-1004"}});
  }
  // What an interrupted run of an older patch left in the staging folder.
  void LeaveStaleStaging() {
    // ui/z at version 9 would win any version comparison, so it would end up installed if a run
    // began without emptying the staging folder.
    WriteText(Persistent() / "tempExtract/AssetBundles/android/bundle_version", Table({{"ui/z", 9}}));
    WriteText(Persistent() / "tempExtract/AssetBundles/android/AssetBundles/ui/z", "stale");
  }
  // The whole content of the persistent folder after the standard update. The merged table follows
  // from the archives: ui/a goes 1, 2, 3, while ui/b and ui/c stay at 1. Since the comparison is
  // exact, leftover downloads or staged files fail it as well. extra_info keeps the add-on's 1002;
  // the patches' 1004 is recorded in clientAssetVersion.
  static std::map<std::string, std::string> ExpectedFiles() {
    return {
        {"AssetBundles/android/AssetBundles/assetbundlemanifest", "manifest-v4"},
        {"AssetBundles/android/AssetBundles/ui/a", "a-v3"},
        {"AssetBundles/android/AssetBundles/ui/b", "b-v1"},
        {"AssetBundles/android/AssetBundles/ui/c", "c-v1"},
        {"AssetBundles/android/PackageManifest.json",
         R"([{"name_":"addon_android.jpg","flag_":0,"hasDownloaded_":true,"location_":1},)"
         R"({"name_":"addon_android_later.jpg","flag_":1,"hasDownloaded_":false,"location_":1}])"},
        {"AssetBundles/android/bundle_version", Table({{"ui/a", 3}, {"ui/b", 1}, {"ui/c", 1}})},
        {"AssetBundles/android/clientAssetVersion", "1004"},
        {"AssetBundles/android/extra_info", R"({"res_version":"1002"})"},
        {"AssetBundles/android/main_map", "main-map"},
        {"AssetBundles/android/maps/m1003", "map-1003"},
        {"AssetBundles/android/maps/m1004", "map-1004"},
        {"Lua/Lua/lib.lua", "lib-v1"},
        {"Lua/Lua/lib2.lua", "lib2"},
        {"Lua/LuaScripts64/Battle.lua", "battle-v3"},
        {"Lua/LuaScripts64/Main.lua", "main-v1"},
    };
  }
  // Runs the panel's asset step to its end (or its failure).
  void RunFlow(PanelFlow& flow) {
    // The digests are passed at this point, so archives have to be served before the flow is run.
    flow.Start(PatchUrl(), digests_);
    // A fatal assertion in a helper leaves only the helper, not the test that called it. Callers
    // therefore check flow.done themselves afterwards.
    ASSERT_TRUE(FramesUntil([&] { return flow.Ended(); })) << "the update did not end";
  }
};

TEST_F(UpdateRunTest, AnAddOnThenTheWantedPatchesAreInstalledAndRecorded) {
  ServeStandardUpdate();
  // The leftovers are placed before the engine starts, as they would be found after an interrupted
  // run.
  LeaveStaleStaging();
  StartEngine();
  EXPECT_EQ(services_->version, 1000);  // no "clientAssetVersion" yet: the build's
  PanelFlow flow(*manager_, kAssets);
  RunFlow(flow);
  ASSERT_TRUE(flow.done) << flow.failed << flow.downloadError;

  // Comparing the full map also proves absence: no ui/z, no readme.txt, nothing from patch 1001
  // and no archive left behind.
  EXPECT_EQ(FilesIn(Snapshot(Persistent())), ExpectedFiles());
  EXPECT_EQ(services_->version, 1004);
  // The add-on stage has to finish before the patches are chosen, because its 1002 sets the lower
  // limit. Both patches are extracted before a single write step, so the counts run 1/1 for the
  // add-on and then 1/2 and 2/2.
  EXPECT_THAT(flow.trace, ElementsAre("add-ons downloaded", "extracting 1/1", "add-ons written", "patches downloaded",
                                      "extracting 1/2", "extracting 2/2", "patches extracted", "patches written"));
  // The same bundle in two patches is moved once, at the highest version.
  EXPECT_THAT(manager_->CurrentPatchBundles(), ElementsAre("ui/a", "ui/c"));
  // The names are file stems from the patches' Lua/LuaScripts64 folder. "readme" is among them
  // although that file is not installed, while lib2 from Lua/Lua and the add-on's Main are not.
  EXPECT_THAT(UpdateManager::ReImportLuaFiles, ElementsAre("Battle", "readme"));
  EXPECT_THAT(flow.offMain, IsEmpty());
  EXPECT_EQ(flow.extractProgress.back(), 1.0f);

  // Only the wanted archives were asked for: not the deferred add-on, not the
  // patch at the add-on's version, not the name without a version.
  std::set<std::string> asked;
  // A set counts repeated requests for one archive once and sorts the paths, so the check below is
  // about which archives were asked for, not about the order or number of requests.
  for (const auto& request : peer_->Log()) asked.insert(request.path);
  const std::string base = "/" + prefix_;
  EXPECT_THAT(asked, ElementsAre(base + "/addon/addon_android.jpg", base + "/patch/patch_android_1003.jpg",
                                 base + "/patch/patch_android_1004.jpg"));
}

// A first, undisturbed run records the name of each write step. The update is then repeated once
// per step from an empty folder, stopped at that step and restarted, and has to reach the same
// tree as the undisturbed run.
TEST_F(UpdateRunTest, AKillAtEveryWriteThenARestartConvergesOnTheSameFiles) {
  ServeStandardUpdate();
  std::mutex lock;
  std::vector<std::string> steps;
  auto recording = Settings();
  // Returning true lets the write go ahead, so this run only records. The lock keeps the list
  // intact if the hook is called from more than one thread.
  recording.beforeWrite = [&](const std::string& step) {
    std::lock_guard guard(lock);
    steps.push_back(step);
    return true;
  };
  StartEngine(recording);
  {
    PanelFlow flow(*manager_, kAssets);
    RunFlow(flow);
    ASSERT_TRUE(flow.done) << flow.failed << flow.downloadError;
  }
  StopEngine();
  // The reference keeps folders as well as files, so a restarted run that leaves an extra empty
  // folder also fails. It is checked against the expected files first, so that later runs are not
  // compared with a wrong result.
  const auto reference = Snapshot(Persistent());
  ASSERT_EQ(FilesIn(reference), ExpectedFiles());
  // Guards the loop below: if the hook were no longer called, there would be no steps and the loop
  // would pass without testing anything.
  ASSERT_GT(steps.size(), 20u);

  engine::LogCapture quiet;  // the killed runs log what they left
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(fmt::format("killed at step {} \"{}\"", k, steps[k]));
    // Each step starts from an empty persistent folder, so what the restart finds comes from this
    // one killed run.
    fs::remove_all(Persistent());
    // The hook captures both by reference. They are declared outside the flow's block so that they
    // outlive the engine that calls it, which is stopped further down in the same iteration.
    std::atomic<std::size_t> seen{0};
    std::atomic<bool> killed{false};
    auto dying = Settings();
    dying.beforeWrite = [&, k](const std::string&) {
      // With k = 2 the first two calls see 0 and 1 and are allowed. The third sees 2, sets killed
      // and is refused, and later calls are refused because killed stays set. This imitates a
      // process that writes nothing more after its death.
      if (seen++ != k) return !killed.load();
      killed = true;
      return false;
    };
    StartEngine(dying);
    {
      PanelFlow flow(*manager_, kAssets);
      flow.Start(PatchUrl(), digests_);
      // The wait also ends if the flow ends, so a run that never reaches step k fails at the next
      // assertion instead of running into the frame limit.
      ASSERT_TRUE(FramesUntil([&] { return killed.load() || flow.Ended(); }));
      ASSERT_TRUE(killed.load());
      // A few more frames give work already under way the chance to attempt further writes, which
      // the hook refuses.
      Frames(3);
    }
    StopEngine();
    // The restart runs without the killing hook and on the folder exactly as the killed run left
    // it; nothing is cleared in between.
    StartEngine();
    {
      PanelFlow again(*manager_, kAssets);
      RunFlow(again);
      ASSERT_TRUE(again.done) << again.failed << again.downloadError;
    }
    StopEngine();
    EXPECT_EQ(Snapshot(Persistent()), reference);
  }
}

// An installed add-on and resource version 1002; the patch of each case must
// leave every version file, and the bundles, as they were.
class RefusedPatchTest : public UpdateRunTest {
protected:
  // The add-on is marked as downloaded, so a run goes straight on to the patches, and the recorded
  // 1002 makes 1003 the next wanted one. ui/a at version 1 is the bundle a refused patch must not
  // touch.
  void SeedInstalled() {
    WriteText(Workspace() / "PackageManifest.json", R"([{"name_":"addon_android.jpg","flag_":0,"hasDownloaded_":true,"location_":1}])");
    WriteText(Workspace() / "clientAssetVersion", "1002");
    WriteText(Workspace() / "bundle_version", Table({{"ui/a", 1}}));
    WriteText(Workspace() / "AssetBundles/ui/a", "a-v1");
  }
  // The default table raises ui/a from 1 to 2 and adds ui/b. A case can pass another table while
  // the archive's files stay the same, so that the table alone causes the refusal.
  void ServeGoodPatch(const std::string& table = Table({{"ui/a", 2}, {"ui/b", 1}})) {
    Serve("patch", "patch_android_1003.jpg",
          {{"AssetBundles/android/bundle_version", table},
           {"AssetBundles/android/AssetBundles/ui/a", "a-v2"},
           {"AssetBundles/android/AssetBundles/ui/b", "b-v1"},
           {"Lua/LuaScripts64/Battle.lua", "battle-v3"}});
  }
};

TEST_F(RefusedPatchTest, ACorruptOrUntrustedPatchLeavesTheVersionsAsTheyWere) {
  // The ways a refused patch shows itself: a dialog after the download retries, the extraction
  // error callback, or the download error callback.
  enum class Ends { RetryDialog, ExtractError, DownloadError };
  // For the two error callbacks `why` is a part of the expected message; the dialog cases do not
  // use it. In the table case, three steps up from the bundle folder is the persistent folder, so
  // the entry points into the script folder.
  const struct {
    const char* name;
    std::function<void()> prepare;
    Ends ends;
    const char* why;
  } cases[] = {
      {"bytes that are not the listed ones",
       [this] {
         // The order matters: serving lists the digest of the good archive, and overwriting the
         // file afterwards makes the bytes disagree with it.
         ServeGoodPatch();
         WriteText(Served("patch", "patch_android_1003.jpg"), "tampered in transit or on the server");
       },
       Ends::RetryDialog, ""},
      {"no digest listed for it",
       [this] {
         ServeGoodPatch();
         // The archive itself is intact; only its entry is removed, so a missing digest has to be
         // refused just as a wrong one is.
         digests_["patch"].erase("patch_android_1003.jpg");
       },
       Ends::RetryDialog, ""},
      {"a listed archive that is no zip",
       [this] {
         // Here the digest is listed after the bytes are written, so it matches them. The download
         // is accepted and the failure comes from the extraction.
         WriteText(Served("patch", "patch_android_1003.jpg"), "PK but not a zip");
         List("patch", "patch_android_1003.jpg");
       },
       Ends::ExtractError, "could not be extracted"},
      {"a table naming a file outside the bundle folder",
       [this] { ServeGoodPatch(Table({{"../../../Lua/LuaScripts64/evil", 5}})); },
       Ends::ExtractError, "leaves the bundle folder"},
      {"a bundle that cannot be moved",
       [this] {
         ServeGoodPatch(Table({{"ui/b", 1}, {"ui/a", 2}}));  // the first move fails: nothing is moved
         // Writing a file below ui/b turns ui/b into a folder, so no bundle file can take that
         // path. ui/a, which could have been moved to version 2, has to stay at version 1 all the
         // same.
         WriteText(Workspace() / "AssetBundles/ui/b/in-the-way", "a folder where the bundle goes");
       },
       Ends::ExtractError, "could not be moved"},
      {"a plain-HTTP address",
       [this] { ServeGoodPatch(); },
       Ends::DownloadError, "only HTTPS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // State on disk and in memory is reset before each case, then the installed state is seeded,
    // then the case prepares its patch. Clearing the digests has to come before the preparation,
    // which fills them.
    fs::remove_all(Persistent());
    fs::remove_all(served_->Path() / prefix_);
    digests_ = Json::object();
    services_->dialogs.clear();
    peer_->Reset();
    SeedInstalled();
    c.prepare();
    // Taken after the preparation, because a case may itself put files into the workspace, such as
    // the blocking folder.
    const auto before = FilesIn(Snapshot(Workspace()));
    engine::LogCapture log;
    auto settings = Settings();
    // The clock stands still until the test moves it. The shared pointer lets each copy of the
    // settings' clock function read the same time point.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    settings.clock = [now] { return *now; };
    StartEngine(settings);
    PanelFlow flow(*manager_, {"patch_android_1003.jpg"});
    std::string url = PatchUrl();
    // Swaps the five characters of "https" for "http", leaving the rest of the address unchanged.
    if (c.ends == Ends::DownloadError) url.replace(0, 5, "http");
    // The flow is started directly rather than through RunFlow, because the dialog cases are
    // awaited by their dialog and not by the flow's end.
    flow.Start(url, digests_);
    if (c.ends == Ends::RetryDialog) {
      ASSERT_TRUE(FramesUntil([&] { return !services_->dialogs.empty(); }));
      EXPECT_EQ(services_->dialogs[0].key, "http_download_error");
      EXPECT_TRUE(services_->dialogs[0].oneButton);
      // Three retries, then the dialog: four downloads of the same archive.
      int gets = 0;
      // Only GET requests are counted, since other methods may be in the log; each comparison adds
      // 0 or 1.
      for (const auto& request : peer_->Log()) gets += request.method == "GET";
      EXPECT_EQ(gets, 4);
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "is refused"));
    } else {
      ASSERT_TRUE(FramesUntil([&] { return flow.Ended(); }));
      EXPECT_THAT(c.ends == Ends::ExtractError ? flow.failed : flow.downloadError, HasSubstr(c.why));
    }
    Frames(5);
    // A failed run's timers are stopped: no progress comes after the failure.
    const auto ticks = flow.extractProgress.size();
    *now += std::chrono::seconds(2);
    Frames(2);
    EXPECT_EQ(flow.extractProgress.size(), ticks);
    EXPECT_FALSE(flow.done);
    EXPECT_EQ(FilesIn(Snapshot(Workspace())), before);
    EXPECT_EQ(services_->version, 1002);
    // Scripts lie outside the workspace folder, so the comparison above does not cover them.
    EXPECT_FALSE(fs::exists(Persistent() / "Lua/LuaScripts64/Battle.lua"));
    StopEngine();
  }
}

// Calls the manager's download directly, so nothing is extracted: the test ends with the archive
// in the download folder. The address and the digests have to be set before the download starts.
TEST_F(RefusedPatchTest, TheDownloadSkipsInstalledPatchesUntilANameWithoutAVersion) {
  SeedInstalled();
  ServeGoodPatch();
  StartEngine();
  manager_->SetPatchUrl(PatchUrl());
  manager_->SetFileDigests(digests_);
  bool downloaded = false;
  manager_->allFileDownloadCompleteHandle = [&] { downloaded = true; };
  // The installed version is 1002, so 1001 and 1002 are passed over and 1003 is the first to be
  // requested.
  manager_->StartHttpDownloadFiles({"patch_android_1001.jpg", "patch_android_1002.jpg", "patch_android_1003.jpg"}, Mode::Patch);
  ASSERT_TRUE(FramesUntil([&] { return downloaded; }));
  for (const auto& request : peer_->Log()) EXPECT_EQ(request.path, "/" + prefix_ + "/patch/patch_android_1003.jpg");
  EXPECT_EQ(ReadText(Persistent() / "AssetBundles/_temp/patch_android_1003.jpg"), ReadText(Served("patch", "patch_android_1003.jpg")));

  // A name without a version stops the skipping: it is asked for (and is not there).
  peer_->Reset();
  engine::LogCapture log;
  // 1001 is passed over as before, then the name without a number is requested, so it has to be
  // the first entry in the log.
  manager_->StartHttpDownloadFiles({"patch_android_1001.jpg", "patch_android_x.jpg", "patch_android_1002.jpg"}, Mode::Patch);
  ASSERT_TRUE(FramesUntil([&] { return !peer_->Log().empty(); }));
  EXPECT_EQ(peer_->Log()[0].path, "/" + prefix_ + "/patch/patch_android_x.jpg");
}

// The patch lists ui/a at version 1, equal to the installed one, so no bundle is moved. Maps,
// scripts and the version record are still updated, and the jump from 1002 to 1005 is accepted.
TEST_F(RefusedPatchTest, APatchWithoutBundleChangesStillBringsItsMapsAndScripts) {
  SeedInstalled();
  Serve("patch", "patch_android_1005.jpg",
        {{"AssetBundles/android/bundle_version", Table({{"ui/a", 1}})},
         {"AssetBundles/android/AssetBundles/ui/a", "a-repacked"},
         {"AssetBundles/android/AssetBundles/assetbundlemanifest", "manifest-new"},
         {"AssetBundles/android/maps/m1005", "map-1005"},
         {"Lua/LuaScripts64/Battle.lua", "battle-v5"}});
  WriteText(Workspace() / "AssetBundles/assetbundlemanifest", "manifest-old");
  StartEngine();
  PanelFlow flow(*manager_, {"patch_android_1005.jpg"});
  RunFlow(flow);
  ASSERT_TRUE(flow.done) << flow.failed;
  EXPECT_THAT(manager_->CurrentPatchBundles(), IsEmpty());
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/a"), "a-v1");
  // The bundle manifest describes the installed bundles, so it stays as it was when none of them
  // is replaced.
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/assetbundlemanifest"), "manifest-old");
  EXPECT_EQ(ReadText(Workspace() / "maps/m1005"), "map-1005");
  EXPECT_EQ(ReadText(Persistent() / "Lua/LuaScripts64/Battle.lua"), "battle-v5");
  EXPECT_EQ(ReadText(Workspace() / "clientAssetVersion"), "1005");
}

TEST_F(RefusedPatchTest, RunningScriptsAreReloadedOnlyAfterAPatchThatBroughtScripts) {
  SeedInstalled();
  // This patch brings a map and a file in Lua/Lua only; the next one brings a file in
  // Lua/LuaScripts64. Only the latter is expected to ask for a reload.
  Serve("patch", "patch_android_1003.jpg", {{"AssetBundles/android/maps/m1003", "map-1003"}, {"Lua/Lua/lib.lua", "library only"}});
  Serve("patch", "patch_android_1004.jpg", {{"Lua/LuaScripts64/Battle.lua", "battle-v4"}});
  StartEngine();
  // The host is a single shared instance. It is reset before use and again at the end, so that
  // state does not pass between tests, and the reference is taken only after the first reset.
  ZarnGameUI::HostBindLua::ResetInstance();
  auto& host = ZarnGameUI::HostBindLua::GetInstance();
  WriteText(folder_ / "shipped/LuaEntrance.lua", "function Main() end");
  WriteText(folder_ / "shipped/CSGuideAssistant.lua", "return {}");
  host.SetShippedScriptsFolder(folder_ / "shipped");
  engine::LogCapture log;
  // The scripts must be running before the patches arrive, as the test is about reloading running
  // scripts. The shipped folder has to be set before this call.
  ASSERT_TRUE(host.StartUpLua());
  // The order of the pairs matters: once 1004 is installed, 1003 would be below the recorded
  // version and would not be wanted.
  for (const auto& [patch, reload] : {std::pair{"patch_android_1003.jpg", false}, std::pair{"patch_android_1004.jpg", true}}) {
    SCOPED_TRACE(patch);
    // Cleared before each run, so the value read afterwards was set by this patch.
    host.NeedDisposeLuaState = false;
    PanelFlow flow(*manager_, {patch});
    RunFlow(flow);
    ASSERT_TRUE(flow.done) << flow.failed << flow.downloadError;
    EXPECT_EQ(host.NeedDisposeLuaState, reload);
  }
  ZarnGameUI::HostBindLua::ResetInstance();
}

TEST_F(RefusedPatchTest, ABuiltInAddOnIsCopiedBesideTheDownloadsAndAMissingOneFailsTheRun) {
  // Built-in packages ship inside the application: extracted from a copy, unchecked.
  fs::create_directories(Streaming());
  MakeArchive(Streaming() / "addon_android_base.jpg",
              {{"AssetBundles/android/bundle_version", Table({{"ui/base", 1}})},
               {"AssetBundles/android/AssetBundles/ui/base", "base-v1"}});
  // Both packages have location_ 0, the built-in kind, unlike the server add-ons with location_ 1.
  // The second one's archive is not created, which sets up the failing run at the end.
  ShipManifest(R"([{"name_":"addon_android_base.jpg","flag_":0,"hasDownloaded_":false,"location_":0},)"
               R"({"name_":"addon_android_gone.jpg","flag_":0,"hasDownloaded_":false,"location_":0}])");
  StartEngine();
  manager_->Initialize();
  ASSERT_THAT(manager_->GetAppAddonList(), ElementsAre("addon_android_base.jpg", "addon_android_gone.jpg"));
  std::string failed;
  bool written = false;
  manager_->extractErrorHandle = [&](const std::string& why) { failed = why; };
  manager_->writeExtractionCompleteHandle = [&] { written = true; };
  // Set before the extraction so that the paths are taken as the application's own archives: the
  // run works on a copy in the download folder and the original stays.
  manager_->isExtractLocalZip = true;
  // An interrupted run's copy is replaced.
  WriteText(Persistent() / "AssetBundles/_temp/addon_android_base.jpg", "half a copy");
  manager_->DoExtractFiles({(Streaming() / "addon_android_base.jpg").string()}, Mode::Addon);
  ASSERT_TRUE(FramesUntil([&] { return written || !failed.empty(); }));
  ASSERT_TRUE(written) << failed;
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/base"), "base-v1");
  EXPECT_TRUE(fs::exists(Streaming() / "addon_android_base.jpg"));  // the application's copy stays
  // Only the installed package is marked, so the one without an archive is still pending.
  EXPECT_THAT(manager_->GetAppAddonList(), ElementsAre("addon_android_gone.jpg"));

  engine::LogCapture log;
  manager_->DoExtractFiles({(Streaming() / "addon_android_gone.jpg").string()}, Mode::Addon);
  // Waits for the error alone, because `written` is still true from the first run.
  ASSERT_TRUE(FramesUntil([&] { return !failed.empty(); }));
  EXPECT_THAT(failed, HasSubstr("addon_android_gone.jpg"));
  EXPECT_THAT(manager_->GetAppAddonList(), ElementsAre("addon_android_gone.jpg"));
  EXPECT_THAT(ReadText(Workspace() / "PackageManifest.json"), HasSubstr(R"("name_":"addon_android_gone.jpg","flag_":0,"hasDownloaded_":false)"));
}

// The built-in bundle copy: each built-in archive's copy map names shipped
// bundles that are installed with the archive; whatever is wrong with the map,
// a listed bundle or the archive fails the run with the package unmarked.
TEST_F(RefusedPatchTest, TheBuiltInBundleCopyInstallsTheMappedBundlesOrFailsTheRunWithNothingMarked) {
  const fs::path shipped = Streaming() / "AssetBundles";
  const fs::path archive = Streaming() / "addon_android_base.jpg";
  // The map's name is the archive's file name without its extension, after a fixed prefix.
  const fs::path map = shipped / "bundle_copy_map_addon_android_base";
  // Rebuilds the shipped folder from nothing, so each case damages a single thing. ui/both exists
  // as a shipped bundle and inside the archive with different texts, which shows later which of
  // the two wins.
  const auto arrange = [&] {
    fs::remove_all(Streaming());
    fs::create_directories(shipped);
    MakeArchive(archive, {{"AssetBundles/android/bundle_version", Table({{"ui/base", 1}})},
                          {"AssetBundles/android/AssetBundles/ui/base", "base-v1"},
                          {"AssetBundles/android/AssetBundles/ui/both", "both-from-archive"}});
    WriteText(shipped / "ui/shared", "shared-shipped");
    WriteText(shipped / "ui/both", "both-shipped");
    WriteText(map, R"(["ui/shared", "ui/both"])");
    ShipManifest(R"([{"name_":"addon_android_base.jpg","flag_":0,"hasDownloaded_":false,"location_":0}])");
  };
  arrange();
  StartEngine();
  manager_->Initialize();
  std::string failed;
  bool written = false;
  std::vector<std::pair<int, int>> extracting;
  manager_->extractErrorHandle = [&](const std::string& why) { failed = why; };
  manager_->writeExtractionCompleteHandle = [&] { written = true; };
  manager_->extractingFileHandle = [&](int i, int n) { extracting.emplace_back(i, n); };

  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* said;
  };
  // Each damage is applied to a fresh arrangement, and `said` is a part of the message that the
  // error callback must receive.
  const std::vector<Case> cases{
      {"no copy map", [&] { fs::remove(map); }, "bundle_copy_map_addon_android_base\" cannot be read"},
      {"a copy map cut short", [&] { WriteText(map, R"(["ui/shared", "ui/bo)"); }, "is not JSON"},
      {"a copy map that is no array", [&] { WriteText(map, R"({"ui/shared": 1})"); }, "is not an array of bundle paths"},
      {"an entry that is no text", [&] { WriteText(map, R"(["ui/shared", 3])"); }, "holds 3, which is no bundle path"},
      {"an entry leaving the bundle folder", [&] { WriteText(map, R"(["../../escape"])"); }, "which is no bundle path"},
      {"an absolute entry", [&] { WriteText(map, R"(["/etc/hostname"])"); }, "which is no bundle path"},
      {"a listed bundle the application lacks", [&] { fs::remove(shipped / "ui/shared"); },
       "the bundle \"ui/shared\" that"},
      {"no archive", [&] { fs::remove(archive); }, ">>>> OnExtractTask error : '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    arrange();
    c.damage();
    // The wait below ends as soon as a message is present, so one left over from the case before
    // would end it at once.
    failed.clear();
    manager_->CopyNativeAssetBundles({archive.string()});
    ASSERT_TRUE(FramesUntil([&] { return written || !failed.empty(); }));
    ASSERT_FALSE(written);
    EXPECT_THAT(failed, HasSubstr(c.said));
    EXPECT_THAT(manager_->GetAppAddonList(), ElementsAre("addon_android_base.jpg"));
    // Not even the folder may exist. When ui/shared is missing, ui/both could still have been
    // copied, so this shows that a failed run leaves no partial copy.
    EXPECT_FALSE(fs::exists(Workspace() / "AssetBundles"));
    EXPECT_FALSE(fs::exists(Persistent() / "escape"));
    EXPECT_THAT(ReadText(Workspace() / "PackageManifest.json"), HasSubstr(R"("hasDownloaded_":false)"));
  }

  // Undoes the last case's damage before the run that has to succeed.
  arrange();
  // A second archive whose map lists nothing: only its own files.
  MakeArchive(Streaming() / "addon_android_more.jpg", {{"AssetBundles/android/AssetBundles/ui/more", "more"}});
  // An empty array is a valid map, unlike a missing one: the archive is installed with no bundles
  // copied.
  WriteText(shipped / "bundle_copy_map_addon_android_more", "[]");
  failed.clear();
  extracting.clear();
  manager_->CopyNativeAssetBundles({archive.string(), (Streaming() / "addon_android_more.jpg").string()});
  ASSERT_TRUE(FramesUntil([&] { return written || !failed.empty(); }));
  ASSERT_TRUE(written) << failed;
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/more"), "more");
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/shared"), "shared-shipped");
  // This result needs the shipped bundles to be copied before the archive's files are written over
  // them.
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/both"), "both-from-archive") << "the archive's own file replaces the copy";
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/base"), "base-v1");
  EXPECT_EQ(ReadText(shipped / "ui/shared"), "shared-shipped");  // the application's files stay
  EXPECT_TRUE(fs::exists(archive));
  // Indexes start at 0. For two archives each index is reported twice, first with a total of 4 and
  // then with a total of 2.
  EXPECT_THAT(extracting, ElementsAre(std::pair{0, 4}, std::pair{0, 2}, std::pair{1, 4}, std::pair{1, 2}))
      << "each copy counts as a step of its own";
  EXPECT_THAT(manager_->GetAppAddonList(), IsEmpty());
  EXPECT_THAT(ReadText(Workspace() / "PackageManifest.json"), HasSubstr(R"("hasDownloaded_":true)"));
}

// Two add-ons pass through the same staging folder, the first with a version table and the second
// without. A table left behind by the first archive or by an old run must not be read as the
// second one's.
TEST_F(UpdateRunTest, EachAddOnsMergeReadsTheTableItsOwnArchiveCarried) {
  ShipManifest(R"([{"name_":"addon_android_a.jpg","flag_":0,"hasDownloaded_":false,"location_":1},)"
               R"({"name_":"addon_android_b.jpg","flag_":0,"hasDownloaded_":false,"location_":1}])");
  Serve("addon", "addon_android_a.jpg",
        {{"AssetBundles/android/bundle_version", Table({{"ui/a", 2}})}, {"AssetBundles/android/AssetBundles/ui/a", "a-v2"}});
  // The second archive carries no table: it raises nothing.
  Serve("addon", "addon_android_b.jpg", {{"AssetBundles/android/AssetBundles/ui/b", "b-v1"}});
  LeaveStaleStaging();
  WriteText(Workspace() / "bundle_version", Table({{"ui/a", 1}}));
  StartEngine();
  PanelFlow flow(*manager_, {});
  RunFlow(flow);
  ASSERT_TRUE(flow.done) << flow.failed << flow.downloadError;
  // The table holds ui/a alone: ui/b is installed as a file but has no entry, since its archive
  // carried no table, and the stale ui/z at version 9 has not been merged in.
  EXPECT_EQ(ReadText(Workspace() / "bundle_version"), Table({{"ui/a", 2}}));
  EXPECT_THAT(manager_->CurrentPatchBundles(), ElementsAre("ui/a"));
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/a"), "a-v2");
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/b"), "b-v1");
  EXPECT_FALSE(fs::exists(Workspace() / "AssetBundles/ui/z"));  // what the staging folder held is never installed
}

// Counts the announcements of a new resource version into `count` while the
// returned handle lives.
std::shared_ptr<int> CountVersionAnnouncements(int& count) {
  // The value of the integer is not used; its address identifies the listener and its lifetime
  // limits the subscription.
  auto listener = std::make_shared<int>(0);
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      ZarnNotification::Events::RESOURCE_VERSION_CHANGED,
      ZarnNotification::EventHandler({listener.get(), nullptr}, listener,
                                     [&count](const std::any*, ZarnNotification::ZarnEventArgs*) { ++count; }));
  return listener;
}

TEST_F(ManagerTest, TheResourceVersionIsTheRecordedOneOrTheBuildsAndEveryChangeIsAnnounced) {
  int announced = 0;
  // Subscribed before the engine starts, because the first frame already announces the version.
  auto listener = CountVersionAnnouncements(announced);
  StartEngine();  // its first frame reads the record
  EXPECT_EQ(services_->version, 1000);
  EXPECT_EQ(announced, 1);
  // One call writes the record, updates the reported version and announces it once.
  ASSERT_TRUE(manager_->SetClientAssetVersion(1010));
  EXPECT_EQ(ReadText(Workspace() / "clientAssetVersion"), "1010");
  EXPECT_EQ(services_->version, 1010);
  EXPECT_EQ(announced, 2);
  EXPECT_THAT(manager_->GetLog(), HasSubstr("resource version : 1010"));
  StopEngine();
  StartEngine();
  // The new engine reads 1010 back from the record, which shows that the version survives a
  // restart.
  EXPECT_EQ(services_->version, 1010);
  // The record deleted with every downloaded bundle: the build's version again.
  WriteText(Workspace() / "AssetBundles/ui/a", "a");
  manager_->DeleteClientAssetVersion();
  EXPECT_THAT(Tree(Persistent() / "AssetBundles"), IsEmpty());
  // The record is gone by now, so reading the version again falls back to the build's 1000.
  manager_->ConfigClientResVersion();
  EXPECT_EQ(services_->version, 1000);
  listener.reset();
}

// The start-up clears the persistent folder after the first frame has read the
// record: the update run that follows takes the build's version again (and
// so downloads the patches again), and announces it only when it changed.
TEST_F(ManagerTest, AnUpdateRunTakesTheResourceVersionThatTheWorkspaceHoldsAfterAClear) {
  int announced = 0;
  auto listener = CountVersionAnnouncements(announced);
  WriteText(Workspace() / "clientAssetVersion", "1001");
  StartEngine();
  ASSERT_EQ(services_->version, 1001);
  // The start has made its own announcement, so later counts are compared with this number.
  const int atStart = announced;
  manager_->StartRoutine(manager_->InitRoutine());
  Frames(2);
  EXPECT_EQ(services_->version, 1001);
  EXPECT_EQ(announced, atStart);
  // Removes the record while the manager still reports 1001, so the next run has a change to
  // announce.
  fs::remove_all(Persistent() / "AssetBundles");
  manager_->StartRoutine(manager_->InitRoutine());
  Frames(2);
  EXPECT_EQ(services_->version, 1000);
  EXPECT_EQ(announced, atStart + 1);
  // At 1001 this patch would count as installed; at 1000 it is wanted again.
  EXPECT_THAT(manager_->filterInvalidPatchDownloadItems({"patch_android_1001.jpg"}), ElementsAre("patch_android_1001.jpg"));
  listener.reset();
}

TEST_F(ManagerTest, TheSpeedIsTheBytesOfEachSecondAndNeverNegative) {
  // Two archives make the run include the change from one file to the next, where a difference
  // between byte counts could fall below zero if the count started again.
  Serve("patch", "patch_android_1001.jpg", {{"big", Pattern(0, 300'000)}});
  Serve("patch", "patch_android_1002.jpg", {{"big", Pattern(7, 200'007)}});
  auto settings = Settings();
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  settings.clock = [now] { return *now; };
  StartEngine(settings);
  manager_->SetPatchUrl(PatchUrl());
  manager_->SetFileDigests(digests_);
  std::vector<std::int64_t> speeds;
  bool downloaded = false;
  manager_->transferSpeedHandle = [&](std::int64_t bytes) { speeds.push_back(bytes); };
  manager_->allFileDownloadCompleteHandle = [&] { downloaded = true; };
  // Sets the reported version directly, so that both 1001 and 1002 are above it and are
  // downloaded.
  services_->version = 1000;
  manager_->StartHttpDownloadFiles({"patch_android_1001.jpg", "patch_android_1002.jpg"}, Mode::Patch);
  Frames(1);
  ASSERT_EQ(speeds.size(), 1u);  // the first tick comes at once
  Frames(3);
  EXPECT_EQ(speeds.size(), 1u);  // and then only once a second
  ASSERT_TRUE(FramesUntil([&] {
    *now += std::chrono::seconds(1);
    return downloaded;
  }));
  std::int64_t sum = 0;
  for (const auto bytes : speeds) {
    EXPECT_GE(bytes, 0);
    sum += bytes;
  }
  // Sizes of the served archives, not of the 300,000 and 200,007 bytes packed into them, because
  // the archives are what is transferred.
  const auto total = static_cast<std::int64_t>(fs::file_size(Served("patch", "patch_android_1001.jpg")) +
                                               fs::file_size(Served("patch", "patch_android_1002.jpg")));
  // The sum may fall short of the total: bytes that arrive after the last tick appear in no
  // report.
  EXPECT_LE(sum, total);
}

TEST_F(ManagerTest, InitialisingCopiesTheApplicationsManifestAndReplacesADamagedOne) {
  const std::string shipped = R"([{"name_":"addon_android.jpg","flag_":0,"hasDownloaded_":false,"location_":1}])";
  ShipManifest(shipped);
  StartEngine();
  for (const char* workspace : {"", "{damaged"}) {
    SCOPED_TRACE(workspace);
    fs::remove_all(Workspace());
    // Only a non-empty text is written, so the loop covers both an absent manifest and one that
    // cannot be parsed.
    if (*workspace) WriteText(Workspace() / "PackageManifest.json", workspace);
    engine::LogCapture log;
    manager_->StartRoutine(manager_->InitRoutine());
    ASSERT_TRUE(FramesUntil([&] { return manager_->Manifest().Packages().size() == 1; }));
    EXPECT_EQ(ReadText(Workspace() / "PackageManifest.json"), shipped);
    if (*workspace) {
      // The damaged text is kept under another name, so the replacement loses nothing.
      EXPECT_EQ(ReadText(Workspace() / "PackageManifest.json.corrupt"), workspace);
    }
    EXPECT_TRUE(manager_->CheckAddon());
  }
}

TEST_F(ManagerTest, AnAddOnNamedForANewerApplicationAsksForItsFlagsToBeReplaced) {
  StartEngine();  // the application's version is 1.0.0
  // The version in a name is compared with 1.0.0: 1.0.1 is newer, 1.0.0 is equal and 0.9 is older,
  // while a name without a version does not count. In the last row the 2 is newer, and one such
  // name among several is enough.
  const struct {
    std::vector<std::string> names;
    bool replace;
  } cases[] = {
      {{"addon_android_1.0.1.jpg"}, true},
      {{"addon_android_1.0.0.jpg"}, false},
      {{"addon_android_0.9.jpg"}, false},
      {{"addon_android.jpg"}, false},
      {{"addon_android.jpg", "addon_android_2_extra.jpg"}, true},
  };
  for (const auto& c : cases) {
    Json manifest = Json::array();
    for (const auto& name : c.names) manifest.push_back({{"name_", name}, {"flag_", 0}, {"hasDownloaded_", true}, {"location_", 1}});
    WriteText(Workspace() / "PackageManifest.json", manifest.dump());
    // Initialising again makes the manager read the manifest just written for this case.
    manager_->Initialize();
    EXPECT_EQ(manager_->CheckNeedReplaceAddonFlag(), c.replace) << manifest.dump();
  }
}

TEST_F(ManagerTest, TheClientRepairEndsARunningDownloadAtOnce) {
  Serve("patch", "patch_android_1001.jpg", {{"big", Pattern(0, 100'000)}});
  // Holds the transfer up, so the download is still running when the repair is requested.
  peer_->Fault("stall", "get", 100);
  StartEngine();
  manager_->SetPatchUrl(PatchUrl());
  manager_->SetFileDigests(digests_);
  // One counter serves both callbacks, as neither completion nor failure may be reported for a
  // download that the repair ended.
  int hooks = 0;
  manager_->allFileDownloadCompleteHandle = [&] { ++hooks; };
  manager_->downloadErrorHandle = [&](const std::string&) { ++hooks; };
  manager_->StartHttpDownloadFiles({"patch_android_1001.jpg"}, Mode::Patch);
  // Waits until the GET has been logged, so the repair meets a transfer that is under way and not
  // one still waiting to start.
  ASSERT_TRUE(FramesUntil([&] { return !peer_->Log().empty() && peer_->Log().back().method == "GET"; }));
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::FIX_CLIENT);
  // No frame runs between the notification and these checks, so the manager has to drop the
  // download while the notification is being delivered.
  EXPECT_EQ(manager_->CurrentState(), UpdateManager::State::None);
  EXPECT_EQ(manager_->httpDownload(), nullptr);
  // Gives a late callback from the ended transfer the chance to show up before the counter is
  // read.
  Frames(10);
  EXPECT_EQ(hooks, 0);
  EXPECT_EQ(services_->dialogs.size(), 0u);
}

TEST(UpdateManagerVersions, CompareVersionStringSaysWhichSideIsNewer) {
  // Parts are compared as numbers from the left: 1.3 beats 1.2.9 at the second part, and 1.2 is
  // older than 1.10 because 2 is less than 10. If all shared parts are equal the longer side is
  // newer, even when the extra part is 0. A part that is no number gives 11 when it is on the left
  // and -11 when it is on the right.
  const struct {
    const char* left;
    const char* right;
    int result;
  } cases[] = {{"1.2.3", "1.2.3", 0}, {"1.3", "1.2.9", 1},  {"1.2", "1.10", -1}, {"1.2.1", "1.2", 1},
               {"1.2", "1.2.0", -1},  {"1.x", "1.2", 11},   {"1.2", "1.y", -11}, {"2", "10", -1}};
  for (const auto& c : cases) EXPECT_EQ(UpdateManager::CompareVersionString(c.left, c.right), c.result) << c.left << " " << c.right;
  // The unit grows with the time: 42 stays in seconds, 600 / 60 gives 10 minutes and 7200 / 3600
  // gives 2 hours.
  EXPECT_EQ(UpdateManager::GetRemainingTimeString(42), "remainingTime : 42 s");
  EXPECT_EQ(UpdateManager::GetRemainingTimeString(600), "remainingTime : 10 min");
  EXPECT_EQ(UpdateManager::GetRemainingTimeString(7200), "remainingTime : 2 h");
}

}  // namespace
}  // namespace zarn::update::testing
