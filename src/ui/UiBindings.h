#pragma once
// The scripts' surface of the UI framework: template panels (Show, Close,
// OnClosePanelByDevice, PanelName) and the panels written in this system, the
// PanelName values, the panel manager (its state and every operation) and its
// waiting circle; the Lua host and the widget registry (LuaHostBindings.h).
struct lua_State;

namespace ZarnGameUI {

void RegisterUiBindings(lua_State* L);

}  // namespace ZarnGameUI
