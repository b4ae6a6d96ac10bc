// The update manager from the scripts: its enumerations, its static values,
// its operations, and a patch run driven by script hooks, each raised on the
// main thread.
#include "ManagerFixture.h"

#include "update/AddonManager.h"
#include "update/OBBManager.h"
#include "update/UpdateBindings.h"

#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "shell/bindings/ShellBindings.h"

#include <gmock/gmock.h>

namespace zarn::update::testing {
namespace {

using ::testing::ElementsAre;

// Adds a script state with the shell and update bindings to the manager's fixture. TearDown stops
// the engine before members are destroyed, so a manager holding script functions as hooks goes
// while the state still exists.
class UpdateBindingsTest : public ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    RegisterShellBindings(state.L());
    ZarnAux::RegisterUpdateBindings(state.L());
  }
  // Reads the global from the top of the stack and pops it only after the conversion, which leaves
  // the stack as it was and keeps the value alive while it is read.
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
};

TEST_F(UpdateBindingsTest, TheEnumerationsHoldTheirNumbersUnderTheManagerAndTheirNamespaces) {
  ASSERT_TRUE(state.Run(R"(
    local U = ZarnAux.UpdateManager
    modes = {U.UpdateMode.Addon, U.UpdateMode.Patch, U.UpdateMode.None}
    states = {U.State.None, U.State.Download, U.State.Extract}
    same = U.UpdateMode == ZarnAux.UpdateMode
    flags = {AssetBundleManagement.DownloadFlag.Immediately, AssetBundleManagement.DownloadFlag.Deferred,
             AssetBundleManagement.StoreLocation.App_Built_In, AssetBundleManagement.StoreLocation.Server}
    patchName = U.UpdateMode[1]
  )", "test"));
  EXPECT_EQ(Global<std::vector<int>>("modes"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Global<std::vector<int>>("states"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Global<std::vector<int>>("flags"), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_TRUE(Global<bool>("same"));
  // The enumeration can be read both ways: UpdateMode.Patch gives 1, and index 1 gives the name
  // back.
  EXPECT_EQ(Global<std::string>("patchName"), "Patch");
}

TEST_F(UpdateBindingsTest, TheScriptsReadVersionsSetFlagsAndRecordTheResourceVersion) {
  StartEngine();
  // The filter compares with this version: of 1006, 1003 and 1005 it drops 1003 and returns the
  // other two in ascending order.
  services_->version = 1004;
  ASSERT_TRUE(state.Run(R"(
    local U = ZarnAux.UpdateManager
    local m = U.Instance
    version = U.GetDownloadPatchVersion("patch_android_1005.jpg")
    noVersion = U.GetDownloadPatchVersion("patch_android.jpg")
    newer = U.CompareVersionString("1.3", "1.2.9")
    kept = m:filterInvalidPatchDownloadItems({"patch_android_1006.jpg", "patch_android_1003.jpg", "patch_android_1005.jpg"})
    m.isExtractObb = true
    recorded = m:SetClientAssetVersion(1006)
    U.HttpDownloadErrorTimes = 2
    hookBefore = m.writeExtractionCompleteHandle
    m.writeExtractionCompleteHandle = function() end
    hookAfter = m.writeExtractionCompleteHandle
    idle = m.state == U.State.None and m.mode == U.UpdateMode.None
    folder = m:GetLocalAssetBundleDirectory()
    size = m:GetDownloadSize()
  )", "test"));
  EXPECT_EQ(Global<int>("version"), 1005);
  // A name without a version number gives -1 and no script error.
  EXPECT_EQ(Global<int>("noVersion"), -1);
  // The second part decides, 3 against 2, so the longer "1.2.9" is still the older version.
  EXPECT_EQ(Global<int>("newer"), 1);
  EXPECT_EQ(Global<std::vector<std::string>>("kept"), (std::vector<std::string>{"patch_android_1005.jpg", "patch_android_1006.jpg"}));
  EXPECT_TRUE(manager_->isExtractObb);
  EXPECT_TRUE(Global<bool>("recorded"));
  // Recording a version has two effects, the file in the workspace and the call to the services;
  // both are checked.
  EXPECT_EQ(ReadText(Workspace() / "clientAssetVersion"), "1006");
  EXPECT_EQ(services_->version, 1006);
  EXPECT_EQ(UpdateManager::HttpDownloadErrorTimes, 2);
  // An unset hook reads as false in a script, so scripts can test for one before they replace it.
  EXPECT_FALSE(Global<bool>("hookBefore"));
  EXPECT_TRUE(Global<bool>("hookAfter"));
  // The function assigned in the script has arrived in the C++ hook, not just in a script-side
  // field.
  EXPECT_TRUE(static_cast<bool>(manager_->writeExtractionCompleteHandle));
  EXPECT_TRUE(Global<bool>("idle"));
  EXPECT_EQ(fs::path(Global<std::string>("folder")), Workspace());
  EXPECT_EQ(Global<int>("size"), 0);
}

TEST_F(UpdateBindingsTest, APatchRunDrivenByScriptHooksInstallsTheScriptsAndListsThemForReimport) {
  // Entry paths are relative to the persistent folder, so AssetBundles/android/AssetBundles/ui/a
  // ends up as AssetBundles/ui/a below Workspace(), and the Lua entry lands beside AssetBundles.
  Serve("patch", "patch_android_1001.jpg",
        {{"AssetBundles/android/bundle_version", Table({{"ui/a", 2}})},
         {"AssetBundles/android/AssetBundles/ui/a", "a-v2"},
         {"AssetBundles/android/AssetBundles/assetbundlemanifest", "manifest"},
         {"Lua/LuaScripts64/Battle.lua", "battle"}});
  StartEngine();
  services_->version = 1000;
  // The fixture's settings refuse an archive without a listed digest, so the digests must be in
  // place before the script starts the download.
  manager_->SetFileDigests(digests_);
  const auto main = std::this_thread::get_id();
  bool offMain = false;
  // This hook stays in C++ because the thread is compared here; the script sets the other hooks it
  // needs and leaves this one alone.
  manager_->extractingFileHandle = [&](int, int) { offMain |= std::this_thread::get_id() != main; };
  // The peer's address is known only at run time, so the script gets it as a global; lua_setglobal
  // pops the pushed string.
  zarn::script::Stack<std::string>::Push(state.L(), PatchUrl());
  lua_setglobal(state.L(), "url");
  // The hooks are set before StartHttpDownloadFiles so that none is missed. The downloading hook
  // may be raised many times, so it adds a line only while the trace is empty; its index starts at
  // zero, hence "downloading 0/1".
  ASSERT_TRUE(state.Run(R"(
    local U = ZarnAux.UpdateManager
    local m = U.Instance
    local list = {"patch_android_1001.jpg"}
    trace = {}
    m:SetPatchUrl(url)
    m:Setup()
    m.downloadingFileHandle = function(i, n) if #trace == 0 then trace[#trace + 1] = "downloading " .. i .. "/" .. n end end
    m.allFileDownloadCompleteHandle = function()
      trace[#trace + 1] = "downloaded"
      m:DoExtractFiles(list, U.UpdateMode.Patch)
    end
    m.allFileExtractCompleteHandle = function() trace[#trace + 1] = "extracted" end
    m.writeExtractionCompleteHandle = function()
      trace[#trace + 1] = "written"
      m:SetClientAssetVersion(U.GetDownloadPatchVersion(list[#list]))
      done = true
      reimport = U.ReImportLuaFiles
    end
    m:StartHttpDownloadFiles(list, U.UpdateMode.Patch)
  )", "test"));
  // The script sets done in its last hook; until then the global is nil and reads as false.
  ASSERT_TRUE(FramesUntil([&] { return Global<bool>("done"); }));
  EXPECT_EQ(Global<std::vector<std::string>>("trace"),
            (std::vector<std::string>{"downloading 0/1", "downloaded", "extracted", "written"}));
  // The re-import list holds the script's name without folder or extension:
  // Lua/LuaScripts64/Battle.lua is listed as Battle.
  EXPECT_THAT(Global<std::vector<std::string>>("reimport"), ElementsAre("Battle"));
  EXPECT_EQ(ReadText(Persistent() / "Lua/LuaScripts64/Battle.lua"), "battle");
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/a"), "a-v2");
  EXPECT_EQ(ReadText(Workspace() / "clientAssetVersion"), "1001");
  EXPECT_FALSE(offMain);
}

// The managers outside the start-up's road are the scripts' to start: the
// expansion file, the one-time add-on archive and the built-in bundle copy.
TEST_F(UpdateBindingsTest, TheScriptsStartTheExpansionFileTheAddOnArchiveAndTheBundleCopy) {
  StartEngine();
  fs::create_directories(folder_ / "obb");
  MakeArchive(folder_ / "obb" / ZarnAux::OBBManager::OBBFileName(), {{"AssetBundles/ui/obb", "from-obb"}});
  // The expansion-file and add-on managers are single instances that outlive the test, so what is
  // set on them here is undone at the end.
  ZarnAux::OBBManager::Instance().OBBDIRECTORY_PATH = (folder_ / "obb").string();
  std::vector<std::pair<bool, std::string>> reports;
  ZarnDaemon::AddonManager::GetInstance().SetReport([&](bool ok, const std::string& why) { reports.emplace_back(ok, why); });
  // With an empty address the add-on check has nothing to fetch and must report a failure with its
  // reason.
  ZarnDaemon::AddonManager::GetInstance().SetArchiveUrl({});
  fs::create_directories(Streaming());
  // No bundle_copy_map_addon_android_x is put beside the archive. The copy needs it, so it has to
  // fail with that name in the error and extract nothing.
  MakeArchive(Streaming() / "addon_android_x.jpg", {{"AssetBundles/android/AssetBundles/ui/x", "x"}});
  // The three ".." climb from persistent/AssetBundles/android to the test's folder, and from there
  // the path goes down into the streaming folder.
  ASSERT_TRUE(state.Run(R"(
    local obb = ZarnAux.OBBManager.Instance
    name = ZarnAux.OBBManager.OBBFileName
    obb:ExtractOBBFiles(function() obbDone = true end)
    ZarnDaemon.AddonManager.GetInstance():CheckAddonInfo()
    local m = ZarnAux.UpdateManager.Instance
    m.extractErrorHandle = function(why) copyError = why; copyFailed = true end
    m:CopyNativeAssetBundles({m:GetLocalAssetBundleDirectory() .. "/../../../streaming/AssetBundles/Android/addon_android_x.jpg"})
  )", "test"));
  EXPECT_EQ(Global<std::string>("name"), ZarnAux::OBBManager::OBBFileName());
  // The extraction and the copy finish in either order over later frames, so the wait is for both.
  ASSERT_TRUE(FramesUntil([&] { return Global<bool>("obbDone") && Global<bool>("copyFailed"); }));
  // Unlike a patch, the expansion file's entries are relative to the workspace:
  // AssetBundles/ui/obb lies directly below it.
  EXPECT_EQ(ReadText(Workspace() / "AssetBundles/ui/obb"), "from-obb");
  EXPECT_THAT(Global<std::string>("copyError"), ::testing::HasSubstr("bundle_copy_map_addon_android_x"));
  EXPECT_FALSE(fs::exists(Workspace() / "AssetBundles/ui/x"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].first);
  EXPECT_EQ(reports[0].second, "no add-on archive address is set");
  // The callback refers to the local reports, so it must be taken out before that vector goes out
  // of scope.
  ZarnDaemon::AddonManager::GetInstance().SetReport(nullptr);
  ZarnAux::OBBManager::Instance().OBBDIRECTORY_PATH.clear();
}

}  // namespace
}  // namespace zarn::update::testing
