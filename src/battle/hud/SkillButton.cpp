/*
 * Runs one skill button as a state machine. InitSkillData binds the skill and its actor; after
 * that bus events, taps and frame timers move _status through SetStatus, which sets the covers and
 * circles for the new state. OnFrame animates the fills and ends the states that have a time
 * limit. A tap goes from OnClick to Release or Cancel, which pass the request to the battle
 * manager, the bus or the server. When the owner dies, DisableSkillButton chooses between a paid
 * revive, an automatic one and the plain disabled cover.
 */
#include "battle/hud/SkillButton.h"

#include "battle/actors/Actor.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/PooledEffect.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/io/Json.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "shell/Events.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::SceneObject;
using ZarnGamePlay::Actor;
using ZarnGamePlay::SkillReleaseTypes;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::ZarnEventArgs;

ZARN_COMPONENT(SkillButton);

namespace {

// How long WaitingToCD lasts when no skill event ends it; OnFrame then makes the button Ready
// again, so a release that gets no reply doesn't block it for good.
constexpr float kWaitingToCDSeconds = 2;
// The lock between two charges. OnFrame's factor of 2 for the cover's fill is the reciprocal of
// this value, so the two have to change together.
constexpr float kChargeLockSeconds = 0.5f;
constexpr float kBanSeconds = 0.5f;
constexpr const char* kTextTips = "TextTipsPanel";
constexpr int kCancelSkillAct = 14;
constexpr float kReadyEffectSeconds = 2;

// Null both when there are no arguments and when the key is missing, so callers need a single
// check.
const int* IntArg(const ZarnEventArgs* e, ZarnNotification::ArgKey<int> key) { return e ? e->Data().Get(key) : nullptr; }

}  // namespace

void SkillButton::OnCreated() {
  SkillButtonBase::OnCreated();
  BindRef("ReviveBtn", ReviveBtn);
  BindRef("ReviveTable", ReviveTable);
  BindRef("ReviveCostCoin", ReviveCostCoin);
  BindRef("ReviveCostDiamond", ReviveCostDiamond);
  BindRef("ReviveCostLabel", ReviveCostLabel);
  BindRef("AutoReviveSceneObj", AutoReviveSceneObj);
  BindRef("AutoReviveTweenRotation", AutoReviveTweenRotation);
  BindRef("AutoReviveLeftTime", AutoReviveLeftTime);
  BindRef("ChargeUI", ChargeUI);
  BindRef("ReleaseCount", ReleaseCount);
  BindRef("ChargeCDCircle", ChargeCDCircle);
  BindRef("ChargeCDCover", ChargeCDCover);
  BindRef("SelectEffect", SelectEffect);
  BindRef("BanSceneObject", BanSceneObject);
  BindRef("CancelCDCircle", CancelCDCircle);
  _isInGuide = Services().IsInGuide();
  if (ReviveBtn) {
    // The listener holds a handle instead of the raw pointer and resolves it at the click, so a
    // click that arrives after the button is gone does nothing.
    const zarn::engine::Handle<SkillButton> self(this);
    zarn::ui::UIEventListener::Get(ReviveBtn->Object()).onClick = [self](SceneObject&) {
      if (SkillButton* button = self.Get()) button->OnClickReviveBtn();
    };
  }
  // Read once at creation, like _isInGuide: a setting that changes later doesn't reach a button
  // that already exists. The value is truncated first, so 1.5 would count as 1.
  _isChaosBattleForceAuto = static_cast<int>(Services().GlobalSetting("chaosMatchAuto")) == 1;
}

