#pragma once
// The scene component that pools reusable objects for the whole game: here its
// queues of battle data objects and scratch lists. Each queue is first in,
// first out; a borrowed object belongs to the caller until it is given back.
// Main thread only.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ZarnGamePlay {

class Actor;
class BattleDataObjects;
class SingleSkillEffect;
class SingleBuff;
class ServerSingleBuff;
struct BuffData;

class PoolManager : public zarn::engine::Component {
public:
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
  static constexpr std::size_t ListCapacity = 20;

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
  std::deque<std::shared_ptr<BuffData>> _buffDataPools;
  std::deque<ActorList> _actorListPools;
  std::deque<IntList> _intListPools;
  std::deque<StringList> _stringListPools;
  std::deque<zarn::io::Json> _jsonDataPools;
  std::deque<std::shared_ptr<SingleSkillEffect>> _skillEffects;
  std::deque<std::shared_ptr<SingleBuff>> _buffs;
  std::deque<std::shared_ptr<ServerSingleBuff>> _serverBuffs;
};

}  // namespace ZarnGamePlay
