#pragma once
// The battle coordinator connected at start-up: the component is added to the
// start-up object when its scene did not bring one, and so is the client
// battle (ClientBattleManager, the coordinator's client runner, with the
// registry's player as the source of its team); its neighbours are set
// (the registry's graphics tier, player, clock and audio), it answers the
// scene flow's battle seam, and the battle core's seams (actors, skills, hero
// facts, buffs) are answered by it for the rest of the run. The buff and
// warhead event relays are made here, so their bus handlers stand from the
// start and a battle leaves the bus as it found it.
namespace zarn::engine {
class SceneObject;
}

namespace ZarnDaemon {

void ConnectBattle(zarn::engine::SceneObject& startUpObject);
// Every seam above back to its no-battle default.
void DisconnectBattle();

}  // namespace ZarnDaemon