void SkillButton::OnActivated() {
  // The handlers are bound to this object; SkillButtonBase::OnDeactivated releases them, so a
  // deactivated button no longer follows its skill.
  subscriptions_.Subscribe({
      {Events::SKILL_IS_READY, EventHandler::Bind<&SkillButton::OnSkillReady>(this)},
      {Events::SKILL_IS_CD, EventHandler::Bind<&SkillButton::OnSkillInCD>(this)},
      {Events::SKILL_IS_SILENCE, EventHandler::Bind<&SkillButton::OnSkillIsSilence>(this)},
      {Events::SKILL_SILENCE_END, EventHandler::Bind<&SkillButton::OnSkillSilenceEnd>(this)},
      {Events::ACTOR_IS_DEAD, EventHandler::Bind<&SkillButton::OnActorIsDead>(this)},
      {Events::ACTOR_IS_BIRTH, EventHandler::Bind<&SkillButton::OnActorIsBirth>(this)},
      {Events::HIDE_SKILL_BUTTON, EventHandler::Bind<&SkillButton::OnSkillButtonHide>(this)},
      {Events::WARHEAD_WAS_DETONATED, EventHandler::Bind<&SkillButton::OnWarheadDetonated>(this)},
      {Events::STOP_SKILL_ATTACK, EventHandler::Bind<&SkillButton::OnStopSkillAttack>(this)},
      {Events::SKILLBUTTON_OPERATE_HINT, EventHandler::Bind<&SkillButtonBase::OnSkillButtonOperateHint>(this)},
  });
}

// --- binding

void SkillButton::InitSkillData(std::shared_ptr<ZarnGamePlay::Skill> skill) {
  if (!skill) return;
  // Comes before RefreshActor, which looks the owner up by the actor id stored here.
  BindSkill(std::move(skill));
  RefreshActor();
  _status = SkillStatus::None;
  // A skill with a single release has no charge display: a configured count of 3 turns it on, 1
  // leaves it off.
  _isCanCharge = _skill->Item->ReleaseCount > 1;
  SetActive(ChargeUI, _isCanCharge);
  RefreshChargeLabel();
  const Actor* owner = Owner.Get();
  if (JobIcon) {
    JobIcon->Object().SetActive(IsBigSkill());
    if (IsBigSkill() && owner && owner->GetHero()) {
      JobIcon->spriteName = "heroType" + std::to_string(owner->GetHero()->CharacterItem->ProfessionType);
    }
  }
  SetActive(BanSceneObject, false);
  SetAlpha(CancelCDCircle, 0);
  SetAlpha(ChargeCDCover, 0);
  SetFill(SkillCDCircle, 1);
  SetAlpha(DisableCover, 0);
  SetAlpha(ReviveBtn, 0);
  SetAlpha(SlienceCover, 0);
  _skillTexture = _skill->Item->Icon;
  _heroTexture = owner && owner->GetHero() ? owner->GetHero()->CharacterItem->RoundIcon : std::string();
  // Needs both texture names set above. It also clears _isHeroIcon, so a first Ready after binding
  // plays no ready effect.
  ShowIcon(false);
  // A button bound while its owner is already dead missed the death event, so the steps of
  // OnActorIsDead are repeated here.
  if (owner && owner->IsDead()) {
    DisableSkillButton();
    _skill->DisableSkillTimer();
    _operateHintCounter = 0;
    PutBackOperateHint();
  }
}

void SkillButton::RefreshActor() { Owner = zarn::engine::Handle<Actor>(ActorOfSkill()); }

bool SkillButton::IsBigSkill() const { return _skill && _skill->Item->ReleaseType == SkillReleaseTypes::BigSkill; }

void SkillButton::ShowIcon(bool hero) {
  // The flag also records that a cool-down has been shown, which SetStatus uses to play the ready
  // effect once per change instead of on each repeated call.
  _isHeroIcon = hero;
  if (SkillIcon) SkillIcon->texture = hero ? _heroTexture : _skillTexture;
}

void SkillButton::RefreshChargeLabel() {
  if (_isCanCharge && ReleaseCount && _skill) ReleaseCount->SetText(std::to_string(_skill->ReleaseCount));
}

// --- states

