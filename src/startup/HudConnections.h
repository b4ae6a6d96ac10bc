#pragma once
// The battle HUD joined to the running client: the widgets over the actors
// answer the actors' HUD seam, and the HUD's own services read the start-up
// registry (the main and widget cameras, the UI root, the destroyable UI
// container, the server clock), send its battle-room messages through the
// room client and reach the parts of the coordinator's battle panel.
namespace ZarnDaemon {

void ConnectHud();
// Every seam above back to its default.
void DisconnectHud();

}  // namespace ZarnDaemon
