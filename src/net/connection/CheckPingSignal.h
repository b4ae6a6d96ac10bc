#pragma once
// The ping indicator of a screen: pings the gateway's address once a second
// and shows the time ("42ms") with a sprite and colour by its size. The ping
// itself is the platform's (PingProbe); without one installed the indicator
// stays as it is, with a log line.
#include "platform/engine/Component.h"
#include "platform/engine/Color.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zarn::ui {
class UILabel;
class UISprite;
}  // namespace zarn::ui

namespace ZarnAux {

// A running ping: done once the answer (or a failure, time -1) is in; written
// by the probe's thread, read by the main thread.
struct PingOperation {
  std::atomic<bool> isDone{false};
  std::atomic<int> time{-1};
};

class CheckPingSignal : public zarn::engine::Component {
public:
  using PingProbe = std::function<std::shared_ptr<PingOperation>(const std::string& address)>;
  // The platform's ping; the start-up installs it.
  static inline PingProbe StartPing;

  zarn::ui::UISprite* Icon = nullptr;
  zarn::ui::UILabel* PingValue = nullptr;
  zarn::ui::UILabel* ResVersion = nullptr;
  zarn::ui::UILabel* GraphicsDevice = nullptr;
  zarn::ui::UILabel* ClientAddonVersion = nullptr;

  // Looks the host up and starts pinging its first address.
  void Init(const std::string& gateWayURL);

  // The sprite and colour of a ping time: above 149 ms red, above 59 yellow,
  // else green.
  struct Signal {
    std::string_view sprite;
    zarn::engine::Color color;
  };
  [[nodiscard]] static Signal SignalOf(int milliseconds) noexcept;

  [[nodiscard]] int LastPing() const noexcept { return _pingValue; }
  [[nodiscard]] const std::string& Address() const noexcept { return _ipAdress; }

protected:
  void OnFrame() override;

private:
  void Refresh();
  void Show();

  std::shared_ptr<PingOperation> _ping;
  int _pingValue = 0;
  std::string _ipAdress;
  bool _isWaitingForPing = false;
  float _interval = 1.0f;
  float _timer = 0.0f;
  std::string _sb;
};

}  // namespace ZarnAux
