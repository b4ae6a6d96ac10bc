#pragma once
// The actors' movement services answered by the steering components on each
// actor's object (ActorMovement, Movable and its Arrival behaviour). An actor
// without them is not moved.
#include "battle/actors/ActorServices.h"

namespace AILocomotion {

class ComponentLocomotion final : public ZarnGamePlay::ActorLocomotion {
public:
  void InitData(ZarnGamePlay::Actor& actor) override;
  void Move(ZarnGamePlay::Actor& actor, const zarn::engine::Vector3& point, float speed, std::function<void()> callBack) override;
  void StopArrival(ZarnGamePlay::Actor& actor) override;
  void RemoveCallBack(ZarnGamePlay::Actor& actor) override;
  void SimpleMove(ZarnGamePlay::Actor& actor, const zarn::engine::Vector3& point) override;
  void StopSimpleMove(ZarnGamePlay::Actor& actor) override;
};

}  // namespace AILocomotion
