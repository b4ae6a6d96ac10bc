#pragma once
// Camera shake: for its duration the camera is moved each frame by a random
// offset along its own axes, horizontal within the amplitude and vertical
// within half of it, the amplitude falling linearly from the range to 0; the
// camera is put back at its unshaken position after every frame's render. A
// new shake during a shake restarts it.
#include "platform/engine/Vector3.h"

namespace zarn::engine {
class RandomStream;
class Transform;
}  // namespace zarn::engine

namespace ZarnRender {

class CameraShake {
public:
  // Starts or restarts a shake of that range over duration seconds. A range
  // or duration that is negative or not finite is refused (an error in the
  // log), leaving any running shake as it is.
  void ShakeCamera(float range, float duration);
  // No shake; range, time and duration 0.
  void Reset() noexcept;
  // The amplitude at time t of a shake of that range and duration.
  [[nodiscard]] static float Amplitude(float range, float duration, float t) noexcept;
  // Before culling: advances the shake by the frame's time step and moves the
  // camera off its unshaken position, which it remembers.
  void DoShakingCamera(zarn::engine::Transform& camera, float deltaTime, zarn::engine::RandomStream& random);
  // After rendering: puts the camera back and ends the shake once its time
  // has reached its duration.
  void EndShakingCamera(zarn::engine::Transform& camera);

  [[nodiscard]] bool IsShaking() const noexcept { return enableShakingCamera; }

  bool enableShakingCamera = false;
  float shakingRange = 0;
  float shakingTime = 0;
  float shakingDuration = 0;
  zarn::engine::Vector3 mainCameraPosition;

private:
  bool moved_ = false;  // this frame's offset is applied
};

}  // namespace ZarnRender
