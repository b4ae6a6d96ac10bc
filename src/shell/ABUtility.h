#pragma once
// Names and folders of the bundle system, and a few folder utilities. Static
// members only. "persistent" and "streaming" are the application's persistent
// data and streaming assets folders; parts are joined with '/'.
#include "platform/engine/Application.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AssetBundleManagement {

// Used by the hot update only.
enum class DownloadFlag : int { Immediately = 0, Deferred = 1 };
enum class StoreLocation : int { App_Built_In = 0, Server = 1 };

class ABUtility {
public:
  static constexpr std::string_view MANIFEST_BUNDLE_NAME = "assetbundlemanifest";
  static constexpr std::string_view ASSET_BUNDLE_CONTAIN_DIRECTORY_NAME = "AssetBundles";
  static constexpr std::string_view ASSET_BUNDLE_WORKSPACE_DIRECTORY_NAME = "AssetBundles";
  static constexpr std::string_view ASSET_MAP_DIRECTORY_NAME = "maps";
  static constexpr std::string_view PROJECT_ASSET_ROOT_NAME = "Assets";
  static constexpr int DEFAULT_VERSION = 1000;
  static constexpr std::string_view ZIP_FILE_PRENAME = "patch_";
  static constexpr std::string_view EXTENTION_META = ".meta";
  static constexpr std::string_view EXTENTION_CS = ".cs";
  static constexpr std::string_view EXTENTION_EXR = ".exr";
  static constexpr std::string_view EXTENTION_ASSET = ".asset";

  // "android", "ios", "Windows", "OSX", "WebGL"; none for any other platform.
  [[nodiscard]] static std::optional<std::string> GetPlatformFromBuildTarget(zarn::engine::RuntimePlatform platform);
  // Of the running platform; empty text when it has no name.
  [[nodiscard]] static std::string GetPlatformName();
  [[nodiscard]] static std::string GetManifestBundleName();
  // "addon_<platform>.jpg" and "patch_<platform>_<version>.jpg", lower case.
  [[nodiscard]] static std::string GetZipFileName();
  [[nodiscard]] static std::string GetZipFileName(int version);
  [[nodiscard]] static std::string GetHistoryUpdateListJsonFileName(int version);
  // "bundle_<platform>.version", the platform's case kept.
  [[nodiscard]] static std::string GetBundleVersionFileNameForBuildTarget();

  // persistent/AssetBundles
  [[nodiscard]] static std::string GetWorkspaceDiretory();
  [[nodiscard]] static std::string GetClientAssetBundleRootDirectory();
  // persistent/AssetBundles/<platform>
  [[nodiscard]] static std::string GetWorkspacePlatformDirectory();
  // persistent/AssetBundles/<platform>/AssetBundles
  [[nodiscard]] static std::string GetWorkspaceAssetBundlesDiretory();
  [[nodiscard]] static std::string GetBuildOutputDirectory();
  // streaming/AssetBundles/Android
  [[nodiscard]] static std::string GetStreamingAssetBundlePlatFormPath();

  // The data path less its last six characters (the length of "Assets").
  [[nodiscard]] static std::string GetProjectDirectoryPath();
  // project/AssetBundles
  [[nodiscard]] static std::string GetBuildWorkspaceDirectory();
  // project/AssetBundles_Backup
  [[nodiscard]] static std::string GetAssetBundleBackUpRootPath();

  // Creates the folder when it does not exist.
  static void CheckDirectory(const std::string& path);
  static void MoveManifestBundleToDirectory(const std::string& from, const std::string& to);
  // Empties (or creates) `to`, then moves each named file of `from` into it, in order.
  static void MoveNewestBundlesToDirectory(const std::vector<std::string>& names, const std::string& from,
                                           const std::string& to);
  // The folder and every folder below it, each with its direct files in name
  // order, less ".meta", ".cs", ".exr" and ".asset" files (case ignored). The
  // second argument is not used.
  [[nodiscard]] static std::map<std::string, std::vector<std::string>> GetFolderMap(const std::string& path,
                                                                                   const std::string& relativeDirectoryPath);
  // Without '_', '-' and ' ', in lower case.
  [[nodiscard]] static std::string FormatBundleName(std::string_view name);
  // One message line: the texts joined with five spaces.
  static void DebugLog(const std::vector<std::string>& texts);
};

}  // namespace AssetBundleManagement
