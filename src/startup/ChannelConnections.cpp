/*
 * Gives the channel layer its view of the running game and takes it away again. ConnectChannel
 * makes sure a DeviceStatusMonitor exists, hands ChannelKorea a facts object and then marks the
 * ChannelPlayer seam as connected. The facts object holds no state: each call looks the player or
 * the clock up in Daemon again, so it follows whatever is there at that moment.
 */
#include "startup/ChannelConnections.h"

#include "channel/ChannelKorea.h"
#include "channel/ChannelManager.h"
#include "channel/DeviceStatusMonitor.h"
#include "net/data/DataCenterManager.h"
#include "net/data/Player.h"
#include "platform/engine/SceneObject.h"
#include "shell/SeamRegistry.h"
#include "shell/TimeManager.h"
#include "startup/Daemon.h"

#include <memory>

namespace ZarnDaemon {
namespace {

class RegistryChannelPlayer final : public PellumarChannel::ChannelPlayerFacts {
public:
  std::optional<int> PlayerLevel() override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    // No player gives nullopt, which callers can tell apart from a real level such as 0.
    return player ? std::optional<int>(player->Level()) : std::nullopt;
  }
  std::optional<std::int64_t> AccountCreateTime() override {
    return ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey("player_info&&createTime").AsInt64();
  }
  std::optional<std::int64_t> ServerTimeStamp() override {
    const ZarnGamePlay::TimeManager* clock = Daemon::TimeManager.Get();
    return clock ? std::optional<std::int64_t>(clock->GetServerTimeStamp()) : std::nullopt;
  }
  std::optional<std::int64_t> StartOfDay(std::int64_t stamp) override {
    const ZarnGamePlay::TimeManager* clock = Daemon::TimeManager.Get();
    return clock ? std::optional<std::int64_t>(clock->GetTimeStampWithPointBaseOnTimeStamp(0, stamp)) : std::nullopt;
  }
};

}  // namespace

void ConnectChannel() {
  using ZarnAux::DeviceStatusMonitor;
  // The object is created only while no instance is registered, so connecting again does not add a
  // second monitor.
  if (!DeviceStatusMonitor::Instance()) {
    zarn::engine::SceneObject::Create(DeviceStatusMonitor::kObjectName).AddComponent<DeviceStatusMonitor>();
  }
  PellumarChannel::ChannelKorea::SetPlayerFacts(std::make_shared<RegistryChannelPlayer>());
  SeamRegistry::Connect(Seam::ChannelPlayer);
}

void DisconnectChannel() {
  PellumarChannel::ChannelKorea::SetPlayerFacts(nullptr);
  PellumarChannel::ChannelManager::Reset();
}

}  // namespace ZarnDaemon
