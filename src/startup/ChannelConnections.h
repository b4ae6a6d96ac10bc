#pragma once
// The channel layer's connections, made by the start-up object when it is
// created: the device bridge's persistent object "DeviceStatusMonitor" and
// the channel adaptor's view of the player (level, account creation) and of
// the server clock. The connection's locale is connected by the network
// start-up, which holds the connection.
namespace ZarnDaemon {

void ConnectChannel();
// Back to the defaults: no player view, and a fresh channel manager.
void DisconnectChannel();

}  // namespace ZarnDaemon
