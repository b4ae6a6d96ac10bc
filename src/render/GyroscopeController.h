#pragma once
// The tilt parallax of the main camera on the loading screen: one second
// after EnableGyroscope the camera sits at the origin and from then on moves
// within the screen plane with the device's tilt (1.5 units per unit of the
// tilted forward axis). Deactivating switches the gyroscope off.
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"

#include <optional>

namespace ZarnAux {

class GyroscopeController : public zarn::engine::Component {
public:
  static constexpr float EXCHANGE_RATE = 1.5f;
  static constexpr float kEnableDelay = 1.0f;

  zarn::engine::Handle<zarn::engine::SceneObject> Front, Middle, Behind;  // set in the scene; not read

  void EnableGyroscope();
  void DelayToEnableGyro();
  void GyroModifyCamera();
  [[nodiscard]] static zarn::engine::Quaternion GyroToUnity(const zarn::engine::Quaternion& q) noexcept {
    return {q.x, q.y, q.z, -q.w};
  }
  [[nodiscard]] bool IsGyroEnabled() const noexcept { return _isGyroEnabled; }

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDeactivated() override;

private:
  zarn::engine::Routine DelayedEnable();

  zarn::engine::Handle<zarn::engine::SceneObject> _mainCamera;
  float _fixedOffsetX = 0;
  float _fixedOffsetY = 0;
  bool _needFixed = false;
  bool _isGyroEnabled = false;
  std::optional<zarn::engine::RoutineHandle> pending_;
};

}  // namespace ZarnAux
