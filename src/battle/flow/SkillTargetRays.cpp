/*
 * Casts the pointer rays for choosing a skill target. The base class reports its use to the seam
 * registry and answers that nothing was hit; the camera version asks its sources for a camera on
 * each call and casts through the current physics world. A missing source, camera or physics world
 * gives the same answer as a ray that meets nothing.
 */
#include "battle/flow/SkillTargetRays.h"

#include "platform/engine/Camera.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/SceneObject.h"
#include "shell/SeamRegistry.h"

namespace ZarnGamePlay {

using zarn::engine::PhysicsWorld;
using zarn::engine::Vector2;
using zarn::engine::Vector3;

namespace {

void LogDefaultOnce() { ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::SkillTargetRays); }

}  // namespace

std::optional<zarn::engine::SceneObject*> SkillTargetRays::CastSceneRay(Vector2) const {
  LogDefaultOnce();
  return std::nullopt;
}

bool SkillTargetRays::CastUIRay(Vector2) const {
  LogDefaultOnce();
  return false;
}

CameraSkillTargetRays::CameraSkillTargetRays(CameraSource mainCamera, CameraSource uiCamera)
    : mainCamera_(std::move(mainCamera)), uiCamera_(std::move(uiCamera)) {}

std::optional<zarn::engine::SceneObject*> CameraSkillTargetRays::CastSceneRay(Vector2 pointer) const {
  const zarn::engine::Camera* camera = mainCamera_ ? mainCamera_() : nullptr;
  const PhysicsWorld* physics = PhysicsWorld::TryCurrent();
  if (!camera || !physics) return std::nullopt;
  auto hit = physics->Raycast(camera->ScreenPointToRay(Vector3(pointer.x, pointer.y, 0)));
  if (!hit) return std::nullopt;
  // A hit without a volume returns an optional that holds null, which differs from nullopt:
  // callers must test the optional first and the pointer second.
  return hit->volume ? &hit->volume->Object() : nullptr;
}

bool CameraSkillTargetRays::CastUIRay(Vector2 pointer) const {
  const zarn::engine::Camera* camera = uiCamera_ ? uiCamera_() : nullptr;
  const PhysicsWorld* physics = PhysicsWorld::TryCurrent();
  if (!camera || !physics) return false;
  // The layer number becomes a mask bit, 1 << 8 = 256, so only that layer is tested.
  return physics->Raycast(camera->ScreenPointToRay(Vector3(pointer.x, pointer.y, 0)), kUIRayLength, 1 << kUILayer, false)
      .has_value();
}

}  // namespace ZarnGamePlay
