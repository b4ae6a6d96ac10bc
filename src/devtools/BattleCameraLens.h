#pragma once
// What the camera tools steer of the battle camera (the controller on the
// main camera): its view type (the camera view type's number: Static 1,
// FollowMultiTargets 5) and the lens offsets, following offset and static
// rotation it applies. The start-up fills it with the battle camera on the
// main camera; unfilled, the tools keep their values and apply nothing
// (logged once).
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <functional>

namespace ZarnAux {

struct BattleCameraLens {
  static constexpr int kStatic = 1;
  static constexpr int kFollowMultiTargets = 5;

  std::function<int()> viewType;
  std::function<void(const zarn::engine::Vector3&)> setLensPosition;
  std::function<void(const zarn::engine::Vector3&)> setLensRotation;
  std::function<void(float)> setFollowingXOffset;
  std::function<void(const zarn::engine::Quaternion&)> setStaticRotation;

  // The installed lens (empty members until the start-up fills them).
  static BattleCameraLens& Installed();
  static void Install(BattleCameraLens lens);
  static void Reset();
  // The view type, or -1 (the default logged once) while nothing is installed.
  [[nodiscard]] int ViewType() const;
};

}  // namespace ZarnAux
