#include "battle/hud/PooledEffect.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/PoolManager.h"

namespace ZarnGameUI {

using zarn::engine::SceneObject;

void PlayPooledEffect(SceneObject& under, std::string_view path, float seconds) {
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  if (!pool) return;
  const zarn::engine::Handle<SceneObject> parent(&under);
  pool->InstantiateTemplate(
      [parent, seconds](SceneObject* effect) {
        ZarnGamePlay::PoolManager* owner = ZarnGamePlay::PoolManager::Instance.Get();
        if (!effect || !owner) return;
        if (SceneObject* p = parent.Get()) {
          effect->SetParent(p, false);
          effect->GetTransform().SetLocalPosition(zarn::engine::Vector3::Zero());
          effect->GetTransform().SetLocalScale(zarn::engine::Vector3::One());
          owner->Store(effect, seconds);
        } else {
          owner->Store(effect, 0);
        }
      },
      path, under.GetTransform().Position(), zarn::engine::Quaternion::Identity(), &under, true);
}

}  // namespace ZarnGameUI
