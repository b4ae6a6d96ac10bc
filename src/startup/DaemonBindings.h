#pragma once
// The start-up object for the scripts: ZarnDaemon.Daemon with every registry
// field read-write (CurrentActiveCameras read-only), the camera and
// frame-pacing operations, ClientVersion, GameResVersion, QuitGame and Vibrate;
// ZarnRender.CameraType and ZarnRender.OvixGraphicsQualityTiers. The registry
// hands out the shell's clock and timed actions, so the shell is bound first.
struct lua_State;

namespace ZarnDaemon {

void RegisterDaemonBindings(lua_State* L);

}  // namespace ZarnDaemon
