/*
 * Turns asset paths into loads by looking up, in BundleAssetMapper, the bundle that holds each
 * asset and handing the work to ABManager. Initialize must come first: it merges the mapper files
 * on a background thread, then swaps the merged table in and starts ABManager through the
 * main-thread queue. Loads then find the bundle by prefixed key, reuse an object already cached or
 * under way where they can, and otherwise open the bundle. Scenes bypass the table, as their
 * bundle name is derived from the scene name. Asynchronous work runs as routines started on this
 * component.
 */
#include "shell/AssetLoader.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "shell/ABUtility.h"
#include "shell/AssetKeys.h"
#include "shell/DoOnMainThread.h"
#include "shell/IOUtility.h"
#include "shell/MissingAssetReporter.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace AssetBundleManagement {
ZARN_COMPONENT(AssetLoader);

namespace {

namespace fs = std::filesystem;
using zarn::engine::Log;

// Table keys carry the prefix, so a plain asset path has to pass through here before a lookup.
std::string Key(std::string_view assetPath) { return std::string(AssetLoader::PATH_URL_PREFIX) + std::string(assetPath); }

// The lock guards the thread handle, not the mapper table. A jthread joins when destroyed, so a
// merge still running at exit is waited for.
struct MergeThread {
  std::mutex lock;
  std::jthread thread;
};

MergeThread& Merge() {
  static MergeThread merge;
  return merge;
}

// Holds full prefixed keys. ReportMissing fills it and Reset empties it.
std::set<std::string, std::less<>>& Reported() {
  static std::set<std::string, std::less<>> reported;
  return reported;
}

}  // namespace

// A missing folder throws on the caller's thread before any merge starts, and the callback is not
// called in that case.
void AssetLoader::Initialize(ABManager::InitializeCallback callback) {
  const std::string folder = ABUtility::GetWorkspacePlatformDirectory();
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw std::runtime_error(fmt::format("ResourcesLoader initialize fail ：directory \"{0}\" is not exsit", folder));
  // Ends an earlier merge first, so two threads never work on the same mapper files. It must stay
  // ahead of the guard below, because WaitForMerge takes the same non-recursive mutex.
  WaitForMerge();
  std::lock_guard guard(Merge().lock);
  // The thread owns its copy of the table until it hands the merged one back.
  const auto generation = ZarnDaemon::DoOnMainThread::Generation();
  Merge().thread = std::jthread([folder, generation, table = BundleAssetMapper, callback = std::move(callback)]() mutable {
    try {
      auto merged = HandleMappers(folder, std::move(table));
      ZarnDaemon::DoOnMainThread::EnqueueForGeneration(
          generation, [merged = std::move(merged), callback = std::move(callback)]() mutable {
            // The new table goes in before ABManager starts, so whatever its callback loads is
            // looked up in the merged table. On success the callback is passed on to
            // ABManager::Initialize, not called here.
            BundleAssetMapper = std::move(merged);
            ABManager::Initialize(std::move(callback));
          });
    } catch (const std::exception& e) {
      // The text is copied because the exception is gone by the time the queued job runs. Logging
      // and the callback happen in that job, not on the merge thread.
      ZarnDaemon::DoOnMainThread::EnqueueForGeneration(generation, [message = std::string(e.what()), callback] {
        Log::Error("merging the asset mapper files failed: {}", message);
        if (callback) callback(false);
      });
    } catch (...) {
      ZarnDaemon::DoOnMainThread::EnqueueForGeneration(generation, [callback] {
        Log::Error("merging the asset mapper files failed");
        if (callback) callback(false);
      });
    }
  });
}

void AssetLoader::WaitForMerge() {
  // Holding the lock while joining cannot deadlock, as the merge thread does not take it. On
  // return the files are finished, but the merged table is only queued: BundleAssetMapper changes
  // when the main-thread queue runs that job.
  std::lock_guard guard(Merge().lock);
  if (Merge().thread.joinable()) Merge().thread.join();
}

