/*
 * Runs the battle button of one artifact skill: its look, its cool-down ring and its taps. Bus
 * events move the button between states, and handlers tied to a skill first check that the event
 * is about the bound one. The shared _status decides what a tap does: it casts when ready, sets
 * off the warhead while in trigger, and is otherwise ignored. The physics step reads the skill's
 * remaining time to draw the ring and measures presses. InitSkillData has to bind a skill before
 * the button can cast.
 */
#include "battle/hud/ArtifactSkillButton.h"

#include "battle/actors/TeamSoulActor.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "battle/hud/PooledEffect.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/UISprite.h"
#include "shell/Events.h"
#include "shell/ZarnEventArgs.h"

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnGamePlay::Actor;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::ZarnEventArgs;

ZARN_COMPONENT(ArtifactSkillButton);

namespace {

constexpr float kReadyEffectSeconds = 2;

}  // namespace

void ArtifactSkillButton::OnActivated() {
  subscriptions_.Subscribe({
      {Events::SKILL_IS_READY, EventHandler::Bind<&ArtifactSkillButton::OnSkillReady>(this)},
      {Events::SKILL_IS_CD, EventHandler::Bind<&ArtifactSkillButton::OnSkillInCD>(this)},
      {Events::SKILL_IS_DISABLE, EventHandler::Bind<&ArtifactSkillButton::OnSkillDisable>(this)},
      {Events::HIDE_SKILL_BUTTON, EventHandler::Bind<&ArtifactSkillButton::OnSkillButtonHide>(this)},
      {Events::WARHEAD_WAS_DETONATED, EventHandler::Bind<&ArtifactSkillButton::OnWarheadDetonated>(this)},
      {Events::SKILLBUTTON_OPERATE_HINT, EventHandler::Bind<&SkillButtonBase::OnSkillButtonOperateHint>(this)},
  });
}

void ArtifactSkillButton::InitSkillData(std::shared_ptr<ZarnGamePlay::Skill> skill) {
  if (!skill) return;
  // BindSkill comes first because the pointer is moved away here and the lines below read the
  // bound _skill. The status None then blocks taps until an event sets another.
  BindSkill(std::move(skill));
  RefreshActor();
  _status = SkillStatus::None;
  SetFill(SkillCDCircle, 1);
  SetAlpha(DisableCover, 0);
  SetAlpha(SlienceCover, 0);
  if (SkillIcon) SkillIcon->texture = _skill->Item->Icon;
}

void ArtifactSkillButton::RefreshActor() {
  // The checked cast leaves Owner empty for an actor of another type. Release relies on this when
  // it casts the owner back without a check.
  Owner = zarn::engine::Handle<Actor>(dynamic_cast<ZarnGamePlay::TeamSoulActor*>(ActorOfSkill()));
}

void ArtifactSkillButton::SetStatus(SkillStatus status) {
  _status = status;
  switch (status) {
    case SkillStatus::InInitCD:
    case SkillStatus::InCD:
      SetAlpha(SkillCDCover, 1);
      break;
    case SkillStatus::Disable:
      SetAlpha(SkillCDCover, 0);
      break;
    case SkillStatus::Ready:
      SetAlpha(SkillCDCover, 0);
      // Plays on each call with Ready, even if the button was ready already.
      PlayPooledEffect(Object(), "ZarnTemplates/UI/BattleUI/big_skill_ready_effect", kReadyEffectSeconds);
      break;
    default:
      break;
  }
}

void ArtifactSkillButton::DisableSkillButton() {
  SetAlpha(SkillCDCircle, 0);
  SetAlpha(DisableCover, 1);
  // The status is set directly, since SetStatus would change only the cover. A later OnSkillInCD
  // shows the ring again and clears the disabled cover.
  _status = SkillStatus::Disable;
  SetAlpha(SkillCDCover, 0);
  StopCountDown();
}

void ArtifactSkillButton::SetSkillButtonToReady() {
  SetFill(SkillCDCircle, 0);
  SetAlpha(DisableCover, 0);
  SetStatus(SkillStatus::Ready);
  StopCountDown();
}

// --- presses and taps

void ArtifactSkillButton::OnClick() {
  // A press held longer than kLongPress does not count as a tap when it is let go.
  if (_pressTime > kLongPress) return;
  if (_status != SkillStatus::Ready && _status != SkillStatus::InTrigger) return;
  if (CanClick && !Patrolling()) Release();
}

