// The battle panel's progress displays: time left with the last-ten-seconds
// count, waves and endless rounds, the bounty wave, star conditions, the task
// of a teaching map, the replay skip, the escort progress and the ping.
#include "battle/flow/ClientBattleManager.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "records/maps/MapEnemyRecords.h"
#include "shell/CtrlUtilities.h"

#include <exception>

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::WaitSeconds;
using zarn::ui::UILabel;

namespace {

// Prepares each display in a Config method, which hides its container and looks up its labels only
// where the battle's kind calls for them, then updates it from the running battle. The label
// pointers double as switches: a display that does not apply leaves its pointer null, and
// RefreshLeftTime picks the first time label that is set. Repeated updates compare with the value
// last shown or gather time, so texts, sounds and bars change only when due. The replay skip
// counts in a routine of its own, which ShowPVPContaier restarts.
constexpr float kEscortRefreshSeconds = 0.1f;
// 301 texts for 0 to 300 and one more for a bad ping, which makes 301 the last index.
constexpr int kPingTableSize = 302;

bool IsTeachMap() {
  const BattleManager* manager = Manager();
  return manager && manager->CurrentMapLevelItem()->MapType == ZarnGamePlay::MapLevelTypes::Map_Teach;
}


}  // namespace

// --- time left

void BattleMainUI::RefreshLeftTime() {
  const BattleManager* manager = Manager();
  if (!manager) return;
  // The first label that is set wins: boss, PVP, bounty, then the ordinary one. The Config methods
  // reset theirs to null, so a label from a former battle does not stay in front.
  UILabel* label = _bossBattleLeftTimeLabel   ? _bossBattleLeftTimeLabel
                   : _pvpBattleLeftTimeLabel  ? _pvpBattleLeftTimeLabel
                   : _bountyLeftTimeLabel     ? _bountyLeftTimeLabel
                                              : _battleLeftTimeLabel;
  const float left = manager->BattleLeftTime();
  // Cut to whole seconds, so 59.9 counts as 59.
  const auto seconds = static_cast<long long>(left);
  // The text changes once a second: formatted only then.
  if (label && (seconds != shownLeftSeconds_ || label != shownLeftTimeLabel_)) {
    label->SetText(ZarnAux::CtrlUtilities::FormatDurationToMinute(left));
    shownLeftSeconds_ = seconds;
    shownLeftTimeLabel_ = label;
  }
  // Teaching maps show the time but have neither the last-seconds count nor the handling of its
  // end.
  if (IsTeachMap()) return;
  const int t = static_cast<int>(left);
  // Fires once for each second: at 9.9 t becomes 9 and the sound plays, and later calls with t
  // still 9 are stopped by the last test.
  if (t >= 1 && t <= 10 && t != _tenSecondCountDownTime) {
    Services().PlayOneShotAudio(kTenSecondsSound);
    _tenSecondCountDownTime = t;
    if (TenSecondsCountDown) {
      TenSecondsCountDown->Object().SetActive(true);
      TenSecondsCountDown->SetText(std::to_string(t));
    }
    if (_tweenScale) {
      // The tween has finished its run for the previous number, so it must go back to its start to
      // play again.
      _tweenScale->ResetToBeginning();
      _tweenScale->PlayForward();
    }
  }
  // The cut to int makes this 0 as soon as less than one second is left, for example at 0.9.
  if (t != 0) return;
  // The stored 0 marks the end as shown, so the effect plays once although this point is reached
  // on each call with t at 0.
  if (_tenSecondCountDownTime != 0) {
    _tenSecondCountDownTime = 0;
    SetActive(TenSecondsCountDown, false);
    Replay(TimeEndEffect);
  }
  // For an alliance boss the time running out ends the battle from here and hides the whole panel.
  if (Mode() == BattleModules::MPVE_ALLIANCEBOSS) {
    Services().QuitAllianceBossBattle(false);
    Object().SetActive(false);
  }
}

