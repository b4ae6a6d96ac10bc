#include "platform/ui/UIFollowTarget.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/World.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIFields.h"

#include <cmath>

namespace zarn::ui {

ZARN_COMPONENT(UIFollowTarget);

namespace {

// The camera that draws objects of the layer: the one of the UI camera that
// takes that layer's events, else the first active camera whose culling mask
// holds the layer; null when none does.
engine::Camera* CameraForLayer(int layer) {
  if (const UICamera* ui = UICamera::FindCameraForLayer(layer)) {
    if (auto* camera = ui->Object().GetComponent<engine::Camera>(); camera && camera->DrawsLayer(layer)) return camera;
  }
  for (engine::Component* c : engine::detail::World::Get().Components()) {
    auto* camera = dynamic_cast<engine::Camera*>(c);
    if (camera && camera->IsActiveAndEnabled() && camera->DrawsLayer(layer)) return camera;
  }
  return nullptr;
}

}  // namespace

void UIFollowTarget::OnFirstFrame() {
  const engine::SceneObject* followed = target.Get();
  if (!followed) {
    engine::Log::Error("Expected to have 'target' set to a valid transform");
    SetEnabled(false);
    return;
  }
  if (!gameCamera) gameCamera = CameraForLayer(followed->Layer());
  if (!uiCamera) uiCamera = CameraForLayer(Object().Layer());
  SetVisible(false);
}

void UIFollowTarget::SetVisible(bool visible) {
  mIsVisible = visible;
  engine::Transform& own = GetTransform();
  // By index: a child's activation may run callbacks that add or remove
  // children.
  for (int i = 0; i < own.ChildCount(); ++i) own.GetChild(i)->Object().SetActive(visible);
}

void UIFollowTarget::Place() {
  const engine::SceneObject* followed = target.Get();
  const engine::Camera* game = gameCamera.Get();
  if (!followed || !game) return;
  const engine::Vector3 p = game->WorldToViewportPoint(followed->GetTransform().Position());
  const bool inView = !disableIfInvisible || (p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1);
  const bool visible = (game->orthographic || p.z > 0) && inView;
  if (visible != mIsVisible) SetVisible(visible);
  if (visible) {
    if (const engine::Camera* ui = uiCamera.Get()) {
      const engine::Vector3 local = LocalOfViewportPoint(*ui, p);
      Object().GetTransform().SetLocalPosition({std::floor(local.x), std::floor(local.y) + Offset, 0});
    }
  }
  OnUpdate(visible);
}

engine::Vector3 UIFollowTarget::LocalOfViewportPoint(const engine::Camera& ui, const engine::Vector3& viewport) {
  const engine::SceneObject* above = Object().Parent();
  const engine::Transform* parent = above ? &above->GetTransform() : nullptr;
  // A perspective camera's mapping is not affine in the distance.
  if (!ui.orthographic) return LocalOf(ui, parent, viewport);
  ViewportMap& m = viewportMap_;
  const std::uint64_t view = ui.ViewKey();
  // No mapping is kept before the first: its camera is null.
  bool same = m.camera == &ui && m.cameraView == view && m.parent == parent;
  if (parent) same = m.parentChain.Refresh(*parent) && same;
  if (!same) KeepMap(ui, parent, view);
  return m.origin + m.perX * viewport.x + m.perY * viewport.y + m.perZ * viewport.z;
}

engine::Vector3 UIFollowTarget::LocalOf(const engine::Camera& ui, const engine::Transform* parent,
                                        const engine::Vector3& viewport) {
  const engine::Vector3 world = ui.ViewportToWorldPoint(viewport);
  return parent ? parent->InverseTransformPoint(world) : world;
}

// Apart from the placement, so that the placement's common path stays small.
[[gnu::noinline]] void UIFollowTarget::KeepMap(const engine::Camera& ui, const engine::Transform* parent,
                                               std::uint64_t view) {
  ViewportMap& m = viewportMap_;
  m.origin = LocalOf(ui, parent, {0, 0, 0});
  m.perX = LocalOf(ui, parent, {1, 0, 0}) - m.origin;
  m.perY = LocalOf(ui, parent, {0, 1, 0}) - m.origin;
  m.perZ = LocalOf(ui, parent, {0, 0, 1}) - m.origin;
  m.camera = &ui;
  m.cameraView = view;
  m.parent = parent;
}

void UIFollowTarget::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIFollowTarget");
  f.Read("disableIfInvisible", disableIfInvisible);
  f.Read("Offset", Offset);
}

}  // namespace zarn::ui
