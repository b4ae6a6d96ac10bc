#pragma once
// The hot update's script surface: the update manager's operations, hooks and
// flags, its enumerations, and the package enumerations of the manifest.
struct lua_State;

namespace ZarnAux {

void RegisterUpdateBindings(lua_State* L);

}  // namespace ZarnAux
