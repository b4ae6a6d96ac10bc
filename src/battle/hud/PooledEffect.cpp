#include "battle/hud/PooledEffect.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/PoolManager.h"

namespace ZarnGameUI {

using zarn::engine::SceneObject;

namespace {

// The copy at the widget's centre at full size, back to the pool when its
// time is up; without the widget (gone while the copy loaded), back at once.
void Place(ZarnGamePlay::PoolManager& pool, SceneObject& effect, SceneObject* under, float seconds) {
  if (!under) {
    pool.Store(&effect, 0);
    return;
  }
  effect.SetParent(under, false);
  effect.GetTransform().SetLocalPosition(zarn::engine::Vector3::Zero());
  effect.GetTransform().SetLocalScale(zarn::engine::Vector3::One());
  pool.Store(&effect, seconds);
}

}  // namespace

void PlayPooledEffect(SceneObject& under, std::string_view path, float seconds) {
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  if (!pool) return;
  const zarn::engine::Vector3 at = under.GetTransform().Position();
  const zarn::engine::Quaternion facing = zarn::engine::Quaternion::Identity();
  // An idle copy is placed now; only a copy that has to load needs a callback.
  if (SceneObject* effect = pool->TakeIdleCopy(path, at, facing, &under, true)) {
    Place(*pool, *effect, &under, seconds);
    return;
  }
  const zarn::engine::Handle<SceneObject> parent(&under);
  pool->InstantiateTemplate(
      [parent, seconds](SceneObject* effect) {
        ZarnGamePlay::PoolManager* owner = ZarnGamePlay::PoolManager::Instance.Get();
        if (effect && owner) Place(*owner, *effect, parent.Get(), seconds);
      },
      path, at, facing, &under, true);
}

}  // namespace ZarnGameUI
