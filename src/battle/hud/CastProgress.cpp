/*
 * Drives a slider through a fill and a drain and reports through Step when the drain begins or the
 * cast is over. The slider's own value is the progress: Advance reads it, moves it by the frame's
 * share and writes it back, so a value set elsewhere shifts the cast.
 */
#include "battle/hud/CastProgress.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleEnums.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/skills/Skill.h"
#include "platform/ui/UIProgressBar.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace ZarnGameUI {

namespace {

bool InStory() {
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  return client && client->CurrentState == ZarnGamePlay::BattleStates::StoryMode;
}

}  // namespace

CastProgress::Step CastProgress::Start(const ZarnGamePlay::Actor& actor, const ZarnGamePlay::Skill& skill,
                                       zarn::ui::UIProgressBar* slider) {
  slider_ = slider;
  sing_ = actor.GetSkillSingDurationRate(skill);
  guide_ = actor.GetSkillGuideDurationRate(skill);
  // The record's own duration decides whether there is a sing; sing_ only sets its pace.
  if (skill.Item->SingDuration > 0) {
    if (slider_) slider_->SetValue(0);
    mode_ = Mode::SingMode;
    outputing_ = guide_;
    return Step::Going;
  }
  // With a guide of 2 s and a first hit at 0.5 s the drain takes 2.5 s, so a frame of 0.05 s
  // lowers the slider by 0.02.
  outputing_ = guide_ + actor.GetSkillFirstHitPointsTime(skill);
  return OutputStart();
}

// Both ways into the drain pass here. The value is set to exactly 1, so what the sing overshot is
// not carried over.
CastProgress::Step CastProgress::OutputStart() {
  if (guide_ <= 0) {
    mode_ = Mode::None;
    return Step::Ended;
  }
  if (slider_) slider_->SetValue(1);
  mode_ = Mode::OutputMode;
  return Step::OutputStarted;
}

CastProgress::Step CastProgress::Advance(float dt) {
  if (mode_ == Mode::None || !slider_ || InStory()) return Step::Going;
  if (mode_ == Mode::SingMode) {
    // A sing of no length is over at once.
    const float value = sing_ > 0 ? slider_->Value() + dt / sing_ : 1.0f;
    slider_->SetValue(value);
    return value >= 1 ? OutputStart() : Step::Going;
  }
  const float value = outputing_ > 0 ? slider_->Value() - dt / outputing_ : 0.0f;
  slider_->SetValue(value);
  if (value > 0) return Step::Going;
  // Later frames then return Going, so one drain reports Ended once.
  mode_ = Mode::None;
  return Step::Ended;
}

void CastProgress::PostOperateHint(const std::vector<int>& operationHint, bool isHintStart) {
  if (operationHint.empty()) return;
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ZarnNotification::ArgKeys::strategy, operationHint);
  args.Data().Add(ZarnNotification::ArgKeys::isHintStart, isHintStart);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::SKILLBUTTON_OPERATE_HINT, nullptr,
                                                                       &args);
}

}  // namespace ZarnGameUI