void SkillButton::SetStatus(SkillStatus status) {
  _status = status;
  // Cleared on every change, so leaving InCancel by whatever route hides the ban mark and the
  // cancel circle; the InCancel case shows them again. The count-down text isn't touched here:
  // callers start or stop it.
  SetActive(BanSceneObject, false);
  SetAlpha(CancelCDCircle, 0);
  switch (status) {
    case SkillStatus::Ready:
      SetFill(ChargeCDCircle, 0);
      SetAlpha(SkillCDCover, 0);
      SetAlpha(ChargeCDCover, 0);
      // Set by the cool-down case for small skills too. A small skill going InCD, Ready, Ready
      // plays the effect on the first Ready and not on the second.
      if (_isHeroIcon) {
        ShowIcon(false);
        PlayReadyEffect();
      }
      break;
    case SkillStatus::InInitCD:
    case SkillStatus::InCD:
      SetFill(ChargeCDCircle, 0);
      SetAlpha(SkillCDCircle, 1);
      SetFill(SkillCDCircle, 1);
      _waitingCDTimer = 0;
      SetAlpha(SkillCDCover, _skill && _skill->Item->ReleaseType == SkillReleaseTypes::SmallSkill ? 1.0f : 0.0f);
      if (!_isHeroIcon) {
        // The flag follows the cool-down; only a big skill shows the portrait.
        if (IsBigSkill()) ShowIcon(true);
        // The initial cool-down starts without an effect, but since the flag is set below, its end
        // still plays one.
        if (status == SkillStatus::InCD) PlayReadyEffect();
        _isHeroIcon = true;
      }
      break;
    case SkillStatus::WaitingToCD:
      _waitingCDTimer = 0;
      SetAlpha(SkillCDCover, 1);
      break;
    case SkillStatus::InChargeCD:
      _chargeIntervalCDTimer = 0;
      SetAlpha(ChargeCDCover, 1);
      SetFill(ChargeCDCover, 1);
      break;
    case SkillStatus::InCancel: {
      const Actor* owner = Owner.Get();
      // Without an owner or a skill the time is 0, and OnFrame leaves InCancel on its next pass.
      _cancelTime = _totalCancelTime = owner && _skill ? owner->GetSkillReleaseRate(*_skill) : 0.0f;
      _banTime = kBanSeconds;
      SetActive(BanSceneObject, true);
      SetAlpha(CancelCDCircle, 1);
      SetFill(CancelCDCircle, 1);
      break;
    }
    default:
      break;
  }
}

void SkillButton::ReadyOrInCD() { SetStatus(_skill && _skill->IsReady ? SkillStatus::Ready : SkillStatus::InCD); }

void SkillButton::SetSkillButtonToReady() {
  // SetStatus doesn't empty the cool-down circle for Ready, so it is done here, as in
  // OnSkillReady.
  SetFill(SkillCDCircle, 0);
  SetStatus(SkillStatus::Ready);
  StopCountDown();
}

void SkillButton::DisableSkillButton() {
  // The status comes first because the revive branches below build on it: StartAutoRevive may move
  // it on, and OnActorIsBirth refreshes the prices only while it is Disable.
  SetStatus(SkillStatus::Disable);
  StopCountDown();
  if (_isCanCharge) {
    SetAlpha(ChargeCDCircle, 0);
    SetAlpha(ChargeCDCover, 0);
  }
  const BattleManager* manager = Manager();
  SetAlpha(SkillCDCircle, 0);
  SetAlpha(SkillCDCover, 0);
  // The paid revive takes precedence over the automatic one, and both return before the disabled
  // cover at the end. Small-skill buttons fall through to that cover.
  if (IsBigSkill() && manager && manager->IsCanRevive) {
    SetAlpha(ReviveBtn, 1);
    ConfigReviveDisplay();
    return;
  }
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  if (IsBigSkill() && Mode() == BattleModules::PVE_RaceChallenge && client && client->LeftReviveTimes > 0) {
    StartAutoRevive();
    return;
  }
  SetAlpha(DisableCover, 1);
}

