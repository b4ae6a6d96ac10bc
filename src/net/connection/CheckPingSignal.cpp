#include "net/connection/CheckPingSignal.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

#include <netdb.h>
#include <sys/socket.h>

#include <array>

namespace ZarnAux {

using zarn::engine::Color;
using zarn::engine::Log;

namespace {

// The first address of host, as text; the host itself when it is an address
// already or cannot be looked up (logged).
std::string FirstAddress(const std::string& host) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
    Log::Warning("ping: cannot look up \"{}\"", host);
    return host;
  }
  std::array<char, NI_MAXHOST> text{};
  const bool ok = getnameinfo(found->ai_addr, found->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) == 0;
  freeaddrinfo(found);
  return ok ? std::string(text.data()) : host;
}

}  // namespace

CheckPingSignal::Signal CheckPingSignal::SignalOf(int milliseconds) noexcept {
  if (milliseconds > 149) return {"ping_red", Color::Red()};
  if (milliseconds > 59) return {"ping_yellow", Color::Yellow()};
  return {"ping_green", Color::Green()};
}

void CheckPingSignal::Init(const std::string& gateWayURL) {
  _timer = 0;
  _ipAdress = FirstAddress(gateWayURL);
  Refresh();
}

void CheckPingSignal::OnFrame() {
  if (_ping && !_isWaitingForPing) {
    if (!_ping->isDone) return;
    _pingValue = _ping->time;
    _ping.reset();
    Show();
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
