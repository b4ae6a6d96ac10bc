#include "platform/ui/UIFollowTarget.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"

namespace zarn::ui {

ZARN_COMPONENT(UIFollowTarget);

void UIFollowTarget::RefreshState() {
  // Checked one by one, so a widget without a target stops at the first.
  const engine::SceneObject* followed = target.Get();
  if (!followed) return;
  const engine::Camera* game = gameCamera.Get();
  if (!game) return;
  const engine::Camera* ui = uiCamera.Get();
  if (!ui) return;
  engine::Vector3 screen = game->WorldToScreenPoint(followed->GetTransform().Position());
  screen.z = 0;
  engine::Transform& transform = GetTransform();
  // SetPosition's arithmetic, with the parent's world pose kept between frames.
  const engine::Vector3 world = ui->ScreenToWorldPoint(screen);
  const engine::Transform* parent = transform.Parent();
  transform.SetLocalPosition(parent ? engine::InverseTransformPoint(*parent, world, parentPose_) : world);
  if (Offset != 0.0f) {
    engine::Vector3 local = transform.LocalPosition();
    local.y += Offset;
    local.z = 0;
    transform.SetLocalPosition(local);
  }
}

void UIFollowTarget::Deserialize(const zarn::io::Json& json) { Fields(json, "UIFollowTarget").Read("Offset", Offset); }

}  // namespace zarn::ui