void BattleMainUI::ConfigPVPTime() {
  SetActive(PVPTimeContainer, false);
  // Cleared before the type is checked, so other battles fall through to the next time label.
  _pvpBattleLeftTimeLabel = nullptr;
  const BattleTypes type = Type();
  if (type != BattleTypes::PVP && type != BattleTypes::RPVP) return;
  _pvpTimeCountDownDes = Find<UILabel>(PVPTimeContainer, "timeFlagLabel");
  SetText(_pvpTimeCountDownDes, Text("ui_battleMainUI_countDown"));
  _pvpBattleLeftTimeLabel = Find<UILabel>(PVPTimeContainer, "leftTimeLabel");
}

// --- waves

void BattleMainUI::SetSectionLabel(int section) {
  if (!_battleSectionLabel) return;
  const BattleManager* manager = Manager();
  // The member vector is used again on each call to spare an allocation; resize fits it to the one
  // or two arguments of the text.
  std::vector<std::string>& args = _sectionTextArgs;
  if (Mode() == BattleModules::PVE_ENDLESS_CHALLENGE) {
    args.resize(1);
    args[0] = std::to_string(manager ? manager->GetEndlessChallengeRound() : 0);
    _battleSectionLabel->SetText(Text("ui_battleMainUI_level", args));
  } else {
    args.resize(2);
    args[0] = std::to_string(section);
    args[1] = std::to_string(Services().BattleSectionsCount());
    _battleSectionLabel->SetText(Text("ui_battleMainUI_wave", args));
  }
}

void BattleMainUI::ConfigBountyInfo() {
  SetActive(BountyInfoContainer, false);
  _bountyLeftTimeLabel = nullptr;
  _bountySectionLabel = nullptr;
  if (Mode() != BattleModules::MPVE_Bounty) return;
  _bountyLeftTimeLabel = Find<UILabel>(BountyInfoContainer, "leftTimeLabel");
  _bountySectionLabel = Find<UILabel>(BountyInfoContainer, "sectionLabel");
  RefreshBountySectionLabel();
}

void BattleMainUI::RefreshBountySectionLabel() {
  const BattleManager* manager = Manager();
  if (!_bountySectionLabel || !manager) return;
  // The number of waves is the number of battle fields, or 0 for a level that has none.
  _bountySectionLabel->SetText(
      Text("ui_battleMainUI_wave", {std::to_string(Services().BountySubStage()),
                                     std::to_string(manager->CurrentMapLevelItem()->BattleFields.value_or(std::vector<int>{}).size())}));
}

// --- stars

void BattleMainUI::ConfigStarRules() {
  SetActive(StarRuleContainer, false);
  _ruleStars.clear();
  const BattleManager* manager = Manager();
  const auto* rules = manager && manager->CurrentMapLevelItem()->StarRules ? &*manager->CurrentMapLevelItem()->StarRules : nullptr;
  _hasStarRules = StarRuleContainer && rules && !rules->empty();
  if (!_hasStarRules) return;
  for (std::size_t i = 0; i < rules->size(); ++i) {
    // The template counts its stars and rules from 1, so the first rule belongs to star1 and
    // rule1.
    const std::string n = std::to_string(i + 1);
    // A missing sprite is stored as null rather than left out, so that index i still means rule i
    // in RefreshBattleStar.
    _ruleStars.push_back(Find<zarn::ui::UISprite>(StarRuleContainer, "star" + n));
    UILabel* rule = Find<UILabel>(StarRuleContainer, "rule" + n);
    try {
      SetText(rule, ZarnGamePlay::BattleStarRuleItem((*rules)[i])->Desc);
    } catch (const std::exception& e) {
      Log::Error("battle panel: star rule {} cannot be read: {}", (*rules)[i], e.what());
    }
  }
  RefreshBattleStar();
}

void BattleMainUI::RefreshBattleStar() {
  const BattleManager* manager = Manager();
  if (!manager || !manager->CurrentBattleStar) return;
  const auto& stars = *manager->CurrentBattleStar;
  // The battle keeps one entry per rule; extra entries have no sprite.
  for (std::size_t i = 0; i < stars.size() && i < _ruleStars.size(); ++i) {
    if (_ruleStars[i]) _ruleStars[i]->spriteName = stars[i].IsCompleted ? "star_on" : "star_off";
  }
}