// --- taps

void SkillButton::OnClick() {
  if (Mode() == BattleModules::PVP_Chaos && _isChaosBattleForceAuto) {
    // The server plays this battle automatically: the tap explains that, and
    // is then handled as any other (a ready skill is still released).
    Services().ShowTipPanel(kTextTips, {Text("ui_skillButton_notReleaseSkillTip")});
  }
  // The end of a long press isn't a tap. _pressTime still holds the length of the press here,
  // because OnPress resets it at the next press and not at the release.
  if (_pressTime > kLongPress) return;
  RunGuideHooks();
  // CanClick and patrolling hold back a release or a detonation, but not a cancel. In the other
  // states the tap has no effect beyond the guide hooks.
  if (_status == SkillStatus::Ready || _status == SkillStatus::InTrigger) {
    if (CanClick && !Patrolling()) Release();
  } else if (_status == SkillStatus::InCancel) {
    Cancel();
  }
}

void SkillButton::RunGuideHooks() {
  if (_needPointAvatarGuide) {
    // Cleared before the call, so one offer is handed to the scripts once; the lapse timer is
    // stopped with it, since there is nothing left to withdraw.
    _needPointAvatarGuide = false;
    if (_pointAvatarRoutine) StopRoutine(_pointAvatarRoutine);
    _pointAvatarRoutine = {};
    Services().CallGuideFunction("TriggerPointAvatarGuide", _guideData);
  }
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  if (Mode() == BattleModules::PVE_Teach && client && client->IsInTeachGuide) {
    Services().CallGuideFunction("TeacherBattleToGuideMode", {});
  } else if (_isInGuide && Services().IsInFirstBattleGuide()) {
    Services().CallGuideFunction("IntoFirstBattleGuideMode", {});
  }
}

void SkillButton::SetPointAvatarGuide(std::vector<float> guideData) {
  _needPointAvatarGuide = true;
  _guideData = std::move(guideData);
  // The size check covers the read of index 3. With {0, 2, 0, 5} the offer lapses after 5 seconds;
  // with 1 at index 1 no timer is started here.
  if (_guideData.size() > 3 && static_cast<int>(_guideData[1]) == 2) {
    // A timer left from an earlier offer would otherwise withdraw the new one too soon.
    if (_pointAvatarRoutine) StopRoutine(_pointAvatarRoutine);
    _pointAvatarRoutine = StartRoutine(PointAvatarGuideLapses(_guideData[3]));
  }
}

zarn::engine::Routine SkillButton::PointAvatarGuideLapses(float seconds) {
  co_await zarn::engine::WaitSeconds(seconds);
  // The routine is about to end, so its handle is dropped and later code won't try to stop it.
  _pointAvatarRoutine = {};
  _needPointAvatarGuide = false;
}

void SkillButton::Release() {
  Actor* owner = Owner.Get();
  BattleManager* manager = Manager();
  if (!owner || !manager || !_skill) return;
  // A moving owner blocks the skill unless the skill allows attacking on the move; CanNotCastSkill
  // blocks it either way. This also applies to the detonation below.
  if ((owner->IsTurnedOn(Actor::InCheckPointBattleState::MovingAroundTarget) && !_skill->Item->CanMoveAttack) ||
      owner->CanNotCastSkill) {
    return;
  }
  // The first stage is already out, so the tap asks for the detonation instead of a new release.
  // The status stays InTrigger until an event such as WARHEAD_WAS_DETONATED changes it.
  if (_status == SkillStatus::InTrigger) {
    Post(Events::START_DETONATE_WARHEAD);
    Services().PlayOneShotAudio(kReleaseSound);
    return;
  }
  // For a skill with a manual target, the first tap opens the choice and a second tap on the same
  // button closes it and releases the skill.
  if (manager->IsChoosingTarget && manager->CastingSkill() == _skill) {
    manager->EndChooseSkillTarget(nullptr);
    ReleaseJob();
    Services().PlayOneShotAudio(kConfirmChosenSound);
    return;
  }
  // A choice still open for a different skill is ended first, so two skills never wait for a
  // target from here at once.
  if (manager->IsChoosingTarget) manager->EndChooseSkillTarget(nullptr);
  if (_skill->Item->CanChooseTarget) {
    manager->ReadyToChooseSkillTarget(*owner, _skill);
  } else {
    ReleaseJob();
  }
  Services().PlayOneShotAudio(kReleaseSound);
}

