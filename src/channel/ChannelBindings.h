#pragma once
// The channel layer's script surface: the enumerations, the channel manager
// with its forwarders, flags and hooks, GameChannels, the device bridge
// DeviceStatusMonitor and the web-view opener.
#include <lua.hpp>

namespace PellumarChannel {

void RegisterChannelBindings(lua_State* L);

}  // namespace PellumarChannel
