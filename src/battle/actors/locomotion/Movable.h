#pragma once
// The registry of a unit's steering behaviours by MovableBehaviourID, and
// the simple move of circling: each physics step the unit is placed on the
// given point and turned toward it. Moves and stops under an ID without a
// registered behaviour do nothing.
#include "battle/actors/locomotion/MovableBehaviourID.h"
#include "battle/actors/locomotion/MoveCallBackSlot.h"
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <array>
#include <functional>

namespace zarn::engine {
class Animator;
class SceneObject;
}  // namespace zarn::engine

namespace ZarnGamePlay {
class Actor;
}

namespace AILocomotion {

class MovableBehaviour;

class Movable final : public zarn::engine::Component {
public:
  static constexpr int _maxBehavioursNum = 16;

  // Binds the actor and the avatar's animator and registers the unit's
  // behaviours; after every avatar load.
  void InitData();
  void Move(MovableBehaviourID id, zarn::engine::SceneObject* targetTrans, float speed, std::function<void()> callBackFunc);
  // The callback runs only while `guard`'s object lives (see MoveCallBackSlot).
  void Move(MovableBehaviourID id, zarn::engine::SceneObject* targetTrans, float speed, std::function<void()> callBackFunc,
            MoveCallBackSlot::Guard guard);
  void StopMove(MovableBehaviourID id);
  void SimpleMove(const zarn::engine::Vector3& targetPos);
  void SetAnimatorSpeed(float speed);
  void StopSimpleMove();

  void TurnOn(MovableBehaviourType type) noexcept { _behaviours |= static_cast<int>(type); }
  void TurnOff(MovableBehaviourType type) noexcept { _behaviours &= ~static_cast<int>(type); }
  [[nodiscard]] bool IsTurnedOn(MovableBehaviourType type) const noexcept { return (_behaviours & static_cast<int>(type)) != 0; }
  void TurnOffAll() noexcept { _behaviours = 0; }
  [[nodiscard]] MovableBehaviour* GetBehaviour(MovableBehaviourID id) const noexcept;
  [[nodiscard]] bool IsRunState() const noexcept { return _isRunState; }

private:
  int _behaviours = 0;
  std::array<MovableBehaviour*, _maxBehavioursNum> _movableBehaviours{};
  ZarnGamePlay::Actor* _actor = nullptr;
  zarn::engine::Animator* _animator = nullptr;
  bool _isRunState = false;
  zarn::engine::Quaternion _moveRotation = zarn::engine::Quaternion::Identity();
};

}  // namespace AILocomotion
