/*
 * Looks the main camera up by name every frame and eases this object's position and rotation
 * toward it, leaving it still while no camera is found.
 */
#include "render/FollowMainCamera.h"

#include "config/GlobalConstants.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

using zarn::engine::Quaternion;
using zarn::engine::Vector3;

ZARN_COMPONENT(FollowMainCamera);

void FollowMainCamera::OnFrame() {
  const zarn::engine::SceneObject* main = zarn::engine::SceneObject::Find(ZarnAux::GlobalConstants::MainCameraObjectName);
  if (!main) return;
  // A frame of 0.02 s gives 0.2, so a fifth of the remaining gap closes.
  const float t = kSmooth * zarn::engine::Time::DeltaTime();
  zarn::engine::Transform& self = GetTransform();
  self.SetPosition(Vector3::Lerp(self.Position(), main->GetTransform().Position(), t));
  self.SetRotation(Quaternion::Slerp(self.Rotation(), main->GetTransform().Rotation(), t));
}
