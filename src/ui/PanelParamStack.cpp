#include "ui/PanelParamStack.h"

#include <exception>
#include <new>

namespace ZarnGameUI {

namespace {

constexpr const char* kActionMeta = "ZarnGameUI.PanelAction";

int CollectAction(lua_State* L) {
  static_cast<PanelAction*>(lua_touserdata(L, 1))->~PanelAction();
  return 0;
}

// Runs the action; false, with the message pushed, when it threw.
bool Run(lua_State* L, const PanelAction& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
  } catch (...) {
    lua_pushstring(L, "an action of a panel failed");
  }
  return false;
}

// The upvalue holds the action; an error it throws becomes a script error.
int RunAction(lua_State* L) {
  if (!Run(L, *static_cast<const PanelAction*>(lua_touserdata(L, lua_upvalueindex(1))))) return lua_error(L);
  return 0;
}

}  // namespace

void PushPanelAction(lua_State* L, const PanelAction& action) {
  new (lua_newuserdata(L, sizeof(PanelAction))) PanelAction(action);  // [ud]
  if (luaL_newmetatable(L, kActionMeta) != 0) {                       // [ud mt]
    lua_pushcfunction(L, &CollectAction);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);                // [ud]
  lua_pushcclosure(L, &RunAction, 1);     // [fn]
}

}  // namespace ZarnGameUI
