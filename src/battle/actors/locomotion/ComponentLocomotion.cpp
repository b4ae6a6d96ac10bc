/*
 * Forwards each actor request to the component that handles it: walks with a callback go to
 * ActorMovement, simple moves and the arrival behaviour to Movable. The components are looked up
 * on every call, so nothing is kept per actor.
 */
#include "battle/actors/locomotion/ComponentLocomotion.h"

#include "battle/actors/Actor.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/actors/locomotion/Movable.h"

namespace AILocomotion {

using ZarnGamePlay::Actor;

void ComponentLocomotion::InitData(Actor& actor) {
  if (auto* movement = actor.GetComponent<ActorMovement>()) movement->InitData();
  if (auto* movable = actor.GetComponent<Movable>()) movable->InitData();
}

// Without an ActorMovement the callback is dropped and never runs. No object to face is passed, so
// the unit looks toward its point.
void ComponentLocomotion::Move(Actor& actor, const zarn::engine::Vector3& point, float speed, std::function<void()> callBack) {
  if (auto* movement = actor.GetComponent<ActorMovement>()) movement->Move(point, speed, std::move(callBack), nullptr);
}

void ComponentLocomotion::StopArrival(Actor& actor) {
  if (auto* movable = actor.GetComponent<Movable>()) movable->StopMove(MovableBehaviourID::Arrival);
}

void ComponentLocomotion::RemoveCallBack(Actor& actor) {
  if (auto* movement = actor.GetComponent<ActorMovement>()) movement->RemoveCallBack();
}

void ComponentLocomotion::SimpleMove(Actor& actor, const zarn::engine::Vector3& point) {
  if (auto* movable = actor.GetComponent<Movable>()) movable->SimpleMove(point);
}

void ComponentLocomotion::StopSimpleMove(Actor& actor) {
  if (auto* movable = actor.GetComponent<Movable>()) movable->StopSimpleMove();
}

}  // namespace AILocomotion
