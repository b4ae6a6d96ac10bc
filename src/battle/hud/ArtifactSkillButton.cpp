#include "battle/hud/ArtifactSkillButton.h"

#include "battle/actors/Actor.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "battle/hud/CountDownLabel.h"
#include "battle/hud/PooledEffect.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnGamePlay::Actor;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

ZARN_COMPONENT(ArtifactSkillButton);

namespace {

constexpr float kFillFrom = 0.3f;
constexpr float kLongPress = 0.5f;
constexpr float kReadyEffectSeconds = 2;
constexpr const char* kSkillTips = "SkillTipsPanel";
constexpr const char* kFields[] = {"SkillIcon",         "SkillCDCircle",   "SkillCDCover", "DisableCover",  "SlienceCover",
                                   "TriggerParticleFx", "CountDownWidget", "JobIcon",      "TweenFillPress"};

void SetFill(zarn::ui::UISprite* sprite, float fill) {
  if (sprite) sprite->SetFillAmount(fill);
}

}  // namespace

void ArtifactSkillButton::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "ArtifactSkillButton");
  for (const char* name : kFields) f.Read(name, paths_[name]);
}

void ArtifactSkillButton::Bind() {
  SceneObject& self = Object();
  auto bind = [&]<class T>(std::string_view name, T*& member) {
    auto it = paths_.find(name);
    SceneObject* o = member || it == paths_.end() || it->second.empty() ? nullptr : zarn::ui::ResolvePath(self, it->second);
    if (!o) return;
    if constexpr (std::is_same_v<T, SceneObject>) member = o;
    else member = o->GetComponent<T>();
  };
  bind("SkillIcon", SkillIcon);
  bind("SkillCDCircle", SkillCDCircle);
  bind("SkillCDCover", SkillCDCover);
  bind("DisableCover", DisableCover);
  bind("SlienceCover", SlienceCover);
  bind("TriggerParticleFx", TriggerParticleFx);
  bind("CountDownWidget", CountDownWidget);
  bind("JobIcon", JobIcon);
  bind("TweenFillPress", TweenFillPress);
}

void ArtifactSkillButton::OnCreated() {
  Bind();
  if (CountDownWidget) _countDownLable = CountDownWidget->Object().GetComponent<CountDownLabel>();
}

void ArtifactSkillButton::OnActivated() {
  subscriptions_.Subscribe({
      {Events::SKILL_IS_READY, EventHandler::Bind<&ArtifactSkillButton::OnSkillReady>(this)},
      {Events::SKILL_IS_CD, EventHandler::Bind<&ArtifactSkillButton::OnSkillInCD>(this)},
      {Events::SKILL_IS_DISABLE, EventHandler::Bind<&ArtifactSkillButton::OnSkillDisable>(this)},
      {Events::HIDE_SKILL_BUTTON, EventHandler::Bind<&ArtifactSkillButton::OnSkillButtonHide>(this)},
      {Events::WARHEAD_WAS_DETONATED, EventHandler::Bind<&ArtifactSkillButton::OnWarheadDetonated>(this)},
  });
}

void ArtifactSkillButton::OnDeactivated() {
  subscriptions_.Release();
}

void ArtifactSkillButton::InitSkillData(std::shared_ptr<ZarnGamePlay::Skill> skill) {
  if (!skill) return;
  _skill = std::move(skill);
  _actorId = _skill->ActorId;
  RefreshActor();
  SkillId = _skill->ItemID();
  _status = SkillStatus::None;
  SetFill(SkillCDCircle, 1);
  SetAlpha(DisableCover, 0);
  SetAlpha(SlienceCover, 0);
  if (SkillIcon) SkillIcon->texture = _skill->Item->Icon;
}

void ArtifactSkillButton::RefreshActor() {
  const BattleManager* manager = Manager();
  Owner = zarn::engine::Handle<Actor>(manager ? manager->GetActorByActorId(_actorId) : nullptr);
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
      PlayPooledEffect(Object(), "ZarnTemplates/UI/BattleUI/big_skill_ready_effect", kReadyEffectSeconds);
      break;
    default:
      break;
  }
}

void ArtifactSkillButton::DisableSkillButton() {
  SetAlpha(SkillCDCircle, 0);
  SetAlpha(DisableCover, 1);
  _status = SkillStatus::Disable;
  SetAlpha(SkillCDCover, 0);
  if (_countDownLable) _countDownLable->StopCountDown();
}

void ArtifactSkillButton::SetSkillButtonToReady() {
  SetFill(SkillCDCircle, 0);
  SetAlpha(DisableCover, 0);
  SetStatus(SkillStatus::Ready);
  if (_countDownLable) _countDownLable->StopCountDown();
}

