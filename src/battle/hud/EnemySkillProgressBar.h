#pragma once
// The cast bar over a unit that is not a boss ("Alliance", "Player", "Enemy",
// "Summon", "Hostage", "Npc") while it sings or channels a skill: one pooled
// copy of the template per cast, following the unit's head locator on the
// screen. It shows the skill's icon (or a plain sprite for a skill without
// one) and name, the slider of an interruptible skill or the grey one of any
// other, and the cast's progress (CastProgress). At the end of the cast and
// at the unit's death it goes back to the pool at once; an interruption
// shows the interrupted look for 0.3 s first. A skill with operation hints
// asks the skill buttons that counter it to draw attention while the bar
// runs (SKILLBUTTON_OPERATE_HINT, true at the start, false at the close).
//
// While active it listens to SKILL_IS_INTERRUPTING and ACTOR_IS_DEAD of its
// unit, to SHOW_BATTLE_UI and HIDE_BATTLE_UI (its widget's alpha) and to
// PLAY_AGAIN (back to the pool). A bar goes back to the pool once per cast.
//
// Fields (paths below the object): "Widget", "ProgressBar", "GrayProgressBar",
// "SkillIcon", "SkillIconSprite", "SkillIconContainer", "TweenAlphaEffect",
// "SkillName", "SkillBarSprite", "InterruptText".
#include "battle/hud/BusSubscriptions.h"
#include "battle/hud/CastProgress.h"
#include "battle/hud/ReferencePaths.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"
#include "records/skills/SkillItem.h"

#include <any>
#include <memory>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace zarn::ui {
class UILabel;
class UIProgressBar;
class UISprite;
class UITexture;
class UITweener;
class UIWidget;
}  // namespace zarn::ui
namespace ZarnGamePlay {
class Actor;
class Skill;
}  // namespace ZarnGamePlay

namespace ZarnGameUI {

class EnemySkillProgressBar : public zarn::engine::Component {
public:
  using ProgressMode = CastProgress::Mode;
  static constexpr const char* kTemplatePath = "ZarnTemplates/UI/BattleUI/Enemy_Skill_Progress";
  // Seconds the interrupted look shows before the bar goes.
  static constexpr float kInterruptedSeconds = 0.3f;

  zarn::ui::UIWidget* Widget = nullptr;
  zarn::engine::SceneObject* ProgressBar = nullptr;
  zarn::engine::SceneObject* GrayProgressBar = nullptr;
  zarn::ui::UITexture* SkillIcon = nullptr;
  zarn::ui::UISprite* SkillIconSprite = nullptr;
  zarn::engine::SceneObject* SkillIconContainer = nullptr;
  zarn::ui::UITweener* TweenAlphaEffect = nullptr;
  zarn::ui::UILabel* SkillName = nullptr;
  zarn::ui::UISprite* SkillBarSprite = nullptr;
  zarn::ui::UISprite* InterruptText = nullptr;

  // A bar from the pool over `actor`, which has just begun to sing or channel
  // its current skill; the bar goes straight back when the actor has died or
  // stopped casting by the time the copy is ready.
  static void ShowOver(ZarnGamePlay::Actor& actor);

  // Binds the actor's current skill and starts its bar.
  void InitProgressBar(ZarnGamePlay::Actor& actor);
  // Back to the pool at once, without the closing look.
  void Store();
  void ShowSkillIconContainer();
  void HideSkillIconContainer();
  // The interrupted look for 0.3 s, then back to the pool.
  void ShowBeInterruptHint();
  [[nodiscard]] ProgressMode Mode() const noexcept { return _progress.Current(); }
  [[nodiscard]] zarn::ui::UIProgressBar* Slider() const noexcept { return _progress.Slider(); }
  // The bar is bound to a cast and not yet handed back to the pool.
  [[nodiscard]] bool InUse() const noexcept { return _inUse; }

  void OnSkillInterrupting(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnActorIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnShowBattleUI(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnHideBattleUI(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  [[nodiscard]] bool MatchesActor(const ZarnNotification::ZarnEventArgs* e) const;
  // The closing look, then back to the pool after `delay` seconds.
  void Close(float delay);
  void PostOperateHint(bool isHintStart) const;

  zarn::ui::UIProgressBar* _normalSlider = nullptr;
  zarn::ui::UIProgressBar* _graySlider = nullptr;
  int _actorId = 0;
  std::shared_ptr<ZarnGamePlay::Skill> _skill;
  ZarnGamePlay::SkillItem _skillItem;
  zarn::engine::Handle<ZarnGamePlay::Actor> _actor;
  CastProgress _progress;
  bool _inUse = false;
  BusSubscriptions subscriptions_{5};
  ReferencePaths paths_;
};

}  // namespace ZarnGameUI
