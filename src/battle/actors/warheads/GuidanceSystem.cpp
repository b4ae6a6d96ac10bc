#include "battle/actors/warheads/GuidanceSystem.h"

#include "battle/actors/Actor.h"
#include "battle/actors/warheads/BallisticCurves.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;

void GuidanceSystem::OnCreated() { _curve = GetComponent<OvixAI::BallisticCurve>(); }

void GuidanceSystem::Launch(const zarn::engine::Transform* launchTrans, Actor* target, int showPosition) {
  _attackTarget = target;
  _showPosition = showPosition;
  _isLaunched = true;
  _frameValid = false;
  // Without a launch node the flight starts where the projectile stands, not
  // where an earlier flight of this pooled object started.
  _launchPosition = launchTrans ? launchTrans->Position() : GetTransform().Position();
}

void GuidanceSystem::ResetData() {
  _isLaunched = false;
  _frameValid = false;
  _cruiseTime = 0;
  _totalCruiseTime = 1;
  if (_curve) _curve->ResetData();
}

Vector3 GuidanceSystem::GetTargetPosition() const {
  const Actor* target = _attackTarget.Get();
  if (!IsGuidance || !target) return OldTargetPostion;
  const zarn::engine::Transform* part = target->GetActorPartByIndex(_showPosition);
  return part ? part->Position() : target->GetTransform().Position();
}

void GuidanceSystem::UpdateTotalCruiseTime() { UpdateTotalCruiseTime(GetTargetPosition()); }

void GuidanceSystem::UpdateTotalCruiseTime(const Vector3& target) {
  // No positive speed: the flight takes no time (a jump), never forever.
  _totalCruiseTime = Speed > 0 ? Vector3::Distance(target, _launchPosition) / Speed : 0;
}

void GuidanceSystem::OnPhysicsStep() {
  if (!_isLaunched) return;
  zarn::engine::Transform& self = GetTransform();
  if (BallisticType == BallisticCurveType::None || Speed <= 0 || !_curve) {
    if (BallisticType != BallisticCurveType::None && !_curve)
      zarn::engine::Log::Error("projectile {}: curve kind {} without a curve component; it jumps", Object().Name(), static_cast<int>(BallisticType));
    self.SetPosition(GetTargetPosition());
    _isLaunched = false;
    return;
  }
  _cruiseTime += zarn::engine::Time::FixedDeltaTime();
  const Vector3 target = GetTargetPosition();  // looked up once a step: a body part's pose walks its hierarchy
  UpdateTotalCruiseTime(target);
  if (target == _launchPosition) return;
  const Vector3 previous = self.Position();
  const Vector3 along = target - _launchPosition;
  // The frame is turned again only when the line to the target changed.
  if (!_frameValid || !(along == _frameAlong)) {
    _frameAlong = along;
    _frame = Quaternion::LookRotation(along);
    _frameValid = true;
  }
  _curve->Range = along.Magnitude();
  const float progress = _totalCruiseTime > 0 ? _cruiseTime / _totalCruiseTime : 1.0f;
  const Vector3 local = _curve->PointAt(progress);
  self.SetPosition(_frame * local + _launchPosition);
  if (Rotate) {
    const Vector3 direction = self.Position() - previous;
    if (direction == Vector3::Zero()) return;
    // Moving along the line (a straight flight) faces as the frame does.
    const float cross = Vector3::Cross(direction, along).SqrMagnitude();
    const bool straight = Vector3::Dot(direction, along) > 0 && cross <= 1e-10f * direction.SqrMagnitude() * along.SqrMagnitude();
    self.SetRotation(straight ? _frame : Quaternion::LookRotation(direction));
  }
}

void GuidanceSystem::Deserialize(const zarn::io::Json& fields) {
  Speed = fields.value("Speed", Speed);
  Rotate = fields.value("Rotate", Rotate);
  IsGuidance = fields.value("IsGuidance", IsGuidance);
  BallisticType = static_cast<BallisticCurveType>(fields.value("BallisticType", static_cast<int>(BallisticType)));
}

}  // namespace ZarnGamePlay
