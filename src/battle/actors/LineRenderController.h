#pragma once
// The aiming line (ant line) from a caster to a target it locked for a skill,
// with a marker circle under the target. The line template comes from the
// pool at the caster's foot; Init binds it. Each frame the line runs from the
// caster to one unit short of the target; after the duration (at least 1 s),
// or at once when the caster's skill stops, the line is emptied and the
// template and its circle go back to the pool.
#include "platform/engine/Component.h"

#include <any>
#include <vector>

namespace zarn::engine {
class LineDrawer;
}

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class Actor;

class LineRenderController : public zarn::engine::Component {
public:
  static constexpr float MIN_DURATION = 1.0f;
  static constexpr float END_OFFSET = 1.0f;
  static constexpr const char* kGreenCircle = "ZarnTemplates/Auxiliary/ant_circle_green";
  static constexpr const char* kRedCircle = "ZarnTemplates/Auxiliary/ant_circle_red";

  void Init(Actor& attacker, Actor& targetActor, float duration, int targetSide);
  void OnStopSkillAttack(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  [[nodiscard]] bool IsLaunching() const noexcept { return _isLaunching; }
  [[nodiscard]] float Duration() const noexcept { return _duration; }
  [[nodiscard]] zarn::engine::SceneObject* AntCircle() const noexcept { return _antCircle.Get(); }

protected:
  void OnFirstFrame() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  void FindLineRenders();
  void GenerateAntCircle();
  void RefreshLineRenderState();
  void ResetLineRenderState();
  void DoDestroyJob();
  zarn::engine::Routine DestroyLineRender();

  zarn::engine::Handle<Actor> _attacker;
  zarn::engine::Handle<Actor> _targetActor;
  float _duration = 0;
  int _targetSide = 0;
  bool _isLaunching = false;
  bool _found = false;
  bool _listening = false;
  std::vector<zarn::engine::LineDrawer*> _lineRenders;
  zarn::engine::Handle<zarn::engine::SceneObject> _antCircle;
  // Raised by each Init and destroy job: a circle that arrives for an earlier
  // line goes straight back to the pool.
  unsigned _generation = 0;
};

}  // namespace ZarnGamePlay
