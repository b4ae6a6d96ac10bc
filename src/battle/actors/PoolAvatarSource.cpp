/*
 * Passes avatar requests straight on to the shared object pool, looking the pool up again on each
 * call, so no pointer is kept here that could go stale.
 */
#include "battle/actors/PoolAvatarSource.h"

#include "platform/engine/Log.h"
#include "shell/PoolManager.h"

namespace ZarnGamePlay {

void PoolAvatarSource::Instantiate(const std::string& url, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot,
                                   zarn::engine::SceneObject* parent, bool visible, Ready ready) {
  PoolManager* pool = PoolManager::Instance.Get();
  // Returning here drops ready uncalled, so a caller must not count on an answer to every request.
  if (!pool) {
    zarn::engine::Log::Error("avatar {}: no object pool", url);
    return;
  }
  pool->InstantiateTemplate(std::move(ready), url, pos, rot, parent, visible);
}

void PoolAvatarSource::Store(zarn::engine::SceneObject* object, float delay) {
  if (PoolManager* pool = PoolManager::Instance.Get()) pool->Store(object, delay);
}

zarn::engine::SceneObject* PoolAvatarSource::TakeIdle(std::string_view url, const zarn::engine::Vector3& pos,
                                                       const zarn::engine::Quaternion& rot, zarn::engine::SceneObject* parent,
                                                       bool visible) {
  PoolManager* pool = PoolManager::Instance.Get();
  // Null can also mean that there is no pool.
  return pool ? pool->TakeIdleCopy(url, pos, rot, parent, visible) : nullptr;
}

}  // namespace ZarnGamePlay
