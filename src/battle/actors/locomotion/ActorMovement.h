#pragma once
// The one mover that displaces a battle unit: through the unit's character
// controller, toward a fixed point or a moving scene object, at a given
// speed, turning smoothly toward its destination (or an object to face),
// pushed down while it walks and falling while it is off the ground. A move
// ends at arrival or at StopMove; its callback stays stored until the next
// move or RemoveCallBack replaces it, so every StopMove(true) runs it again.
// In PVP and RPVP the walk animation lasts at least 0.2 s per move.
//
// A unit whose character may not move never walks: it stays where it is
// (falling until grounded), ignores StopMove and never arrives, so its
// callback never runs; the battle flow does not wait for such units. A move
// at speed 0 or less on a unit that may walk ends at once where the unit
// stands, with its callback, instead of never arriving.
// Main thread only; callbacks run synchronously inside Move, the physics step
// or StopMove.
#include "battle/actors/locomotion/MoveCallBackSlot.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <functional>

namespace zarn::engine {
class Animator;
class CharacterController;
class SceneObject;
}  // namespace zarn::engine

namespace ZarnGamePlay {
class Actor;
}

namespace AILocomotion {

class ActorMovement : public zarn::engine::Component {
public:
  using CallBack = std::function<void()>;
  using Guard = MoveCallBackSlot::Guard;
  // The walking speed of the game's units (read by the developer tools).
  static constexpr float Normal_Speed = 5.5f;
  // The developer tools' movement speed (their speed buttons change it).
  static inline float DebugSpeed = 5.5f;

  // Binds the actor, the avatar's animator and whether the character may
  // move; after every avatar load, before any move.
  void InitData();
  // A move toward a moving scene object, or toward a fixed point; the unit
  // faces `towardsTarget` when given, else its destination.
  void Move(zarn::engine::SceneObject* targetTrans, float speed, CallBack callBackFunc, zarn::engine::SceneObject* towardsTarget);
  // The callback runs only while `guard`'s object lives (see MoveCallBackSlot).
  void Move(zarn::engine::SceneObject* targetTrans, float speed, CallBack callBackFunc, Guard guard,
            zarn::engine::SceneObject* towardsTarget);
  void Move(const zarn::engine::Vector3& targetPosition, float speed, CallBack callBackFunc,
            zarn::engine::SceneObject* towardsTarget);
  // Ends the move; the stored callback runs when `isNeedCallBack`. Nothing
  // for a character that may not move.
  void StopMove(bool isNeedCallBack);
  void RemoveCallBack() { _moveCallBack.Set(nullptr); }

  [[nodiscard]] bool IsMoving() const noexcept { return _isMoving; }
  [[nodiscard]] bool CanMove() const noexcept { return _canMove; }
  [[nodiscard]] float MoveSpeed() const noexcept { return _moveSpeed; }
  [[nodiscard]] float LeftDistance() const noexcept { return _leftDistance; }
  [[nodiscard]] const zarn::engine::Vector3& MoveDirection() const noexcept { return _moveDirection; }
  // The current destination (the moving object's position when set).
  [[nodiscard]] zarn::engine::Vector3 Destination() const;

protected:
  void OnCreated() override;
  void OnPhysicsStep() override;

private:
  void StartMove(float speed, CallBack callBackFunc, Guard guard, zarn::engine::SceneObject* towardsTarget);
  void MovementManagement();
  void Rotating(const zarn::engine::Vector3& destination);
  void RunCallBack();
  [[nodiscard]] bool DelaysStop() const;

  // What every physics step reads comes first, next to the component's own
  // fields, so that a unit standing still touches one or two cache lines.
  ZarnGamePlay::Actor* _actor = nullptr;
  zarn::engine::CharacterController* _controller = nullptr;
  float _fixedDeltaTime = 0;
  bool _canMove = false;
  bool _isMoving = false;
  bool _isRefreshing = false;
  float _moveTimer = 0;
  float _moveInterval = 0.2f;
  float _gravity = 10;
  zarn::engine::Vector3 _moveDirection;
  zarn::engine::Animator* _animator = nullptr;
  float _moveSpeed = 4;
  float _turnSmoothing = 10;
  float _leftDistance = 0;
  zarn::engine::Quaternion _rotation = zarn::engine::Quaternion::Identity();
  zarn::engine::Handle<zarn::engine::SceneObject> _targetTrans;
  zarn::engine::Vector3 _targetPosition;
  zarn::engine::Handle<zarn::engine::SceneObject> _towardsTarget;
  MoveCallBackSlot _moveCallBack;
};

}  // namespace AILocomotion
