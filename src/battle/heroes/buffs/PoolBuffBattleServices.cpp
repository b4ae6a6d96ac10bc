/*
 * Serves the buff engine's requests for instances and effect objects from the shared PoolManager,
 * looked up again in the methods that need it, so no pool pointer is kept between calls. Without a
 * pool, instances fall back to the base class's queue, while requests to make or store an effect
 * object end without one.
 */
#include "battle/heroes/buffs/PoolBuffBattleServices.h"

#include "battle/heroes/buffs/SingleBuff.h"
#include "platform/engine/Log.h"
#include "shell/CtrlUtilities.h"
#include "shell/PoolManager.h"

namespace ZarnGamePlay {

std::shared_ptr<SingleBuff> PoolBuffBattleServices::GetSingleBuff() {
  PoolManager* pool = PoolManager::Instance.Get();
  // The pool makes none while the battle flow has not connected its data objects.
  const bool poolServes = pool && (pool->QueuedCounts().buffs > 0 || PoolManager::DataObjects);
  // Queued instances are enough to ask the pool, even before the data objects are connected.
  std::shared_ptr<SingleBuff> buff = poolServes ? pool->GetSingleBuff() : nullptr;
  return buff ? buff : BuffBattleServices::GetSingleBuff();
}

void PoolBuffBattleServices::StoreSingleBuff(std::shared_ptr<SingleBuff> buff) {
  if (PoolManager* pool = PoolManager::Instance.Get()) {
    pool->StoreSingleBuff(std::move(buff));
  } else {
    BuffBattleServices::StoreSingleBuff(std::move(buff));
  }
}

void PoolBuffBattleServices::InstantiateTemplate(const std::string& path, const zarn::engine::Vector3& pos,
                                                 const zarn::engine::Quaternion& rot, bool visible, ObjectReady ready) {
  PoolManager* pool = PoolManager::Instance.Get();
  if (!pool) {
    zarn::engine::Log::Error("buff effect {}: no object pool", path);
    // ready is not called on this path, so a caller must not count on an answer.
    return;
  }
  pool->InstantiateTemplate(std::move(ready), path, pos, rot, nullptr, visible);
}

void PoolBuffBattleServices::StoreObject(zarn::engine::SceneObject* object, float delay) {
  if (PoolManager* pool = PoolManager::Instance.Get()) pool->Store(object, delay);
}

void PoolBuffBattleServices::FadeOutObject(zarn::engine::SceneObject& object) {
  ZarnAux::CtrlUtilities::PlayDispappearedEffect(object);
}

}  // namespace ZarnGamePlay