void SkillButton::ReleaseJob() {
  Post(Events::SKILL_RELEASED);
  const BattleManager* manager = Manager();
  // Outside a client battle the button waits under its cover for the cool-down event, which also
  // keeps a second tap from releasing again. In a client battle the status is left to the skill's
  // events.
  if (manager && !manager->IsClientBattle()) SetStatus(SkillStatus::WaitingToCD);
}

void SkillButton::Cancel() {
  Actor* owner = Owner.Get();
  if (!owner || !_skill) return;
  const BattleManager* manager = Manager();
  if (manager && !manager->IsClientBattle()) {
    // The room decides a server battle's cancel: act 14 with the caster and the skill.
    zarn::io::Json message = zarn::io::Json::object();
    message["act"] = kCancelSkillAct;
    message["cid"] = owner->ActorId;
    message["skillId"] = SkillId;
    Hud::Services().Server->SendAct(message);
    return;
  }
  // The cast may have ended, or given way to another skill, since InCancel began; interrupting
  // then would hit the wrong one.
  if (owner->CurrentSkill != _skill) return;
  _skill->AddInterruptCount(-1);
  owner->GetSkillInterrupted();
}

// --- each frame

void SkillButton::OnFrame() {
  const float dt = zarn::engine::Time::DeltaTime();
  // The part still left, with 0 for a zero duration instead of a division by it: 3 s left of 12
  // gives 0.25.
  auto share = [](float left, float current) { return current > 0 ? left / current : 0.0f; };
  if (_skill) {
    switch (_status) {
      case SkillStatus::Ready:
        // A skill with charges can be usable and still be recharging, so the circle shows the
        // progress to the next charge until the maximum is reached.
        if (_isCanCharge && _skill->ReleaseCount < _skill->MaxReleaseCount()) SetFill(ChargeCDCircle, share(_skill->LeftCD, _skill->CurrentCD));
        break;
      case SkillStatus::InInitCD:
      case SkillStatus::InCD:
        SetFill(SkillCDCircle, share(_skill->LeftCD, _skill->CurrentCD));
        break;
      case SkillStatus::InChargeCD:
        // Runs from 1 to 0 over the lock: after 0.125 s it is (0.5 - 0.125) * 2 = 0.75.
        SetFill(ChargeCDCover, (kChargeLockSeconds - _chargeIntervalCDTimer) * 2);
        break;
      case SkillStatus::InCancel:
        if (_banTime > 0) {
          _banTime -= dt;
          if (_banTime <= 0) {
            _banTime = 0;
            SetActive(BanSceneObject, false);
          }
        }
        _cancelTime -= dt;
        SetFill(CancelCDCircle, share(_cancelTime, _totalCancelTime));
        // The time to cancel has run out, so the skill itself tells which state follows.
        if (_cancelTime <= 0) ReadyOrInCD();
        break;
      default:
        break;
    }
  }
  // Kept apart from the switch above, so this timer and the charge lock also run down without a
  // skill.
  if (_status == SkillStatus::WaitingToCD) {
    _waitingCDTimer += dt;
    if (_waitingCDTimer >= kWaitingToCDSeconds) {
      _waitingCDTimer = 0;
      SetStatus(SkillStatus::Ready);
    }
  }
  if (_status == SkillStatus::InChargeCD) {
    _chargeIntervalCDTimer += dt;
    if (_chargeIntervalCDTimer >= kChargeLockSeconds) {
      _chargeIntervalCDTimer = 0;
      SetStatus(SkillStatus::Ready);
    }
  }
  if (_isWaitingAutoRevive) StepAutoRevive(dt);
  if (_isPress) {
    _pressTime += dt;
    // The fill starts once the press has lasted kFillFrom seconds, so a quick tap doesn't show it.
    // The active check keeps it from restarting on every frame.
    if (TweenFillPress && _pressTime >= kFillFrom && _pressTime < kLongPress && !TweenFillPress->Object().ActiveSelf()) PlayPressFill();
  }
}

