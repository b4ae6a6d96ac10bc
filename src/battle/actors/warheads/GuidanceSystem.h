#pragma once
// The flight of a projectile. Each physics step of a running flight it
// measures the distance from the launch position to the target point (the
// target's body part while homing, else the fixed aimed point), derives the
// flight's total time from Speed, asks the curve component for the point at
// the current progress, turns that point into the frame that looks from the
// launch position toward the target and moves the object there, turning it
// along its path. A flight without a curve kind, or with no positive speed,
// jumps to its target point in one step. The flight never ends by itself:
// the warhead kinds start, restart and reset it. Main thread only.
#include "battle/actors/warheads/WarHeadTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace OvixAI {
class BallisticCurve;
}

namespace ZarnGamePlay {

class Actor;

class GuidanceSystem : public zarn::engine::Component {
public:
  static constexpr int kDefaultShowPosition = 5;  // Actor::Locators::Body

  float Speed = 5;
  bool Rotate = true;
  // Homing: aim at the target's body part; else at OldTargetPostion.
  bool IsGuidance = true;
  zarn::engine::Vector3 OldTargetPostion;
  BallisticCurveType BallisticType = BallisticCurveType::None;

  // Starts a flight at `target`'s body part `showPosition`, from the launch
  // node, or without one from the projectile's own position.
  void Launch(const zarn::engine::Transform* launchTrans, Actor* target, int showPosition);
  // Stops the flight and resets the curve.
  void ResetData();
  void SetLaunchPosition(const zarn::engine::Vector3& position) noexcept { _launchPosition = position; }
  [[nodiscard]] zarn::engine::Vector3 GetTargetPosition() const;
  void UpdateTotalCruiseTime();
  void UpdateTotalCruiseTime(const zarn::engine::Vector3& target);

  [[nodiscard]] bool IsLaunched() const noexcept { return _isLaunched; }
  [[nodiscard]] float CruiseTime() const noexcept { return _cruiseTime; }
  [[nodiscard]] float TotalCruiseTime() const noexcept { return _totalCruiseTime; }
  [[nodiscard]] const zarn::engine::Vector3& LaunchPosition() const noexcept { return _launchPosition; }
  [[nodiscard]] OvixAI::BallisticCurve* Curve() const noexcept { return _curve; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnPhysicsStep() override;

private:
  bool _isLaunched = false;
  zarn::engine::Vector3 _launchPosition;
  float _cruiseTime = 0;
  float _totalCruiseTime = 1;
  OvixAI::BallisticCurve* _curve = nullptr;
  // The look rotation of the last step's line from the launch to the target.
  zarn::engine::Vector3 _frameAlong;
  zarn::engine::Quaternion _frame;
  bool _frameValid = false;
  int _showPosition = kDefaultShowPosition;
  zarn::engine::Handle<Actor> _attackTarget;
};

}  // namespace ZarnGamePlay
