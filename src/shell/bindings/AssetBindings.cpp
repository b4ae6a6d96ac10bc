#include "shell/bindings/AssetBindings.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"
#include "shell/AssetLoader.h"
#include "shell/PoolManager.h"

#include <map>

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
  Class<zarn::engine::Texture2D>(L, "ZarnEngine", "Texture2D")
      .ReadOnly("width", &zarn::engine::Texture2D::Width)
      .ReadOnly("height", &zarn::engine::Texture2D::Height);
  Class<zarn::engine::AudioClip>(L, "ZarnEngine", "AudioClip").ReadOnly("length", &zarn::engine::AudioClip::Length);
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
  using zarn::engine::SceneObject;
  using zarn::engine::Vector3;
  Class<PoolManager>(L, "ZarnGamePlay", "PoolManager")
      .StaticProperty("Instance", [] { return PoolManager::Instance.Get(); })
      .Property("UIPool", [](const PoolManager& p) { return p.UIPool.Get(); },
                [](PoolManager& p, SceneObject* ui) { p.UIPool = zarn::engine::Handle<SceneObject>(ui); })
      .ReadOnly("TemplatePools", [](const PoolManager& p) {
        std::map<std::string, std::vector<SceneObject*>> out;
        for (const auto& [key, idle] : p.TemplatePools)
          for (const auto& copy : idle)
            if (auto* go = copy.Get()) out[key].push_back(go);
        return out;
      })
      .ReadOnly("Texture2DPools", [](const PoolManager& p) { return std::map(p.Texture2DPools.begin(), p.Texture2DPools.end()); })
      .ReadOnly("AudioClipPools", [](const PoolManager& p) { return p.AudioClipPools; })
      // Rotations cross as Euler angles in degrees.
      .Method("InstantiateTemplate", [](PoolManager& p, PoolManager::ObjectCallback cb, const std::string& url, const Vector3& pos,
                                        const Vector3& euler, SceneObject* parent, bool canBeRenderer) {
        p.InstantiateTemplate(std::move(cb), url, pos, zarn::engine::Quaternion::Euler(euler), parent, canBeRenderer);
      })
      .Method("PreLoadingBattleTemplate", [](PoolManager& p, const std::string& url, int count, PoolManager::ObjectCallback cb,
                                             AssetUnloadMode mode) { p.PreLoadingBattleTemplate(url, count, std::move(cb), mode); })
      .Method("PreLoadingSpecialBattleTemplate", [](PoolManager& p, const std::string& url, AssetUnloadMode mode, int count) {
        p.PreLoadingSpecialBattleTemplate(url, mode, count);
      })
      .Method("Store", &PoolManager::Store)
      .StaticMethod("ChangeLayers", &PoolManager::ChangeLayers)
      .Method("LoadAudioClipById", &PoolManager::LoadAudioClipById)
      .Method("PreLoadBattleAudio", &PoolManager::PreLoadBattleAudio)
      .Method("LoadTexture2d", [](PoolManager& p, PoolManager::TextureCallback cb, const std::string& url, AssetUnloadMode mode) {
        p.LoadTexture2d(std::move(cb), url, mode);
      })
      .Method("ClearPool", &PoolManager::ClearPool)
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
