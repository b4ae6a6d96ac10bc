#pragma once
// The push routes for the scripts: ZarnGamePlay.NetWorkEventsListener with
// RegisterListener, ExcuteDelayListener, RegisteCustomListenerForLua(text)
// and DelayExcuteListeners ({route: push}, read and write).
struct lua_State;

namespace ZarnGamePlay {

void RegisterPushBindings(lua_State* L);

}  // namespace ZarnGamePlay