// --- bus

bool SkillButton::MatchesOwner(const ZarnEventArgs* e) const {
  // Compares the actor alone, so an event about the owner reaches the buttons of all its skills.
  // Missing arguments or a missing id don't match.
  const int* actorId = IntArg(e, ArgKeys::actorId);
  return actorId && *actorId == _actorId;
}

void SkillButton::OnSkillReady(const std::any*, ZarnEventArgs* e) {
  if (!MatchesSkill(e)) return;
  RefreshChargeLabel();
  SetFill(SkillCDCircle, 0);
  SetStatus(SkillStatus::Ready);
}

void SkillButton::OnSkillInCD(const std::any*, ZarnEventArgs* e) {
  if (!MatchesSkill(e)) return;
  RefreshChargeLabel();
  BattleManager* manager = Manager();
  // A target choice still open for this skill has no purpose once it cools down.
  if (manager && manager->CastingSkill() == _skill) manager->EndChooseSkillTarget(nullptr);
  const float* leftCD = e->Data().Get(ArgKeys::leftCDTime);
  const bool* isInitCD = e->Data().Get(ArgKeys::isInitCD);
  float left = leftCD ? *leftCD : 0.0f;
  const Actor* owner = Owner.Get();
  // The order decides: a two-stage skill waits for its detonation, then a skill still being cast
  // can be cancelled, then one with charges left gets the short lock, and the rest cool down in
  // full.
  if (_skill->Item->CanTrigger) {
    SetStatus(SkillStatus::InTrigger);
    SetActive(TriggerParticleFx, true);
  } else if (_skill->Item->CanCancel && owner && owner->CurrentSkill == _skill) {
    SetStatus(SkillStatus::InCancel);
  } else if (_isCanCharge && _skill->ReleaseCount >= 1) {
    SetStatus(SkillStatus::InChargeCD);
    // The text counts the short lock and not the event's time, since the skill can be used again
    // after it.
    left = kChargeLockSeconds;
  } else {
    SetStatus(isInitCD && *isInitCD ? SkillStatus::InInitCD : SkillStatus::InCD);
  }
  PutBackOperateHint();
  // Gets the event's time, or 0 when the event carries none, except for the charge lock.
  StartCoolDownText(left);
}

void SkillButton::OnSkillIsSilence(const std::any*, ZarnEventArgs* e) {
  if (!MatchesOwner(e)) return;
  SetAlpha(SlienceCover, 1);
  BattleManager* manager = Manager();
  if (manager && manager->IsChoosingTarget && manager->CastingSkill() == _skill) manager->EndChooseSkillTarget(nullptr);
}

void SkillButton::OnSkillSilenceEnd(const std::any*, ZarnEventArgs* e) {
  if (MatchesOwner(e)) SetAlpha(SlienceCover, 0);
}

void SkillButton::OnActorIsDead(const std::any*, ZarnEventArgs* e) {
  if (!MatchesOwner(e)) return;
  DisableSkillButton();
  if (_skill) _skill->DisableSkillTimer();
  // Reset first so that PutBackOperateHint returns the effect at once; with two starts still
  // counted, a single call would only lower the count to 1 and keep it.
  _operateHintCounter = 0;
  PutBackOperateHint();
}

