/*
 * Puts asset loading, pooling and audio within reach of Lua. RegisterAssetBindings runs four
 * registration functions, which describe C++ classes to a script state by chaining calls on Class.
 * After that, a script call goes through a bound member or a small lambda to the loader, the pool
 * or the audio object; the lambdas adapt argument lists, wrap callbacks and convert between kinds
 * of asset. Assets go out as base Asset pointers, and clips come back through Shared, which
 * recovers the concrete type. Nothing is stored here between calls.
 */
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
#include "shell/Audio.h"
#include "platform/engine/AudioSource.h"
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
using AssetPtr = std::shared_ptr<Asset>;

// Every asset reaches the scripts as a ZarnEngine.Asset, whatever its kind.
template <class Map> auto AsAssets(const Map& map) {
  // The result is a new map at each call, with the same keys and a base-class pointer made from
  // each entry. A script that adds or removes entries therefore changes its own table and not the
  // pool: with 2 textures pooled it gets 2 entries, and dropping one leaves 2 in the pool.
  std::map<typename Map::key_type, AssetPtr> out;
  for (const auto& [key, asset] : map) out.emplace(key, asset);
  return out;
}

// Properties that belong to one kind of asset sit on the base class here, because scripts are
// handed base pointers and have no subclass to ask. Each such getter tests the real type at the
// time of the read.
void RegisterEngineAssets(lua_State* L) {
  Class<Asset>(L, "ZarnEngine", "Asset")
      .ReadOnly("name", &Asset::Name)
      .ReadOnly("kind", [](const Asset& a) { return static_cast<int>(a.Kind()); })
      .ReadOnly("isDestroyed", &Asset::IsDestroyed)
      // The text of a text asset; nil for other kinds.
      .ReadOnly("text", [](const Asset& a) -> std::optional<std::string> {
        // The pointer form of dynamic_cast yields null on a mismatch instead of throwing, so
        // reading text from a texture falls through to nullopt.
        if (auto* text = dynamic_cast<const zarn::engine::TextAsset*>(&a)) return text->Text();
        return std::nullopt;
      })
      // The size of a texture and the length of a clip; nil for other kinds.
      .ReadOnly("width", [](const Asset& a) -> std::optional<int> {
        if (auto* t = dynamic_cast<const zarn::engine::Texture2D*>(&a)) return t->Width();
        return std::nullopt;
      })
      .ReadOnly("height", [](const Asset& a) -> std::optional<int> {
        if (auto* t = dynamic_cast<const zarn::engine::Texture2D*>(&a)) return t->Height();
        return std::nullopt;
      })
      .ReadOnly("length", [](const Asset& a) -> std::optional<double> {
        if (auto* c = dynamic_cast<const zarn::engine::AudioClip*>(&a)) return c->Length();
        return std::nullopt;
      });
  // These members are bound by address, so a change to their C++ signatures changes what scripts
  // must pass.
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

// The enumeration's numbers are written out by hand, so they have to be kept in step with
// AssetUnloadMode in C++. Scripts pass them back as the mode argument of the loader and pool
// methods.
void RegisterLoader(lua_State* L) {
  zarn::script::Enum(L, "AssetBundleManagement", "AssetUnloadMode", {{"Normal", 0}, {"Resident", 1}, {"NeverUnload", 2}});
  // The getter of BundleAssetMapper returns by value, so editing the table a script has read does
  // not reach the loader. To change a mapping, a script reads the table, edits it and assigns the
  // whole table back, which the setter moves into place.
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
                // A script that passes a mode lands in this form; the one with two arguments
                // leaves the mode to the loader. Both forms are spelled out because the address of
                // a member function carries no default arguments.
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

// Argument order differs between the pool's methods, and scripts pass arguments by position.
// InstantiateTemplate and LoadTexture2d take the callback first, PreLoadingBattleTemplate takes it
// after the count, and PreLoadingSpecialBattleTemplate has the mode before the count.
void RegisterPool(lua_State* L) {
  using ZarnGamePlay::PoolManager;
  using zarn::engine::SceneObject;
  using zarn::engine::Vector3;
  Class<PoolManager>(L, "ZarnGamePlay", "PoolManager")
      .StaticProperty("Instance", [] { return PoolManager::Instance.Get(); })
      .Property("UIPool", [](const PoolManager& p) { return p.UIPool.Get(); },
                [](PoolManager& p, SceneObject* ui) { p.UIPool = zarn::engine::Handle<SceneObject>(ui); })
      .ReadOnly("TemplatePools", [](const PoolManager& p) {
        // Built afresh at each read from the pool's weak handles, so the lists are a snapshot and
        // editing them does not touch the pool.
        std::map<std::string, std::vector<SceneObject*>> out;
        // A handle whose object is gone gives null and is left out. The key is created by the
        // first live copy, so a template with 3 handles and 1 dead object gives a list of 2, while
        // one without live copies has no key at all and reads as absent, not as an empty list.
        for (const auto& [key, idle] : p.TemplatePools)
          for (const auto& copy : idle)
            if (auto* go = copy.Get()) out[key].push_back(go);
        return out;
      })
      .ReadOnly("Texture2DPools", [](const PoolManager& p) { return AsAssets(p.Texture2DPools); })
      .ReadOnly("AudioClipPools", [](const PoolManager& p) { return AsAssets(p.AudioClipPools); })
      // Rotations cross as Euler angles in degrees.
      .Method("InstantiateTemplate", [](PoolManager& p, PoolManager::ObjectCallback cb, const std::string& url, const Vector3& pos,
                                        const Vector3& euler, SceneObject* parent, bool canBeRenderer) {
        // The pool wants a quaternion, so the angles are converted here: a script's (0, 90, 0)
        // becomes a quarter turn about the y axis.
        p.InstantiateTemplate(std::move(cb), url, pos, zarn::engine::Quaternion::Euler(euler), parent, canBeRenderer);
      })
      .Method("PreLoadingBattleTemplate", [](PoolManager& p, const std::string& url, int count, PoolManager::ObjectCallback cb,
                                             AssetUnloadMode mode) { p.PreLoadingBattleTemplate(url, count, std::move(cb), mode); })
      .Method("PreLoadingSpecialBattleTemplate", [](PoolManager& p, const std::string& url, AssetUnloadMode mode, int count) {
        p.PreLoadingSpecialBattleTemplate(url, mode, count);
      })
      .Method("Store", &PoolManager::Store)
      .StaticMethod("ChangeLayers", &PoolManager::ChangeLayers)
      .Method("LoadAudioClipById", [](PoolManager& p, int id, std::function<void(AssetPtr)> cb) {
        // The wrapper turns the clip pointer into the base pointer the script callback expects.
        // The test matters because calling an empty std::function throws std::bad_function_call;
        // without a callback the clip is still loaded and the result is dropped.
        p.LoadAudioClipById(id, [cb](const auto& clip) { if (cb) cb(clip); });
      })
      .Method("PreLoadBattleAudio", [](PoolManager& p, int id, std::function<void(AssetPtr)>) { p.PreLoadBattleAudio(id, nullptr); })
      .Method("LoadTexture2d", [](PoolManager& p, std::function<void(AssetPtr)> cb, const std::string& url, AssetUnloadMode mode) {
        // Wrapped for the same reasons as the clip callback above. The lambda captures a copy of
        // the callback, so it stays valid after this call returns.
        p.LoadTexture2d([cb](const auto& texture) { if (cb) cb(texture); }, url, mode);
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

// Clips come back from the scripts as the assets they were handed; another
// kind counts as no clip.
ZarnGamePlay::Audio::Clip Shared(Asset* asset) {
  // Going through shared_from_this joins the existing owners; a new shared_ptr made from the raw
  // pointer would be a second owner and delete the asset twice. The asset must already be held by
  // a shared_ptr, or shared_from_this throws std::bad_weak_ptr. Null gives null, and so does a
  // texture, since the cast fails.
  return asset ? std::dynamic_pointer_cast<zarn::engine::AudioClip>(asset->shared_from_this()) : nullptr;
}

void RegisterAudio(lua_State* L) {
  using ZarnGamePlay::Audio;
  using Source = zarn::engine::AudioSource;
  using ClipArg = Asset*;
  // The getter of clip names AssetPtr as its return type so that the clip is converted to the base
  // class, the one bound for scripts.
  Class<Source>(L, "ZarnEngine", "AudioSource")
      .ReadOnly("clip", [](const Source& s) -> AssetPtr { return s.Clip(); })
      .Property("loop", &Source::loop)
      .Property("volume", &Source::volume)
      .Property("pitch", &Source::pitch)
      .ReadOnly("isPlaying", &Source::IsPlaying)
      .Method("Play", &Source::Play)
      .Method("Pause", &Source::Pause)
      .Method("Stop", &Source::Stop);
  // The full form with four arguments, named here and used as the last overload of
  // PlayAudioByClip. The shorter forms leave the trailing values to Audio: PlayAudioByClip(clip,
  // true) sets loop and nothing after it.
  auto byClip = [](Audio& a, ClipArg clip, bool loop, float volume, bool pause) {
    return a.PlayAudioByClip(Shared(clip), loop, volume, pause);
  };
  Class<Audio>(L, "ZarnGamePlay", "Audio")
      .Property("IsActorSilenced", &Audio::IsActorSilenced)
      .ReadOnly("IsSoundOn", &Audio::IsSoundOn)
      .Method("PlayBgMusic", &Audio::PlayBgMusic)
      .Method("SwitchBgMusic", &Audio::SwitchBgMusic)
      .Method("StopBgMusic", &Audio::StopBgMusic)
      .Method("PauseBgMusic", &Audio::PauseBgMusic)
      .Method("ResumeBgMusic", &Audio::ResumeBgMusic)
      .Method("PlaySceneAudio", &Audio::PlaySceneAudio)
      .Method("StopSoundEffect", &Audio::StopSoundEffect)
      .Method("PauseSoundEffect", &Audio::PauseSoundEffect)
      .Method("ResumeSoundEffect", &Audio::ResumeSoundEffect)
      .Method("TurnOnMusic", &Audio::TurnOnMusic)
      .Method("TurnOffMusic", &Audio::TurnOffMusic)
      .Method("TurnOnSound", &Audio::TurnOnSound)
      .Method("TurnOffSound", &Audio::TurnOffSound)
      .Method("PlayGuideAudio", [](Audio& a, ClipArg clip) { a.PlayGuideAudio(Shared(clip)); })
      .Method("PlayGuideAudioById", &Audio::PlayGuideAudioById)
      .Method("PlayActorLinesAudio", &Audio::PlayActorLinesAudio)
      .Method("StopActorLinesAudio", &Audio::StopActorLinesAudio)
      .Method("PlayActorDubByClip", [](Audio& a, ClipArg clip) { return a.PlayActorDubByClip(Shared(clip)); })
      .Method("PlayActorDubById", &Audio::PlayActorDubById)
      .Method("PlayAudioByClip", [](Audio& a, ClipArg clip) { return a.PlayAudioByClip(Shared(clip)); },
              [](Audio& a, ClipArg clip, bool loop) { return a.PlayAudioByClip(Shared(clip), loop); },
              [](Audio& a, ClipArg clip, bool loop, float volume) { return a.PlayAudioByClip(Shared(clip), loop, volume); },
              byClip)
      // PlayAudioById(id [, callback] [, loop [, volume [, needPauseBgMusic]]])
      .Method("PlayAudioById", [](Audio& a, int id) { a.PlayAudioById(id); },
              [](Audio& a, int id, std::function<void(Source*)> cb) { a.PlayAudioById(id, std::move(cb)); },
              [](Audio& a, int id, std::function<void(Source*)> cb, bool loop, float volume, bool pause) {
                // The forms of PlayAudioById take 1, 2, 5 and 4 arguments, so no two share a
                // count. They return nothing to the script; a source is delivered through the
                // callback, unlike PlayAudioByClip, which returns its result.
                a.PlayAudioById(id, std::move(cb), loop, volume, pause);
              },
              [](Audio& a, int id, bool loop, float volume, bool pause) { a.PlayAudioById(id, loop, volume, pause); })
      .Method("StopSkillAudio", &Audio::StopSkillAudio)
      .Method("ClearAudioSource", &Audio::ClearAudioSource)
      .Method("PreloadAudioSources", &Audio::PreloadAudioSources)
      .Method("InitSceneAudio", &Audio::InitSceneAudio)
      .Method("ConfigActorSilenceState", &Audio::ConfigActorSilenceState);
}

}  // namespace

// SceneObject and Vector3, which the pool's methods exchange with scripts, are bound by
// ShellBindings::RegisterEngine and not here, so a state needs that registration too before
// scripts use those methods.
void RegisterAssetBindings(lua_State* L) {
  RegisterEngineAssets(L);
  RegisterLoader(L);
  RegisterPool(L);
  RegisterAudio(L);
}
