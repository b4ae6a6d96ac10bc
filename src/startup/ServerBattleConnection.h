#pragma once
// The server battle manager connected at start-up: the component is added to
// the start-up object when its scene did not bring one, takes the registry's
// player and widget container, and becomes the battle coordinator's server
// runner (ConnectBattle runs first). The battle room client's messages reach
// it through the room host (ServerBattleRoomConnection.h).
namespace zarn::engine {
class SceneObject;
}

namespace ZarnDaemon {

void ConnectServerBattle(zarn::engine::SceneObject& startUpObject);
// The coordinator's server runner back to its default.
void DisconnectServerBattle();

}  // namespace ZarnDaemon
