#pragma once
// The boss's cast bar: while the boss sings a skill the bar fills, while it
// channels it drains (over the guide duration, plus the time to the first hit
// for a skill without a sing), with the skill's name and icon, a count-down
// of the phase in hundredths, and, for skills that take several interrupting
// hits, one segment per hit that each hit takes away. A boss skill with an
// operation hint names it and asks the skill buttons that counter it to draw
// attention (SKILLBUTTON_OPERATE_HINT, true at the start, false at the end).
// An interruption freezes the bar, shows the interrupted look and hides it
// 0.5 s later; a new cast in that time cancels the hide.
//
// The battle panel holds two of them (plain, and with the operation hint) and
// shows them by alpha. While the client battle plays a story the bar stands
// still. While active it listens to SKILL_IS_INTERRUPTING,
// SKILL_ADD_INTERRUPT_COUNT and PLAY_AGAIN for its actor.
//
// Fields (paths below the object): "Widget", "ProgressBar", "NameLabel",
// "SkillIcon", "SkillIconContainer", "CountDownGo", "OP_Hint", "NormalSlider",
// "MultistageInterruptGrid", "MultistageInterruptSlider",
// "MultistageInterruptTemplate".
#include "battle/hud/CastProgress.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/io/JsonFwd.h"
#include "records/skills/SkillItem.h"
#include "battle/hud/BusSubscriptions.h"
#include "shell/EventHandler.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace zarn::ui {
class UIGrid;
class UILabel;
class UIProgressBar;
class UISprite;
class UITexture;
class UIWidget;
}  // namespace zarn::ui
namespace ZarnGamePlay {
class Actor;
class Skill;
}  // namespace ZarnGamePlay

namespace ZarnGameUI {

class CountDownLabel;

class SkillProgresBar : public zarn::engine::Component {
public:
  using ProgressMode = CastProgress::Mode;
  // The width the interrupt segments share.
  static constexpr int kSegmentsWidth = 594;

  zarn::ui::UIWidget* Widget = nullptr;
  zarn::engine::SceneObject* ProgressBar = nullptr;
  zarn::ui::UILabel* NameLabel = nullptr;
  zarn::ui::UITexture* SkillIcon = nullptr;
  zarn::engine::SceneObject* SkillIconContainer = nullptr;
  zarn::engine::SceneObject* CountDownGo = nullptr;
  zarn::ui::UILabel* OP_Hint = nullptr;
  zarn::ui::UIProgressBar* NormalSlider = nullptr;
  zarn::ui::UIGrid* MultistageInterruptGrid = nullptr;
  zarn::ui::UIProgressBar* MultistageInterruptSlider = nullptr;
  zarn::engine::SceneObject* MultistageInterruptTemplate = nullptr;
  std::vector<zarn::ui::UISprite*> MultistageInterruptList;

  // Binds the actor's current skill and starts its bar.
  void InitProgressBar(ZarnGamePlay::Actor& actor);
  void ShowSkillIconContainer();
  void HideSkillIconContainer();
  [[nodiscard]] ProgressMode Mode() const noexcept { return _progress.Current(); }
  [[nodiscard]] zarn::ui::UIProgressBar* Slider() const noexcept { return _progress.Slider(); }
  [[nodiscard]] CountDownLabel* CountDown() const noexcept { return _countDownLable; }

  void OnSkillInterrupting(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillAddInterrupt(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  void Bind();
  void LayOutSegments(int count);
  // Shows what a start or a frame of the cast led to.
  void Follow(CastProgress::Step step);
  void Close();
  void PostOperateHint(bool isHintStart) const;
  void StartCountDown(float seconds);
  zarn::engine::Routine CloseAfterInterrupt();

  int _actorId = 0;
  std::shared_ptr<ZarnGamePlay::Skill> _skill;
  ZarnGamePlay::SkillItem _skillItem;
  zarn::engine::Handle<ZarnGamePlay::Actor> _actor;
  CastProgress _progress;
  CountDownLabel* _countDownLable = nullptr;
  bool _isBossSkill = false;
  ZarnGamePlay::SkillOperationHint _opHintType = ZarnGamePlay::SkillOperationHint::None;
  int _laidOutSegments = 0;
  zarn::engine::RoutineHandle _configNoneModeRoutine;
  BusSubscriptions subscriptions_{3};
  std::vector<std::pair<std::string, std::string>> paths_;
};

}  // namespace ZarnGameUI
