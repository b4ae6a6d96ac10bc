#pragma once
// The player data store's notifies go out through the game-server connection
// (NetWorkConnection::Notify, "transId" -1), and its channel calls to the
// channel manager. The start-up library installs it with
// DataCenterManager::SetServices, or derives from it to add the other
// services.
#include "channel/ChannelManager.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/PlayerDataServices.h"
#include "platform/engine/Log.h"

#include <string>

namespace ZarnGamePlay {

class ConnectionPlayerDataServices : public PlayerDataServices {
public:
  void Notify(std::string_view route, const zarn::io::Json& body) override {
    if (auto* net = NetWorkConnection::Instance()) net->Notify(std::string(route), body);
    else zarn::engine::Log::Warning("notify {}: no network connection, dropped", route);
  }
  void SendChannelCustomEventToLua(int customEventCode) override {
    PellumarChannel::ChannelManager::GetInstance().SendChannelCustomEventToLua(customEventCode);
  }
  void AskAppRating() override { PellumarChannel::ChannelManager::GetInstance().AskAppRating(); }
  void SetAskRatingToggle(bool on) override { PellumarChannel::ChannelManager::GetInstance().IsAskRatingToggleOn = on; }
};

}  // namespace ZarnGamePlay
