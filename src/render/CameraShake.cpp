/*
 * Runs a shake as two calls around each frame's render: DoShakingCamera saves the position and
 * adds an offset, EndShakingCamera restores it. Both do nothing unless enableShakingCamera is set.
 * moved_ links the two, so a position is restored only after it has been saved.
 */
#include "render/CameraShake.h"

#include "shell/OvixTween.h"

#include "platform/engine/Log.h"
#include "platform/engine/RandomStream.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace ZarnRender {

using ZarnAux::OvixTween;

void CameraShake::ShakeCamera(float range, float duration) {
  if (!std::isfinite(range) || !std::isfinite(duration) || range < 0 || duration < 0) {
    zarn::engine::Log::Error(
        "[Error] Calling ShakeCamera(float, float), range and duration must be finite and not negative, current "
        "values are {} and {}",
        range, duration);
    return;
  }
  shakingRange = range;
  shakingTime = 0;
  shakingDuration = duration;
  enableShakingCamera = true;
}

void CameraShake::Reset() noexcept {
  enableShakingCamera = false;
  shakingRange = shakingTime = shakingDuration = 0;
  moved_ = false;
}

// With range 10 and duration 2, t 0.5 gives 10 - 2.5 = 7.5; the clamp keeps the result at 0 once t
// is past the duration.
float CameraShake::Amplitude(float range, float duration, float t) noexcept {
  const float eased = OvixTween::TweenRun(OvixTween::Type::LINEAR, OvixTween::Direction::EASEOUT, t, 0, range, duration);
  return std::max(0.0f, range - eased);
}

void CameraShake::DoShakingCamera(zarn::engine::Transform& camera, float deltaTime, zarn::engine::RandomStream& random) {
  if (!enableShakingCamera) return;
  shakingTime += deltaTime;
  const float amplitude = Amplitude(shakingRange, shakingDuration, shakingTime);
  const float dx = random.Range(-amplitude, amplitude);
  const float dy = random.Range(-amplitude / 2, amplitude / 2);
  mainCameraPosition = camera.Position();
  camera.SetPosition(mainCameraPosition + camera.Right() * dx + camera.Up() * dy);
  moved_ = true;
}

void CameraShake::EndShakingCamera(zarn::engine::Transform& camera) {
  if (!enableShakingCamera) return;
  // A shake started between the two calls has saved no position yet, and mainCameraPosition would
  // be stale.
  if (moved_) camera.SetPosition(mainCameraPosition);
  moved_ = false;
  if (shakingTime >= shakingDuration) Reset();
}

}  // namespace ZarnRender
