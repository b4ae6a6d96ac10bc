#pragma once
// The scene component that pools reusable objects for the whole game: copies
// of instantiated templates, loaded textures and sound clips, and queues of
// battle data objects and scratch lists. Each queue is first in, first out; a
// borrowed object belongs to the caller until it is given back. Main thread
// only.
//
// Template copies are pooled by the template's full asset key (the lower-case
// key of its path, which is also the loaded template's name) without a
// ".prefab" or ".template" extension (templates are asked for without it and
// loaded under their name with it), so templates of one file name in two
// folders never share an idle list. Idle world copies are
// parked active at the out-of-world point on layer 26 with their components
// switched off; idle UI copies (root on layer 8) are parked inactive under
// UIPool. Each copy is listed once however often it is returned; ClearPool
// destroys the copies under the pool and forgets the rest, whose later return
// is ignored.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"
#include "shell/ABManager.h"
#include "shell/FifoQueue.h"
#include "shell/Tags.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class Asset;
class AudioClip;
class SceneObject;
class TemplateAsset;
class Texture2D;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class Actor;
class BattleDataObjects;
class SceneObjectProperties;
class SingleSkillEffect;
class SingleBuff;
class ServerSingleBuff;
struct BuffData;

class PoolManager : public zarn::engine::Component {
public:
  using SceneObject = zarn::engine::SceneObject;
  using ObjectCallback = std::function<void(SceneObject*)>;
  using ClipCallback = std::function<void(const std::shared_ptr<zarn::engine::AudioClip>&)>;
  using TextureCallback = std::function<void(const std::shared_ptr<zarn::engine::Texture2D>&)>;
  using ActorList = std::vector<Actor*>;
  using IntList = std::vector<int>;
  using StringList = std::vector<std::string>;

  // Set when the component is created.
  static inline zarn::engine::Handle<PoolManager> Instance;
  // How the battle data objects are made; none until the battle flow connects it.
  static inline std::shared_ptr<BattleDataObjects> DataObjects;

  static constexpr int BuffDataCount = 30;
  static constexpr int ActorListCount = 5;
  static constexpr int SKILL_EFFECT_COUNT = 10;
  static constexpr int SINGLE_BUFF_COUNT = 15;
  // The buff queues' room, made when the pool is created.
  static constexpr std::size_t BuffQueueRoom = 4 * SINGLE_BUFF_COUNT;
  static constexpr std::size_t ListCapacity = 20;
  static constexpr int Preload_Templates_count = 5;
  static constexpr int ObjectPoolLayer = static_cast<int>(ZarnAux::LayersID::ObjectPoolLayer);
  static constexpr int WidgetUILayer = static_cast<int>(ZarnAux::LayersID::WidgetUI);

  // The asset path of an audio configuration id ("" when the id has no row);
  // the start-up connects the audio records here.
  static inline std::function<std::string(int audioId)> AudioPathById;
  // Low-memory devices preload with unload mode Normal; set by the start-up.
  static inline bool LowMemoryDevice = false;

  // Set in the scene (field "uiPool": the path of the object): the parent of idle UI copies.
  zarn::engine::Handle<SceneObject> UIPool;
  std::map<std::string, std::vector<zarn::engine::Handle<SceneObject>>, std::less<>> TemplatePools;
  // Loaded textures by their full asset key.
  std::map<std::string, std::shared_ptr<zarn::engine::Texture2D>, std::less<>> Texture2DPools;
  std::map<int, std::shared_ptr<zarn::engine::AudioClip>> AudioClipPools;

  // A ready copy of the template at an asset path, to the callback: at once
  // when an idle copy exists, else once the template has loaded (never when
  // it cannot be loaded). With a parent, a new copy takes the parent's pose.
  void InstantiateTemplate(ObjectCallback callBack, std::string_view templateURL, const zarn::engine::Vector3& pos,
                           const zarn::engine::Quaternion& rot, SceneObject* parentTrans, bool canBeRenderer);
  // The idle copy InstantiateTemplate would hand over at once, set up the same
  // way; null when none is idle (nothing is loaded then).
  SceneObject* TakeIdleCopy(std::string_view templateURL, const zarn::engine::Vector3& pos,
                            const zarn::engine::Quaternion& rot, SceneObject* parentTrans, bool canBeRenderer);
  SceneObject* InstantiateTemplate(const zarn::engine::TemplateAsset& original, const zarn::engine::Vector3& pos,
                                   const zarn::engine::Quaternion& rot, SceneObject* parentTrans, bool canBeRenderer);
  // Fills the template's idle list up to `count` more copies, at most 5 idle in
  // all; the callback (optional) gets the oldest idle copy, which stays listed.
  void PreLoadingBattleTemplate(std::string_view templateURL, int count, ObjectCallback callBack,
                                AssetBundleManagement::AssetUnloadMode unloadMode);
  void PreLoadingSpecialBattleTemplate(std::string_view templateURL, AssetBundleManagement::AssetUnloadMode unloadMode,
                                       int count);
  void PreLoadingBattleTemplate(const zarn::engine::TemplateAsset& original, int count, ObjectCallback callBack);
  // Fills the idle list of the template at an asset path up to `idleCount`
  // copies, past the preload's cap: a battle's start makes the copies its
  // units can have out at once, so that none is made mid-battle. Copies are
  // made from the loaded template the pool copied for that key; a template it
  // never copied, or one unloaded since, gets none. Returns the copies made.
  int TopUpTemplate(std::string_view templateURL, int idleCount);
  // Gives a copy back, at once when delay <= 0, else after delay seconds of game time.
  void Store(SceneObject* go, float delay);
  static void ChangeLayers(SceneObject* go, int layer);
  void LoadAudioClipById(int id, ClipCallback callBack);
  // Loads the clip; the callback is not called.
  void PreLoadBattleAudio(int id, ClipCallback callBack);
  void LoadTexture2d(TextureCallback callBack, std::string_view texture2dURL,
                     AssetBundleManagement::AssetUnloadMode unloadMode);
  // Destroys every idle copy and every child of the pool's object and of
  // UIPool, forgets the textures and clips, and empties the battle queues.
  void ClearPool();
  // The key under which a template path is pooled (the path with or without
  // its template extension: one key).
  [[nodiscard]] static std::string TemplateKey(std::string_view templateURL);

