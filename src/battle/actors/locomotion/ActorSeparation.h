#pragma once
// Spreads crowded melee neighbours around their common target during attack
// pauses: every interval it sums the overlaps with the unit's own side
// (signed by the side of the line through the target each neighbour stands
// on) and, when the sum is above 0.1 either way, slides the unit along a
// circle around the target, by at most the angle its own radius subtends and
// faster the more it overlaps (up to 5.5 units per second). Enemy melee units
// separate only while the enemy team holds at most ENEMY_LIMIT_COUNT units.
#include "battle/actors/ActorServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace zarn::engine {
class SceneObject;
}

namespace AILocomotion {

class ActorMovement;

class ActorSeparation : public zarn::engine::Component {
public:
  static constexpr int ENEMY_LIMIT_COUNT = 5;
  // The sign of a neighbour exactly in line with the target (always -1).
  static constexpr float ForceRandomFlag = 1;

  // Template values: seconds between two recomputations (0: every physics
  // step) and the radius kept free around the target.
  float Interval = 0.1f;
  float TargetRadius = 0.5f;

  // Starts separating around the actor's default target (which must exist).
  void EnableSeperation();
  void DisableSeperation() noexcept { SetChecking(false); }
  [[nodiscard]] bool CheckSeperationState() const;
  void FindNeighbors();
  // One recomputation and the move it starts.
  void CalculateRecieveForce();
  [[nodiscard]] float GetRandomForceFlag() noexcept;

  [[nodiscard]] bool IsChecking() const noexcept { return _canCheck; }
  [[nodiscard]] float TotalForce() const noexcept { return _totalForce; }
  [[nodiscard]] float RotateRadius() const noexcept { return _rotateRadius; }
  [[nodiscard]] const zarn::engine::Vector3& DestinationPos() const noexcept { return _destinationPos; }

protected:
  void OnFirstFrame() override;
  void OnPhysicsStep() override;

private:
  void Bind();
  // A separation that does not check leaves the walk of physics steps, whose
  // step would do nothing, until it checks again.
  void SetChecking(bool checking) noexcept;

  // The two fields every physics step reads sit next to the template values.
  float _intervalTimer = 1;
  bool _canCheck = false;
  ZarnGamePlay::Actor* _actor = nullptr;
  ActorMovement* _moveMent = nullptr;
  float _radius = 0;
  float _attackDis = 0;
  float _rotateRadius = 0;
  // The target search's shared result list: it changes whenever that list is refilled.
  const ZarnGamePlay::ActorList* _collisionTargets = nullptr;
  zarn::engine::Vector3 _destinationPos;
  float _totalForce = 0;
  float _angle = 0;
  float _flag = 1;
  zarn::engine::Handle<zarn::engine::SceneObject> _attackTarget;
  float _betweenSpace = 0.1f;
};

}  // namespace AILocomotion