void SkillButton::OnActorIsBirth(const std::any*, ZarnEventArgs* e) {
  if (!MatchesOwner(e)) {
    // Another hero came back: the revive prices follow the revive count.
    const BattleManager* manager = Manager();
    if (_status == SkillStatus::Disable && IsBigSkill() && manager && manager->IsCanRevive) ConfigReviveDisplay();
    return;
  }
  // Undoes what DisableSkillButton hid or showed. No status is set here: the button leaves Disable
  // or WaitingToRevive through a later change, such as OnSkillReady.
  CanClick = true;
  SetAlpha(SkillCDCircle, 1);
  SetAlpha(DisableCover, 0);
  SetAlpha(ReviveBtn, 0);
  if (_isCanCharge) {
    SetAlpha(ChargeCDCircle, 1);
    SetAlpha(ChargeCDCover, 0);
  }
  SetActive(AutoReviveSceneObj, false);
}

// Carries no check of skill or actor, so each subscribed button runs it; TriggerEnd changes the
// status only where a detonation is pending.
void SkillButton::OnSkillButtonHide(const std::any*, ZarnEventArgs*) { TriggerEnd(); }

void SkillButton::OnWarheadDetonated(const std::any*, ZarnEventArgs* e) {
  if (MatchesSkill(e)) TriggerEnd();
}

void SkillButton::TriggerEnd() {
  SetActive(TriggerParticleFx, false);
  if (_status == SkillStatus::InTrigger) SetStatus(SkillStatus::InCD);
}

void SkillButton::OnStopSkillAttack(const std::any*, ZarnEventArgs* e) {
  const int* skillId = IntArg(e, ArgKeys::skillId);
  const Actor* owner = Owner.Get();
  // Both ids have to match, because two actors may carry the same skill.
  if (!skillId || *skillId != SkillId || !owner || !MatchesOwner(e)) return;
  ReadyOrInCD();
}

// --- effects

void SkillButton::PlayReadyEffect() {
  if (!_skill) return;
  PlayPooledEffect(Object(),
                   IsBigSkill() ? "ZarnTemplates/UI/BattleUI/big_skill_ready_effect"
                                : "ZarnTemplates/UI/BattleUI/small_skill_ready_effect",
                   kReadyEffectSeconds);
}

// --- revive

int SkillButton::GetRevivePrice(bool isReviveCoin) const {
  const BattleManager* manager = Manager();
  if (!manager) return 0;
  const std::vector<int>& prices = manager->CurrentMapLevelItem()->RevivePrice;
  // Also keeps size() - 1 below from wrapping around on an empty list. A price of 0 is shown as
  // free.
  if (prices.empty()) return 0;
  // A list shorter than its six entries reads its last one for the missing.
  auto at = [&prices](std::size_t i) { return prices[std::min(i, prices.size() - 1)]; };
  const std::size_t base = isReviveCoin ? 0 : 3;
  // With coin prices 10, 5, 30 and two revives so far the price is min(30, 10 + 5 * 2) = 20; with
  // five it would be 35 and is capped at 30. A list of just 10, 5 reads 5 as its cap.
  return std::min(at(base + 2), at(base) + at(base + 1) * manager->ReviveCount);
}

void SkillButton::ConfigReviveDisplay() {
  if (!_isHeroIcon) ShowIcon(true);
  const BattleManager* manager = Manager();
  if (!manager) return;
  int price = GetRevivePrice(true);
  bool affordable = true;
  // Coins are used only if they cover the whole price; otherwise all of it is asked in diamonds.
  // With a price of 20 and 15 coins held, the diamond price is shown, in red if that is too high
  // as well.
  const bool diamonds = manager->ReviveCoinBeforeBattle < price;
  if (diamonds) {
    price = GetRevivePrice(false);
    affordable = manager->DiamondBeforeBattle >= price;
  }
  SetActive(ReviveCostCoin, !diamonds);
  SetActive(ReviveCostDiamond, diamonds);
  if (ReviveCostLabel) {
    ReviveCostLabel->SetText(price == 0 ? Text("ui_free") : Text("ui_xNumber", {std::to_string(price)}));
    ReviveCostLabel->SetColor(affordable ? zarn::engine::Color::White() : zarn::engine::Color{1, 0, 0, 1});
  }
  // Comes last, so the layout takes in the icons just switched and the new text.
  if (ReviveTable) ReviveTable->Reposition();
}

