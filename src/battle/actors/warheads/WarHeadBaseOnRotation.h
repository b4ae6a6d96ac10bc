#pragma once
// The rotating warhead (blades, orbiting orbs): one common effect at
// DamageTimePoint, then, DelayTime later, it may spin about its own vertical
// axis and circle its target at the distance it had then, until its life
// (DestroyWarHeadTimePoint - ExistedDuration) ends. Client battles choose the
// turning directions themselves; server-driven ones take the server's
// factors. A revolving warhead whose target is gone stops and ends.
#include "battle/actors/warheads/WarHead.h"

namespace ZarnGamePlay {

class WarHeadBaseOnRotation : public WarHead {
public:
  void Launch() override;
  void DestoryObj() override;
  void ConfigSelfRotateInfo();
  void ConfigRevolutionRotateInfo();
  [[nodiscard]] bool IsSelfRotating() const noexcept { return _needSelfRotating; }
  [[nodiscard]] bool IsRevolving() const noexcept { return _needRevolutionRotate; }
  [[nodiscard]] float AngularSpeed() const noexcept { return _angularSpeed; }
  [[nodiscard]] float Radius() const noexcept { return _curRadius; }

protected:
  void OnPhysicsStep() override;

private:
  zarn::engine::Routine TimeToGenerateDamage();
  zarn::engine::Routine TimeToDestroyWarHead();
  void InitBulletRotation();
  void InitRevolutionBulletRotation();
  void CheckSelfRotationState();
  void CheckRevolutionRotationState();
  // The speed turned by the type's local rule: negated anticlockwise, a random sign for the random kinds.
  [[nodiscard]] static float LocalDirection(RotationTypes type, float speed);
  void TurnYaw(float degrees);

  float _curRotate = 0;
  float _curRadius = 0;
  float _angularSpeed = 0;
};

}  // namespace ZarnGamePlay
