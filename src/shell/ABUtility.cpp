/*
 * Builds the file names and folder paths of the bundle system and does the few folder jobs that go
 * with them. Most names start from the running platform's short name, and the paths grow by adding
 * parts to the persistent data, streaming assets or project folder. Nothing is stored here, so
 * each call works its answer out again from the application's current values. File moves and
 * folder creation are passed on to IOUtility.
 */
#include "shell/ABUtility.h"

#include "platform/engine/Log.h"
#include "shell/AssetKeys.h"
#include "shell/IOUtility.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace AssetBundleManagement {
namespace {

using zarn::engine::Application;
using zarn::engine::RuntimePlatform;

// Adds no second separator after a part that ends with one.
std::string Join(std::string_view a, std::string_view b) {
  // An empty first part gives the second alone, with no leading '/', so a relative path stays
  // relative. "a" and "b" give "a/b", and so do "a/" and "b".
  return std::string(a) + (a.empty() || a.back() == '/' ? "" : "/") + std::string(b);
}

}  // namespace

// Platforms without a name break out to nullopt, which GetPlatformName turns into empty text;
// GetZipFileName then gives "addon_.jpg".
std::optional<std::string> ABUtility::GetPlatformFromBuildTarget(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::IPhonePlayer: return "ios";
    case RuntimePlatform::OSXPlayer: return "OSX";
    case RuntimePlatform::WindowsPlayer: return "Windows";
    case RuntimePlatform::WebGLPlayer: return "WebGL";
    case RuntimePlatform::LinuxPlayer:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::LinuxEditor: break;
  }
  return std::nullopt;
}

std::string ABUtility::GetPlatformName() { return GetPlatformFromBuildTarget(Application::Platform()).value_or(""); }

std::string ABUtility::GetManifestBundleName() { return LowerAscii(std::string(MANIFEST_BUNDLE_NAME)); }

std::string ABUtility::GetZipFileName() { return LowerAscii(fmt::format("addon_{0}.jpg", GetPlatformName())); }

std::string ABUtility::GetZipFileName(int version) {
  return LowerAscii(fmt::format("patch_{0}_{1}.jpg", GetPlatformName(), version));
}

// Version 1002 on iPhone gives "update_list_ios_v1002"; no extension is added.
std::string ABUtility::GetHistoryUpdateListJsonFileName(int version) {
  return LowerAscii(fmt::format("update_list_{0}_v{1}", GetPlatformName(), version));
}

std::string ABUtility::GetBundleVersionFileNameForBuildTarget() {
  return fmt::format("bundle_{0}.version", GetPlatformName());
}

std::string ABUtility::GetWorkspaceDiretory() {
  return Join(Application::PersistentDataPath(), ASSET_BUNDLE_WORKSPACE_DIRECTORY_NAME);
}
std::string ABUtility::GetClientAssetBundleRootDirectory() { return GetWorkspaceDiretory(); }
// With an unnamed platform the last part is empty and the path ends in '/'.
// GetWorkspaceAssetBundlesDiretory then adds no second separator.
std::string ABUtility::GetWorkspacePlatformDirectory() { return Join(GetWorkspaceDiretory(), GetPlatformName()); }
std::string ABUtility::GetWorkspaceAssetBundlesDiretory() {
  return Join(GetWorkspacePlatformDirectory(), ASSET_BUNDLE_CONTAIN_DIRECTORY_NAME);
}
std::string ABUtility::GetBuildOutputDirectory() { return GetWorkspaceAssetBundlesDiretory(); }
std::string ABUtility::GetStreamingAssetBundlePlatFormPath() {
  return Join(Join(Application::StreamingAssetsPath(), ASSET_BUNDLE_CONTAIN_DIRECTORY_NAME), "Android");
}

std::string ABUtility::GetProjectDirectoryPath() {
  // "/game/Assets" has 12 characters, so 6 are kept: "/game/". The min stops the subtraction from
  // wrapping round when the path is shorter than six characters; the result is then empty.
  const std::string& data = Application::DataPath();
  return data.substr(0, data.size() - std::min(data.size(), PROJECT_ASSET_ROOT_NAME.size()));
}
std::string ABUtility::GetBuildWorkspaceDirectory() {
  return Join(GetProjectDirectoryPath(), ASSET_BUNDLE_WORKSPACE_DIRECTORY_NAME);
}
std::string ABUtility::GetAssetBundleBackUpRootPath() { return Join(GetProjectDirectoryPath(), "AssetBundles_Backup"); }

void ABUtility::CheckDirectory(const std::string& path) { IOUtility::CheckDirectory(path); }

void ABUtility::MoveManifestBundleToDirectory(const std::string& from, const std::string& to) {
  IOUtility::ReplaceFile(Join(from, MANIFEST_BUNDLE_NAME), Join(to, MANIFEST_BUNDLE_NAME));
}

void ABUtility::MoveNewestBundlesToDirectory(const std::vector<std::string>& names, const std::string& from,
                                             const std::string& to) {
  // Emptying comes first so that files absent from the list do not linger. The two folders must
  // therefore differ, or the files would go before they could be moved.
  if (!IOUtility::DeleteAllFiles(to)) IOUtility::CheckDirectory(to);
  for (const auto& name : names) IOUtility::ReplaceFile(Join(from, name), Join(to, name));
}

std::map<std::string, std::vector<std::string>> ABUtility::GetFolderMap(const std::string& path, const std::string&) {
  namespace fs = std::filesystem;
  std::vector<std::string> folders{path};
  for (auto& folder : IOUtility::GetAllDirectoryPaths(path)) folders.push_back(std::move(folder));
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& folder : folders) {
    // The entry is made before the folder is listed, so an empty or unreadable folder still
    // appears, with an empty list.
    auto& files = out[folder];
    std::error_code ec;
    // An error ends the walk of this folder without throwing; the files found so far are kept and
    // the next folder follows.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string ext = LowerAscii(it->path().extension().string());
      if (ext == EXTENTION_META || ext == EXTENTION_CS || ext == EXTENTION_EXR || ext == EXTENTION_ASSET) continue;
      files.push_back(it->path().string());
    }
    // A directory iterator promises no order, so sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
  }
  return out;
}

// "UI_Main-Menu 2" becomes "uimainmenu2". Different names can meet in one result: "a_b" and "ab"
// both give "ab".
std::string ABUtility::FormatBundleName(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '_' && c != '-' && c != ' ') out.push_back(c);
  return LowerAscii(std::move(out));
}

void ABUtility::DebugLog(const std::vector<std::string>& texts) {
  if (texts.empty()) throw std::invalid_argument("DebugLog needs at least one text");
  zarn::engine::Log::Message("{}", fmt::join(texts, "     "));
}

}  // namespace AssetBundleManagement
