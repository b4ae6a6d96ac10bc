#pragma once
// The distance warhead: after DelayTime (facing its target meanwhile when
// FollowTargetBeforeLanuch) it flies straight, without homing, for
// MoveDistance, sending the common effect every 0.1 s of flight; a blockable
// one ends at its first effect that finds targets. In server-driven battles
// the server may change its target, or end it with an empty target list.
#include "battle/actors/warheads/WarHead.h"

namespace ZarnGamePlay {

class WarHeadBaseOnDistance : public WarHead {
public:
  static constexpr float kEffectInterval = 0.1f;

  void Launch() override;
  void DoGSLaunchJob() override;
  void DestoryObj() override;
  void ChangeBulletTarget(const std::vector<int>& actorIds) override;
  [[nodiscard]] bool IsFlying() const noexcept { return _isLaunched; }
  [[nodiscard]] float TotalTime() const noexcept { return _totalTime; }

protected:
  void OnFrame() override;

private:
  void SendCurrentSkillEffect();
  void CheckDestoryState();
  void CalculateOldPostion();
  void FaceTarget();

  bool _isLaunched = false;
  float _timer = 0;
  float _interval = kEffectInterval;
  float _moveTime = 0;
  float _totalTime = 0;
};

}  // namespace ZarnGamePlay
