/*
 * Pins the names and paths that depend on the platform, then name formatting, debug output and two
 * folder operations on temporary files. The path helpers take no root as argument: they answer
 * from the configuration of the engine constructed beforehand.
 */
#include "shell/ABUtility.h"

#include "../platform/io/TestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "shell/ABManager.h"

#include <gmock/gmock.h>

namespace {

using AssetBundleManagement::ABManager;
using AssetBundleManagement::ABUtility;
using zarn::engine::RuntimePlatform;

TEST(ABUtilityTest, PlatformNamesAndFileNames) {
  struct Case {
    // The two expectations belong to different lookups: target is nullopt where there is no name,
    // manager is an empty string. Editors have no target but count as Android for the manager.
    RuntimePlatform platform;
    std::optional<std::string> target;
    std::string manager;
  };
  for (const Case& c : {Case{RuntimePlatform::Android, "android", "Android"}, Case{RuntimePlatform::IPhonePlayer, "ios", "iOS"},
                        Case{RuntimePlatform::WindowsPlayer, "Windows", ""},
                        Case{RuntimePlatform::OSXPlayer, "OSX", ""},
                        Case{RuntimePlatform::LinuxPlayer, std::nullopt, ""},
                        Case{RuntimePlatform::WebGLPlayer, "WebGL", ""},
                        Case{RuntimePlatform::WindowsEditor, std::nullopt, "Android"},
                        Case{RuntimePlatform::OSXEditor, std::nullopt, "Android"},
                        Case{RuntimePlatform::LinuxEditor, std::nullopt, "Android"}}) {
    EXPECT_EQ(ABUtility::GetPlatformFromBuildTarget(c.platform), c.target);
    EXPECT_EQ(ABManager::GetPlatformName(c.platform), c.manager);
  }
  zarn::engine::EngineConfig config;
  config.application.persistentDataPath = "/p";
  config.application.streamingAssetsPath = "/s";
  config.application.platform = RuntimePlatform::WindowsPlayer;
  config.application.dataPath = "/game/Assets";
  // Must come after the config is filled and before the helpers below are called, and must live
  // until the last of them.
  zarn::engine::Engine engine(config);
  EXPECT_EQ(ABUtility::GetZipFileName(), "addon_windows.jpg");
  // A version number switches the name from addon_ to patch_ and is appended. Zip names use
  // lower-case "windows", while the version file and the directories keep "Windows".
  EXPECT_EQ(ABUtility::GetZipFileName(12), "patch_windows_12.jpg");
  EXPECT_EQ(ABUtility::GetHistoryUpdateListJsonFileName(3), "update_list_windows_v3");
  EXPECT_EQ(ABUtility::GetBundleVersionFileNameForBuildTarget(), "bundle_Windows.version");
  EXPECT_EQ(ABUtility::GetManifestBundleName(), "assetbundlemanifest");
  EXPECT_EQ(ABUtility::GetWorkspacePlatformDirectory(), "/p/AssetBundles/Windows");
  EXPECT_EQ(ABUtility::GetBuildOutputDirectory(), "/p/AssetBundles/Windows/AssetBundles");
  EXPECT_EQ(ABUtility::GetStreamingAssetBundlePlatFormPath(), "/s/AssetBundles/Android");
  // The last folder of dataPath is cut off but the slash stays, so /game/Assets gives /game/.
  EXPECT_EQ(ABUtility::GetProjectDirectoryPath(), "/game/");
  EXPECT_EQ(ABUtility::GetBuildWorkspaceDirectory(), "/game/AssetBundles");
  EXPECT_EQ(ABUtility::GetAssetBundleBackUpRootPath(), "/game/AssetBundles_Backup");
}

TEST(ABUtilityTest, FormatBundleNameAndDebugLog) {
  // Lower-cases and drops underscores, spaces and hyphens, so names that differ only in those end
  // up equal.
  EXPECT_EQ(ABUtility::FormatBundleName("Hero_UI - Main"), "herouimain");
  zarn::engine::LogCapture log;
  ABUtility::DebugLog({"a", "b"});
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "a     b");
  // An empty list is an error and not an empty line.
  EXPECT_THROW(ABUtility::DebugLog({}), std::invalid_argument);
}

TEST(ABUtilityTest, FolderMapAndMoves) {
  zarn::io::testing::TempFolder folder;
  for (const char* file : {"a/x.bundle", "a/x.meta", "a/b/y.CS", "a/b/z.bundle", "a/c.exr", "a/d.asset"})
    zarn::io::testing::WriteText(folder / file, "1");
  auto map = ABUtility::GetFolderMap((folder / "a").string(), "ignored");
  // Each folder is its own key and lists just the files directly in it, so b/z.bundle is not
  // repeated under a. The .meta, .CS, .exr and .asset files are left out.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_THAT(map[(folder / "a").string()], ::testing::ElementsAre((folder / "a/x.bundle").string()));
  EXPECT_THAT(map[(folder / "a/b").string()], ::testing::ElementsAre((folder / "a/b/z.bundle").string()));

  // Planted to show that the target folder is emptied first: only the named bundle is there
  // afterwards, so nothing worth keeping may be stored in it.
  zarn::io::testing::WriteText(folder / "to/stale", "old");
  ABUtility::MoveNewestBundlesToDirectory({"x.bundle"}, (folder / "a").string(), (folder / "to").string());
  EXPECT_THAT(zarn::io::testing::Tree(folder / "to"), ::testing::ElementsAre("x.bundle"));
}

}  // namespace
