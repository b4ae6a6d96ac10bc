#pragma once
// A skill's icon that rises and turns over an actor (FloatingOnActor), flies
// to the icon slot of a boss cast bar (FloatingToProgressBar) or pops and
// spreads on an actor (SpreadOnActor), then goes back to the pool. Its parts
// are the children "SkillIcon" (texture) and "SkillBorder" (sprite) and the
// object's own widget. The per-frame work runs on game time while a display
// of the first two kinds is under way.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

namespace zarn::ui {
class UISprite;
class UITexture;
class UIWidget;
}  // namespace zarn::ui

namespace ZarnGameUI {

enum class SkillIconFloatingType : int { None = 0, FloatingOnActor = 1, FloatingToProgressBar = 2, SpreadOnActor = 3 };

// The boss cast bar an icon flies to: the object of its icon slot and the
// bar's widget, revealed when the icon arrives.
struct SkillIconTarget {
  zarn::engine::Handle<zarn::engine::SceneObject> SkillIconContainer;
  zarn::engine::Handle<zarn::ui::UIWidget> Widget;
};

class SkillIconFloating : public zarn::engine::Component {
public:
  static constexpr const char* kTemplatePath = "ZarnTemplates/UI/BattleUI/skill_icon_show";
  static constexpr const char* kTrailEffect = "ZarnTemplates/UI/ParticleFX/tail_particleFX";
  static constexpr const char* kSpreadEffect = "ZarnTemplates/UI/ParticleFX/skill_icon_spread";

  void ConfigDisplayInfo(int skillId, const zarn::engine::Vector3& startPos, SkillIconTarget progressBar,
                         SkillIconFloatingType type);
  void ConfigDisplayInfo(int skillId, const zarn::engine::Vector3& startPos, SkillIconFloatingType type) {
    ConfigDisplayInfo(skillId, startPos, {}, type);
  }

  [[nodiscard]] bool IsDisplaying() const noexcept { return _isDisplaying; }

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  void StartDisplay();
  zarn::engine::Routine SpreadRoutine();
  void Finish();

  zarn::engine::Handle<zarn::ui::UITexture> _skillIcon;
  zarn::engine::Handle<zarn::ui::UISprite> _skillBorder;
  zarn::engine::Handle<zarn::ui::UIWidget> _widget;
  bool _isDisplaying = false;
  zarn::engine::Vector3 _startPos;
  zarn::engine::Vector3 _startPosInScreen;
  zarn::engine::Vector3 _endPosInScreen;
  float _smooth1 = 5;
  float _smooth2 = 7;
  float _displayTimer = 0;
  float _displayDuration = 0.6f;
  SkillIconTarget _progressBar;
  SkillIconFloatingType _curFloatingType = SkillIconFloatingType::None;
};

}  // namespace ZarnGameUI
