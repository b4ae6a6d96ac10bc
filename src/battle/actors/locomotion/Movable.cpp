/*
 * Routes move and stop requests to the behaviour registered under an ID, and places the unit
 * directly for the simple move. InitData fills the table by walking the unit's components; until
 * it has run, requests find no behaviour and have no effect. The run flag ties the two ways of
 * moving together: SimpleMove raises it once per run, and both stops clear it.
 */
#include "battle/actors/locomotion/Movable.h"

#include "battle/actors/Actor.h"
#include "battle/actors/locomotion/MovableBehaviour.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace AILocomotion {

ZARN_COMPONENT(Movable);

using zarn::engine::Quaternion;
using zarn::engine::Vector3;

void Movable::InitData() {
  _behaviours = 0;
  _actor = GetComponent<ZarnGamePlay::Actor>();
  _animator = _actor ? _actor->ActorAnimator() : nullptr;
  _movableBehaviours.fill(nullptr);
  // Walked in place: a unit takes its data at each fight's start.
  for (const auto& component : Object().Components()) {
    auto* behaviour = dynamic_cast<MovableBehaviour*>(component.get());
    if (!behaviour) continue;
    const int index = static_cast<int>(behaviour->BehaviourID());
    // None is -1 and fails the range test, so a behaviour without an ID is not registered. If two
    // share an ID, the later component wins.
    if (index >= 0 && index < _maxBehavioursNum) _movableBehaviours[static_cast<std::size_t>(index)] = behaviour;
  }
}

MovableBehaviour* Movable::GetBehaviour(MovableBehaviourID id) const noexcept {
  const int index = static_cast<int>(id);
  return index >= 0 && index < _maxBehavioursNum ? _movableBehaviours[static_cast<std::size_t>(index)] : nullptr;
}

void Movable::Move(MovableBehaviourID id, zarn::engine::SceneObject* targetTrans, float speed, std::function<void()> callBackFunc) {
  Move(id, targetTrans, speed, std::move(callBackFunc), MoveCallBackSlot::Guard());
}

void Movable::Move(MovableBehaviourID id, zarn::engine::SceneObject* targetTrans, float speed, std::function<void()> callBackFunc,
                   MoveCallBackSlot::Guard guard) {
  if (MovableBehaviour* behaviour = GetBehaviour(id)) behaviour->MoveToTarget(targetTrans, speed, std::move(callBackFunc), std::move(guard));
}

void Movable::StopMove(MovableBehaviourID id) {
  // Cleared even when the ID has no behaviour, so the next SimpleMove sets the animator's speed
  // again.
  _isRunState = false;
  if (MovableBehaviour* behaviour = GetBehaviour(id)) behaviour->StopMove();
}

void Movable::SimpleMove(const Vector3& targetPos) {
  zarn::engine::Transform& t = GetTransform();
  // Taken before the unit is placed: afterwards both points would be equal and give no direction.
  _moveRotation = ZarnAux::CtrlUtilities::LookRotationForXZ(targetPos, t.Position());
  if (!_isRunState) {
    SetAnimatorSpeed(1);
    _isRunState = true;
  }
  t.SetPosition(targetPos);
  // With a physics step of 0.02 s the factor is 0.2, a fifth of the remaining turn per step.
  t.SetRotation(Quaternion::Lerp(t.Rotation(), _moveRotation, zarn::engine::Time::FixedDeltaTime() * 10.0f));
}

void Movable::SetAnimatorSpeed(float speed) {
  if (_animator) _animator->SetFloat("Speed", speed);
}

void Movable::StopSimpleMove() {
  _isRunState = false;
  SetAnimatorSpeed(0);
}

}  // namespace AILocomotion
