/*
 * Runs the cast bar of one unit from pool to pool. ShowOver asks the pool for a copy, and its
 * callback binds the unit's current skill through InitProgressBar and hands the object to the
 * screen follower. OnFrame then advances the cast until it ends, while bus events can close the
 * bar earlier. These exits share the in-use flag, which lets only the first of them return the
 * copy.
 */
#include "battle/hud/EnemySkillProgressBar.h"

#include "battle/actors/Actor.h"
#include "battle/hud/HudServices.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "shell/Events.h"
#include "shell/ZarnEventArgs.h"

#include <utility>

namespace ZarnGameUI {

using zarn::engine::Handle;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnGamePlay::Actor;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;

ZARN_COMPONENT(EnemySkillProgressBar);

namespace {

// Where a bar waits until its follower places it: off every screen.
const Vector3 kUnplaced(9999, 9999, 9999);

// Accepts null, so callers need no check of their own for a part that was not bound.
template <class W>
void SetAlpha(W* widget, float alpha) {
  if (widget) widget->SetAlpha(alpha);
}

// A slider is shown and hidden by the alpha of the widget on its object.
void SetSliderAlpha(zarn::ui::UIProgressBar* slider, float alpha) {
  if (slider) SetAlpha(slider->Object().GetComponent<zarn::ui::UIWidget>(), alpha);
}

}  // namespace

// The callback holds a handle instead of the reference, because the copy may be ready only after
// the actor is gone; the handle then yields null.
void EnemySkillProgressBar::ShowOver(Actor& actor) {
  const HudView& view = *Hud::Services().View;
  Hud::Pool().Instantiate(kTemplatePath, Vector3::Zero(), zarn::engine::Quaternion::Identity(), view.WidgetContainer(), true,
                          [owner = Handle<Actor>(&actor)](SceneObject* object) {
                            if (!object) return;
                            auto* bar = object->GetComponent<EnemySkillProgressBar>();
                            Actor* bound = owner.Get();
                            // The cast is checked again here because it may have ended since the
                            // request. Whichever check fails, the copy goes back to the pool
                            // unbound.
                            if (!bar || !bound || bound->IsDead() ||
                                !bound->IsTurnedOn(Actor::InCheckPointBattleState::SkillAttacking)) {
                              if (!bar) zarn::engine::Log::Error("cast bar template without an EnemySkillProgressBar");
                              Hud::Pool().Store(object, 0);
                              return;
                            }
                            bar->InitProgressBar(*bound);
                            // A cast that ends on its very first step has closed the bar inside
                            // InitProgressBar, so the object must not be placed or followed any
                            // more.
                            if (!bar->InUse()) return;  // nothing to show: already back in the pool
                            auto* follow = object->GetComponent<zarn::ui::UIFollowTarget>();
                            // A reused copy may still carry the follower added for an earlier
                            // cast, so one is added only when none is found.
                            if (!follow) follow = object->AddComponent<zarn::ui::UIFollowTarget>();
                            object->GetTransform().SetLocalScale(Vector3::One());
                            object->GetTransform().SetPosition(kUnplaced);
                            zarn::engine::Transform* head = bound->GetActorPartByIndex(static_cast<int>(Actor::Locators::Head));
                            Hud::Services().View->Follow(*follow, head ? &head->Object() : nullptr);
                          });
}

void EnemySkillProgressBar::Deserialize(const zarn::io::Json& fields) { paths_.Read(fields); }

// Resolves the paths that Deserialize read into the part pointers. The two sliders come last,
// since they are components of objects bound just above.
void EnemySkillProgressBar::OnCreated() {
  SceneObject& self = Object();
  paths_.Bind(self, "Widget", Widget);
  paths_.Bind(self, "ProgressBar", ProgressBar);
  paths_.Bind(self, "GrayProgressBar", GrayProgressBar);
  paths_.Bind(self, "SkillIcon", SkillIcon);
  paths_.Bind(self, "SkillIconSprite", SkillIconSprite);
  paths_.Bind(self, "SkillIconContainer", SkillIconContainer);
  paths_.Bind(self, "TweenAlphaEffect", TweenAlphaEffect);
  paths_.Bind(self, "SkillName", SkillName);
  paths_.Bind(self, "SkillBarSprite", SkillBarSprite);
  paths_.Bind(self, "InterruptText", InterruptText);
  if (ProgressBar) _normalSlider = ProgressBar->GetComponent<zarn::ui::UIProgressBar>();
  if (GrayProgressBar) _graySlider = GrayProgressBar->GetComponent<zarn::ui::UIProgressBar>();
}

void EnemySkillProgressBar::OnActivated() {
  subscriptions_.Subscribe({
      {Events::SKILL_IS_INTERRUPTING, EventHandler::Bind<&EnemySkillProgressBar::OnSkillInterrupting>(this)},
      {Events::ACTOR_IS_DEAD, EventHandler::Bind<&EnemySkillProgressBar::OnActorIsDead>(this)},
      {Events::SHOW_BATTLE_UI, EventHandler::Bind<&EnemySkillProgressBar::OnShowBattleUI>(this)},
      {Events::HIDE_BATTLE_UI, EventHandler::Bind<&EnemySkillProgressBar::OnHideBattleUI>(this)},
      {Events::PLAY_AGAIN, EventHandler::Bind<&EnemySkillProgressBar::OnPlayAgain>(this)},
  });
}

// A deactivated copy hears no events until OnActivated subscribes it again.
void EnemySkillProgressBar::OnDeactivated() { subscriptions_.Release(); }

// Both change only the alpha of the whole Widget. The object stays active, so a hidden bar goes on
// advancing and can still close.
void EnemySkillProgressBar::ShowSkillIconContainer() { SetAlpha(Widget, 1); }
void EnemySkillProgressBar::HideSkillIconContainer() { SetAlpha(Widget, 0); }

// Has to undo whatever the previous cast left on a pooled copy: the running progress, the
// interrupt text, the bar sprite, the slider choice and the icon. Without a current skill it stops
// the progress and binds nothing.
void EnemySkillProgressBar::InitProgressBar(Actor& actor) {
  _progress.Stop();
  if (!actor.CurrentSkill) return;
  _inUse = true;
  _skill = actor.CurrentSkill;
  _skillItem = _skill->Item;
  _actorId = actor.ActorId;
  _actor = Handle<Actor>(&actor);
  SetAlpha(InterruptText, 0);
  // Interruptible skills use the normal slider and the rest the grey one; the unused one must be
  // hidden explicitly, as the last cast may have shown it.
  zarn::ui::UIProgressBar* used = _skillItem->CanBeInterrupt ? _normalSlider : _graySlider;
  zarn::ui::UIProgressBar* other = used == _normalSlider ? _graySlider : _normalSlider;
  SetSliderAlpha(other, 0);
  SetSliderAlpha(used, 1);
  if (SkillBarSprite) SkillBarSprite->spriteName = "skill_bar";
  // Exactly one of texture and plain sprite is active, depending on whether the skill names an
  // icon.
  const bool hasIcon = !_skillItem->Icon.empty();
  if (SkillIcon) {
    SkillIcon->texture = _skillItem->Icon;
    SkillIcon->Object().SetActive(hasIcon);
  }
  if (SkillIconSprite) SkillIconSprite->Object().SetActive(!hasIcon);
  if (SkillName) SkillName->SetText(_skillItem->Name);
  // Start can report the end at once. Closing here skips the start hint and the tween, and leaves
  // InUse false for ShowOver to see.
  if (_progress.Start(actor, *_skill, used) == CastProgress::Step::Ended) {
    Close(0);
    return;
  }
  PostOperateHint(true);
  // Rewound first, so that a reused copy plays the effect from its beginning.
  if (TweenAlphaEffect) {
    TweenAlphaEffect->ResetToBeginning();
    TweenAlphaEffect->PlayForward();
  }
}

void EnemySkillProgressBar::OnFrame() {
  if (_progress.Advance(zarn::engine::Time::DeltaTime()) == CastProgress::Step::Ended) Close(0);
}

// Clearing the flag before anything else makes a second close do nothing. If an interruption
// stores the bar with a 0.3 s delay and the unit dies 0.1 s later, the death no longer matches and
// the copy is not stored twice. The interrupted look set here lasts until the next InitProgressBar
// resets it.
void EnemySkillProgressBar::Close(float delay) {
  if (!_inUse) return;
  _inUse = false;
  _progress.Stop();
  SetAlpha(InterruptText, 1);
  if (SkillBarSprite) SkillBarSprite->spriteName = "skill_bar_interrupt";
  Hud::Pool().Store(&Object(), delay);
  PostOperateHint(false);
}

// A bar already closing has its flag cleared, so it is left to the delayed store that Close
// requested.
void EnemySkillProgressBar::Store() {
  _progress.Stop();
  if (!std::exchange(_inUse, false)) return;
  Hud::Pool().Store(&Object(), 0);
}

void EnemySkillProgressBar::ShowBeInterruptHint() { Close(kInterruptedSeconds); }

void EnemySkillProgressBar::PostOperateHint(bool isHintStart) const {
  CastProgress::PostOperateHint(_skillItem->OperationHint, isHintStart);
}

// The bus reports events of other units too, so the id must match. The flag is needed as well,
// because the id of the last cast stays in place after the bar closes. Missing arguments or a
// missing id count as no match.
bool EnemySkillProgressBar::MatchesActor(const ZarnNotification::ZarnEventArgs* e) const {
  const int* actorId = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
  return _inUse && actorId && *actorId == _actorId;
}

void EnemySkillProgressBar::OnSkillInterrupting(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (MatchesActor(e)) ShowBeInterruptHint();
}

void EnemySkillProgressBar::OnActorIsDead(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (MatchesActor(e)) Close(0);
}

void EnemySkillProgressBar::OnShowBattleUI(const std::any*, ZarnNotification::ZarnEventArgs*) { ShowSkillIconContainer(); }
void EnemySkillProgressBar::OnHideBattleUI(const std::any*, ZarnNotification::ZarnEventArgs*) { HideSkillIconContainer(); }
void EnemySkillProgressBar::OnPlayAgain(const std::any*, ZarnNotification::ZarnEventArgs*) { Store(); }

}  // namespace ZarnGameUI
