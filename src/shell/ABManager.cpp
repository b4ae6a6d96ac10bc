/*
 * Keeps the table of open asset bundles and the cache of assets loaded from them. Initialize sets
 * the two bundle folders and then loads the manifest, which supplies the dependencies that the
 * load and unload calls count along with a bundle. Asset requests first open the bundle, then look
 * in the cache; asynchronous requests for an asset already being loaded wait in a callback list.
 * Unloading lowers the reference counts and lets the unload mode decide whether a bundle closes.
 * All of it works on one shared state without locks, and routines look records up again after each
 * wait.
 */
#include "shell/ABManager.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/Log.h"
#include "shell/ABExtractItemBuilder.h"
#include "shell/AssetKeys.h"
#include "shell/ABUtility.h"
#include "shell/AssetLoader.h"
#include "shell/PoolManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace AssetBundleManagement {
namespace {

using zarn::engine::AssetBundle;
using zarn::engine::Log;
using zarn::engine::WaitFrame;
using zarn::engine::WaitUntilDone;

// The shared state behind the static methods; Reset replaces it with a fresh one.
struct State {
  std::map<std::string, std::unique_ptr<ABManager::LoadedAssetBundle>, std::less<>> loadedAssetBundles;
  std::vector<std::string> tempList;
  std::shared_ptr<zarn::engine::AssetBundleManifest> manifest;
  // Keyed by the lower-cased asset name. An entry whose IsLoaded is false marks an asynchronous
  // load under way and holds no asset yet.
  std::map<std::string, ABManager::LoadedObject, std::less<>> loadedObjects;
  // Requests that came while the asset of that key was loading. The first request is not in the
  // list, as its own routine answers it.
  std::map<std::string, std::vector<ABManager::AssetCallback>, std::less<>> loadingObjectsCallBack;
  std::shared_ptr<AssetBundle> manifestBundle;
  std::string assetBundleStreamingPath;
  std::string assetBundlePersistenPath;
  // Counts unload-alls: a request that began before the latest one fails.
  std::uint64_t unloadAllCount = 0;
};

// Built at the first call, so it does not depend on the order in which static objects are
// initialized.
State& S() {
  static State state;
  return state;
}

// A callback that throws is logged; the others still run.
void Deliver(const ABManager::AssetCallback& callback, const ABManager::AssetPtr& asset) {
  if (!callback) return;
  try {
    callback(asset);
  } catch (const std::exception& e) {
    Log::Error("an asset callback threw: {}", e.what());
  }
}

// The mode rule: a battle request flags a Normal bundle; a non-Normal request
// raises the mode, except over NeverUnload.
void ApplyModeRule(ABManager::LoadedAssetBundle& record, AssetUnloadMode mode, bool battle) {
  // The battle flag is tested before the mode is raised: a Normal bundle asked for in battle as
  // Resident ends up both flagged and Resident, so ResetBattleResourceUnloadState can bring it
  // back to Normal. In the other order it would stay Resident.
  if (record.UnloadMode == AssetUnloadMode::Normal && battle) record.IsBattleResource = true;
  if (mode != AssetUnloadMode::Normal && record.UnloadMode != AssetUnloadMode::NeverUnload) record.UnloadMode = mode;
}

std::shared_ptr<AssetBundle> OpenFile(std::string_view name) {
  const std::string path = ABManager::BundleFilePath(name);
  // BundleFilePath has already logged the refused name.
  if (path.empty()) return nullptr;
  return AssetBundle::LoadFromFile(path);
}

// Borrowing spares an allocation for each load; without a pool manager a plain new list serves,
// and ReturnStringList then just lets it go.
std::vector<std::string> BorrowStringList() {
  auto* pool = ZarnGamePlay::PoolManager::Instance.Get();
  return pool ? pool->GetStringList() : std::vector<std::string>{};
}

void ReturnStringList(std::vector<std::string> list) {
  if (auto* pool = ZarnGamePlay::PoolManager::Instance.Get()) pool->StoreStringList(std::move(list));
}

}  // namespace

void ABManager::Initialize(InitializeCallback callback) {
  // Must come first, because ConfigManifest builds the manifest's path from these folders.
  ConfigAssetBundlePath();
  ConfigManifest(std::move(callback));
}

