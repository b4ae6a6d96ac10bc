// The object pool's template copies, textures and sound clips.
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/JsonFwd.h"
#include "shell/AssetLoader.h"
#include "shell/AssetKeys.h"
#include "shell/PoolManager.h"
#include "shell/SceneObjectProperties.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ZarnGamePlay {
namespace {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::LowerAscii;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Handle;
using zarn::engine::Quaternion;
using zarn::engine::TemplateAsset;
using zarn::engine::Vector3;

// Where idle copies wait that are not on WidgetUILayer: StoreIdle moves them here and leaves them
// active, while widget copies are switched off instead. CreateIdleTemplate makes its copies here
// whatever their layer.
const Vector3 kOutsideWorld{9999.0f, 9999.0f, 9999.0f};
constexpr std::size_t kAttachedEffectRoom = 2;

// Templates are asked for without their file's extension and loaded under the
// name they have in the bundle, with it: both come to one key without it, so
// that the copies preloaded from a loaded template serve the takes by path.
void DropTemplateExtension(std::string& key) {
  // The comparison is case-sensitive, so callers lower the key first. At most one extension is
  // cut: "fx/hit.prefab" becomes "fx/hit", but "a.template.prefab" keeps its ".template".
  for (std::string_view extension : {std::string_view(".prefab"), std::string_view(".template")}) {
    if (key.ends_with(extension)) {
      key.resize(key.size() - extension.size());
      return;
    }
  }
}

// PATH_URL_PREFIX is not added here, so this key meets the one TemplateKey builds from a path only
// when the asset's name already begins with that prefix.
std::string TemplateKeyOf(const TemplateAsset& original) {
  std::string key = LowerAscii(original.Name());
  DropTemplateExtension(key);
  return key;
}

}  // namespace

// KeyInBuffer must build exactly the same text, since top-ups look up by this key and takes by
// path look up by the other. LoadTexture2d uses it for its textures as well.
std::string PoolManager::TemplateKey(std::string_view templateURL) {
  std::string key = LowerAscii(std::string(AssetLoader::PATH_URL_PREFIX) + std::string(templateURL));
  DropTemplateExtension(key);
  return key;
}

// Only the path is kept; ParentFor searches for the object when a widget copy first needs a
// parent.
void PoolManager::Deserialize(const zarn::io::Json& fields) { uiPoolPath_ = fields.value("uiPool", ""); }

// The widget parent is held by handle and searched for again whenever the handle is empty. Without
// a path or a match, widget copies go under the pool's own object like the others.
PoolManager::SceneObject* PoolManager::ParentFor(int layer) {
  if (layer == WidgetUILayer) {
    if (!UIPool && !uiPoolPath_.empty()) UIPool = Handle<SceneObject>(SceneObject::FindByPath(uiPoolPath_));
    if (auto* ui = UIPool.Get()) return ui;
  }
  return &Object();
}

// Makes a copy and marks it as the pool's, but does not list it: the callers create or fill the
// list in TemplatePools. When instantiation fails it returns null and nothing has been recorded.
PoolManager::SceneObject* PoolManager::CreateNewTemplate(const std::string& key, const TemplateAsset& original,
                                                         const Vector3& pos, const Quaternion& rot,
                                                         SceneObject* parentTrans, bool canBeRenderer) {
  SceneObject* go = zarn::engine::SceneManager::Instantiate(original.Value(), pos, rot);
  if (!go) return nullptr;
  // The template is remembered weakly, so the pool does not keep the asset loaded. A live entry
  // stays as it is and an expired one is renewed, which lets TopUpTemplate work again after a
  // reload.
  if (auto known = originals_.find(key); known == originals_.end()) {
    originals_.emplace(key, original.weak_from_this());
  } else if (known->second.expired()) {
    known->second = original.weak_from_this();
  }
  auto* properties = go->AddComponent<SceneObjectProperties>();
  // Store relies on both values: the key finds the list the copy returns to, and the generation
  // tells whether the copy was made since the last ClearPool.
  properties->Init(key, generation_);
  const int layer = go->Layer();
  // A given parent overrides pos and rot: the new copy takes the parent's position and rotation
  // before it is attached.
  if (parentTrans) {
    go->GetTransform().SetPosition(parentTrans->GetTransform().Position());
    go->GetTransform().SetRotation(parentTrans->GetTransform().Rotation());
    go->SetParent(parentTrans, true);
  } else {
    go->SetParent(ParentFor(layer), true);
  }
  if (layer != WidgetUILayer && !canBeRenderer) properties->SetObjectPoolLayer(ObjectPoolLayer, true);
  return go;
}