// Later sources win: if the table maps a key to x, main_map to y and a file in the maps folder to
// z, the result is z. A throw from any step reaches the handlers in Initialize and leaves
// BundleAssetMapper as it was.
AssetMapper AssetLoader::HandleMappers(const std::string& folder, AssetMapper table) {
  LoadMainMapper(folder, table);
  LoadAdditionalMappers(folder, table);
  // The merged table is safe on disk before the files it came from go.
  if (!ABExtractItemBuilder::BuildMapperFile(table, folder + "/main_map"))
    throw std::runtime_error("the merged mapper table could not be written; the mapper files are kept");
  DeleteAdditionMappers(folder);
  return table;
}

void AssetLoader::LoadMainMapper(const std::string& folder, AssetMapper& table) {
  const std::string path = folder + "/main_map";
  Log::Message("mainMapperFilePath : {}", path);
  std::error_code ec;
  // Having no main_map is not an error; the table passes through unchanged.
  if (!fs::is_regular_file(path, ec)) return;
  Log::Message("main mapper path {}", path);
  AddAdditionMapper(ABExtractItemBuilder::BuildAssetMapper(path), table);
}

void AssetLoader::LoadAdditionalMappers(const std::string& folder, AssetMapper& table) {
  const std::string maps = folder + "/" + std::string(ABUtility::ASSET_MAP_DIRECTORY_NAME);
  Log::Message("localMapperDirectory : {}", maps);
  std::error_code ec;
  if (!fs::is_directory(maps, ec)) return;
  Log::Message("local mapper directory : \"{0}\"", maps);
  // Name order, so that which file wins a key does not depend on the file system.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(maps, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // A broken listing must throw, not continue with the files found so far: HandleMappers deletes
  // the whole folder afterwards, and the entries of unread files would be lost.
  if (ec) throw std::runtime_error(fmt::format("cannot list the mapper folder \"{}\": {}", maps, ec.message()));
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    Log::Debug("addition mapper path {}", file.string());
    if (file.extension() == ABUtility::EXTENTION_META) continue;
    // Files are applied in sorted order, so when a.map and b.map share a key, the value from b.map
    // stays.
    AddAdditionMapper(ABExtractItemBuilder::BuildAssetMapper(file.string()), table);
  }
}

void AssetLoader::DeleteAdditionMappers(const std::string& folder) {
  // Only the maps folder goes; main_map lies one level above it and survives for the next start.
  IOUtility::DeleteDiretory(folder + "/" + std::string(ABUtility::ASSET_MAP_DIRECTORY_NAME));
}