void SkillButton::OnClickReviveBtn() {
  if (Patrolling()) return;
  const BattleManager* manager = Manager();
  if (!manager) return;
  const int coin = GetRevivePrice(true);
  // The same choice as in ConfigReviveDisplay, so the tap charges what the button shows. The
  // result is kept in members because Revive may run later, from the confirmation.
  if (manager->ReviveCoinBeforeBattle >= coin) {
    _isCostReviveCoin = true;
    _reviveCost = coin;
    Revive();
    return;
  }
  const int diamond = GetRevivePrice(false);
  if (manager->DiamondBeforeBattle < diamond) {
    Services().ShowTipPanel(kTextTips, {Text("ui_canNotRevive_tip")});
    return;
  }
  _isCostReviveCoin = false;
  _reviveCost = diamond;
  if (diamond > 0) {
    // The confirmation's "yes" revives.
    Services().ShowConfirmPanel(Text("ui_costDiamondRevive_tip", {std::to_string(diamond)}),
                                [self = zarn::engine::Handle<SkillButton>(this)] {
                                  if (SkillButton* button = self.Get()) button->Revive();
                                });
    return;
  }
  Revive();
}

void SkillButton::Revive() {
  // Checked again, since the state of the battle may have changed while the confirmation was open.
  if (Patrolling()) return;
  BattleManager* manager = Manager();
  Actor* owner = Owner.Get();
  if (!manager || !owner) return;
  // Only a client battle keeps the count and the balances here; the higher count raises the next
  // price up to its cap.
  if (manager->IsClientBattle()) {
    ++manager->ReviveCount;
    if (_isCostReviveCoin) manager->ReviveCoinBeforeBattle -= _reviveCost;
    else manager->DiamondBeforeBattle -= _reviveCost;
  }
  // Set before the call, so a status set by events during ReviveActor isn't overwritten.
  SetStatus(SkillStatus::WaitingToRevive);
  manager->ReviveActor(*owner);
}

void SkillButton::StartAutoRevive() {
  if (auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get()) --client->LeftReviveTimes;
  SetAlpha(SkillCDCircle, 0);
  SetAlpha(DisableCover, 1);
  _autoReviveCD = kAutoReviveSeconds;
  _isWaitingAutoRevive = true;
  SetActive(AutoReviveSceneObj, true);
  if (AutoReviveTweenRotation) {
    AutoReviveTweenRotation->ResetToBeginning();
    AutoReviveTweenRotation->PlayForward();
  }
  // A step of no time puts the full "3" on the label now instead of one frame later.
  StepAutoRevive(0);
}

void SkillButton::StepAutoRevive(float dt) {
  _autoReviveCD -= dt;
  if (_autoReviveCD > 0) {
    // The fraction is cut off: 2.9 s shows "2", and the last second shows "0".
    SetText(AutoReviveLeftTime, std::to_string(static_cast<int>(_autoReviveCD)));
    return;
  }
  SetText(AutoReviveLeftTime, "0");
  // Cleared before the revive, so OnFrame doesn't step again and revive twice.
  _isWaitingAutoRevive = false;
  SetStatus(SkillStatus::WaitingToRevive);
  BattleManager* manager = Manager();
  if (Actor* owner = Owner.Get(); manager && owner) manager->ReviveActor(*owner);
}

}  // namespace ZarnGameUI