// Takes the copy at the front, so the one idle longest goes out first. Destroyed entries met on
// the way are removed too: from a list of dead, A, B the caller gets A and only B remains. Null
// means that the key has no list or no living copy.
PoolManager::SceneObject* PoolManager::TakeIdleTemplate(std::string_view key) {
  auto it = TemplatePools.find(key);
  if (it == TemplatePools.end()) return nullptr;
  auto& idle = it->second;
  while (!idle.empty()) {
    SceneObject* go = idle.front().Get();
    idle.erase(idle.begin());
    if (!go) continue;  // destroyed by somebody else: dropped
    // Cleared here because StoreIdle ignores a copy still marked idle; without this the copy could
    // not be stored again after use.
    if (auto* properties = go->GetComponent<SceneObjectProperties>()) properties->IsIdle = false;
    return go;
  }
  return nullptr;
}

// Undoes what StoreIdle or CreateIdleTemplate did to park the copy. The layer decides how: a
// widget copy is switched on again, another one gets the pool layer, or its original layer when
// canBeRenderer is set. The scale is not touched, as StoreIdle has already put it back.
void PoolManager::Reset(SceneObject& go, const Vector3& pos, const Quaternion& rot, SceneObject* parentTrans,
                        bool canBeRenderer) {
  go.GetTransform().SetPosition(pos);
  go.GetTransform().SetRotation(rot);
  const int layer = go.Layer();
  go.SetParent(parentTrans ? parentTrans : ParentFor(layer), true);
  auto* properties = go.GetComponent<SceneObjectProperties>();
  if (layer != WidgetUILayer && !canBeRenderer) {
    if (properties) properties->SetObjectPoolLayer(ObjectPoolLayer, true);
  } else if (layer == WidgetUILayer) {
    go.SetActive(true);
  } else if (properties) {
    properties->SetOriginalLayer();
  }
  // Switched back on in place, under its new parent: their receivers are
  // found there, not under the pool.
  if (properties) properties->RestoreContactVolumes();
}

// The arguments are taken by value because the load may finish after the caller's own values are
// gone; key in particular is copied out of the shared keyBuffer_. Pool and parent are held by
// handle: if the parent is destroyed meanwhile, the copy goes under the pool's default parent at
// pos and rot.
void PoolManager::LoadAndCreate(std::string key, std::string templateURL, Vector3 pos, Quaternion rot,
                                Handle<SceneObject> parent, bool canBeRenderer, ObjectCallback callBack) {
  Handle<PoolManager> self(this);
  AssetLoader::Instance().LoadAssetAsync(templateURL, [=](const AssetLoader::AssetPtr& asset) {
    auto* pool = self.Get();
    auto original = zarn::engine::AssetAs<TemplateAsset>(asset);
    if (!pool || !original) return;  // nothing loaded: no copy, no callback
    SceneObject* go = pool->CreateNewTemplate(key, *original, pos, rot, parent.Get(), canBeRenderer);
    pool->TemplatePools.try_emplace(key);  // made only when absent: listed copies stay listed
    if (go && callBack) callBack(go);
  }, AssetUnloadMode::Normal);
}

