#pragma once
// The battle camera's view types, update modes and follow settings, and a
// weak reference to a transform (through its scene object's handle).
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

#include <string_view>

namespace ZarnRender {

enum class CameraViewType : int {
  None = 0,
  Static = 1,
  StaticAimingSingleTarget = 2,
  StaticAimingMultiTargets = 3,
  FollowSingleTarget = 4,
  FollowMultiTargets = 5,
  FollowRangeTarget = 6,
  FollowCameraPathPoint = 7,
  FollowSingleTargetForPlot = 8,
  FollowTeamCenterTarget = 9,
};

enum class CameraUpdateMode : int { None = 0, Immediate = 1, Interpolated = 2 };

// Stored only: the pipeline shakes the camera.
enum class CameraSpecialEffectType : int { None = 0, Shake = 1, Floating = 2 };

struct CameraFollowingParameters {
  float _distance = 0;
  float _height = 0;
  float _rotationUpAndDwon = 0;
  float _rotationLeftAndRight = 0;
};

[[nodiscard]] std::string_view ViewTypeName(CameraViewType type) noexcept;
[[nodiscard]] std::string_view UpdateModeName(CameraUpdateMode mode) noexcept;

// A transform held weakly: empty once its object is destroyed.
class TransformRef {
public:
  TransformRef() = default;
  TransformRef(zarn::engine::Transform* transform) : object_(transform ? &transform->Object() : nullptr) {}
  [[nodiscard]] zarn::engine::Transform* Get() const noexcept {
    zarn::engine::SceneObject* object = object_.Get();
    return object ? &object->GetTransform() : nullptr;
  }
  [[nodiscard]] zarn::engine::Transform* operator->() const noexcept { return Get(); }
  explicit operator bool() const noexcept { return Get() != nullptr; }

private:
  zarn::engine::Handle<zarn::engine::SceneObject> object_;
};

}  // namespace ZarnRender

namespace ZarnAux {

enum class TargetTags : int { Player = 0, Enemy = 1, Boss = 2 };

// The scene tag text of a target tag.
[[nodiscard]] std::string_view TargetTagText(TargetTags tag) noexcept;

}  // namespace ZarnAux
