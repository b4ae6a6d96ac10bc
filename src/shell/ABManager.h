#pragma once
// The asset bundles the game has open, counted by use. A bundle's file is
// looked for in the downloaded bundle folder first, then in the bundles shipped
// with the application. Opening a bundle opens every bundle it depends on
// (from the manifest), one use each; releases mirror that. Assets taken out of
// bundles are cached by their lower-case key. Asynchronous opens and loads are
// routines run on the AssetLoader component; a second request for an asset
// whose load is under way waits for it instead of loading it again.
//
// Every asynchronous request ends exactly once: its callback gets the asset,
// or null when the load failed (bundle missing or unreadable, asset missing,
// record closed meanwhile, or an unload-all in between). Static members only;
// main thread only (Initialize is reached from the background mapper merge
// through the main-thread queue).
#include "platform/engine/Application.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class Asset;
class AssetBundle;
class AssetBundleCreateRequest;
class AssetBundleManifest;
}  // namespace zarn::engine

namespace AssetBundleManagement {

// When an open bundle may be closed.
enum class AssetUnloadMode : int {
  Normal = 0,       // when its use count reaches zero, and at every unload-all
  Resident = 1,     // only by an unload-all while online updating
  NeverUnload = 2,  // never
};

class ABManager {
public:
  using AssetPtr = std::shared_ptr<zarn::engine::Asset>;
  // Null for a failed load.
  using AssetCallback = std::function<void(const AssetPtr&)>;
  // True once the manifest is in, false when it could not be loaded.
  using InitializeCallback = std::function<void(bool ok)>;

  struct LoadedAssetBundle {
    explicit LoadedAssetBundle(std::shared_ptr<zarn::engine::AssetBundleCreateRequest> request)
        : Request(std::move(request)) {}
    std::shared_ptr<zarn::engine::AssetBundleCreateRequest> Request;
    std::shared_ptr<zarn::engine::AssetBundle> BundleObject;
    int ReferencedCount = 1;
    AssetUnloadMode UnloadMode = AssetUnloadMode::Normal;
    bool IsBattleResource = false;
    bool IsLoaded = false;  // BundleObject is set
    bool IsAllDependenciesLoaded = false;
  };

  // {none, false} marks a load under way.
  struct LoadedObject {
    AssetPtr Asset;
    bool IsLoaded = false;
  };

  static void Initialize(InitializeCallback callback);
  static void ConfigAssetBundlePath();
  static void ConfigManifest(InitializeCallback callback);
  // "Android" for Android and the desktop players, "iOS" for iPhone, else empty.
  [[nodiscard]] static std::string GetPlatformName(zarn::engine::RuntimePlatform platform);

  static bool LoadBundle(const std::string& name);
  static bool LoadBundleInternal(const std::string& name);
  [[nodiscard]] static LoadedAssetBundle* GetLoadedAssetBundle(std::string_view name);
  [[nodiscard]] static AssetPtr LoadAsset(const std::string& bundle, const std::string& assetName);

  [[nodiscard]] static zarn::engine::Routine LoadBundleAsync(std::string name, AssetUnloadMode mode, bool battle);
  [[nodiscard]] static zarn::engine::Routine LoadAssetAsync(std::string bundle, std::string assetName,
                                                            AssetUnloadMode mode, bool battle, AssetCallback handle);
  [[nodiscard]] static zarn::engine::Routine LoadObjectFromAssetBundle(std::string bundle, std::string assetName,
                                                                       AssetCallback handle);
  // A null callback is not registered.
  static void RegisterLoadingObjectsCallBack(const std::string& key, AssetCallback callback);

  static void ConfigLoadedABReferenceCount(const std::string& name, AssetUnloadMode mode, bool battle);
  static void ResetBattleResourceUnloadState();

  static void UnloadBundle(const std::string& name, bool withObjects);
  static void UnloadDependentBundles(const std::string& name, bool withObjects);
  static void UnloadBundleInternal(const std::string& name, bool withObjects, bool ignoreReferences = false,
                                   bool onlineUpdating = false);
  static void RemoveLoadedObjects(LoadedAssetBundle& record);
  static void UnloadAssetBundleByAssetPath(std::string_view assetPath);
  static void UnloadAllLoadedBundles(bool withObjects, bool onlineUpdating);

  // State, for the loader, the scripts and tests.
  [[nodiscard]] static std::map<std::string, LoadedObject, std::less<>>& LoadedObjects();
  [[nodiscard]] static const std::map<std::string, std::unique_ptr<LoadedAssetBundle>, std::less<>>& LoadedBundles();
  [[nodiscard]] static const std::shared_ptr<zarn::engine::AssetBundleManifest>& Manifest();
  // Every dependency of a bundle in the manifest's order (none without a manifest).
  [[nodiscard]] static std::vector<std::string> Dependencies(std::string_view name);
  // The file that opens the bundle: downloaded first, then shipped; empty for
  // a name that could reach outside the bundle folders.
  [[nodiscard]] static std::string BundleFilePath(std::string_view name);
  [[nodiscard]] static const std::string& StreamingPath();
  [[nodiscard]] static const std::string& PersistentPath();
  // Closes everything and forgets all state (the manifest too). For tests and
  // for an engine that is shut down.
  static void Reset();
};

}  // namespace AssetBundleManagement
