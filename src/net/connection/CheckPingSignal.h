#pragma once
// The ping indicator of a screen: pings the gateway's address once a second
// and shows the time ("42ms") with a sprite and colour by its size. The host
// is looked up on a background thread and its address comes back through the
// main-thread queue. The ping itself is the platform's (StartPing, by default
// PlatformPing: an ICMP echo or, where the machine allows no ping socket, the
// time of a TCP connect to the gateway's port; 2 s time-out); with none
// installed the indicator stays as it is, with a log line. A ping that failed
// or was not answered (time -1) shows red.
#include "platform/engine/Component.h"
#include "platform/engine/Color.h"
#include "platform/io/BackgroundWork.h"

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
  zarn::io::WorkHandle work;  // the platform's ping, dropped with the operation
};

class CheckPingSignal : public zarn::engine::Component {
public:
  using PingProbe = std::function<std::shared_ptr<PingOperation>(const std::string& address)>;
  // The platform's ping to the gateway, answered through the main-thread queue.
  [[nodiscard]] static std::shared_ptr<PingOperation> PlatformPing(const std::string& address);
  static inline PingProbe StartPing = &PlatformPing;

  zarn::ui::UISprite* Icon = nullptr;
  zarn::ui::UILabel* PingValue = nullptr;
  zarn::ui::UILabel* ResVersion = nullptr;
  zarn::ui::UILabel* GraphicsDevice = nullptr;
  zarn::ui::UILabel* ClientAddonVersion = nullptr;

  // Looks the host up off the main thread and then starts pinging its first
  // address (the host itself when the look-up fails, logged). A later Init
  // replaces an earlier one whose look-up is still under way.
  void Init(const std::string& gateWayURL);

  // The sprite and colour of a ping time: above 149 ms red, above 59 yellow,
  // from 0 green, and red for a failed ping (negative).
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
  unsigned _lookUp = 0;  // the Init whose look-up answer is awaited
  zarn::io::WorkHandle _lookUpWork;
};

}  // namespace ZarnAux