void ABManager::ConfigAssetBundlePath() {
  using zarn::engine::Application;
  const auto platform = Application::Platform();
  S().assetBundleStreamingPath = Application::StreamingAssetsPath() + "/AssetBundles/" + GetPlatformName(platform) + "/" +
                                 std::string(ABUtility::ASSET_BUNDLE_CONTAIN_DIRECTORY_NAME);
  // The two folders take their platform part from different functions, so a platform may be named
  // differently in each; an unknown one gives an empty part here.
  S().assetBundlePersistenPath = Application::PersistentDataPath() + "/AssetBundles/" +
                                 ABUtility::GetPlatformFromBuildTarget(platform).value_or("") + "/" +
                                 std::string(ABUtility::ASSET_BUNDLE_CONTAIN_DIRECTORY_NAME);
}

void ABManager::ConfigManifest(InitializeCallback callback) {
  auto& s = S();
  // The previous manifest bundle is closed before the new one is opened, so that a repeated
  // Initialize does not hold both.
  if (s.manifestBundle) {
    s.manifestBundle->Unload(true);
    s.manifestBundle.reset();
  }
  const std::string path = BundleFilePath(ABUtility::MANIFEST_BUNDLE_NAME);
  // The callback is copied into the lambda, not moved, because the catch block below still needs
  // it when the routine cannot be started.
  auto stored = [callback](std::shared_ptr<AssetBundle> bundle, std::shared_ptr<zarn::engine::AssetBundleManifest> manifest) {
    S().manifestBundle = std::move(bundle);
    S().manifest = std::move(manifest);
    if (!S().manifest) Log::Error("the bundle manifest could not be loaded; no bundle can be opened with its dependencies");
    if (callback) callback(S().manifest != nullptr);
  };
  try {
    AssetLoader::Instance().StartRoutine(AssetLoader::WatiForLoadManifest(path, std::move(stored)));
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    if (callback) callback(false);
  }
}

std::string ABManager::GetPlatformName(zarn::engine::RuntimePlatform platform) {
  using zarn::engine::RuntimePlatform;
  // The editors use the Android bundles. The desktop and WebGL players have no name here and get
  // an empty string; listing them lets the compiler point out a newly added platform.
  switch (platform) {
    case RuntimePlatform::Android:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::LinuxEditor: return "Android";
    case RuntimePlatform::IPhonePlayer: return "iOS";
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::LinuxPlayer:
    case RuntimePlatform::WebGLPlayer: break;
  }
  return {};
}

bool ABManager::LoadBundle(const std::string& name) {
  // Dependencies are opened before the bundle that needs them. Their failures do not change the
  // result, which speaks for the named bundle alone.
  for (const auto& dep : Dependencies(name)) LoadBundleInternal(dep);
  return LoadBundleInternal(name);
}

bool ABManager::LoadBundleInternal(const std::string& name) {
  if (name.empty()) return false;
  auto& table = S().loadedAssetBundles;
  if (auto* record = GetLoadedAssetBundle(name)) {
    // Counted before the open; the failure path below takes the count back, so a failed call
    // leaves the record as it was.
    ++record->ReferencedCount;
    if (record->IsLoaded) return true;
    // Still opening asynchronously: open it now into the same record.
    auto bundle = OpenFile(name);
    if (!bundle) {
      --record->ReferencedCount;
      return false;
    }
    record->BundleObject = std::move(bundle);
    // Also tells a LoadBundleAsync that waits on this record to leave it alone: its loop skips
    // loaded records and so does not replace the bundle set here.
    record->IsLoaded = true;
    return true;
  }
  auto bundle = OpenFile(name);
  if (!bundle) return false;
  auto record = std::make_unique<LoadedAssetBundle>(nullptr);
  record->BundleObject = std::move(bundle);
  record->IsLoaded = true;
  table.emplace(name, std::move(record));
  return true;
}

// The record may still be opening, so callers check IsLoaded or BundleObject before using the
// bundle. The table owns it: the pointer dies when the bundle is unloaded and must not be kept
// across a co_await.
ABManager::LoadedAssetBundle* ABManager::GetLoadedAssetBundle(std::string_view name) {
  auto& table = S().loadedAssetBundles;
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second.get();
}

ABManager::AssetPtr ABManager::LoadAsset(const std::string& bundle, const std::string& assetName) {
  // Runs even when the asset is cached, so each successful call adds a reference to the bundle and
  // to its open dependencies.
  if (!LoadBundle(bundle)) return nullptr;
  auto& objects = S().loadedObjects;
  // Requests that differ only in ASCII case share one cache entry.
  const std::string key = LowerAscii(assetName);
  if (auto it = objects.find(key); it != objects.end() && it->second.IsLoaded) return it->second.Asset;
  auto* record = GetLoadedAssetBundle(bundle);
  auto asset = record->BundleObject->LoadAsset(assetName);
  // An entry of an asynchronous load under way is left alone; that load fills it in itself and
  // answers its waiters.
  if (asset && !objects.contains(key)) objects.emplace(key, LoadedObject{asset, true});
  return asset;
}

