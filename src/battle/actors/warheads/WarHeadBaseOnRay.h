#pragma once
// The ray: a straight beam of Width x Length from the caster along the
// warhead's facing for a channelled skill. Ten times a second it finds the
// nearest actor inside the beam, shortens the drawn beam to that actor's
// distance and sends it the common effect. Buffs may turn the beam (a steady
// turning speed, or a commanded turn by an angle over a time); the caster
// turns with it. The hit mark on the locked target goes back at the end.
#include "battle/actors/warheads/WarHead.h"
#include "platform/engine/Quaternion.h"

#include <vector>

namespace ZarnGamePlay {

using ActorList = std::vector<Actor*>;

class WarHeadBaseOnRay : public WarHead {
public:
  static constexpr float kRefreshInterval = 0.1f;

  float Width = 0;
  float Length = 0;
  zarn::engine::Quaternion InitialRotation = zarn::engine::Quaternion::Identity();

  void Launch() override;
  void DoGSLaunchJob() override { InitData(); }
  void ChangeBulletTarget(const std::vector<int>& actorIds) override;
  void OnStopSkillAttack(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  void RotateBulletBaseAngle(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  // The end of the drawn beam at the last refresh.
  [[nodiscard]] const zarn::engine::Vector3& BeamEnd() const noexcept { return _beamEnd; }

protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;
  void ReturnSpawned() override;

private:
  void InitData();
  void RefreshWarheadPosition();
  void RefreshLineEffect(Actor* target);
  void TurnYaw(float degrees);
  zarn::engine::Routine TimeToDestroyWarHead();

  zarn::engine::Handle<zarn::engine::SceneObject> _explosion;
  bool _isLaunching = false;
  float _refreshTimer = 0;
  float _checkTargetStateTimer = kRefreshInterval;
  ActorList _lockedTargets;
  bool _isRotationBaseAngle = false;
  float _rotationBaseAngleSpeed = 0;
  float _rotationAngle = 0;
  zarn::engine::Handle<Actor> _serverTarget;
  zarn::engine::Vector3 _beamEnd;
};

}  // namespace ZarnGamePlay
