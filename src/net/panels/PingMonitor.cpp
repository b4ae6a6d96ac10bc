#include "net/panels/PingMonitor.h"

#include "platform/engine/Log.h"
#include "platform/ui/UISprite.h"
#include "shell/DoOnMainThread.h"

#include <asio.hpp>

#include <thread>

namespace ZarnGameUI {

using zarn::engine::Log;

struct PingMonitor::Routine {
  std::unique_ptr<PingProbe> probe;
  float elapsed = 0;                // since the ping went out
  std::optional<float> restartIn;   // waiting for the next ping
  bool stopped = true;
};

PingMonitor::PingMonitor(ProbeFactory probes, Resolver resolver)
    : probes_(std::move(probes)), resolver_(resolver ? std::move(resolver) : BackgroundResolver()),
      life_(std::make_shared<int>(0)) {}

PingMonitor::~PingMonitor() = default;

std::string_view PingMonitor::PingIcon(std::int32_t pingValue) noexcept {
  if (pingValue >= 0 && pingValue < 60) return "ping_green";
  if (pingValue >= 60 && pingValue < 150) return "ping_yellow";
  return "ping_red";
}

std::string PingMonitor::HostOf(std::string_view url) {
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  if (!url.empty() && url.front() == '[') return std::string(url.substr(1, url.find(']') - 1));
  return std::string(url.substr(0, url.rfind(':')));
}

PingMonitor::Resolver PingMonitor::BackgroundResolver() {
  return [](const std::string& host, std::function<void(std::string)> done) {
    std::thread([host, done = std::move(done)]() mutable {
      std::string address, why;
      try {
        asio::io_context context;
        asio::ip::tcp::resolver resolver(context);
        auto results = resolver.resolve(host, "");
        if (!results.empty()) address = results.begin()->endpoint().address().to_string();
      } catch (const std::exception& e) {
        address.clear();
        why = e.what();
      }
      try {
        ZarnDaemon::DoOnMainThread::EnqueueToMainThread([done = std::move(done), address, host, why] {
          if (!why.empty()) Log::Warning("ping: {} does not resolve: {}", host, why);
          done(address);
        });
      } catch (...) {
        // Nothing can be handed back; the server stays unpinged.
      }
    }).detach();
  };
}

void PingMonitor::Start(const std::vector<Server>& servers) {
  running_ = true;
  if (records_.empty()) {
    records_.reserve(servers.size());
    routines_.resize(servers.size());
    for (const Server& server : servers) records_.push_back({server.id, {}, 0, nullptr});
    for (std::size_t i = 0; i < servers.size(); ++i) {
      const std::string host = HostOf(servers[i].url);
      std::weak_ptr<int> alive = life_;
      resolver_(host, [this, alive, i, host](std::string address) {
        if (alive.expired()) return;
        if (address.empty()) {
          Log::Warning("ping: no address for {}; it is not pinged", host);
          return;
        }
        records_[i].IPAdress = std::move(address);
        if (running_) Begin(i);
      });
    }
    return;
  }
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (!records_[i].IPAdress.empty()) Begin(i);
}

void PingMonitor::Stop() {
  running_ = false;
  for (Routine& routine : routines_) routine = Routine{};
}

void PingMonitor::Begin(std::size_t index) {
  Routine& routine = routines_[index];
  routine = Routine{};
  routine.stopped = false;
  if (probes_) routine.probe = probes_(records_[index].IPAdress);
  if (!routine.probe) routine.stopped = true;
}

void PingMonitor::Tick(float deltaTime) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    Routine& routine = routines_[i];
    if (routine.stopped) continue;
    if (routine.restartIn) {
      *routine.restartIn -= deltaTime;
      if (*routine.restartIn <= 0) Begin(i);
      continue;
    }
    routine.elapsed += deltaTime;
    std::optional<std::int32_t> answer = routine.probe->Answer();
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

PingMonitor::PingInfo* PingMonitor::Find(std::int32_t id) {
  for (PingInfo& info : records_)
    if (info.ID == id) return &info;
  return nullptr;
}

}  // namespace ZarnGameUI
