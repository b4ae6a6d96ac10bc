/*
 * EnableGyroscope switches the sensor on and starts a delayed routine; when that ends, the first
 * reading becomes the zero point, and later frames place the camera by the difference from it.
 * Deactivation stops this until EnableGyroscope is called again.
 */
#include "render/GyroscopeController.h"

#include "config/GlobalConstants.h"
#include "platform/device/Gyroscope.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

using zarn::device::Gyroscope;
using zarn::engine::Quaternion;
using zarn::engine::Vector3;

namespace ZarnAux {

ZARN_COMPONENT(GyroscopeController);

void GyroscopeController::OnCreated() {
  Gyroscope::SetEnabled(false);
  _needFixed = false;
  _isGyroEnabled = false;
  _fixedOffsetX = 0;
  _fixedOffsetY = 0;
}

void GyroscopeController::OnFirstFrame() {
  _mainCamera = zarn::engine::SceneObject::Find(GlobalConstants::MainCameraObjectName);
}

void GyroscopeController::EnableGyroscope() {
  Gyroscope::SetEnabled(true);
  // A second call during the wait restarts the delay; otherwise two routines would each retake the
  // zero point.
  if (pending_) StopRoutine(*pending_);
  pending_ = StartRoutine(DelayedEnable());
}

zarn::engine::Routine GyroscopeController::DelayedEnable() {
  co_await zarn::engine::WaitSeconds(kEnableDelay);
  pending_.reset();
  DelayToEnableGyro();
}

void GyroscopeController::DelayToEnableGyro() {
  _needFixed = true;
  _isGyroEnabled = true;
  GyroModifyCamera();
}

void GyroscopeController::GyroModifyCamera() {
  const Quaternion r = GyroToUnity(Gyroscope::Attitude()) * Quaternion::AngleAxis(270, Vector3::Forward());
  const Vector3 v = r * Vector3::Forward();
  const float x = v.x * EXCHANGE_RATE;
  const float y = v.y * EXCHANGE_RATE;
  // If the first x is 0.3 and a later one 0.5, the camera moves from 0 to 0.2.
  if (_needFixed) {
    _fixedOffsetX = x;
    _fixedOffsetY = y;
    _needFixed = false;
  }
  if (zarn::engine::SceneObject* camera = _mainCamera.Get()) {
    camera->GetTransform().SetPosition({x - _fixedOffsetX, y - _fixedOffsetY, 0});
  }
}

void GyroscopeController::OnFrame() {
  if (_isGyroEnabled) GyroModifyCamera();
}

void GyroscopeController::OnDeactivated() {
  Gyroscope::SetEnabled(false);
  _needFixed = false;
  _isGyroEnabled = false;
  pending_.reset();  // the engine drops a deactivated component's routines
}

}  // namespace ZarnAux
