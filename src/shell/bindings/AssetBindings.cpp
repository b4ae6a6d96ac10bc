#include "shell/bindings/AssetBindings.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"
#include "shell/AssetLoader.h"
#include "shell/PoolManager.h"

namespace {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Asset;
using zarn::engine::AssetBundle;
using zarn::engine::AssetBundleManifest;
using zarn::engine::AsyncOperation;
using zarn::script::Class;
using Callback = AssetLoader::AssetCallback;

void RegisterEngineAssets(lua_State* L) {
  Class<Asset>(L, "ZarnEngine", "Asset")
      .ReadOnly("name", &Asset::Name)
      .ReadOnly("kind", [](const Asset& a) { return static_cast<int>(a.Kind()); })
      .ReadOnly("isDestroyed", &Asset::IsDestroyed)
      // The text of a text asset; nil for other kinds.
      .ReadOnly("text", [](const Asset& a) -> std::optional<std::string> {
        if (auto* text = dynamic_cast<const zarn::engine::TextAsset*>(&a)) return text->Text();
        return std::nullopt;
      });
  Class<AssetBundle>(L, "ZarnEngine", "AssetBundle")
      .ReadOnly("path", &AssetBundle::Path)
      .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
      .Method("Unload", &AssetBundle::Unload);
  Class<AssetBundleManifest>(L, "ZarnEngine", "AssetBundleManifest")
      .Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles)
      .Method("GetAllDependencies",
              [](const AssetBundleManifest& m, const std::string& name) { return m.GetAllDependencies(name); });
  Class<AsyncOperation>(L, "ZarnEngine", "AsyncOperation")
      .ReadOnly("isDone", &AsyncOperation::IsDone)
      .ReadOnly("progress", &AsyncOperation::Progress)
      .Property("allowSceneActivation", &AsyncOperation::AllowSceneActivation, &AsyncOperation::SetAllowSceneActivation);
}

void RegisterLoader(lua_State* L) {
  zarn::script::Enum(L, "AssetBundleManagement", "AssetUnloadMode", {{"Normal", 0}, {"Resident", 1}, {"NeverUnload", 2}});
  Class<AssetLoader>(L, "AssetBundleManagement", "AssetLoader")
      .StaticProperty("Instance", [] { return &AssetLoader::Instance(); })
      .StaticProperty("PATH_URL_PREFIX", [] { return std::string(AssetLoader::PATH_URL_PREFIX); })
      .StaticProperty("BundleAssetMapper", [] { return AssetLoader::BundleAssetMapper; },
                      [](AssetBundleManagement::AssetMapper table) { AssetLoader::BundleAssetMapper = std::move(table); })
      .StaticMethod("Initialize", [](std::function<void(bool)> callback) { AssetLoader::Initialize(std::move(callback)); })
      .StaticMethod("LoadAsset", [](const std::string& path) { return AssetLoader::LoadAsset(path); })
      .StaticMethod("LoadGlobalAsset", [](const std::string& key) { return AssetLoader::LoadGlobalAsset(key); })
      .StaticMethod("UnloadSceneBundle", [](const std::string& name) { AssetLoader::UnloadSceneBundle(name); })
      .StaticMethod("UnloadAssetBundle",
                    [](const std::string& path, bool withObjects) { AssetLoader::UnloadAssetBundle(path, withObjects); })
      .StaticMethod("UnloadAllLoadedBundles", &AssetLoader::UnloadAllLoadedBundles)
      .StaticMethod("LoadScene", [](const std::string& name) { return AssetLoader::LoadScene(name); })
      .StaticMethod("LoadSceneAsync", [](const std::string& name) { return AssetLoader::LoadSceneAsync(name); })
      .Method("LoadAssetAsync",
              [](AssetLoader& l, const std::string& path, Callback cb) { l.LoadAssetAsync(path, std::move(cb)); },
              [](AssetLoader& l, const std::string& path, Callback cb, AssetUnloadMode mode) {
                l.LoadAssetAsync(path, std::move(cb), mode);
              })
      .Method("PreloadBattleAssetAsync",
              [](AssetLoader& l, const std::string& path, Callback cb) { l.PreloadBattleAssetAsync(path, std::move(cb)); },
              [](AssetLoader& l, const std::string& path, Callback cb, AssetUnloadMode mode) {
                l.PreloadBattleAssetAsync(path, std::move(cb), mode);
              })
      .Method("LoadResourcesAsync",
              [](AssetLoader& l, const std::string& path, Callback cb) { l.LoadResourcesAsync(path, std::move(cb)); })
      .Method("LoadABManifest", [](AssetLoader& l, const std::string& path, AssetLoader::ManifestCallback cb) {
        l.LoadABManifest(path, std::move(cb));
      });
}

void RegisterPool(lua_State* L) {
  using ZarnGamePlay::PoolManager;
  Class<PoolManager>(L, "ZarnGamePlay", "PoolManager")
      .StaticProperty("Instance", [] { return PoolManager::Instance.Get(); })
      .Method("PreloadingBattleData", &PoolManager::PreloadingBattleData)
      .Method("GetIntList", &PoolManager::GetIntList)
      .Method("StoreIntList", &PoolManager::StoreIntList)
      .Method("GetStringList", &PoolManager::GetStringList)
      .Method("StoreStringList", &PoolManager::StoreStringList)
      .Method("GetJsonData", &PoolManager::GetJsonData)
      .Method("StoreJsonData", &PoolManager::StoreJsonData);
}

}  // namespace

void RegisterAssetBindings(lua_State* L) {
  RegisterEngineAssets(L);
  RegisterLoader(L);
  RegisterPool(L);
}
