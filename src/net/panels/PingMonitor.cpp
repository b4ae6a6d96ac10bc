/*
 * Keeps a repeating ping going for each server whose address is known. Start creates the records
 * and asks the resolver for addresses; an arriving address is stored and, while the monitor runs,
 * Begin sends the first ping. Tick then moves each routine between waiting for an answer and
 * waiting for the next ping, and writes the result to the record and its icon. Records, ports and
 * routines share one index, so they have to stay the same length and order.
 */
#include "net/panels/PingMonitor.h"

#include "platform/engine/Log.h"
#include "platform/ui/UISprite.h"
#include "shell/DoOnMainThread.h"

#include "platform/io/IcmpPing.h"
#include "platform/io/NameResolver.h"

#include <charconv>
#include <chrono>

namespace ZarnGameUI {

using zarn::engine::Log;

// A routine is stopped, waiting for an answer (probe set, restartIn empty) or pausing between
// pings (restartIn set, probe empty). Tick calls the probe without a null check and relies on
// this.
struct PingMonitor::Routine {
  std::unique_ptr<PingProbe> probe;
  float elapsed = 0;                // since the ping went out
  std::optional<float> restartIn;   // waiting for the next ping
  bool stopped = true;
};

PingMonitor::PingMonitor(ProbeFactory probes, Resolver resolver)
    : probes_(std::move(probes)), resolver_(resolver ? std::move(resolver) : BackgroundResolver()),
      life_(std::make_shared<int>(0)) {}

// Defined here because destroying the vector of routines needs the complete Routine type, which
// the header only declares.
PingMonitor::~PingMonitor() = default;

std::string_view PingMonitor::PingIcon(std::int32_t pingValue) noexcept {
  if (pingValue >= 0 && pingValue < 60) return "ping_green";
  if (pingValue >= 60 && pingValue < 150) return "ping_yellow";
  return "ping_red";
}

std::string PingMonitor::HostOf(std::string_view url) {
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  // "[::1]:3010" gives "::1": the brackets are dropped, and the colons inside them are not taken
  // for a port separator.
  if (!url.empty() && url.front() == '[') return std::string(url.substr(1, url.find(']') - 1));
  return std::string(url.substr(0, url.rfind(':')));
}

std::uint16_t PingMonitor::PortOf(std::string_view url) {
  std::string_view scheme;
  if (auto at = url.find("://"); at != std::string_view::npos) {
    scheme = url.substr(0, at);
    url.remove_prefix(at + 3);
  }
  url = url.substr(0, url.find_first_of("/?#"));
  // Without brackets a port is read only when there is exactly one colon, so a bare IPv6 address
  // does not lose its last group to the port.
  std::string_view port;
  if (!url.empty() && url.front() == '[') {
    if (auto close = url.find("]:"); close != std::string_view::npos) port = url.substr(close + 2);
  } else if (auto colon = url.rfind(':'); colon != std::string_view::npos && url.find(':') == colon) {
    port = url.substr(colon + 1);
  }
  std::uint16_t value = 0;
  const char* end = port.data() + port.size();
  // The whole text has to be a number from 1 to 65535. "3010" is returned as it is; an empty port,
  // "0", "30x" or "70000" falls through to the scheme's default.
  if (const auto parsed = std::from_chars(port.data(), end, value); !port.empty() && parsed.ec == std::errc() && parsed.ptr == end && value != 0)
    return value;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return 0;
}

PingMonitor::Resolver PingMonitor::BackgroundResolver() {
  return [](const std::string& host, std::function<void(std::string)> done) {
    return zarn::io::ResolveFirstAddress(host, &ZarnDaemon::DoOnMainThread::EnqueueToMainThread,
                                  [host, done = std::move(done)](zarn::io::ResolvedAddress found) {
                                    if (!found.error.empty()) Log::Warning("ping: {} does not resolve: {}", host, found.error);
                                    done(std::move(found.address));
                                  });
  };
}

namespace {

// A platform ping whose answer arrives through the main-thread queue. A probe
// dropped before its answer leaves the answer to nobody.
class PlatformProbe final : public PingProbe {
public:
  PlatformProbe(const std::string& address, std::uint16_t port) : answer_(std::make_shared<std::optional<std::int32_t>>()) {
    zarn::io::IcmpPing::Options options;
    options.timeout = std::chrono::milliseconds(static_cast<int>(PingMonitor::kPingTimeOut * 1000));
    options.fallbackPort = port;
    std::weak_ptr<std::optional<std::int32_t>> into = answer_;
    work_ = zarn::io::IcmpPing::Start(address, options, &ZarnDaemon::DoOnMainThread::EnqueueToMainThread,
                              [into, address](zarn::io::PingAnswer answer) {
                                auto slot = into.lock();
                                if (!slot) return;
                                // A failed ping is stored as kUnanswered instead of leaving the
                                // slot empty, so Tick can show the red icon at once without
                                // waiting for its own time-out.
                                if (!answer.milliseconds) Log::Warning("ping: {}: {}", address, answer.error);
                                *slot = answer.milliseconds.value_or(PingMonitor::kUnanswered);
                              });
  }
  std::optional<std::int32_t> Answer() override { return *answer_; }

private:
  std::shared_ptr<std::optional<std::int32_t>> answer_;
  zarn::io::WorkHandle work_;  // dropped with the probe: no answer after that
};

}  // namespace

PingMonitor::ProbeFactory PingMonitor::PlatformProbes() {
  return [](const std::string& address, std::uint16_t port) -> std::unique_ptr<PingProbe> {
    return std::make_unique<PlatformProbe>(address, port);
  };
}

void PingMonitor::Start(const std::vector<Server>& servers) {
  running_ = true;
  // The server list is read only while there are no records; later calls ignore the argument.
  if (records_.empty()) {
    records_.reserve(servers.size());
    routines_.resize(servers.size());
    for (const Server& server : servers) {
      records_.push_back({server.id, {}, 0, nullptr});
      ports_.push_back(PortOf(server.url));
    }
    // A second loop, so that every record, port and routine exists before the first look-up
    // starts. A resolver that answers within the call can then run Begin without trouble.
    for (std::size_t i = 0; i < servers.size(); ++i) {
      const std::string host = HostOf(servers[i].url);
      std::weak_ptr<int> alive = life_;
      lookUps_.push_back(resolver_(host, [this, alive, i, host](std::string address) {
        if (alive.expired()) return;
        if (address.empty()) {
          Log::Warning("ping: no address for {}; it is not pinged", host);
          return;
        }
        // Stored even after Stop, so the next Start can ping this server without another look-up.
        records_[i].IPAdress = std::move(address);
        if (running_) Begin(i);
      }));
    }
    return;
  }
  // Records still without an address are skipped; their look-up callback begins the ping when the
  // address arrives, because running_ is set again.
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (!records_[i].IPAdress.empty()) Begin(i);
}

void PingMonitor::Stop() {
  running_ = false;
  // A fresh Routine is stopped and has no probe, so pings in flight are dropped. Addresses, last
  // values and pending look-ups are kept.
  for (Routine& routine : routines_) routine = Routine{};
}

void PingMonitor::Begin(std::size_t index) {
  Routine& routine = routines_[index];
  routine = Routine{};
  routine.stopped = false;
  if (probes_) routine.probe = probes_(records_[index].IPAdress, ports_[index]);
  // When the factory is empty or gives no probe, the routine stays idle until Begin runs for it
  // again.
  if (!routine.probe) routine.stopped = true;
}

void PingMonitor::Tick(float deltaTime) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    Routine& routine = routines_[i];
    if (routine.stopped) continue;
    if (routine.restartIn) {
      *routine.restartIn -= deltaTime;
      // Begin resets the routine in place, so the reference stays valid; the new ping's time
      // starts counting in the next frame.
      if (*routine.restartIn <= 0) Begin(i);
      continue;
    }
    routine.elapsed += deltaTime;
    std::optional<std::int32_t> answer = routine.probe->Answer();
    // The answer is asked for first, so one that arrives in the same frame as the time-out still
    // counts. This limit also ends a probe that gives no answer at all.
    if (!answer && routine.elapsed >= kPingTimeOut) answer = kUnanswered;
    if (!answer) continue;
    records_[i].PingValue = *answer;
    RefreshIcon(records_[i]);
    routine.probe.reset();
    routine.restartIn = kPingInterval;
  }
}

void PingMonitor::RefreshIcon(PingInfo& info) const {
  if (info.WifiIcon) info.WifiIcon->spriteName = std::string(PingIcon(info.PingValue));
}

// Gives the first record with this ID, or null. Records are not added or removed once the list is
// filled, so the pointer stays good for the monitor's lifetime and can be used to set WifiIcon.
PingMonitor::PingInfo* PingMonitor::Find(std::int32_t id) {
  for (PingInfo& info : records_)
    if (info.ID == id) return &info;
  return nullptr;
}

}  // namespace ZarnGameUI
