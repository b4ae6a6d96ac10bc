/*
 * Tracks a swing as a plain angle and turns a stop of the skill into a hit or a miss, depending on
 * where that angle stands. Launch resets the state, DoGSLaunchJob lets the physics steps run, and
 * the first matching stop starts the drop. The drop moves the visual object, not the warhead, and
 * its flag also decides whether an explosion may appear.
 */
#include "battle/actors/warheads/WarHeadBaseOnSpecialFly.h"

#include "battle/actors/Actor.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace ZarnGamePlay {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;

void WarHeadBaseOnSpecialFly::Launch() {
  _isLaunching = false;
  _isInterrupted = false;
  _isDropDown = false;
  _droptime = 0;
  _currentAngle = MinAngle;
  SceneObject* visual = _attackBehaviour ? _attackBehaviour->WarHeadSceneObject() : nullptr;
  // Looked up before the base launch, so that DoGSLaunchJob finds it if it runs from there.
  _animator = visual ? visual->GetComponent<zarn::engine::Animator>() : nullptr;
  WarHead::Launch();
  if (IsEnded()) return;
  if (const Actor* owner = OwnerActor()) GetTransform().SetRotation(owner->GetTransform().Rotation());
  StartRoutine(TimeToDestroyWarHead());
}

void WarHeadBaseOnSpecialFly::DoGSLaunchJob() {
  // A drop in an earlier use may have left the animator switched off.
  if (zarn::engine::Animator* animator = _animator.Get()) animator->SetEnabled(true);
  _isLaunching = true;
}

zarn::engine::Routine WarHeadBaseOnSpecialFly::TimeToDestroyWarHead() {
  co_await zarn::engine::WaitSeconds(DestroyWarHeadTimePoint);
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnSpecialFly::OnPhysicsStep() {
  if (!_isLaunching || IsEnded()) return;
  _currentAngle += zarn::engine::Time::FixedDeltaTime() * AngleSpeed;
  if (const Actor* owner = OwnerActor()) GetTransform().SetRotation(owner->GetTransform().Rotation());
  // The excess is not carried over: with a MaxAngle of 360, reaching 363 puts the angle back to
  // MinAngle, not to 3 beyond it.
  if (_currentAngle > MaxAngle) _currentAngle = MinAngle;
  if (_isDropDown) DropDown();
}

void WarHeadBaseOnSpecialFly::OnStopSkillAttack(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  // The first stop decides; a second one during the drop must not send the effect again or restart
  // the fall.
  if (_isInterrupted || IsEnded() || !StopSkillAttackMatches(e)) return;
  _isInterrupted = true;
  StartDropDown(EffectMinAngle <= _currentAngle && _currentAngle <= EffectMaxAngle);
}

void WarHeadBaseOnSpecialFly::StartDropDown(bool isEffect) {
  // The pulses stop after the first; the life routine stays until the drop has ended.
  if (isEffect)
    if (const zarn::engine::RoutineHandle pulses = PulseEffect(Target.Get())) StopRoutine(pulses);
  if (zarn::engine::Animator* animator = _animator.Get()) animator->SetEnabled(false);
  if (!IsNeedDrop) {
    DestoryWarHead(GetTransform().Position(), false, 0);
    return;
  }
  _isDropDown = true;
  SceneObject* visual = _attackBehaviour ? _attackBehaviour->WarHeadSceneObject() : nullptr;
  SceneObject* ball = visual && !Path.empty() ? visual->FindChild(Path) : visual;
  _ball = ball;
  _originalY = visual ? visual->GetTransform().Position().y : GetTransform().Position().y;
  const Actor* owner = OwnerActor();
  float partY = 0;
  if (owner) {
    const zarn::engine::Transform* part = owner->GetActorPartByIndex(isEffect ? kHead : kFoot);
    partY = part ? part->Position().y : owner->GetTransform().Position().y;
  }
  const float ballY = ball ? ball->GetTransform().Position().y : _originalY;
  // The height of the visual at which the ball reaches the body part. With the visual at 10, the
  // ball at 4 and the part at 1, the visual must sink by 3, to 7.
  _dropY = _originalY - (ballY - partY);
}

void WarHeadBaseOnSpecialFly::DropDown() {
  _droptime += zarn::engine::Time::FixedDeltaTime();
  const float t = _droptime;
  SceneObject* visual = _attackBehaviour ? _attackBehaviour->WarHeadSceneObject() : nullptr;
  // The height is computed from the total time, so step errors do not add up. With V0 0 and
  // Accelerated -10, one second lowers the visual by 5.
  const float y = _originalY + V0 * t + Accelerated * 0.5f * t * t;
  if (visual) {
    const Vector3 p = visual->GetTransform().Position();
    visual->GetTransform().SetPosition(Vector3(p.x, y, p.z));
  }
  // A drop that never comes down (a template whose fall rises) ends after its bound.
  if (y < _dropY || _droptime >= kMaxDropTime) {
    const SceneObject* ball = _ball.Get();
    DestoryWarHead(ball ? ball->GetTransform().Position() : GetTransform().Position(), false, 0);
    // Lowered only after the ending call, because InstantiateExplosionTemplate passes the
    // explosion on only while this flag is up.
    _isDropDown = false;
  }
}

void WarHeadBaseOnSpecialFly::InstantiateExplosionTemplate(const Vector3& point) {
  if (_isDropDown) WarHead::InstantiateExplosionTemplate(point);
}

}  // namespace ZarnGamePlay
