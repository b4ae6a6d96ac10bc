#pragma once
// The developer tools' script surface: the log forwarder qxDebug (Log,
// LogWarning, LogError, LogException).
struct lua_State;
namespace ZarnAux {
void RegisterDevToolsBindings(lua_State* L);
}  // namespace ZarnAux
