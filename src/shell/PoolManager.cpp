/*
 * Keeps returned battle data objects and scratch lists in queues and hands them out again. A Get
 * takes the front of its queue, or makes a new item when it is empty, and the matching Store
 * appends at the back. New battle objects come from DataObjects, to be connected before
 * PreloadingBattleData runs; lists and JSON values do without it. Loans are not tracked, so a
 * borrower gives an item back once.
 */
#include "shell/PoolManager.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/BattleDataObjects.h"

namespace ZarnGamePlay {
ZARN_COMPONENT(PoolManager);

namespace {

template <class Queue> auto TakeOldest(Queue& queue) {
  auto out = std::move(queue.front());
  queue.pop_front();
  return out;
}

// The return type is spelled out because the nullptr return and the result of make would not
// deduce to one type. A queued object is handed out even with nothing connected.
template <class Queue, class Make> auto TakeOrMake(Queue& queue, Make make) -> std::decay_t<decltype(queue.front())> {
  if (!queue.empty()) return TakeOldest(queue);
  auto* objects = PoolManager::DataObjects.get();
  if (!objects) {
    zarn::engine::Log::Error("the pool cannot make battle data objects: none are connected");
    return nullptr;
  }
  return make(*objects);
}

// Clearing first makes the length exactly count, whatever was left over: 7 leftovers and a count
// of 10 give 10, not 17.
template <class Queue, class Make> void Refill(Queue& queue, int count, Make make) {
  queue.clear();
  for (int i = 0; i < count; ++i) queue.push_back(make());
}

template <class List> List NewList() {
  List list;
  list.reserve(PoolManager::ListCapacity);
  return list;
}

}  // namespace

void PoolManager::OnCreated() {
  zarn::engine::SceneObject::DontDestroyOnLoad(Object());
  Instance = zarn::engine::Handle<PoolManager>(this);
  // Buffs made while many are out at once come back into room made now:
  // storing them mid-battle does not grow the queues (clearing keeps the room).
  _buffs.reserve(BuffQueueRoom);
  _serverBuffs.reserve(BuffQueueRoom);
}

void PoolManager::PreloadingBattleData() {
  auto* objects = DataObjects.get();
  if (objects) Refill(_skillEffects, SKILL_EFFECT_COUNT, [&] { return objects->NewSingleSkillEffect(); });
  // Lists need no connection, so they are refilled before the error return below; without one the
  // buff queues keep what they had.
  Refill(_actorListPools, ActorListCount, NewList<ActorList>);
  Refill(_intListPools, ActorListCount, NewList<IntList>);
  if (!objects) {
    zarn::engine::Log::Error("the pool cannot preload battle data objects: none are connected");
    return;
  }
  if (objects->IsClientBattle()) {
    Refill(_buffs, SINGLE_BUFF_COUNT, [&] { return objects->NewSingleBuff(); });
  } else {
    Refill(_serverBuffs, SINGLE_BUFF_COUNT, [&] { return objects->NewServerSingleBuff(); });
  }
}

std::shared_ptr<SingleSkillEffect> PoolManager::GetSingleSkillEffect() {
  return TakeOrMake(_skillEffects, [](BattleDataObjects& o) { return o.NewSingleSkillEffect(); });
}
void PoolManager::StoreSingleSkillEffect(std::shared_ptr<SingleSkillEffect> skillEffect) {
  if (skillEffect) _skillEffects.push_back(std::move(skillEffect));
}

// After a preload of 15, taking 18 before one comes back makes three anew; with all stored the
// queue holds 18, within the room of 60.
std::shared_ptr<SingleBuff> PoolManager::GetSingleBuff() {
  return TakeOrMake(_buffs, [](BattleDataObjects& o) { return o.NewSingleBuff(); });
}
void PoolManager::StoreSingleBuff(std::shared_ptr<SingleBuff> buff) {
  if (buff) _buffs.push_back(std::move(buff));
}

std::shared_ptr<ServerSingleBuff> PoolManager::GetServerSingleBuff() {
  return TakeOrMake(_serverBuffs, [](BattleDataObjects& o) { return o.NewServerSingleBuff(); });
}
void PoolManager::StoreServerSingleBuff(std::shared_ptr<ServerSingleBuff> buff) {
  if (buff) _serverBuffs.push_back(std::move(buff));
}

std::shared_ptr<BuffData> PoolManager::GetBuffData() {
  return TakeOrMake(_buffDataPools, [](BattleDataObjects& o) { return o.NewBuffData(); });
}
void PoolManager::StoreBuffData(std::shared_ptr<BuffData> buffData) {
  if (!buffData) return;
  // The reset happens on return, not on loan, so a waiting record no longer carries its last use;
  // with nothing connected it is queued unchanged.
  if (DataObjects) DataObjects->ResetBuffData(*buffData);
  _buffDataPools.push_back(std::move(buffData));
}

PoolManager::ActorList PoolManager::GetActorList() {
  return _actorListPools.empty() ? NewList<ActorList>() : TakeOldest(_actorListPools);
}
// A caller that moves its list in gives the storage back as well, since clear keeps a vector's
// capacity. The actors themselves are untouched.
void PoolManager::StoreActorList(ActorList list) {
  list.clear();
  _actorListPools.push_back(std::move(list));
}

PoolManager::IntList PoolManager::GetIntList() {
  return _intListPools.empty() ? NewList<IntList>() : TakeOldest(_intListPools);
}
void PoolManager::StoreIntList(IntList list) {
  list.clear();
  _intListPools.push_back(std::move(list));
}

PoolManager::StringList PoolManager::GetStringList() {
  return _stringListPools.empty() ? StringList{} : TakeOldest(_stringListPools);
}
void PoolManager::StoreStringList(StringList list) {
  list.clear();
  _stringListPools.push_back(std::move(list));
}

zarn::io::Json PoolManager::GetJsonData() { return _jsonDataPools.empty() ? zarn::io::Json{} : TakeOldest(_jsonDataPools); }
void PoolManager::StoreJsonData(zarn::io::Json data) {
  data = nullptr;
  _jsonDataPools.push_back(std::move(data));
}

// Objects still on loan are unaffected, and storing one later queues it again.
void PoolManager::ClearBattleDataPool() {
  _buffs.clear();
  _serverBuffs.clear();
  _skillEffects.clear();
  _buffDataPools.clear();
  _actorListPools.clear();
  _intListPools.clear();
}

PoolManager::Counts PoolManager::QueuedCounts() const noexcept {
  // The values follow the declaration order of Counts; all have the same type, so a swapped pair
  // would still compile.
  return {_skillEffects.size(), _buffs.size(),          _serverBuffs.size(),     _buffDataPools.size(),
          _actorListPools.size(), _intListPools.size(), _stringListPools.size(), _jsonDataPools.size()};
}

}  // namespace ZarnGamePlay
