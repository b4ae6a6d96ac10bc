/*
 * Scales an object in proportion to the distance between its topmost ancestor and a camera. The
 * camera is looked up at creation, and each frame recomputes the distance but touches the
 * transform only when it has changed.
 */
#include "world/DialogWindow.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"

#include <cmath>

namespace ZarnGamePlay {

using zarn::engine::Vector3;

ZARN_COMPONENT(DialogWindow);

void DialogWindow::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "DialogWindow");
  f.Read("GameCamera", cameraPath_);
}

void DialogWindow::OnCreated() {
  // A camera assigned beforehand takes precedence over the configured path.
  if (!GameCamera.Get() && !cameraPath_.empty()) {
    GameCamera = zarn::engine::Handle<zarn::engine::SceneObject>(zarn::engine::SceneObject::FindByPath(cameraPath_));
  }
}

void DialogWindow::OnFrame() {
  zarn::engine::SceneObject* camera = GameCamera.Get();
  // The handle is asked anew each frame; without a camera the last scale stays.
  if (!camera) return;
  zarn::engine::SceneObject* root = &Object();
  while (root->Parent()) root = root->Parent();
  const Vector3 a = root->GetTransform().LocalPosition();
  const Vector3 b = camera->GetTransform().LocalPosition();
  const float distance = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  if (distance == _distance) return;
  _distance = distance;
  // A distance equal to _ratio gives scale 1, twice that gives 2.
  _scale = _distance / _ratio;
  Object().GetTransform().SetLocalScale(Vector3(_scale, _scale, 0.0f));
}

}  // namespace ZarnGamePlay
