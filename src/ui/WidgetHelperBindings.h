#pragma once
// The scripts' surface of the label extensions (rich and emoticon labels),
// the widget helpers (follower, text tip, text button) and the header
// counters.
struct lua_State;

namespace ZarnGameUI {

void RegisterWidgetHelperBindings(lua_State* L);

}  // namespace ZarnGameUI