// Opens a bundle and its dependencies side by side. The first part counts records that exist and
// starts the missing ones; the second looks at them once a frame until no open is pending. A
// failed open does not throw: the caller finds out by looking for the record afterwards.
zarn::engine::Routine ABManager::LoadBundleAsync(std::string name, AssetUnloadMode mode, bool battle) {
  auto names = BorrowStringList();
  names.push_back(name);
  for (auto& dep : Dependencies(name)) names.push_back(std::move(dep));
  auto& table = S().loadedAssetBundles;
  for (const auto& entry : names) {
    if (auto* record = GetLoadedAssetBundle(entry)) {
      ApplyModeRule(*record, mode, battle);
      // A record still being opened by another routine is counted too, and the loop below then
      // waits for it as well.
      ++record->ReferencedCount;
      continue;
    }
    const std::string path = BundleFilePath(entry);
    if (path.empty()) continue;  // refused name: nothing to open
    auto record = std::make_unique<LoadedAssetBundle>(AssetBundle::LoadFromFileAsync(path));
    ApplyModeRule(*record, mode, battle);
    // Entered before the file is open, so that other requests for the same bundle share this open
    // instead of starting their own.
    table.emplace(entry, std::move(record));
  }
  for (;;) {
    bool allDone = true;
    for (const auto& entry : names) {
      // Looked up again by name in each pass, because other code may have removed the record
      // during the wait.
      auto it = table.find(entry);
      if (it == table.end()) continue;
      auto& record = *it->second;
      // A record without a request was opened by LoadBundle; there is nothing to wait for.
      if (!record.Request || record.IsLoaded) continue;
      if (!record.Request->IsDone()) {
        allDone = false;
      } else if (record.Request->Bundle()) {
        record.BundleObject = record.Request->Bundle();
        record.IsLoaded = true;
      } else {
        Log::Error("the bundle '{}' could not be opened", entry);
        table.erase(it);  // a failed open leaves no record behind
      }
    }
    if (allDone) break;
    co_await WaitFrame();
  }
  ReturnStringList(std::move(names));
  if (auto* record = GetLoadedAssetBundle(name)) record->IsAllDependenciesLoaded = true;
}

zarn::engine::Routine ABManager::LoadAssetAsync(std::string bundle, std::string assetName, AssetUnloadMode mode,
                                                bool battle, AssetCallback handle) {
  // Taken before the wait. If the count differs afterwards, the request fails even when someone
  // has reopened the bundle in the meantime.
  const auto unloadAlls = S().unloadAllCount;
  co_await LoadBundleAsync(bundle, mode, battle);
  auto* record = GetLoadedAssetBundle(bundle);
  if (unloadAlls != S().unloadAllCount || !record || !record->IsLoaded) {
    Log::Error("the asset '{}' cannot be loaded: its bundle '{}' is not open", assetName, bundle);
    Deliver(handle, nullptr);
    co_return;
  }
  co_await LoadObjectFromAssetBundle(std::move(bundle), std::move(assetName), std::move(handle));
}

// Loads one asset from an open bundle and caches it. A key is in one of three states: cached,
// answered at once; loading, where the callback joins the waiters; or absent, where this call
// starts the load and later answers everyone.
zarn::engine::Routine ABManager::LoadObjectFromAssetBundle(std::string bundle, std::string assetName,
                                                           AssetCallback handle) {
  auto& s = S();
  const std::string key = LowerAscii(assetName);
  if (auto it = s.loadedObjects.find(key); it != s.loadedObjects.end()) {
    if (it->second.IsLoaded) {
      Deliver(handle, it->second.Asset);
    } else {
      RegisterLoadingObjectsCallBack(key, std::move(handle));
    }
    co_return;
  }
  auto* record = GetLoadedAssetBundle(bundle);
  if (!record || !record->BundleObject) {
    Log::Error("the asset '{}' cannot be loaded: its bundle '{}' is not open", assetName, bundle);
    Deliver(handle, nullptr);
    co_return;
  }
  const auto unloadAlls = s.unloadAllCount;
  // Marks the key as loading before the first wait, so that a second request finds the entry and
  // queues up instead of loading the asset again.
  s.loadedObjects.insert_or_assign(key, LoadedObject{});
  auto request = record->BundleObject->LoadAssetAsync(assetName);
  co_await WaitUntilDone(request);
  // Only this request's own callback is left to answer; it was never in the waiting list.
  if (unloadAlls != s.unloadAllCount) {  // the unload-all failed the waiters and dropped the entry
    Deliver(handle, nullptr);
    co_return;
  }
  const AssetPtr asset = request->GetAsset();
  std::vector<AssetCallback> waiting;
  if (auto it = s.loadingObjectsCallBack.find(key); it != s.loadingObjectsCallBack.end()) {
    // The list is taken out of the table before any callback runs, so a callback that asks for
    // assets again cannot change the list being walked.
    waiting = std::move(it->second);
    s.loadingObjectsCallBack.erase(it);
  }
  if (asset) {
    // Stored before the callbacks run: one that asks for the same asset gets it straight from the
    // cache.
    s.loadedObjects.insert_or_assign(key, LoadedObject{asset, true});
  } else {
    s.loadedObjects.erase(key);  // nothing cached: the next request tries again
  }
  Deliver(handle, asset);
  for (const auto& callback : waiting) Deliver(callback, asset);
}