void ArtifactSkillButton::Release() {
  if (_status == SkillStatus::InTrigger) {
    Log::Message("artifact skill {}: second tap", SkillId);
    // The second tap only asks for the detonation. The status stays InTrigger until an event
    // changes it, such as the detonated one through TriggerEnd.
    Post(Events::START_DETONATE_WARHEAD);
    return;
  }
  BattleManager* manager = Manager();
  Actor* owner = Owner.Get();
  if (!manager || !_skill) return;
  if (manager->IsChoosingTarget) {
    // A hero's target choice gives way; the artifact skill is cast at once.
    manager->EndChooseSkillTarget(nullptr);
  } else if (_skill->Item->CanChooseTarget) {
    // The manager takes over from here, so no cast happens in this call.
    if (owner) manager->ReadyToChooseSkillTarget(*owner, _skill);
    return;
  }
  if (!manager->IsClientBattle()) {
    // Without a client battle the button only announces the release; in a client battle it has the
    // actor cast directly.
    Post(Events::SKILL_RELEASED);
  } else if (auto* soul = static_cast<ZarnGamePlay::TeamSoulActor*>(owner)) {
    soul->CastSkill(_skill, {});
  }
}

// --- physics steps

void ArtifactSkillButton::OnPhysicsStep() {
  const float dt = zarn::engine::Time::FixedDeltaTime();
  if (_skill && (_status == SkillStatus::InInitCD || _status == SkillStatus::InCD)) {
    // The ring shows the share still left: 3 of 12 seconds fill a quarter. A total of 0 gives an
    // empty ring instead of a division by zero.
    SetFill(SkillCDCircle, _skill->CurrentCD > 0 ? _skill->LeftCD / _skill->CurrentCD : 0.0f);
  }
  if (!_isPress) return;
  _pressTime += dt;
  if (_pressTime >= kFillFrom && TweenFillPress) {
    // Once per press.
    _isPress = false;
    PlayPressFill();
  }
}

// --- bus

void ArtifactSkillButton::OnSkillReady(const std::any*, ZarnEventArgs* e) {
  if (!MatchesSkill(e)) return;
  SetFill(SkillCDCircle, 0);
  SetStatus(SkillStatus::Ready);
}

void ArtifactSkillButton::OnSkillInCD(const std::any*, ZarnEventArgs* e) {
  if (!MatchesSkill(e)) return;
  // Either argument may be absent; the time then counts as 0 and the cool-down as not initial.
  const float* leftCD = e->Data().Get(ArgKeys::leftCDTime);
  const bool* isInitCD = e->Data().Get(ArgKeys::isInitCD);
  const float left = leftCD ? *leftCD : 0.0f;
  SetAlpha(SkillCDCircle, 1);
  SetAlpha(DisableCover, 0);
  // A skill that can trigger stays open for its second tap, so it gets no cool-down cover, though
  // the count-down text still starts below.
  if (_skill->Item->CanTrigger) {
    _status = SkillStatus::InTrigger;
    SetActive(TriggerParticleFx, true);
  } else {
    SetFill(SkillCDCircle, 1);
    // The initial cool-down is tested first, so it is never taken for a used-up skill. Otherwise,
    // with an initial cool-down of 10, an artifact skill with 60 left is disabled and one with 8
    // left cools down.
    if (isInitCD && *isInitCD) {
      _status = SkillStatus::InInitCD;
    } else if (_skill->Item->ReleaseType == ZarnGamePlay::SkillReleaseTypes::ArtifactSkill && left > _skill->SkillInitCD) {
      // Used up: the disabled look and no count-down.
      DisableSkillButton();
      return;
    } else {
      _status = SkillStatus::InCD;
    }
    SetAlpha(SkillCDCover, 1);
  }
  PutBackOperateHint();
  StartCoolDownText(left);
}

void ArtifactSkillButton::OnSkillDisable(const std::any*, ZarnEventArgs* e) {
  if (MatchesSkill(e)) DisableSkillButton();
}

// No skill is compared here: the event ends the trigger state of whichever skill is bound.
void ArtifactSkillButton::OnSkillButtonHide(const std::any*, ZarnEventArgs*) { TriggerEnd(); }

void ArtifactSkillButton::OnWarheadDetonated(const std::any*, ZarnEventArgs* e) {
  if (MatchesSkill(e)) TriggerEnd();
}

void ArtifactSkillButton::TriggerEnd() {
  SetActive(TriggerParticleFx, false);
  // Only the trigger state turns into a cool-down, so a late event cannot overwrite Ready or
  // Disable; the particles go off in any case.
  if (_status != SkillStatus::InTrigger) return;
  _status = SkillStatus::InCD;
  SetAlpha(SkillCDCover, 1);
}

}  // namespace ZarnGameUI