  void Deserialize(const zarn::io::Json& fields) override;

  // Refills the skill-effect, actor-list and int-list queues, and the buff
  // queue of a client battle or the server-buff queue otherwise.
  void PreloadingBattleData();

  // The oldest queued object, or a new one. The battle data objects are null
  // (error logged) while no BattleDataObjects is connected.
  [[nodiscard]] std::shared_ptr<SingleSkillEffect> GetSingleSkillEffect();
  void StoreSingleSkillEffect(std::shared_ptr<SingleSkillEffect> skillEffect);
  [[nodiscard]] std::shared_ptr<SingleBuff> GetSingleBuff();
  void StoreSingleBuff(std::shared_ptr<SingleBuff> buff);
  [[nodiscard]] std::shared_ptr<ServerSingleBuff> GetServerSingleBuff();
  void StoreServerSingleBuff(std::shared_ptr<ServerSingleBuff> buff);
  // The record is reset before it is queued.
  [[nodiscard]] std::shared_ptr<BuffData> GetBuffData();
  void StoreBuffData(std::shared_ptr<BuffData> buffData);
  // Lists and JSON values are emptied before they are queued.
  [[nodiscard]] ActorList GetActorList();
  void StoreActorList(ActorList list);
  [[nodiscard]] IntList GetIntList();
  void StoreIntList(IntList list);
  [[nodiscard]] StringList GetStringList();
  void StoreStringList(StringList list);
  [[nodiscard]] zarn::io::Json GetJsonData();
  void StoreJsonData(zarn::io::Json data);

  // Empties the battle data queues; string lists and JSON values stay.
  void ClearBattleDataPool();

  // Queue lengths, for tests and the developer tools.
  struct Counts {
    std::size_t skillEffects, buffs, serverBuffs, buffData, actorLists, intLists, stringLists, jsonData;
  };
  [[nodiscard]] Counts QueuedCounts() const noexcept;

protected:
  void OnCreated() override;

private:
  SceneObject* CreateNewTemplate(const std::string& key, const zarn::engine::TemplateAsset& original,
                                 const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot,
                                 SceneObject* parentTrans, bool canBeRenderer);
  // A new idle copy of the template, parked as preloaded copies are (not listed).
  SceneObject* CreateIdleTemplate(const std::string& key, const zarn::engine::TemplateAsset& original);
  // The oldest idle copy that still exists (destroyed ones are dropped), or null.
  SceneObject* TakeIdleTemplate(std::string_view key);
  // The key of a template path, in keyBuffer_ (reused: building it allocates nothing).
  const std::string& KeyInBuffer(std::string_view templateURL);
  void Reset(SceneObject& go, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot,
             SceneObject* parentTrans, bool canBeRenderer);
  void LoadAndCreate(std::string key, std::string templateURL, zarn::engine::Vector3 pos, zarn::engine::Quaternion rot,
                     zarn::engine::Handle<SceneObject> parent, bool canBeRenderer, ObjectCallback callBack);
  // Makes a copy idle and lists it: out of the world, on the pool layer, under the pool.
  void StoreIdle(SceneObject& go, SceneObjectProperties& properties, std::vector<zarn::engine::Handle<SceneObject>>& idle);
  zarn::engine::Routine WaitForStore(zarn::engine::Handle<SceneObject> go, float delay);
  [[nodiscard]] SceneObject* ParentFor(int layer);

  std::string uiPoolPath_;
  std::string keyBuffer_;
  // The template each key's copies were made from, while it stays loaded.
  std::map<std::string, std::weak_ptr<const zarn::engine::Asset>, std::less<>> originals_;
  std::uint64_t generation_ = 1;  // raised by every ClearPool

  std::deque<std::shared_ptr<BuffData>> _buffDataPools;
  std::deque<ActorList> _actorListPools;
  std::deque<IntList> _intListPools;
  std::deque<StringList> _stringListPools;
  std::deque<zarn::io::Json> _jsonDataPools;
  FifoQueue<std::shared_ptr<SingleSkillEffect>> _skillEffects;
  FifoQueue<std::shared_ptr<SingleBuff>> _buffs;
  FifoQueue<std::shared_ptr<ServerSingleBuff>> _serverBuffs;
};

}  // namespace ZarnGamePlay