void ABManager::RegisterLoadingObjectsCallBack(const std::string& key, AssetCallback callback) {
  // A request without a callback has nobody to tell, so no list is created for it.
  if (!callback) return;
  S().loadingObjectsCallBack[key].push_back(std::move(callback));
}

// Adds a reference to the bundle and its dependencies where they already have records; it opens
// nothing, and bundles without a record are passed over.
void ABManager::ConfigLoadedABReferenceCount(const std::string& name, AssetUnloadMode mode, bool battle) {
  auto count = [&](std::string_view bundle) {
    if (auto* record = GetLoadedAssetBundle(bundle)) {
      ApplyModeRule(*record, mode, battle);
      ++record->ReferencedCount;
    }
  };
  count(name);
  for (const auto& dep : Dependencies(name)) count(dep);
}

void ABManager::ResetBattleResourceUnloadState() {
  // Only flagged records change. The flag itself stays set, so a later call resets them again if
  // their mode has been raised since.
  for (auto& [name, record] : S().loadedAssetBundles)
    if (record->IsBattleResource) record->UnloadMode = AssetUnloadMode::Normal;
}

// The counterpart of LoadBundle: the bundle and each of its dependencies give up one reference,
// and each is then closed or kept by its own mode and count.
void ABManager::UnloadBundle(const std::string& name, bool withObjects) {
  UnloadBundleInternal(name, withObjects);
  UnloadDependentBundles(name, withObjects);
}

void ABManager::UnloadDependentBundles(const std::string& name, bool withObjects) {
  for (const auto& dep : Dependencies(name)) UnloadBundleInternal(dep, withObjects);
}

// Drops one reference, then lets the mode decide. A Resident bundle closes only for an online
// update, a NeverUnload one not at all, and a Normal one when its count reaches zero or either
// flag is set. With a count of 2, a Normal bundle stays at the first plain call and closes at the
// second.
void ABManager::UnloadBundleInternal(const std::string& name, bool withObjects, bool ignoreReferences,
                                     bool onlineUpdating) {
  auto& table = S().loadedAssetBundles;
  auto it = table.find(name);
  if (it == table.end()) return;
  auto& record = *it->second;
  --record.ReferencedCount;
  bool close = false;
  switch (record.UnloadMode) {
    case AssetUnloadMode::Resident:
      // Kept bundles go back to one reference, so repeated unloads cannot drive their count below
      // zero.
      record.ReferencedCount = 1;
      close = onlineUpdating;
      break;
    case AssetUnloadMode::NeverUnload:
      record.ReferencedCount = 1;
      break;
    case AssetUnloadMode::Normal:
      close = record.ReferencedCount <= 0 || ignoreReferences || onlineUpdating;
      break;
  }
  if (!close) return;
  if (!record.BundleObject) {  // still opening: it stays
    record.ReferencedCount = 1;
    return;
  }
  // Must come before Unload and erase: it asks the open bundle for its asset names and works on
  // the record that erase destroys.
  RemoveLoadedObjects(record);
  record.BundleObject->Unload(withObjects);
  table.erase(it);
}

