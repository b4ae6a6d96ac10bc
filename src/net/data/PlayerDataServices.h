#pragma once
// What the player data store asks of the subsystems above it: team attributes,
// the scripts' local settings, the device graphics report, the channel bridge
// and the request queue. Those subsystems implement it and the start-up library
// connects them (DataCenterManager::SetServices); until then this base does
// nothing, and the graphics report describes no choice.
#include "platform/io/Json.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

class PlayerDataServices {
public:
  virtual ~PlayerDataServices() = default;

  // Team attributes: the out-of-battle team bonuses after a fill, the star-soul
  // bonuses after a suit change.
  virtual void CalculatePanelTeamAttributes() {}
  virtual void RefreshStarSoulAttributes() {}
  // The scripts' "InitLocalSettings", after every fill.
  virtual void OnInitLocalSettings() {}
  // Applies the device graphics settings (the server's override when given) and
  // describes the choice as a JSON object.
  virtual zarn::io::Json ApplyDeviceSpecificGraphicsConfig(const std::optional<std::vector<int>>& overrideSettings) {
    return zarn::io::Json::object();
  }
  // The channel bridge: a custom event for the scripts, the app-rating request and its switch.
  virtual void SendChannelCustomEventToLua(int customEventCode) {}
  virtual void AskAppRating() {}
  virtual void SetAskRatingToggle(bool on) {}
  // A notify to the game server.
  virtual void Notify(std::string_view route, const zarn::io::Json& body) {}
};

}  // namespace ZarnGamePlay
