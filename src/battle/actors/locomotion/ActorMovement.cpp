/*
 * Turns a requested move into one displacement per physics step. The Move overloads set the
 * destination and hand over to StartMove, which stores the callback and takes the first step at
 * once; OnPhysicsStep then repeats MovementManagement until the unit arrives and StopMove runs the
 * callback. InitData must come first, since without an actor a move is only recorded. A callback
 * may start a new move from inside StopMove, so code that calls StopMove(true) touches no move
 * state afterwards.
 */
#include "battle/actors/locomotion/ActorMovement.h"

#include "battle/actors/Actor.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace AILocomotion {

ZARN_COMPONENT(ActorMovement);

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnAux::CtrlUtilities;
using ZarnGamePlay::Actor;
using ZarnGamePlay::BattleSide;

namespace {
constexpr int kPVP = 3;
constexpr int kRPVP = 4;
}  // namespace

void ActorMovement::OnCreated() { _controller = GetComponent<zarn::engine::CharacterController>(); }

// A missing actor, hero or character item leaves _canMove false, so such a unit counts as one that
// may not walk.
void ActorMovement::InitData() {
  _actor = GetComponent<Actor>();
  _animator = _actor ? _actor->ActorAnimator() : nullptr;
  const ZarnGamePlay::Hero* hero = _actor ? _actor->GetHero().get() : nullptr;
  _canMove = hero && hero->CharacterItem.IsBuilt() && hero->CharacterItem->CanMove;
}

Vector3 ActorMovement::Destination() const {
  if (const SceneObject* target = _targetTrans.Get()) return target->GetTransform().Position();
  return _targetPosition;
}

void ActorMovement::Move(SceneObject* targetTrans, float speed, CallBack callBackFunc, SceneObject* towardsTarget) {
  Move(targetTrans, speed, std::move(callBackFunc), Guard(), towardsTarget);
}

void ActorMovement::Move(SceneObject* targetTrans, float speed, CallBack callBackFunc, Guard guard,
                         SceneObject* towardsTarget) {
  _targetTrans = targetTrans;
  StartMove(speed, std::move(callBackFunc), std::move(guard), towardsTarget);
}

void ActorMovement::Move(const Vector3& targetPosition, float speed, CallBack callBackFunc, SceneObject* towardsTarget) {
  // Destination prefers the moving object, so it has to be cleared for the fixed point to count.
  _targetTrans = nullptr;
  _targetPosition = targetPosition;
  StartMove(speed, std::move(callBackFunc), Guard(), towardsTarget);
}

void ActorMovement::StartMove(float speed, CallBack callBackFunc, Guard guard, SceneObject* towardsTarget) {
  // The callback is stored before the first step because that step can already arrive and run it,
  // when the destination lies within one step.
  _moveCallBack.Set(std::move(callBackFunc), std::move(guard));
  _moveSpeed = speed;
  _towardsTarget = towardsTarget;
  _moveTimer = 0;
  _isMoving = true;
  _isRefreshing = false;
  if (!_actor) return;
  // A walk at no speed would never arrive (or walk away): it ends where the
  // unit stands.
  if (_canMove && _moveSpeed <= 0) {
    StopMove(true);
    return;
  }
  _fixedDeltaTime = zarn::engine::Time::FixedDeltaTime();
  MovementManagement();
}

void ActorMovement::RunCallBack() { _moveCallBack.Run(*this); }

bool ActorMovement::DelaysStop() const {
  const int type = Actor::Services().Battle->CurrentBattleType();
  return type == kPVP || type == kRPVP;
}

void ActorMovement::StopMove(bool isNeedCallBack) {
  if (!_canMove) return;
  _isMoving = false;
  _isRefreshing = true;
  // All state is settled before the callback runs, so a move started by the callback is not
  // overwritten here.
  _moveDirection = Vector3();
  if (!DelaysStop()) {
    if (_animator) _animator->SetFloat("Speed", 0);
  }
  if (isNeedCallBack) RunCallBack();
}

void ActorMovement::OnPhysicsStep() {
  if (!_actor) return;
  _fixedDeltaTime = zarn::engine::Time::FixedDeltaTime();
  MovementManagement();
  // _moveTimer counts from the start of the move, not from the stop: a walk of 0.1 s keeps its
  // animation for about another 0.1 s, while one longer than 0.2 s drops it in the next check.
  if (_isRefreshing && DelaysStop()) {
    _moveTimer += _fixedDeltaTime;
    if (_moveTimer >= _moveInterval) {
      if (_animator) _animator->SetFloat("Speed", 0);
      _isRefreshing = false;
    }
  }
}

void ActorMovement::MovementManagement() {
  // A walking unit takes the inner branch and returns; an idle one, or one with a move it may not
  // walk, goes on to the fall below. Idle player units leave before the fall.
  if (_canMove || !_isMoving) {
    if (_isMoving) {
      zarn::engine::Transform& t = GetTransform();
      const Vector3 d = Destination();
      Rotating(d);
      if (_animator) _animator->SetFloat("Speed", 1);
      _moveTimer += _fixedDeltaTime;
      const Vector3 p = t.Position();
      Vector3 flat(d.x - p.x, 0, d.z - p.z);
      _moveDirection = flat.Magnitude() > 0 ? flat.Normalized() * _moveSpeed : Vector3();
      _leftDistance = CtrlUtilities::DistanceForXZ(p, d);
      // The last stretch is closed by placing the unit on the spot, so it can't overshoot and
      // swing back. At speed 5.5 and a step of 0.02 s this happens within 0.11 units; the height
      // stays as it was.
      if (_leftDistance <= _moveSpeed * _fixedDeltaTime) {
        t.SetPosition(Vector3(d.x, p.y, d.z));
        StopMove(true);
        return;
      }
      // Walking resets the downward speed to 5 each step, whereas the fall below adds 10 to it on
      // every step.
      _moveDirection.y = -_gravity * 0.5f;
      if (_controller) _controller->Move(_moveDirection * _fixedDeltaTime);
      else t.SetPosition(p + _moveDirection * _fixedDeltaTime);
      if (CtrlUtilities::DistanceForXZ(t.Position(), d) == 0) StopMove(true);
      return;
    }
    if (_actor->Side == BattleSide::Player) return;
  }
  // Not moving (or a move of a unit that may not walk): it falls until grounded.
  if (!_controller || _controller->IsGrounded()) return;
  _moveDirection.y -= _gravity;
  _controller->Move(_moveDirection * _fixedDeltaTime);
}

void ActorMovement::Rotating(const Vector3& destination) {
  zarn::engine::Transform& t = GetTransform();
  const Vector3 p = t.Position();
  Quaternion aim;
  if (const SceneObject* towards = _towardsTarget.Get()) {
    const Vector3 to = towards->GetTransform().Position() - p;
    if (to.Magnitude() <= 0) return;
    aim = Quaternion::LookRotation(to);
  } else {
    if (destination == p) return;
    aim = Quaternion::LookRotation(destination - p);
    if (aim.y == 0) return;
  }
  // Only the turn about the vertical axis is kept, so a target higher or lower doesn't tilt the
  // unit; the shortened quaternion must then be normalised. With smoothing 10 and a step of 0.02
  // s, each step covers a fifth of the remaining turn.
  aim.x = 0;
  aim.z = 0;
  _rotation = aim.Normalized();
  t.SetRotation(Quaternion::Lerp(t.Rotation(), _rotation, _turnSmoothing * _fixedDeltaTime));
}

}  // namespace AILocomotion
