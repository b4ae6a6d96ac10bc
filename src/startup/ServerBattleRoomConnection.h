#pragma once
// The battle room client joined to the rest of the client: its host (the
// player id, the game-server requests and the team data; the panels, scripts
// and server battle manager stay on their logging defaults until they exist),
// the room stage the push handlers read and write, and the game-server
// client's hook that closes the room when the game connection ends.
#include <memory>

namespace ZarnGamePlay {
class BattleRoomSeam;
}

namespace ZarnDaemon {

void ConnectServerBattleRoom();
// Restores the defaults.
void DisconnectServerBattleRoom();
// For every game-server client the start-up makes.
[[nodiscard]] std::shared_ptr<ZarnGamePlay::BattleRoomSeam> ServerBattleRoom();

}  // namespace ZarnDaemon
