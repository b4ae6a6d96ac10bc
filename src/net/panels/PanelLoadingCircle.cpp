/*
 * Runs the timing of one wait. Show and SetRequestTimingState zero the timers, and Tick compares
 * the accumulated time with the delay, time-out and reconnect limits before it adds the new
 * frame's step. Reconnect and time-out requests go out through the Connection object. The visible
 * flags are kept apart from the widgets, so the logic also runs without them.
 */
#include "net/panels/PanelLoadingCircle.h"

#include "config/DescriptionFormatter.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ZarnGameUI {

using ZarnGamePlay::NetWorkConnection;

bool PanelLoadingCircle::Connection::IsStateNone() {
  NetWorkConnection* connection = NetWorkConnection::Instance();
  return !connection || connection->CurrentGameServerState() == NetWorkConnection::GameServerState::None;
}
void PanelLoadingCircle::Connection::ReadyToInitPomelo() {
  if (NetWorkConnection* connection = NetWorkConnection::Instance()) connection->ReadyToInitPomelo();
}
void PanelLoadingCircle::Connection::RequestTimeOut() {
  if (NetWorkConnection* connection = NetWorkConnection::Instance()) connection->RequestTimeOut();
}

PanelLoadingCircle::PanelLoadingCircle(std::shared_ptr<Connection> connection)
    : connection_(connection ? std::move(connection) : std::make_shared<Connection>()) {}

// A second Show on an active panel skips OnActivated, so a circle already on screen stays while
// the timers start over.
void PanelLoadingCircle::Show(bool isRequest) {
  if (!active_) {
    active_ = true;
    OnActivated();
  }
  SetRequestTimingState(isRequest);
}

void PanelLoadingCircle::Hide() {
  active_ = false;
  SetCircle(false);
  SetCountDown(false);
}

void PanelLoadingCircle::OnActivated() {
  _timer = 0;
  _isShowingCircle = false;
  _isRequestTiming = false;
  SetCircle(false);
  SetCountDown(false);
}

void PanelLoadingCircle::SetRequestTimingState(bool state) {
  _timer = 0;
  _reconnectTimer = 0;
  _isReconnecting = false;
  _isRequestTiming = state;
  if (!state) SetCountDown(false);
}

// _isShowingCircle stays set, so Tick does not bring the circle back; that takes a Hide followed
// by a new Show.
void PanelLoadingCircle::HideCircling() { SetCircle(false); }

void PanelLoadingCircle::NoteReplyProgress() {
  if (!active_ || !_isRequestTiming) return;
  // A timer at 12 s drops to 1 s and the label next reads 29; one still below 1 s is kept, so the
  // circle is not delayed. _isReconnecting is left alone, so progress does not allow a second
  // reconnect in the same wait.
  _timer = std::min(_timer, _delayTime);
  _reconnectTimer = 0;
}

void PanelLoadingCircle::OnApplicationPause(bool paused) {
  _timer = 0;
  _appIsPausing = paused;
}

void PanelLoadingCircle::Tick(float unscaledDeltaTime) {
  if (!active_) return;
  if (!_isShowingCircle && _timer >= _delayTime) {
    SetCircle(true);
    _isShowingCircle = true;
    if (_isRequestTiming) SetCountDown(true);
  }
  if (_timer >= TIME_OUT_DURATION && _isRequestTiming) {
    // The time-out hides this panel; nothing more happens in this frame.
    _isRequestTiming = false;
    // The flag is cleared before the call, so a new wait started by the handler is not
    // overwritten.
    connection_->RequestTimeOut();
    return;
  }
  if (_isRequestTiming && _isShowingCircle) {
    RefreshCountDown();
    CheckReconnect();
  }
  if (!_appIsPausing) {
    const float step = std::clamp(unscaledDeltaTime, 0.0F, 1.0F);
    _timer += step;
    _reconnectTimer += step;
  }
}

int PanelLoadingCircle::SecondsLeft(float timer) noexcept {
  // With 1.5 s gone, 28.5 is cut to 28.
  return std::max(0, static_cast<int>(std::trunc(TIME_OUT_DURATION - timer)));
}

std::string PanelLoadingCircle::CountDownTextFor(int seconds) {
  const std::array<::FormatArg, 1> args{seconds};
  std::string text = ::DescriptionFormatter::Instance().DescFormat("Waiting_Duration", args);
  if (text.empty()) text = "Waiting for ( " + std::to_string(seconds) + "s )";
  return text;
}

void PanelLoadingCircle::RefreshCountDown() {
  countDownText_ = CountDownTextFor(SecondsLeft(_timer));
  if (CountDownLabel) CountDownLabel->SetText(countDownText_);
}

void PanelLoadingCircle::CheckReconnect() {
  // While the state is None the reconnect timer runs on, so a wait already past 10 s reconnects at
  // the first check after the state changes.
  if (connection_->IsStateNone() || _isReconnecting || _reconnectTimer < RECONNECT_INTERNAL) return;
  _isReconnecting = true;
  _reconnectTimer = 0;
  connection_->ReadyToInitPomelo();
}

void PanelLoadingCircle::SetCircle(bool visible) {
  circleVisible_ = visible;
  if (LoadingCircle) LoadingCircle->SetActive(visible);
}

void PanelLoadingCircle::SetCountDown(bool visible) {
  countDownVisible_ = visible;
  if (CountDownContainer) CountDownContainer->SetActive(visible);
}

}  // namespace ZarnGameUI
