#pragma once
// One registration function per bound area; RegisterShellBindings calls them
// all. Internal to the shell's bindings.
struct lua_State;

namespace ShellBindings {

void RegisterEngine(lua_State* L);
void RegisterMainThread(lua_State* L);
void RegisterTime(lua_State* L);
void RegisterTags(lua_State* L);
void RegisterEvents(lua_State* L);
void RegisterDiskManager(lua_State* L);
void RegisterContainers(lua_State* L);

}  // namespace ShellBindings
