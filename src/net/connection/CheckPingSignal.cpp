/*
 * Runs a ping loop from the frame tick. The look-up started by Init stores the address and calls
 * Refresh, which starts a ping; OnFrame polls it, shows its time, counts the interval and calls
 * Refresh again. _isWaitingForPing is true in the pause between pings, not while one is under way.
 */
#include "net/connection/CheckPingSignal.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

#include "net/connection/NetWorkConnection.h"
#include "platform/io/IcmpPing.h"
#include "platform/io/NameResolver.h"
#include "shell/DoOnMainThread.h"

#include <cstdint>

namespace ZarnAux {

using zarn::engine::Color;
using zarn::engine::Log;

namespace {

// The port a ping that times a connect uses: the gateway's (its start-up
// addresses are on 3001 unless one port is set for all).
std::uint16_t GatewayPingPort() {
  const int port = ZarnGamePlay::NetWorkConnection::GatewayPort;
  // The range check comes before the narrowing cast, which would turn 70000 into 4464.
  return port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : 3001;
}

}  // namespace

std::shared_ptr<PingOperation> CheckPingSignal::PlatformPing(const std::string& address) {
  auto operation = std::make_shared<PingOperation>();
  zarn::io::IcmpPing::Options options;
  options.fallbackPort = GatewayPingPort();
  operation->work = zarn::io::IcmpPing::Start(
      address, options, &ZarnDaemon::DoOnMainThread::EnqueueToMainThread,
      [into = std::weak_ptr<PingOperation>(operation), address](zarn::io::PingAnswer answer) {
        // The operation owns the work, so the callback holds it only weakly; an answer for a
        // dropped operation is ignored.
        auto operation = into.lock();
        if (!operation) return;
        if (!answer.milliseconds) Log::Warning("ping: {}: {}", address, answer.error);
        operation->time = answer.milliseconds.value_or(-1);
        // Set last, because OnFrame reads the time as soon as it sees this flag.
        operation->isDone = true;
      });
  return operation;
}

CheckPingSignal::Signal CheckPingSignal::SignalOf(int milliseconds) noexcept {
  if (milliseconds > 149 || milliseconds < 0) return {"ping_red", Color::Red()};
  if (milliseconds > 59) return {"ping_yellow", Color::Yellow()};
  return {"ping_green", Color::Green()};
}

void CheckPingSignal::Init(const std::string& gateWayURL) {
  // With no ping and the waiting flag down, OnFrame stays idle until the look-up answers, and no
  // time for the former address is shown.
  _timer = 0;
  _isWaitingForPing = false;
  _ping.reset();
  const unsigned lookUp = ++_lookUp;
  _lookUpWork = zarn::io::ResolveFirstAddress(
      gateWayURL, &ZarnDaemon::DoOnMainThread::EnqueueToMainThread,
      [self = zarn::engine::Handle<CheckPingSignal>(this), lookUp, gateWayURL](zarn::io::ResolvedAddress found) {
        CheckPingSignal* signal = self.Get();
        if (!signal || signal->_lookUp != lookUp) return;  // gone, or a later Init took over
        if (found.address.empty()) {
          Log::Warning("ping: cannot look up \"{}\": {}", gateWayURL, found.error);
          found.address = gateWayURL;
        }
        signal->_ipAdress = std::move(found.address);
        signal->Refresh();
      });
}

void CheckPingSignal::OnFrame() {
  if (_ping && !_isWaitingForPing) {
    if (!_ping->isDone) return;
    _pingValue = _ping->time;
    _ping.reset();
    Show();
    // The pause starts when the answer is shown, so a ping of 0.3 s gives a round of about 1.3 s.
    _isWaitingForPing = true;
    return;
  }
  if (!_isWaitingForPing) return;
  _timer += zarn::engine::Time::DeltaTime();
  if (_timer >= _interval) {
    _timer = 0;
    Refresh();
  }
}

void CheckPingSignal::Refresh() {
  _isWaitingForPing = false;
  // Returning with no ping and the flag down stops the loop until the next Init, so the warning
  // does not repeat every second.
  if (!StartPing) {
    Log::Warning("ping: no ping is available on this platform");
    return;
  }
  _ping = StartPing(_ipAdress);
}

void CheckPingSignal::Show() {
  _sb = std::to_string(_pingValue) + "ms";
  const Signal signal = SignalOf(_pingValue);
  if (PingValue) {
    PingValue->SetText(_sb);
    PingValue->SetColor(signal.color);
  }
  if (Icon) Icon->spriteName = std::string(signal.sprite);
}

}  // namespace ZarnAux
