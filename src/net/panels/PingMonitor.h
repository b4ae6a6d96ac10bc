#pragma once
// The ping quality of the configured game servers, as the region panel shows
// it: one record per server, its address resolved off the main thread, a ping
// every second after the last answer, and the icon chosen by the answer time
// ("ping_green" below 60 ms, "ping_yellow" below 150 ms, "ping_red" from
// 150 ms, for a negative time, and for a ping unanswered after 2 s).
//
// Main thread: Tick drives the pings with the frame time; the address of a
// server arrives through the main-thread queue. The ping itself is the
// platform's (a PingProbe per ping, PlatformProbes by default: an ICMP echo,
// or the time of a TCP connect to the server's port where the machine allows
// no ping socket, answered through the main-thread queue); with an empty
// probe factory nothing is pinged and the icons stay as they are.
#include "platform/io/BackgroundWork.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {
class UISprite;
}

namespace ZarnGameUI {

// One ping in flight.
class PingProbe {
public:
  virtual ~PingProbe() = default;
  // The answer time in milliseconds once answered.
  [[nodiscard]] virtual std::optional<std::int32_t> Answer() = 0;
};

class PingMonitor {
public:
  static constexpr std::int32_t kUnanswered = -1;  // the value of a ping that timed out
  static constexpr float kPingTimeOut = 2.0F;
  static constexpr float kPingInterval = 1.0F;

  struct PingInfo {
    std::int32_t ID = 0;
    std::string IPAdress;
    std::int32_t PingValue = 0;
    zarn::ui::UISprite* WifiIcon = nullptr;
  };
  struct Server {
    std::int32_t id = 0;
    std::string url;
  };

  // Starts a ping to an address; port is the server's own (0 when its
  // address names none), for a ping that times a connect.
  using ProbeFactory = std::function<std::unique_ptr<PingProbe>(const std::string& address, std::uint16_t port)>;
  // Resolves a host name and calls done with the first address (empty when it
  // failed). Called on the main thread; done must come back on it, unless the
  // handle it returns (kept by the monitor) was dropped first.
  using Resolver =
      std::function<zarn::io::WorkHandle(const std::string& host, std::function<void(std::string)> done)>;

  explicit PingMonitor(ProbeFactory probes = PlatformProbes(), Resolver resolver = {});
  ~PingMonitor();
  PingMonitor(const PingMonitor&) = delete;
  PingMonitor& operator=(const PingMonitor&) = delete;

  // The icon of an answer time.
  [[nodiscard]] static std::string_view PingIcon(std::int32_t pingValue) noexcept;
  // The host part of a server's address ("wss://a.example:3010/x" -> "a.example").
  [[nodiscard]] static std::string HostOf(std::string_view url);
  // The port of a server's address: the one it names, else its scheme's
  // (http and ws 80, https and wss 443), else 0.
  [[nodiscard]] static std::uint16_t PortOf(std::string_view url);
  // Resolves on a background thread; the answer comes through the main-thread queue.
  [[nodiscard]] static Resolver BackgroundResolver();
  // The platform's ping (time-out kPingTimeOut), answered through the main-thread queue.
  [[nodiscard]] static ProbeFactory PlatformProbes();

  // The first call makes one record per server and resolves its address;
  // later calls restart the pings of the records kept.
  void Start(const std::vector<Server>& servers);
  // Stops every ping (the panel was deactivated).
  void Stop();
  void Tick(float deltaTime);
  // Sets the server's icon for its last answer (when it has an icon).
  void RefreshIcon(PingInfo& info) const;

  [[nodiscard]] PingInfo* Find(std::int32_t id);
  [[nodiscard]] const std::vector<PingInfo>& Records() const noexcept { return records_; }

private:
  struct Routine;
  void Begin(std::size_t index);

  ProbeFactory probes_;
  Resolver resolver_;
  std::vector<PingInfo> records_;
  std::vector<std::uint16_t> ports_;
  std::vector<zarn::io::WorkHandle> lookUps_;
  std::vector<Routine> routines_;
  std::shared_ptr<int> life_;  // resolver answers arriving after this is gone are dropped
  bool running_ = false;
};

}  // namespace ZarnGameUI