void AssetLoader::MoveAdditionMappersToTemp(const std::string& folder) {
  const std::string maps = folder + "/" + std::string(ABUtility::ASSET_MAP_DIRECTORY_NAME);
  const fs::path trash = fs::path(zarn::engine::Application::PersistentDataPath()) / "trash" / "maps";
  std::error_code ec;
  for (fs::directory_iterator it(maps, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // A separate error code keeps a failed move out of the loop condition. That file is logged and
    // the walk goes on to the next.
    std::error_code moveError;
    fs::rename(it->path(), trash / it->path().filename(), moveError);
    if (moveError) Log::Error("cannot move the mapper file \"{}\": {}", it->path().string(), moveError.message());
  }
}

void AssetLoader::AddAdditionMapper(const AssetMapper& mapper, AssetMapper& table) {
  for (const auto& [key, value] : mapper) table.insert_or_assign(key, value);
}

AssetLoader::AssetPtr AssetLoader::LoadAsset(std::string_view assetPath) { return LoadAsset(assetPath, true); }

AssetLoader::AssetPtr AssetLoader::LoadAsset(std::string_view assetPath, bool logRequest) {
  const std::string key = Key(assetPath);
  if (logRequest) Log::Message(">>> Load asset sync : desire bundle of asset '{0}' ", key);
  auto mapped = BundleAssetMapper.find(key);
  if (mapped == BundleAssetMapper.end()) {
    Log::Error(">>> Load asset sync error : desire bundle of asset '{0}' is not exsit", key);
    return nullptr;
  }
  const auto& objects = ABManager::LoadedObjects();
  // The cache is keyed in lower case, while the mapper table is searched with the key as given. An
  // entry still loading does not count as a hit and falls through to ABManager::LoadAsset.
  if (auto it = objects.find(LowerAscii(key)); it != objects.end() && it->second.IsLoaded) {
    ABManager::ConfigLoadedABReferenceCount(mapped->second, AssetUnloadMode::Normal, false);
    return it->second.Asset;
  }
  return ABManager::LoadAsset(mapped->second, key);
}

AssetLoader::AssetPtr AssetLoader::LoadGlobalAsset(const std::string& key) {
  // Takes the complete table key, prefix included. An unknown key throws std::out_of_range, where
  // LoadAsset logs and returns null.
  return ABManager::LoadAsset(BundleAssetMapper.at(key), key);
}

// "BattleMap" gives "scenes/battlemap". Loading and unloading both use this, so they name the same
// bundle.
std::string AssetLoader::SceneBundleName(std::string_view sceneName) { return "scenes/" + LowerAscii(sceneName); }

void AssetLoader::UnloadSceneBundle(std::string_view sceneName) {
  // The scene loads opened "scenes/<lower-case name>"; that is the bundle released.
  ABManager::UnloadBundle(SceneBundleName(sceneName), false);
}

void AssetLoader::UnloadAssetBundle(std::string_view assetPath, bool withObjects) {
  auto mapped = BundleAssetMapper.find(Key(assetPath));
  // A path that is not in the table is ignored without a log line.
  if (mapped != BundleAssetMapper.end()) ABManager::UnloadBundle(mapped->second, withObjects);
}

void AssetLoader::UnloadAllLoadedBundles(bool withObjects, bool onlineUpdating) {
  // The hook runs before the bundles are closed, and only for an online update.
  if (onlineUpdating && UnloadMaterialPresets) UnloadMaterialPresets();
  ABManager::UnloadAllLoadedBundles(withObjects, onlineUpdating);
}

bool AssetLoader::LoadScene(std::string_view name) {
  ABManager::LoadBundle(SceneBundleName(name));
  return zarn::engine::SceneManager::LoadScene(name);
}

std::shared_ptr<zarn::engine::AsyncOperation> AssetLoader::LoadSceneAsync(std::string_view name) {
  // The bundle is opened synchronously; only the scene load itself is asynchronous. "LoginScene",
  // matched with exact case, is loaded without opening a bundle.
  if (name != "LoginScene") ABManager::LoadBundle(SceneBundleName(name));
  return zarn::engine::SceneManager::LoadSceneAsync(name);
}

void AssetLoader::LoadAssetAsync(std::string_view assetPath, AssetCallback callback, AssetUnloadMode mode) {
  DoLoadAssetAsyncJob(assetPath, std::move(callback), mode, false);
}

void AssetLoader::PreloadBattleAssetAsync(std::string_view assetPath, AssetCallback callback, AssetUnloadMode mode) {
  DoLoadAssetAsyncJob(assetPath, std::move(callback), mode, true);
}

// Takes one of four ways: unmapped assets end at once with null, cached ones at once with the
// asset, ones under way join the waiting callbacks, and the rest start a routine. The callback may
// therefore run before this method returns, so callers must have their state ready beforehand.
void AssetLoader::DoLoadAssetAsyncJob(std::string_view assetPath, AssetCallback callback, AssetUnloadMode mode,
                                      bool battle) {
  const std::string key = Key(assetPath);
  auto mapped = BundleAssetMapper.find(key);
  if (mapped == BundleAssetMapper.end()) {
    Log::Error(">>> Load asset async error : desire bundle of asset \" {0} \" is not exsit", key);
    ReportMissing(key);
    if (callback) callback(nullptr);
    return;
  }
  const std::string bundle = mapped->second;
  const std::string lower = LowerAscii(key);
  const auto& objects = ABManager::LoadedObjects();
  if (auto it = objects.find(lower); it != objects.end()) {
    // Done for finished and pending objects alike, since this request uses the bundle without
    // opening it again. It comes before the callback, which may itself load or release bundles.
    ABManager::ConfigLoadedABReferenceCount(bundle, mode, battle);
    if (it->second.IsLoaded) {
      if (callback) callback(it->second.Asset);
    } else {
      ABManager::RegisterLoadingObjectsCallBack(lower, std::move(callback));
    }
    return;
  }
  auto* record = ABManager::GetLoadedAssetBundle(bundle);
  // With the record and all its dependencies in place, only the object has to be loaded, so mode
  // and battle are applied here. Otherwise LoadAssetAsync receives both along with the request.
  if (record && record->IsAllDependenciesLoaded) {
    ABManager::ConfigLoadedABReferenceCount(bundle, mode, battle);
    StartRoutine(ABManager::LoadObjectFromAssetBundle(bundle, key, std::move(callback)));
  } else {
    StartRoutine(ABManager::LoadAssetAsync(bundle, key, mode, battle, std::move(callback)));
  }
}

void AssetLoader::ReportMissing(const std::string& key) {
  // The key is recorded even when no Reporter is set, so ReportedMissingPaths still lists it.
  if (!Reported().insert(key).second) return;  // once per path per session
  if (!Reporter) return;
  nlohmann::json body = {{"versionCode", Reporter->BuildVersion()}, {"assetPath", key}};
  Reporter->Notify(std::string(MISSING_BUNDLE_ROUTE), std::move(body));
}

const std::set<std::string, std::less<>>& AssetLoader::ReportedMissingPaths() { return Reported(); }

void AssetLoader::LoadResourcesAsync(std::string_view assetPath, AssetCallback callback) {
  Log::Debug("desire asset : \"{0}\"", assetPath);
  const fs::path path{std::string(assetPath)};
  // Drops the last extension and keeps the folder: "ui/icons/coin.png" becomes "ui/icons/coin",
  // and "coin.png" becomes "coin" with no leading '/'.
  std::string resource = path.parent_path().generic_string();
  if (!resource.empty()) resource += "/";
  resource += path.stem().generic_string();
  StartRoutine(WaitForResource(std::move(resource), std::move(callback)));
}

// Parameters are taken by value because the routine outlives the call that started it; references
// to the caller's strings would dangle after the first wait.
zarn::engine::Routine AssetLoader::WaitForResource(std::string path, AssetCallback callback) {
  auto request = zarn::engine::Resources::LoadAsync(path);
  co_await zarn::engine::WaitUntilDone(request);
  if (callback) callback(request->GetAsset());
}

void AssetLoader::LoadABManifest(const std::string& path, ManifestCallback callback) {
  StartRoutine(WatiForLoadManifest(path, std::move(callback)));
}

zarn::engine::Routine AssetLoader::WatiForLoadManifest(std::string path, ManifestCallback callback) {
  auto open = zarn::engine::AssetBundle::LoadFromFileAsync(path);
  co_await zarn::engine::WaitUntilDone(open);
  std::shared_ptr<zarn::engine::AssetBundleManifest> manifest;
  // The reference stays valid across the wait below because the routine keeps the open request
  // alive. If the file did not open, the callback gets null for both bundle and manifest.
  if (const auto& bundle = open->Bundle()) {
    auto load = bundle->LoadAssetAsync(zarn::engine::AssetBundleManifest::kAssetName);
    co_await zarn::engine::WaitUntilDone(load);
    manifest = zarn::engine::AssetAs<zarn::engine::AssetBundleManifest>(load->GetAsset());
  }
  // The bundle is handed over still open; nothing here closes it.
  if (callback) callback(open->Bundle(), std::move(manifest));
}

void AssetLoader::Reset() {
  // Joining first ensures that no merge is still rewriting the mapper files while the state is
  // cleared.
  WaitForMerge();
  BundleAssetMapper.clear();
  Reported().clear();
  ABManager::Reset();
}

}  // namespace AssetBundleManagement