// --- presses and taps

void ArtifactSkillButton::OnPress(bool pressed) {
  _isPress = pressed;
  if (pressed) {
    _pressTime = 0;
    return;
  }
  SetActive(TweenFillPress, false);
  Services().CloseTipPanel(kSkillTips);
}

void ArtifactSkillButton::TweenFillPressFinished() {
  _pressTime = kLongPress + 0.01f;
  SetActive(TweenFillPress, false);
  const zarn::engine::Vector3 at = GetTransform().Position();
  Services().ShowTipPanel(kSkillTips, {SkillId, fmt::format("{},{},{}", at.x, at.y, at.z)});
}

void ArtifactSkillButton::OnMessage(std::string_view message) {
  if (message == "TweenFillPressFinished") TweenFillPressFinished();
}

void ArtifactSkillButton::OnClick() {
  if (_pressTime > kLongPress) return;
  if (_status != SkillStatus::Ready && _status != SkillStatus::InTrigger) return;
  const BattleManager* manager = Manager();
  const bool patrolling = manager && manager->Services().Client->CurrentState() == ZarnGamePlay::BattleStates::Patrolling;
  if (CanClick && !patrolling) Release();
}

void ArtifactSkillButton::Release() {
  if (_status == SkillStatus::InTrigger) {
    Log::Message("artifact skill {}: second tap", SkillId);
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
    if (owner) manager->ReadyToChooseSkillTarget(*owner, _skill);
    return;
  }
  if (!manager->IsClientBattle()) {
    Post(Events::SKILL_RELEASED);
  } else if (owner) {
    Services().CastTeamSoulSkill(*owner, _skill);
  }
}

void ArtifactSkillButton::Post(std::string_view event) const {
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::skillId, SkillId);
  args.Data().Add(ArgKeys::actorId, _actorId);
  NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
}

// --- physics steps

void ArtifactSkillButton::OnPhysicsStep() {
  const float dt = zarn::engine::Time::FixedDeltaTime();
  if (_skill && (_status == SkillStatus::InInitCD || _status == SkillStatus::InCD)) {
    SetFill(SkillCDCircle, _skill->CurrentCD > 0 ? _skill->LeftCD / _skill->CurrentCD : 0.0f);
  }
  if (!_isPress) return;
  _pressTime += dt;
  if (_pressTime >= kFillFrom && TweenFillPress) {
    // Once per press.
    _isPress = false;
    TweenFillPress->Object().SetActive(true);
    TweenFillPress->ResetToBeginning();
    TweenFillPress->PlayForward();
  }
}

// --- bus

bool ArtifactSkillButton::Matches(const ZarnEventArgs* e) const {
  const int* skillId = e ? e->Data().Get(ArgKeys::skillId) : nullptr;
  const int* actorId = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
  return _skill && skillId && actorId && *skillId == SkillId && *actorId == _skill->ActorId;
}

void ArtifactSkillButton::OnSkillReady(const std::any*, ZarnEventArgs* e) {
  if (!Matches(e)) return;
  SetFill(SkillCDCircle, 0);
  SetStatus(SkillStatus::Ready);
}

void ArtifactSkillButton::OnSkillInCD(const std::any*, ZarnEventArgs* e) {
  if (!Matches(e)) return;
  const float* leftCD = e->Data().Get(ArgKeys::leftCDTime);
  const bool* isInitCD = e->Data().Get(ArgKeys::isInitCD);
  const float left = leftCD ? *leftCD : 0.0f;
  SetAlpha(SkillCDCircle, 1);
  SetAlpha(DisableCover, 0);
  if (_skill->Item->CanTrigger) {
    _status = SkillStatus::InTrigger;
    SetActive(TriggerParticleFx, true);
  } else {
    SetFill(SkillCDCircle, 1);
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
  if (_countDownLable) _countDownLable->StartCountDown(left, CountDownLabel::CountDownType::ShowSecondsType, true);
}

void ArtifactSkillButton::OnSkillDisable(const std::any*, ZarnEventArgs* e) {
  if (Matches(e)) DisableSkillButton();
}

void ArtifactSkillButton::OnSkillButtonHide(const std::any*, ZarnEventArgs*) { TriggerEnd(); }

void ArtifactSkillButton::OnWarheadDetonated(const std::any*, ZarnEventArgs* e) {
  if (Matches(e)) TriggerEnd();
}

void ArtifactSkillButton::TriggerEnd() {
  SetActive(TriggerParticleFx, false);
  if (_status != SkillStatus::InTrigger) return;
  _status = SkillStatus::InCD;
  SetAlpha(SkillCDCover, 1);
}

}  // namespace ZarnGameUI
