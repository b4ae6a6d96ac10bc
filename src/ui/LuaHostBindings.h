#pragma once
// The scripts' surface of the Lua host (ZarnGameUI.HostBindLua: its start-up
// operations, guide queries, flags and slots) and of the panels' widget
// registry (UILuaToHostUtility.UILua2HostUtil and ControlState). Part of the
// UI framework's bindings (RegisterUiBindings).
struct lua_State;

namespace ZarnGameUI {

void RegisterLuaHostBindings(lua_State* L);

}  // namespace ZarnGameUI
