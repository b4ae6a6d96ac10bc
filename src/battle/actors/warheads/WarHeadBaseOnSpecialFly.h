#pragma once
// The swing: an object on the caster whose swing angle runs from MinAngle to
// MaxAngle at AngleSpeed and starts over. When the caster's skill is stopped
// the swing freezes; inside the effect window the effect is sent and the
// ball drops to the caster's head height, otherwise to its foot height; an
// explosion marks the landing. A drop ends at the latest after kMaxDropTime,
// and the life routine keeps running until the drop has ended.
#include "battle/actors/warheads/WarHead.h"

#include <string>

namespace zarn::engine {
class Animator;
}

namespace ZarnGamePlay {

class WarHeadBaseOnSpecialFly : public WarHead {
public:
  static constexpr float kMaxDropTime = 3;
  static constexpr int kHead = 4;  // Actor::Locators::Head
  static constexpr int kFoot = 6;  // Actor::Locators::Foot

  float EffectMinAngle = 0;
  float EffectMaxAngle = 0;
  float AngleSpeed = 0;
  float MinAngle = 0;
  float MaxAngle = 360;
  bool IsNeedDrop = false;
  float V0 = 5;
  float Accelerated = 10;
  std::string Path;

  void Launch() override;
  void DoGSLaunchJob() override;
  void InstantiateExplosionTemplate(const zarn::engine::Vector3& point) override;
  void OnStopSkillAttack(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  [[nodiscard]] float CurrentAngle() const noexcept { return _currentAngle; }
  [[nodiscard]] bool IsDropping() const noexcept { return _isDropDown; }

protected:
  void OnPhysicsStep() override;

private:
  void StartDropDown(bool isEffect);
  void DropDown();
  zarn::engine::Routine TimeToDestroyWarHead();

  zarn::engine::Handle<zarn::engine::SceneObject> _ball;
  float _currentAngle = 0;
  bool _isDropDown = false;
  float _droptime = 0;
  float _dropY = 0;
  float _originalY = 0;
  zarn::engine::Handle<zarn::engine::Animator> _animator;
  bool _isLaunching = false;
  bool _isInterrupted = false;
};

}  // namespace ZarnGamePlay
