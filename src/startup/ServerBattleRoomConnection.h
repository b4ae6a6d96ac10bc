#pragma once
// The battle room client joined to the rest of the client: its host (the
// player id, the game-server requests and the team data; the accepted
// connect reply, the report batches and the initial data go to the server
// battle manager; the panels and scripts stay on their logging defaults until
// they exist), the room stage and the battle's reset and end the push
// handlers reach, and the game-server client's hook that closes the room when
// the game connection ends.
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
