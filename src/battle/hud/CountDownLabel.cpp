/*
 * Counts a time down and writes it to one of two label layouts, using alpha rather than activation
 * to show and hide them. StartCountDown sets the state, and each frame OnFrame has Refresh write
 * the texts, settle the visibility and detect the end before it takes off the frame time. The
 * first refresh therefore shows the full duration.
 */
#include "battle/hud/CountDownLabel.h"

#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"

#include <cmath>
#include <fmt/format.h>

namespace ZarnGameUI {

using zarn::ui::UILabel;

ZARN_COMPONENT(CountDownLabel);

namespace {

void SetAlpha(UILabel* label, float alpha) {
  if (label) label->SetAlpha(alpha);
}

// Hundredths of a second, rounded down; the small allowance keeps a time such
// as 12.34, which a float holds as 12.3399..., at 1234.
long long Hundredths(float seconds) { return static_cast<long long>(std::floor(static_cast<double>(seconds) * 100.0 + 1e-4)); }

// During a story inside a client battle the counts stand still.
bool CountingAllowed() {
  const ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get();
  // The story state matters only while a battle type is set; without a manager or a type the count
  // runs on.
  if (!manager || manager->CurrentBattleType() == ZarnGamePlay::BattleTypes::None) return true;
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  return !client || client->CurrentState != ZarnGamePlay::BattleStates::StoryMode;
}

}  // namespace

void CountDownLabel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "CountDownLabel");
  f.Read("LeftLabel", leftPath_);
  f.Read("RightLabel", rightPath_);
  f.Read("LeftTimeLabel", timePath_);
}

void CountDownLabel::OnCreated() {
  auto bind = [&](const std::string& path, UILabel*& out) {
    // A label that is already assigned wins over its path.
    if (out || path.empty()) return;
    if (zarn::engine::SceneObject* o = zarn::ui::ResolvePath(Object(), path)) out = o->GetComponent<UILabel>();
  };
  bind(leftPath_, LeftLabel);
  bind(rightPath_, RightLabel);
  bind(timePath_, LeftTimeLabel);
  HideTimeLabel();
}

void CountDownLabel::StartCountDown(float duration, CountDownType showType, bool showingInLast) {
  _leftTime = duration;
  _showType = showType;
  _isStart = true;
  _showingInLastOneSecond = showingInLast;
  ConfigLabelByShowType();
}

void CountDownLabel::StopCountDown() {
  _isStart = false;
  HideTimeLabel();
}

void CountDownLabel::HideTimeLabel() {
  SetAlpha(LeftLabel, 0);
  SetAlpha(RightLabel, 0);
  SetAlpha(LeftTimeLabel, 0);
}

void CountDownLabel::ConfigLabelByShowType() {
  // Without a show type the labels keep their alpha, though the time still runs down to 0.
  if (_showType == CountDownType::None) return;
  const bool millis = _showType == CountDownType::ShowMilliSecondsType;
  SetAlpha(LeftLabel, millis ? 1.0f : 0.0f);
  SetAlpha(RightLabel, millis ? 1.0f : 0.0f);
  SetAlpha(LeftTimeLabel, millis ? 0.0f : 1.0f);
}

std::string CountDownLabel::SecondsText(float leftTime) {
  // Whole seconds are cut, not rounded: 12.9 gives "12".
  if (leftTime >= 1) return fmt::format("{}", static_cast<long long>(leftTime));
  // Rounded down to hundredths, then written with one decimal (half up).
  const long long tenths = (std::max(Hundredths(leftTime), 0LL) + 5) / 10;
  // 0.34 gives 34 hundredths, then 39 / 10 = 3 and "0.3"; 0.35 gives "0.4", and 0.96 gives "1.0".
  // Negative times are held at 0 and give "0.0".
  return fmt::format("{}.{}", tenths / 10, tenths % 10);
}

void CountDownLabel::MilliSecondsText(float leftTime, std::string& whole, std::string& fraction) {
  const long long h = Hundredths(std::max(leftTime, 0.0f));
  whole.clear();
  fraction.clear();
  fmt::format_to(std::back_inserter(whole), "{}", h / 100);
  // Two digits with a leading zero: 5.07 gives 507 hundredths, so "5" and ".07".
  fmt::format_to(std::back_inserter(fraction), ".{:02}", h % 100);
}

void CountDownLabel::OnFrame() {
  if (!_isStart || !CountingAllowed()) return;
  Refresh();
  // A count that has just ended stays at 0.
  if (_isStart) _leftTime -= zarn::engine::Time::DeltaTime();
}

void CountDownLabel::Refresh() {
  if (_showType == CountDownType::ShowSecondsType) {
    _sb = SecondsText(_leftTime);
    if (LeftTimeLabel) LeftTimeLabel->SetText(_sb);
  } else if (_showType == CountDownType::ShowMilliSecondsType) {
    MilliSecondsText(_leftTime, _leftSb, _rightSb);
    if (LeftLabel) LeftLabel->SetText(_leftSb);
    if (RightLabel) RightLabel->SetText(_rightSb);
  }
  // The texts above are written even while hidden, so they are current when the labels appear,
  // which includes exactly 1 s left.
  if (_showingInLastOneSecond) {
    if (_leftTime > 1) HideTimeLabel();
    else ConfigLabelByShowType();
  }
  // Must stay after the block above, which may just have shown the labels; clearing _isStart also
  // keeps OnFrame from taking the time below 0.
  if (_leftTime <= 0) {
    _leftTime = 0;
    _isStart = false;
    HideTimeLabel();
  }
}

}  // namespace ZarnGameUI
