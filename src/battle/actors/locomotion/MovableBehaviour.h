#pragma once
// A steering behaviour of a unit, registered on its Movable under its
// BehaviourID, and Arrival: walk to a scene object and stop there. Both move
// through the unit's ActorMovement; stopping one runs the stored arrival
// callback of the last move.
#include "battle/actors/locomotion/MovableBehaviourID.h"
#include "battle/actors/locomotion/MoveCallBackSlot.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <utility>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {
class Actor;
}

namespace AILocomotion {

class ActorMovement;

class MovableBehaviour : public zarn::engine::Component {
public:
  using CallBack = std::function<void()>;
  using Guard = MoveCallBackSlot::Guard;
  [[nodiscard]] MovableBehaviourID BehaviourID() const noexcept { return _behaviourID; }
  // Unused by the battle; the zero vector.
  [[nodiscard]] virtual zarn::engine::Vector3 Force() { return {}; }
  void MoveToTarget(zarn::engine::SceneObject* targetTrans, float speed, CallBack callBackFunc) {
    MoveToTarget(targetTrans, speed, std::move(callBackFunc), Guard());
  }
  // The callback runs only while `guard`'s object lives (see MoveCallBackSlot).
  virtual void MoveToTarget(zarn::engine::SceneObject* targetTrans, float speed, CallBack callBackFunc, Guard guard);
  virtual void StopMove();

protected:
  void OnCreated() override;

  MovableBehaviourID _behaviourID = MovableBehaviourID::None;
  ZarnGamePlay::Actor* _actor = nullptr;
  ActorMovement* _movement = nullptr;
};

class Arrival : public MovableBehaviour {
protected:
  void OnCreated() override;
};

}  // namespace AILocomotion
