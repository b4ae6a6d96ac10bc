// The motions of an actor that its core drives: walking to a point, the
// self-rotation of a skill, the knock-up of buffs with its turn toward the
// default target, and the whirlwind spin.
#include "battle/actors/Actor.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

#include <algorithm>
#include <cmath>

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Time;
using zarn::engine::Transform;
using zarn::engine::Vector3;

void Actor::Move(const Vector3& position, std::function<void()> callBack) {
  Services().Movement->Move(*this, position, kMoveSpeed, std::move(callBack));
}

zarn::engine::Vector3 Actor::GetRotateTargetPos() const { return Services().Battle->TeamCenterPosition(); }

void Actor::RotateAttackerBySkill() {
  if (!CurrentSkill || !CurrentSkill->Item->NeedSelfRotation) return;
  _isSelfRotating = true;
  _selfRotateTimer = 0;
  _selfRotateSpeed = CurrentSkill->Item->RotateSpeed;
  switch (CurrentSkill->Item->RotateType) {
    case RotationTypes::Clockwise: _selfRotateDir = 1; break;
    case RotationTypes::Anticlockwise: _selfRotateDir = -1; break;
    case RotationTypes::RandomRotate: _selfRotateDir = ZarnAux::CtrlUtilities::RandomPOM1(); break;
    default: break;  // the previous sense stays
  }
}

void Actor::InSelfRotation() {
  if (!_isSelfRotating) return;
  Transform& t = GetTransform();
  if (!CurrentSkill || _selfRotateTimer >= CurrentSkill->Item->RotateDuration) {
    _isSelfRotating = false;
    _attackRotation = t.Rotation();
    return;
  }
  const Vector3 euler = t.EulerAngles();
  float yaw = euler.y;
  if (CurrentSkill->Item->RotateType == RotationTypes::FollowTarget) {
    const Vector3 position = t.Position();
    const Vector3 target = GetRotateTargetPos();
    Vector3 forward = t.Forward();
    forward.y = 0;
    const Vector3 toTarget(target.x - position.x, 0, target.z - position.z);
    const float c = Vector3::Cross(forward, toTarget).y;
    if (c > 0.1f) {
      yaw += _selfRotateSpeed;
    } else if (c < -0.1f) {
      yaw -= _selfRotateSpeed;
    } else if (_selfRotateSpeed >= 0.5f) {
      yaw = ZarnAux::CtrlUtilities::LookRotationForXZ(target, position).EulerAngles().y;
    }
  } else {
    yaw += _selfRotateSpeed * _selfRotateDir;
  }
  _selfRotateTimer += Time::FixedDeltaTime();
  t.SetRotation(Quaternion::Euler(euler.x, yaw, euler.z));
}

void Actor::RotationToDefault() {
  if (!_defaultAttackTarget) return;
  if (_buffState && (_buffState->IsCanNotMove() || _buffState->BulletRotationSpeed() != 0)) return;
  Transform& t = GetTransform();
  const Quaternion aim = ZarnAux::CtrlUtilities::LookRotationForXZ(_defaultAttackTarget->GetTransform().Position(), t.Position());
  if (Quaternion::Angle(t.Rotation(), aim) > 3.0f) {
    t.SetRotation(Quaternion::Slerp(t.Rotation(), aim, Time::DeltaTime() * 5.0f));
  } else {
    t.SetRotation(aim);
  }
}

void Actor::SoarInAir(float time) {
  // A knock-up of no length would throw the unit to the top height at once
  // (and divide by a rise time of 0).
  if (!(time > 0)) return;
  Transform& t = GetTransform();
  if (!_isSoar) {
    _originalPositionY = t.LocalPosition().y;
    _soarHighY = _originalPositionY + 1.0f;
  }
  _isSoar = true;
  if (time <= _totalShuFuTime - _soarTime) return;  // the running one lasts longer
  _soarTime = 0;
  _totalShuFuTime = time;
  _halfTime = std::min(time / 2.0f, 0.5f);
  const float y0 = t.LocalPosition().y;
  _currentY = y0;
  _originalSoarY = y0;
  // The rise reaches the top height exactly after _halfTime.
  _soarV0 = (_soarHighY - y0 - 0.5f * _accelerated * _halfTime * _halfTime) / _halfTime;
}

void Actor::SoarFlying() {
  _soarTime += Time::DeltaTime();
  const float left = _totalShuFuTime - _soarTime;
  bool landed = false;
  if (left <= _halfTime) {
    const float fall = _halfTime - left;
    _currentY = _soarHighY + 0.5f * _accelerated * fall * fall;
    landed = _currentY <= _originalPositionY;
  } else if (_soarTime <= _halfTime) {
    _currentY = _originalSoarY + _soarV0 * _soarTime + 0.5f * _accelerated * _soarTime * _soarTime;
  } else {
    _currentY = _soarHighY;
  }
  if (landed) {
    StopSoarFly();
  } else {
    Transform& t = GetTransform();
    Vector3 p = t.LocalPosition();
    p.y = _currentY;
    t.SetLocalPosition(p);
  }
  if (_windState != WindState::WindIng) RotationToDefault();
}

void Actor::StopSoarFly() {
  Transform& t = GetTransform();
  Vector3 p = t.LocalPosition();
  p.y = _originalPositionY;
  t.SetLocalPosition(p);
  _isSoar = false;
  _soarTime = 0;
  _totalShuFuTime = 0;
}

void Actor::Wind(int addCount) {
  _rotateCount += addCount;
  if (addCount > 0 && _rotateCount == 1 && _windState == WindState::None) {
    if (!IsActiveAndEnabled()) return;  // no spin could end: the state stays None
    _windState = WindState::WindIng;
    StartRoutine(StartWind());
  } else if (_rotateCount < 1 && _windState == WindState::WindIng) {
    // Only a running spin is told to end: one marked ending without a spin
    // would never go back to None and no whirlwind would spin again.
    _windState = WindState::WindEnd;
  }
}

zarn::engine::Routine Actor::StartWind() {
  Transform& t = GetTransform();
  const Vector3 remembered = t.LocalEulerAngles();
  while (_windState == WindState::WindIng) {
    Vector3 e = t.LocalEulerAngles();
    e.y += 10.0f;
    t.SetLocalEulerAngles(e);
    co_await zarn::engine::WaitFrame{};
  }
  t.SetLocalEulerAngles(remembered);
  _windState = WindState::None;
}

}  // namespace ZarnGamePlay
