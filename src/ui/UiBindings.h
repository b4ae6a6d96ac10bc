#pragma once
// The scripts' surface of the UI framework: template panels (Show, Close,
// OnClosePanelByDevice, PanelName), the region panel and its Mode values, and
// the panel manager's region panel, clearing and look-up; the Lua host and
// the widget registry (LuaHostBindings.h).
struct lua_State;

namespace ZarnGameUI {

void RegisterUiBindings(lua_State* L);

}  // namespace ZarnGameUI
