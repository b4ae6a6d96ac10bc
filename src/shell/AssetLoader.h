#pragma once
// The door through which the game loads its assets by path. An asset path
// (below the game's asset root, with its extension) becomes the key
// PATH_URL_PREFIX + path; BundleAssetMapper gives the key's bundle, and
// ABManager opens the bundle and takes the asset out. Scenes live in the
// bundles "scenes/<name in lower case>" and are loaded by name.
//
// The mapper table is read from "main_map" and the files of "maps" in the
// downloaded platform folder (persistent/AssetBundles/<platform>). Initialize
// merges them on a background thread, into a copy of the current table: the
// merged table is written back to "main_map" (through a temporary file) before
// "maps" is emptied, and only then handed to the main thread, which installs
// it, sets the bundle folders and loads the manifest. Failures of the merge are
// caught and reported through the completion callback on the main thread.
//
// Asynchronous loads run as routines on this component; each calls its
// callback exactly once, with the asset or with null. A path that is not
// mapped is reported to the game server once per path per session.
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Routine.h"
#include "shell/ABExtractItemBuilder.h"
#include "shell/ABManager.h"
#include "shell/BaseSingle.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace zarn::engine {
class AssetBundle;
class AssetBundleManifest;
}  // namespace zarn::engine

namespace AssetBundleManagement {

class MissingAssetReporter;

class AssetLoader : public ZarnDaemon::SceneBehaviourBaseSingle<AssetLoader> {
public:
  using AssetPtr = ABManager::AssetPtr;
  using AssetCallback = ABManager::AssetCallback;
  using ManifestCallback =
      std::function<void(std::shared_ptr<zarn::engine::AssetBundle>, std::shared_ptr<zarn::engine::AssetBundleManifest>)>;

  static constexpr std::string_view PATH_URL_PREFIX = "Assets/ABOriginalResources/";
  static constexpr std::string_view MISSING_BUNDLE_ROUTE = "connector.playerHandler.assetBundleMissing";
  // Asset key -> bundle name. Main thread only.
  static inline AssetMapper BundleAssetMapper;
  // Where unmapped paths are reported; none sends nothing.
  static inline std::shared_ptr<MissingAssetReporter> Reporter;

  // Throws std::runtime_error when the platform folder is missing; otherwise
  // starts the merge and returns at once.
  static void Initialize(ABManager::InitializeCallback callback);
  // Waits for a merge that is still running (tests, shutdown).
  static void WaitForMerge();
  // The background work of Initialize, on a copy of the table; throws on failure.
  static AssetMapper HandleMappers(const std::string& folder, AssetMapper table);
  static void LoadMainMapper(const std::string& folder, AssetMapper& table);
  static void LoadAdditionalMappers(const std::string& folder, AssetMapper& table);
  static void DeleteAdditionMappers(const std::string& folder);
  static void MoveAdditionMappersToTemp(const std::string& folder);
  static void AddAdditionMapper(const AssetMapper& mapper, AssetMapper& table);

  // Null (error logged) for an unmapped path.
  [[nodiscard]] static AssetPtr LoadAsset(std::string_view assetPath);
  template <class T> [[nodiscard]] static std::shared_ptr<T> LoadAsset(std::string_view assetPath) {
    return std::dynamic_pointer_cast<T>(LoadAsset(assetPath, false));
  }
  // The key is a full key; throws std::out_of_range when it is not mapped.
  [[nodiscard]] static AssetPtr LoadGlobalAsset(const std::string& key);
  template <class T> [[nodiscard]] static std::shared_ptr<T> LoadGlobalAsset(const std::string& key) {
    return std::dynamic_pointer_cast<T>(LoadGlobalAsset(key));
  }

  static void UnloadSceneBundle(std::string_view sceneName);
  static void UnloadAssetBundle(std::string_view assetPath, bool withObjects);
  // With onlineUpdating the material presets are first marked for loading
  // again (UnloadMaterialPresets, which rendering connects).
  static void UnloadAllLoadedBundles(bool withObjects, bool onlineUpdating);
  static inline std::function<void()> UnloadMaterialPresets;

  static bool LoadScene(std::string_view name);
  [[nodiscard]] static std::shared_ptr<zarn::engine::AsyncOperation> LoadSceneAsync(std::string_view name);
  [[nodiscard]] static std::string SceneBundleName(std::string_view sceneName);

  void LoadAssetAsync(std::string_view assetPath, AssetCallback callback, AssetUnloadMode mode = AssetUnloadMode::Normal);
  void PreloadBattleAssetAsync(std::string_view assetPath, AssetCallback callback,
                               AssetUnloadMode mode = AssetUnloadMode::Normal);
  void DoLoadAssetAsyncJob(std::string_view assetPath, AssetCallback callback,
                           AssetUnloadMode mode = AssetUnloadMode::Normal, bool battle = false);
  // A resource packed inside the application; the callback gets null when there is none.
  void LoadResourcesAsync(std::string_view assetPath, AssetCallback callback);
  void LoadABManifest(const std::string& path, ManifestCallback callback);
  [[nodiscard]] static zarn::engine::Routine WatiForLoadManifest(std::string path, ManifestCallback callback);

  // The paths reported as missing in this session.
  [[nodiscard]] static const std::set<std::string, std::less<>>& ReportedMissingPaths();
  // Forgets the table, the reports and the bundle state (tests).
  static void Reset();

private:
  static AssetPtr LoadAsset(std::string_view assetPath, bool logRequest);
  static void ReportMissing(const std::string& key);
  static zarn::engine::Routine WaitForResource(std::string path, AssetCallback callback);
};

}  // namespace AssetBundleManagement
