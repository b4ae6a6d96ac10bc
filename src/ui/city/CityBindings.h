#pragma once
// The scripts' surface of the main city: MainSceneUI (its operations and
// fields) with the theme and rendering controller enumerations, RightLayout
// and Dock.
struct lua_State;

namespace ZarnGameUI {

void RegisterMainCityBindings(lua_State* L);

}  // namespace ZarnGameUI