void BattleMainUI::ShowStarRuleContainer() {
  if (StarRuleContainer) SetAlpha(StarRuleContainer->GetComponent<zarn::ui::UIWidget>(), 1);
}

void BattleMainUI::HideStarRuleContainer() {
  if (StarRuleContainer) SetAlpha(StarRuleContainer->GetComponent<zarn::ui::UIWidget>(), 0);
}

// --- task of a teaching map

void BattleMainUI::ConfigTaskInfoContainer() {
  _taskDesc = Find<UILabel>(TaskContainer, "Bg/Label");
  _taskRewardNum = Find<UILabel>(TaskContainer, "Bg/Reward/RewardNum");
  // This label's object is the parent of the reward number, so hiding it in ShowTaskInfoContainer
  // hides the number too.
  _taskRewardText = Find<UILabel>(TaskContainer, "Bg/Reward");
  SetText(_taskRewardText, Text("ui_teamBattleEnd_coin"));
  SetActive(TaskContainer, false);
  const BattleManager* manager = Manager();
  if (manager && IsTeachMap()) {
    SetText(_taskRewardNum, Text("ui_xNumber", {std::to_string(manager->CurrentMapLevelItem()->TeachRewardNum)}));
  }
}

void BattleMainUI::ShowTaskInfoContainer(const std::string& desc, bool isPassMission) {
  SetActive(TaskContainer, true);
  SetText(_taskDesc, desc);
  if (isPassMission) {
    // Without the reward line the description moves to its parent's origin.
    if (_taskDesc) _taskDesc->GetTransform().SetLocalPosition({0, 0, 0});
    SetActive(_taskRewardText, false);
  } else {
    SetActive(_taskRewardText, true);
  }
}

// --- replay skip

void BattleMainUI::ConfigPVPSkip() {
  // PVP only, unlike ConfigPVPTime, which takes RPVP as well.
  if (Type() != BattleTypes::PVP) return;
  _pvpHintLabel = Find<UILabel>(PVPContainer, "HintLabel");
  SetText(_pvpHintLabel, Text("ui_pvp_hint"));
  SetText(Find<UILabel>(PVPContainer, "SkipButton/SkipLabel"), Text("ui_pvp_skip"));
  _pvpCountDownLabel = Find<UILabel>(PVPContainer, "CountDownLabel");
  _skipButton = Child(PVPContainer ? &PVPContainer->Object() : nullptr, "SkipButton");
}

void BattleMainUI::ShowPVPContaier() {
  Reveal(PVPContainer, kRevealSeconds);
  // Every replay counts from the start, with the skip button hidden again.
  _pvpCountDownTimes = 0;
  SetActive(_skipButton, false);
  // The last countdown ended by making this label transparent.
  SetAlpha(_pvpCountDownLabel, 1);
  SetText(_pvpCountDownLabel, Text("ui_pvp_skip_countDown", {std::to_string(PVP_COUNTDOWN_TIME)}));
  // An earlier routine must stop first: both would raise the same counter, and the seconds would
  // pass twice as fast.
  if (pvpSkipRoutine_) StopRoutine(pvpSkipRoutine_);
  pvpSkipRoutine_ = StartRoutine(PVPSkipCountDown());
}

// Counts in a member that ShowPVPContaier sets to 0, so it has to be reset before the routine
// starts.
zarn::engine::Routine BattleMainUI::PVPSkipCountDown() {
  while (_pvpCountDownTimes < PVP_COUNTDOWN_TIME) {
    co_await WaitSeconds(1);
    RefreshPVPSkipCountDown();
  }
}

