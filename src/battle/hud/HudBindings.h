#pragma once
// The battle HUD's script surface: the hero status bar's operations and
// public fields, and its bar kinds (ZarnGamePlay.StatusBarType).
struct lua_State;

namespace ZarnGameUI {

void RegisterHudBindings(lua_State* L);

}  // namespace ZarnGameUI
