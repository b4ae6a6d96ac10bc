#pragma once
// Every module's script surface, bound into one Lua state (the globals of a
// zarn::script::State): each module binds its own types, lower modules first,
// since the higher ones hand out values of the lower ones' types. Binding
// again into the same state changes nothing.
struct lua_State;

namespace ZarnDaemon {

void RegisterAllBindings(lua_State* L);

}  // namespace ZarnDaemon
