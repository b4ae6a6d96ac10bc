#pragma once
// The two rays of the skill-target tap test, through the pointer's screen
// position: one from the main camera into the scene, one from the UI camera
// against the HUD. The default meets nothing (and logs once that it was
// used); CameraSkillTargetRays casts them through the engine's cameras and
// physics, and the start-up library installs it with the run's cameras.
#include "platform/engine/Vector2.h"

#include <functional>
#include <optional>

namespace zarn::engine {
class Camera;
class SceneObject;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class SkillTargetRays {
public:
  virtual ~SkillTargetRays() = default;
  // The scene ray, all layers, no distance limit: none when it meets nothing
  // (the sky), else the object it met (null for the ground).
  [[nodiscard]] virtual std::optional<zarn::engine::SceneObject*> CastSceneRay(zarn::engine::Vector2 pointer) const;
  // The UI ray, 100 units against the UI layer (8): whether it met a HUD element.
  [[nodiscard]] virtual bool CastUIRay(zarn::engine::Vector2 pointer) const;
};

class CameraSkillTargetRays final : public SkillTargetRays {
public:
  using CameraSource = std::function<zarn::engine::Camera*()>;
  static constexpr int kUILayer = 8;
  static constexpr float kUIRayLength = 100;

  // Each source is asked at every tap (a camera may come and go with scenes).
  CameraSkillTargetRays(CameraSource mainCamera, CameraSource uiCamera);
  [[nodiscard]] std::optional<zarn::engine::SceneObject*> CastSceneRay(zarn::engine::Vector2 pointer) const override;
  [[nodiscard]] bool CastUIRay(zarn::engine::Vector2 pointer) const override;

private:
  CameraSource mainCamera_;
  CameraSource uiCamera_;
};

}  // namespace ZarnGamePlay