// With a countdown of 5, the calls show 4, 3, 2, 1 and 0; the last one also hides the label and
// brings up the skip button.
void BattleMainUI::RefreshPVPSkipCountDown() {
  ++_pvpCountDownTimes;
  const int left = PVP_COUNTDOWN_TIME - _pvpCountDownTimes;
  SetText(_pvpCountDownLabel, Text("ui_pvp_skip_countDown", {std::to_string(left)}));
  if (left > 0) return;
  SetAlpha(_pvpCountDownLabel, 0);
  SetActive(_skipButton, true);
}

void BattleMainUI::OnClickSkipPVPBattle() { Services().SkipPVPBattle(); }

// --- escort progress

void BattleMainUI::ConfigStratagemProgress() {
  SetActive(StratagemProgressContainer, false);
  _needRefreshStratagemProgress = false;
  _deltaTime = 0;
  // Without escorted heroes the container stays hidden and the bars are not looked up.
  if (Services().StratagemHeroesCount() < 1) return;
  _stratagemPathSlider = Find<zarn::ui::UIProgressBar>(StratagemProgressContainer, "StratagemProgress");
  _playerPathSlider = Find<zarn::ui::UIProgressBar>(StratagemProgressContainer, "PlayerProgress");
}

void BattleMainUI::ShowStratagemProgress() {
  SetActive(StratagemProgressContainer, true);
  _needRefreshStratagemProgress = true;
  // Draws at once instead of waiting for the first interval to pass.
  RefreshStratagemProgress();
}

// Gathers frame time and refreshes at 0.1 or more, then starts from 0: with steps of 0.04 the
// third one, at 0.12, refreshes.
void BattleMainUI::StepStratagemProgress(float dt) {
  if (!_needRefreshStratagemProgress) return;
  _deltaTime += dt;
  if (_deltaTime < kEscortRefreshSeconds) return;
  _deltaTime = 0;
  RefreshStratagemProgress();
}

// The player's distance is added to the part already through. With 30 through, 10 for the player
// and a total of 100, the bars stand at 0.3 and 0.4.
void BattleMainUI::RefreshStratagemProgress() {
  const BattleHudServices::EscortDistances d = Services().Escort();
  if (_stratagemPathSlider) _stratagemPathSlider->SetValue(Share(d.through, d.total));
  if (_playerPathSlider) _playerPathSlider->SetValue(Share(d.through + d.player, d.total));
}

// --- ping

void BattleMainUI::InitPingTexts() {
  // Built once and kept. Each text sits at the index equal to its ping, so RefreshPing can use the
  // value as the index.
  if (_pingNumberString.empty()) {
    _pingNumberString.reserve(kPingTableSize);
    for (int i = 0; i <= 300; ++i) _pingNumberString.push_back(std::to_string(i) + "ms");
    _pingNumberString.emplace_back("500ms");
  }
  RefreshPing();
  Log::Debug("battle panel: {} ping texts", _pingNumberString.size());
}

// Below 60 is green and below 150 yellow, both with their own number; everything else is red with
// the last text. A ping of 75 reads 75ms in yellow, while 200 and -1 both read 500ms in red.
void BattleMainUI::RefreshPing() {
  // Before InitPingTexts has run there is no entry to pick.
  if (_pingNumberString.empty()) return;
  const int p = Services().PingValue();
  Log::Debug("battle panel: ping {} ({} texts)", p, _pingNumberString.size());
  // Taken as unsigned, a negative ping counts as bad.
  const auto u = static_cast<unsigned>(p);
  const char* sprite = "ping_red";
  std::size_t entry = kPingTableSize - 1;
  zarn::engine::Color colour{1, 0, 0, 1};
  if (u < 60) {
    sprite = "ping_green";
    entry = u;
    colour = {0, 1, 0, 1};
  } else if (u < 150) {
    sprite = "ping_yellow";
    entry = u;
    colour = {1, 235.0f / 255, 4.0f / 255, 1};
  }
  if (NetworkSignal) NetworkSignal->spriteName = sprite;
  if (NetworkPing) {
    NetworkPing->SetText(_pingNumberString[entry]);
    NetworkPing->SetColor(colour);
  }
}

}  // namespace ZarnGameUI
