#include "platform/ui/UIFollowTarget.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"

#include <algorithm>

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
  const engine::Vector3 screen = game->WorldToScreenPoint(followed->GetTransform().Position());
  engine::Transform& transform = GetTransform();
  transform.SetLocalPosition(LocalOfScreenPoint(*ui, screen.x, screen.y));
  if (Offset != 0.0f) {
    engine::Vector3 local = transform.LocalPosition();
    local.y += Offset;
    local.z = 0;
    transform.SetLocalPosition(local);
  }
}

engine::Vector3 UIFollowTarget::LocalOfScreenPoint(const engine::Camera& ui, float x, float y) {
  // The UI camera's screen-to-world mapping (at depth 0) and the parent's
  // inverse pose are both affine, so the widget's local position is too:
  // worked out from three screen points a screen apart, and kept while the
  // camera, its chain and view, the screen and the parent's chain stay.
  const engine::ApplicationFacts& facts = engine::Application::Facts();
  const engine::Transform* parent = GetTransform().Parent();
  ScreenMap& m = screenMap_;
  bool same = m.kept && m.camera == &ui && m.parent == parent && m.orthographic == ui.orthographic &&
              m.orthographicSize == ui.orthographicSize && m.fieldOfView == ui.fieldOfView &&
              m.width == facts.screenWidth && m.height == facts.screenHeight;
  same = m.cameraChain.Refresh(ui.GetTransform()) && same;
  if (parent) same = m.parentChain.Refresh(*parent) && same;
  if (!same) {
    const auto local = [&](float sx, float sy) {
      const engine::Vector3 world = ui.ScreenToWorldPoint({sx, sy, 0});
      return parent ? parent->InverseTransformPoint(world) : world;
    };
    const float width = static_cast<float>(std::max(facts.screenWidth, 1));
    const float height = static_cast<float>(std::max(facts.screenHeight, 1));
    m.origin = local(0, 0);
    m.perX = (local(width, 0) - m.origin) / width;
    m.perY = (local(0, height) - m.origin) / height;
    m.camera = &ui;
    m.parent = parent;
    m.orthographic = ui.orthographic;
    m.orthographicSize = ui.orthographicSize;
    m.fieldOfView = ui.fieldOfView;
    m.width = facts.screenWidth;
    m.height = facts.screenHeight;
    m.kept = true;
  }
  return m.origin + m.perX * x + m.perY * y;
}

void UIFollowTarget::Deserialize(const zarn::io::Json& json) { Fields(json, "UIFollowTarget").Read("Offset", Offset); }

}  // namespace zarn::ui