// Builds the key in a member string whose storage is reused from take to take. The reference is
// good only until the next call, so a caller that keeps the key must copy it.
const std::string& PoolManager::KeyInBuffer(std::string_view templateURL) {
  keyBuffer_.assign(AssetLoader::PATH_URL_PREFIX);
  keyBuffer_.append(templateURL);
  for (char& c : keyBuffer_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  DropTemplateExtension(keyBuffer_);
  return keyBuffer_;
}

// Never loads anything: null tells the caller that no idle copy was there and that it has to make
// one.
PoolManager::SceneObject* PoolManager::TakeIdleCopy(std::string_view templateURL, const Vector3& pos, const Quaternion& rot,
                                                    SceneObject* parentTrans, bool canBeRenderer) {
  SceneObject* go = TakeIdleTemplate(KeyInBuffer(templateURL));
  if (go) Reset(*go, pos, rot, parentTrans, canBeRenderer);
  return go;
}

// With an idle copy the callback runs before this returns; otherwise it runs when the load
// completes. Callers must cope with both orders.
void PoolManager::InstantiateTemplate(ObjectCallback callBack, std::string_view templateURL, const Vector3& pos,
                                      const Quaternion& rot, SceneObject* parentTrans, bool canBeRenderer) {
  if (SceneObject* go = TakeIdleCopy(templateURL, pos, rot, parentTrans, canBeRenderer)) {
    if (callBack) callBack(go);
    return;
  }
  LoadAndCreate(KeyInBuffer(templateURL), std::string(templateURL), pos, rot, Handle<SceneObject>(parentTrans), canBeRenderer,
                std::move(callBack));
}

// The template is already loaded, so the copy is returned directly instead of through a callback.
// The result is null only when no copy could be instantiated.
PoolManager::SceneObject* PoolManager::InstantiateTemplate(const TemplateAsset& original, const Vector3& pos,
                                                           const Quaternion& rot, SceneObject* parentTrans,
                                                           bool canBeRenderer) {
  const std::string key = TemplateKeyOf(original);
  if (SceneObject* go = TakeIdleTemplate(key)) {
    Reset(*go, pos, rot, parentTrans, canBeRenderer);
    return go;
  }
  SceneObject* go = CreateNewTemplate(key, original, pos, rot, parentTrans, canBeRenderer);
  // The list is needed even while it is empty: Store turns away a copy whose key has no entry in
  // TemplatePools.
  TemplatePools.try_emplace(key);
  return go;
}

// Makes a copy in the state StoreIdle leaves one in, so that Reset can treat both alike. Passing
// true for canBeRenderer skips the layer change meant for copies in use; the idle one follows
// below. The caller must list the copy itself.
PoolManager::SceneObject* PoolManager::CreateIdleTemplate(const std::string& key, const TemplateAsset& original) {
  SceneObject* go = CreateNewTemplate(key, original, kOutsideWorld, Quaternion::Identity(), nullptr, true);
  if (!go) return nullptr;
  // A copy in use may carry effects attached under it (a projectile its
  // flight's particle, and the one it replaces): their places in its child
  // list are made with the copy, not at its first use.
  go->ReserveChildren(go->Children().size() + kAttachedEffectRoom);
  auto* properties = go->GetComponent<SceneObjectProperties>();
  if (go->Layer() == WidgetUILayer) {
    go->SetActive(false);
  } else {
    properties->SetObjectPoolLayer(ObjectPoolLayer, false);
    properties->ParkContactVolumes();
  }
  properties->IsIdle = true;
  return go;
}

// count is how many to add, not a total, and Preload_Templates_count caps the list. If the cap
// were 10 with 8 listed, a count of 5 would make 2. A full list gives n of zero or less, and the
// loop does not run.
void PoolManager::PreLoadingBattleTemplate(const TemplateAsset& original, int count, ObjectCallback callBack) {
  const std::string key = TemplateKeyOf(original);
  auto& idle = TemplatePools[key];
  const int n = std::min(count, Preload_Templates_count - static_cast<int>(idle.size()));
  for (int i = 0; i < n; ++i) {
    SceneObject* go = CreateIdleTemplate(key, original);
    if (!go) break;
    TemplatePools[key].emplace_back(go);
  }
  auto& list = TemplatePools[key];
  if (callBack && !list.empty()) {
    // The callback sees the front copy while it stays idle and listed; it is shown, not handed
    // out. It also runs when no new copy was needed.
    if (SceneObject* oldest = list.front().Get()) callBack(oldest);
  }
}

// Here idleCount is a total to reach, and nothing is loaded: the result is 0 when the key has had
// no copy made or its template is no longer in memory. With 3 listed, 1 of them destroyed, and
// idleCount 4, two living copies remain, so 2 are made and 2 is returned.
int PoolManager::TopUpTemplate(std::string_view templateURL, int idleCount) {
  const std::string key = TemplateKey(templateURL);
  const auto known = originals_.find(key);
  if (known == originals_.end()) return 0;
  // The locked pointer keeps the template alive until the loop is done. The cast holds because
  // originals_ is filled only by CreateNewTemplate, from a TemplateAsset.
  const auto original = std::static_pointer_cast<const TemplateAsset>(known->second.lock());
  if (!original) return 0;
  auto& idle = TemplatePools[key];
  // Copies destroyed by somebody else no longer count.
  std::erase_if(idle, [](const Handle<SceneObject>& copy) { return !copy; });
  int made = 0;
  // Room for the copies out at the top-up coming back too: storing a copy
  // mid-battle does not grow the list.
  idle.reserve(2 * static_cast<std::size_t>(std::max(idleCount, 0)));
  while (static_cast<int>(idle.size()) < idleCount) {
    SceneObject* go = CreateIdleTemplate(key, *original);
    if (!go) break;
    idle.emplace_back(go);
    ++made;
  }
  return made;
}

// The copies are made once the asset arrives, by the overload that takes a loaded template. A
// LowMemoryDevice overrides the caller's unload mode with Normal.
void PoolManager::PreLoadingBattleTemplate(std::string_view templateURL, int count, ObjectCallback callBack,
                                           AssetUnloadMode unloadMode) {
  Handle<PoolManager> self(this);
  AssetLoader::Instance().PreloadBattleAssetAsync(templateURL, [=](const AssetLoader::AssetPtr& asset) {
    auto original = zarn::engine::AssetAs<TemplateAsset>(asset);
    if (auto* pool = self.Get(); pool && original) pool->PreLoadingBattleTemplate(*original, count, callBack);
  }, LowMemoryDevice ? AssetUnloadMode::Normal : unloadMode);
}

// Differs from the path overload of PreLoadingBattleTemplate in going through LoadAssetAsync and
// in reporting to no callback.
void PoolManager::PreLoadingSpecialBattleTemplate(std::string_view templateURL, AssetUnloadMode unloadMode, int count) {
  Handle<PoolManager> self(this);
  AssetLoader::Instance().LoadAssetAsync(templateURL, [=](const AssetLoader::AssetPtr& asset) {
    auto original = zarn::engine::AssetAs<TemplateAsset>(asset);
    if (auto* pool = self.Get(); pool && original) pool->PreLoadingBattleTemplate(*original, count, nullptr);
  }, LowMemoryDevice ? AssetUnloadMode::Normal : unloadMode);
}

// With a delay of zero or less the copy is idle on return; otherwise a routine stores it later,
// and until then it stays where it is and cannot be taken.
void PoolManager::Store(SceneObject* go, float delay) {
  if (!go) return;
  auto* properties = go->GetComponent<SceneObjectProperties>();
  // Not the pool's, or made before the last clearing: left as it is.
  if (!properties || properties->PoolGeneration != generation_) return;
  const auto idle = TemplatePools.find(properties->TemplateKey);
  if (idle == TemplatePools.end()) return;
  if (delay <= 0) {
    StoreIdle(*go, *properties, idle->second);
  } else {
    StartRoutine(WaitForStore(Handle<SceneObject>(go), delay));
  }
}

zarn::engine::Routine PoolManager::WaitForStore(Handle<SceneObject> handle, float delay) {
  co_await zarn::engine::WaitSeconds(delay);
  // The copy, its pool generation and its list are looked at again: any may
  // have gone while it waited.
  SceneObject* go = handle.Get();
  if (!go) co_return;
  auto* properties = go->GetComponent<SceneObjectProperties>();
  if (!properties || properties->PoolGeneration != generation_) co_return;
  if (const auto idle = TemplatePools.find(properties->TemplateKey); idle != TemplatePools.end())
    StoreIdle(*go, *properties, idle->second);
}

// The IsIdle check keeps a copy from being listed twice, which would hand the same object to two
// takers. Copies join at the back, while TakeIdleTemplate takes from the front.
void PoolManager::StoreIdle(SceneObject& go, SceneObjectProperties& properties, std::vector<Handle<SceneObject>>& idle) {
  if (properties.IsIdle) return;
  if (go.Layer() == WidgetUILayer) {
    go.SetParent(ParentFor(WidgetUILayer), true);
    go.SetActive(false);
  } else {
    go.SetParent(&Object(), true);
    go.GetTransform().SetPosition(kOutsideWorld);
    properties.SetObjectPoolLayer(ObjectPoolLayer, false);
    properties.ParkContactVolumes();
  }
  // Reset sets position and rotation but no scale, so a scale changed during use would otherwise
  // reach the next taker.
  go.GetTransform().SetLocalScale(Vector3{1.0f, 1.0f, 1.0f});
  properties.IsIdle = true;
  idle.emplace_back(&go);
}

void PoolManager::ChangeLayers(SceneObject* go, int layer) {
  if (go) ChangeLayersOf(*go, layer);
}

// A stored clip reaches the callback before this returns. An id without a path is logged and a
// failed load ends quietly; in both cases the callback does not run.
void PoolManager::LoadAudioClipById(int id, ClipCallback callBack) {
  if (auto it = AudioClipPools.find(id); it != AudioClipPools.end()) {
    if (callBack) callBack(it->second);
    return;
  }
  const std::string path = AudioPathById ? AudioPathById(id) : std::string();
  if (path.empty()) {
    zarn::engine::Log::Error("no audio record has the id {}", id);
    return;
  }
  Handle<PoolManager> self(this);
  AssetLoader::Instance().LoadAssetAsync(path, [=](const AssetLoader::AssetPtr& asset) {
    auto clip = zarn::engine::AssetAs<zarn::engine::AudioClip>(asset);
    if (!clip) return;
    // The callback comes first and does not depend on the pool, so the caller gets its clip even
    // if the pool was destroyed during the load.
    if (callBack) callBack(clip);
    if (auto* pool = self.Get()) pool->AudioClipPools.try_emplace(id, clip);  // the first stored clip stays
  }, AssetUnloadMode::Normal);
}

void PoolManager::PreLoadBattleAudio(int id, ClipCallback) { LoadAudioClipById(id, nullptr); }

// Only template extensions are cut from the key, so "a.png" and "a.jpg" stay separate entries.
// When two loads of one key overlap, the later texture replaces the stored one, unlike the clips
// above.
void PoolManager::LoadTexture2d(TextureCallback callBack, std::string_view texture2dURL, AssetUnloadMode unloadMode) {
  const std::string key = TemplateKey(texture2dURL);
  if (auto it = Texture2DPools.find(key); it != Texture2DPools.end()) {
    if (callBack) callBack(it->second);
    return;
  }
  Handle<PoolManager> self(this);
  AssetLoader::Instance().LoadAssetAsync(texture2dURL, [=](const AssetLoader::AssetPtr& asset) {
    auto texture = zarn::engine::AssetAs<zarn::engine::Texture2D>(asset);
    if (!texture) return;
    if (auto* pool = self.Get()) pool->Texture2DPools.insert_or_assign(key, texture);
    if (callBack) callBack(texture);
  }, unloadMode);
}

// Routines stop first so that no delayed Store is left to refill the lists. Copies in use under
// other parents survive, but their generation no longer matches and Store ignores them. A load
// still running takes the new generation when it completes, so its copy belongs to the refilled
// pool.
void PoolManager::ClearPool() {
  StopAllRoutines();
  for (auto& [key, idle] : TemplatePools)
    for (auto& copy : idle) SceneObject::Destroy(copy.Get());
  TemplatePools.clear();
  originals_.clear();
  Texture2DPools.clear();
  AudioClipPools.clear();
  for (SceneObject* child : Object().Children()) SceneObject::Destroy(child);
  if (auto* ui = UIPool.Get())
    for (SceneObject* child : ui->Children()) SceneObject::Destroy(child);
  ClearBattleDataPool();
  ++generation_;  // copies still out there are no longer the pool's
}

}  // namespace ZarnGamePlay
