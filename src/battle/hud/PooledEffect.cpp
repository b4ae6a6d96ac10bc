#include "battle/hud/PooledEffect.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/PoolManager.h"

namespace ZarnGameUI {

using zarn::engine::SceneObject;

void PlayPooledEffect(SceneObject& under, std::string_view path, float seconds) {
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  if (!pool) return;
  // The pool puts the copy under the widget while the widget lives (it holds
  // its own handle to it for a copy that has to load), else under one of its
  // own objects: being under the widget tells that the widget lives. The
  // widget's address is only compared, never followed; with the time, it
  // keeps the callback within the callback's own storage.
  const zarn::engine::Transform* widget = &under.GetTransform();
  pool->InstantiateTemplate(
      [widget, seconds](SceneObject* effect) {
        ZarnGamePlay::PoolManager* owner = ZarnGamePlay::PoolManager::Instance.Get();
        if (!effect || !owner) return;
        if (zarn::engine::Transform* p = effect->GetTransform().Parent(); p && p == widget) {
          effect->SetParent(&p->Object(), false);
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
