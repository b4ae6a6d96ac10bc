#pragma once
// The link warheads tie the caster to its target for a time and do not fly.
// The link is itself the beam: each frame it stands on the launch point,
// looks at the target's body part and is stretched to the distance (the
// beam template is one unit long along its forward axis); its effect goes
// out at launch, or in pulses. The link passage sits on the target and draws
// the line components of its visual from the caster to it, sending the
// effect every 0.1 s. Either ends when one end dies. Both put the explosion
// template on the target as a hit mark that follows it and go back without
// an explosion; every end path returns the mark and clears the lines.
#include "battle/actors/warheads/WarHead.h"

#include <vector>

namespace zarn::engine {
class LineDrawer;
}

namespace ZarnGamePlay {

class WarHeadBaseOnLink : public WarHead {
public:
  void Launch() override;
  void DoGSLaunchJob() override {}
  void InstantiateExplosionTemplate(const zarn::engine::Vector3& point) override {}
  void OnStopSkillAttack(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  [[nodiscard]] zarn::engine::SceneObject* HitMark() const { return _explosion.Get(); }
  [[nodiscard]] float Length() const noexcept { return _warHeadLength; }

protected:
  void OnFrame() override;
  void ReturnSpawned() override;

private:
  void RefreshWarHeadLinkLength();
  void DestroyCurrentWarHead();
  zarn::engine::Routine TimeToDestroyWarHead(float seconds);

  bool _isLaunching = false;
  float _warHeadLength = 0;
  zarn::engine::Handle<zarn::engine::SceneObject> _explosion;
};

class WarHeadBaseOnLinkPassage : public WarHead {
public:
  static constexpr float kEffectInterval = 0.1f;

  void Launch() override;
  void DoGSLaunchJob() override;
  void InstantiateExplosionTemplate(const zarn::engine::Vector3& point) override {}
  void InitData() { _isLaunching = true; }
  [[nodiscard]] zarn::engine::SceneObject* HitMark() const { return _explosion.Get(); }

protected:
  void OnFrame() override;
  void ReturnSpawned() override;

private:
  void RefreshWarheadPosition();
  void SendCurrentSkillEffect();
  // The line components of the current visual object (looked up again when the visual changes).
  const std::vector<zarn::engine::LineDrawer*>& GetLineRenderer();
  zarn::engine::Routine TimeToDestroyWarHead();

  bool _isLaunching = false;
  float _timer = 0;
  float _interval = kEffectInterval;
  std::vector<zarn::engine::LineDrawer*> _lineRenders;
  zarn::engine::Handle<zarn::engine::SceneObject> _linesOf;
  zarn::engine::Handle<zarn::engine::SceneObject> _explosion;
};

}  // namespace ZarnGamePlay
