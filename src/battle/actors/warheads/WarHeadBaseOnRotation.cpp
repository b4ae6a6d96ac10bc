/*
 * Sends one effect, then spins the warhead and moves it around its target in fixed physics steps.
 * Launch starts two independent routines, one for the effect and the rotation setup, the other for
 * the end of life. The setup converts the configured speeds and raises a flag for each kind of
 * motion; until then OnPhysicsStep leaves the warhead where it is. The two motions can run
 * together, since one changes only the yaw and the other only the position.
 */
#include "battle/actors/warheads/WarHeadBaseOnRotation.h"

#include "battle/actors/Actor.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;
using zarn::engine::WaitSeconds;

namespace {

constexpr float kStep = zarn::engine::Time::kFixedDeltaTime;
// The revolution speed is turned into degrees a step by this divisor.
constexpr float kRevolutionDivisor = 50;

}  // namespace

void WarHeadBaseOnRotation::Launch() {
  WarHead::Launch();
  if (IsEnded()) return;
  StartRoutine(TimeToGenerateDamage());
  StartRoutine(TimeToDestroyWarHead());
}

zarn::engine::Routine WarHeadBaseOnRotation::TimeToGenerateDamage() {
  co_await WaitSeconds(DamageTimePoint);
  SendCommonEffect(Target.Get());
  co_await WaitSeconds(DelayTime);
  ConfigSelfRotateInfo();
  ConfigRevolutionRotateInfo();
}

zarn::engine::Routine WarHeadBaseOnRotation::TimeToDestroyWarHead() {
  co_await WaitSeconds(DestroyWarHeadTimePoint - ExistedDuration);
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnRotation::DestoryObj() { DestoryWarHead(GetTransform().Position(), true, 0); }

float WarHeadBaseOnRotation::LocalDirection(RotationTypes type, float speed) {
  switch (type) {
    case RotationTypes::Anticlockwise: return -speed;
    case RotationTypes::RandomRotate:
    case RotationTypes::FollowTarget: return Actor::Services().Battle->Random().Range(0, 2) == 0 ? -speed : speed;
    default: return speed;
  }
}

// Client battles (PVE and PLOT alike) turn by the local rule: nobody sets
// the server's factors there.
void WarHeadBaseOnRotation::ConfigSelfRotateInfo() {
  if (SelfRotateType == RotationTypes::None) return;
  _needSelfRotating = true;
  if (!Actor::Services().Battle->IsClientBattle()) {
    SelfRotateSpeed *= static_cast<float>(RotateValueInServer);
    InitBulletRotation();
  } else {
    // The direction is drawn once, at setup, and then kept; the revolution makes its own draw, so
    // the two may run opposite ways.
    SelfRotateSpeed = LocalDirection(SelfRotateType, SelfRotateSpeed);
  }
  // From here on the field holds degrees per physics step: with a step of 0.02 s, 90 degrees a
  // second becomes 1.8.
  SelfRotateSpeed *= kStep;
}

void WarHeadBaseOnRotation::InitBulletRotation() {
  if (ExistedDuration > 0) TurnYaw(ExistedDuration / kStep * SelfRotateSpeed);
}

void WarHeadBaseOnRotation::ConfigRevolutionRotateInfo() {
  if (RevolutionRotateType == RotationTypes::None) return;
  _needRevolutionRotate = true;
  if (!Actor::Services().Battle->IsClientBattle()) RevolutionRotateSpeed *= static_cast<float>(RevolutionValueInServer);
  else RevolutionRotateSpeed = LocalDirection(RevolutionRotateType, RevolutionRotateSpeed);
  InitRevolutionBulletRotation();
}

// Takes the starting angle and radius from where the warhead stands, so that the circle begins
// without a jump. An offset of 3 in x and 4 in z gives a radius of 5.
void WarHeadBaseOnRotation::InitRevolutionBulletRotation() {
  const Actor* target = Target.Get();
  const Vector3 centre = target ? target->GetTransform().Position() : GetTransform().Position();
  const Vector3 self = GetTransform().Position();
  const Vector3 away(self.x - centre.x, 0, self.z - centre.z);
  // Without a target, or right on top of it, the offset is zero and has no direction to look
  // along, so the angle starts at 0.
  _curRotate = away == Vector3::Zero() ? 0 : Quaternion::LookRotation(away).EulerAngles().y;
  _curRadius = ZarnAux::CtrlUtilities::DistanceForXZ(centre, self);
  // A configured speed of 100 gives 2 degrees a step.
  _angularSpeed = RevolutionRotateSpeed / kRevolutionDivisor;
}

void WarHeadBaseOnRotation::TurnYaw(float degrees) {
  const Vector3 e = GetTransform().Rotation().EulerAngles();
  GetTransform().SetEulerAngles(Vector3(e.x, e.y + degrees, e.z));
}

void WarHeadBaseOnRotation::OnPhysicsStep() {
  if (IsEnded()) return;
  CheckSelfRotationState();
  // The revolution comes last because it may end the warhead.
  CheckRevolutionRotationState();
}

void WarHeadBaseOnRotation::CheckSelfRotationState() {
  if (_needSelfRotating) TurnYaw(SelfRotateSpeed);
}

void WarHeadBaseOnRotation::CheckRevolutionRotationState() {
  if (!_needRevolutionRotate) return;
  const Actor* target = Target.Get();
  if (!target || target->IsDead()) {
    _needRevolutionRotate = false;
    DestoryWarHead(GetTransform().Position(), true, 0);
    return;
  }
  _curRotate += _angularSpeed;
  // The centre is read anew at each step, so the circle follows a moving target. Only x and z are
  // taken from the point; the warhead keeps its own height.
  const Vector3 point = target->GetTransform().Position() + (Quaternion::Euler(0, _curRotate, 0) * Vector3::Forward()) * _curRadius;
  GetTransform().SetPosition(Vector3(point.x, GetTransform().Position().y, point.z));
}

}  // namespace ZarnGamePlay
