/*
 * Hands a behaviour's moves and stops to the ActorMovement on the same object, and does nothing
 * where there is none.
 */
#include "battle/actors/locomotion/MovableBehaviour.h"

#include "battle/actors/Actor.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "platform/engine/ComponentRegistry.h"

namespace AILocomotion {

ZARN_COMPONENT(Arrival);

void MovableBehaviour::OnCreated() {
  _actor = GetComponent<ZarnGamePlay::Actor>();
  _movement = GetComponent<ActorMovement>();
}

void MovableBehaviour::MoveToTarget(zarn::engine::SceneObject* targetTrans, float speed, CallBack callBackFunc, Guard guard) {
  if (_movement) _movement->Move(targetTrans, speed, std::move(callBackFunc), std::move(guard), nullptr);
}

void MovableBehaviour::StopMove() {
  if (_movement) _movement->StopMove(true);
}

void Arrival::OnCreated() {
  MovableBehaviour::OnCreated();
  // Movable::InitData files the behaviour under this ID; left at None it would not be registered.
  _behaviourID = MovableBehaviourID::Arrival;
}

}  // namespace AILocomotion