void ABManager::RemoveLoadedObjects(LoadedAssetBundle& record) {
  if (!record.BundleObject) return;
  auto& objects = S().loadedObjects;
  auto forget = [&](std::string_view key) {
    if (auto it = objects.find(key); it != objects.end()) {
      it->second.Asset.reset();
      objects.erase(it);
    }
  };
  // An asset is cached under the path it was asked for, which may leave out
  // the extension of its name in the bundle (templates are asked for so).
  for (const auto& name : record.BundleObject->GetAllAssetNames()) {
    forget(name);
    // "ui/main.prefab" is forgotten under that name and as "ui/main". In "ui.v2/main" the last dot
    // belongs to a folder, as a slash follows it, so only the full name is tried.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) forget(std::string_view(name).substr(0, dot));
  }
}

void ABManager::UnloadAssetBundleByAssetPath(std::string_view assetPath) {
  const auto& mapper = AssetLoader::BundleAssetMapper;
  // The mapper's keys carry the URL prefix, which the caller leaves out.
  auto mapped = mapper.find(std::string(AssetLoader::PATH_URL_PREFIX) + std::string(assetPath));
  if (mapped == mapper.end()) return;
  auto& table = S().loadedAssetBundles;
  auto it = table.find(mapped->second);
  if (it == table.end()) return;
  auto& record = *it->second;
  // Only the count decides here: the unload mode is not read, and the dependencies keep their
  // references.
  if (--record.ReferencedCount >= 1) return;
  if (!record.BundleObject) {
    record.ReferencedCount = 1;
    return;
  }
  RemoveLoadedObjects(record);
  record.BundleObject->Unload(true);
  table.erase(it);
}

void ABManager::UnloadAllLoadedBundles(bool withObjects, bool onlineUpdating) {
  auto& s = S();
  s.tempList.clear();
  // The names are copied first, because UnloadBundleInternal erases from the table and would
  // invalidate a running iteration.
  for (const auto& [name, record] : s.loadedAssetBundles) s.tempList.push_back(name);
  for (const auto& name : s.tempList) UnloadBundleInternal(name, withObjects, true, onlineUpdating);
  // Loads under way now end in failure: their waiters are told so at once,
  // and their in-flight entries go, so that later requests load afresh.
  ++s.unloadAllCount;
  // Moved out before any callback runs, because a callback may start new loads and register new
  // waiters, which must not be failed with the old ones.
  auto waiting = std::move(s.loadingObjectsCallBack);
  s.loadingObjectsCallBack.clear();
  // Finished assets stay cached here; those of closed bundles were already removed when their
  // bundle closed.
  std::erase_if(s.loadedObjects, [](const auto& entry) { return !entry.second.IsLoaded; });
  for (const auto& [key, callbacks] : waiting)
    for (const auto& callback : callbacks) Deliver(callback, nullptr);
}

std::map<std::string, ABManager::LoadedObject, std::less<>>& ABManager::LoadedObjects() { return S().loadedObjects; }

const std::map<std::string, std::unique_ptr<ABManager::LoadedAssetBundle>, std::less<>>& ABManager::LoadedBundles() {
  return S().loadedAssetBundles;
}

const std::shared_ptr<zarn::engine::AssetBundleManifest>& ABManager::Manifest() { return S().manifest; }

std::vector<std::string> ABManager::Dependencies(std::string_view name) {
  const auto& manifest = S().manifest;
  // Without a manifest a bundle counts as having no dependencies, so it is opened and unloaded
  // alone.
  return manifest ? manifest->GetAllDependencies(name) : std::vector<std::string>{};
}

std::string ABManager::BundleFilePath(std::string_view name) {
  if (!ABExtractItemBuilder::IsSafeBundleName(name)) {
    Log::Error("refused bundle name '{}': not a plain relative name", name);
    return {};
  }
  const std::string downloaded = S().assetBundlePersistenPath + "/" + std::string(name);
  // The error_code form keeps the check from throwing; an unreadable path just counts as not
  // downloaded.
  std::error_code ec;
  if (std::filesystem::is_regular_file(downloaded, ec)) return downloaded;
  // A downloaded file wins over the one shipped with the application. This path is returned
  // without a check that the file exists, so a missing bundle shows up only when it is opened.
  return S().assetBundleStreamingPath + "/" + std::string(name);
}

const std::string& ABManager::StreamingPath() { return S().assetBundleStreamingPath; }
const std::string& ABManager::PersistentPath() { return S().assetBundlePersistenPath; }

void ABManager::Reset() {
  auto& s = S();
  // Closes every open bundle whatever its mode or count. This comes before the state is replaced,
  // since the records hold the bundles to be unloaded.
  for (auto& [name, record] : s.loadedAssetBundles)
    if (record->BundleObject) record->BundleObject->Unload(true);
  if (s.manifestBundle) s.manifestBundle->Unload(true);
  s = State{};
}

}  // namespace AssetBundleManagement
