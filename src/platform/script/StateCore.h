#pragma once
// The part of the state that calls into the scripts need, kept small and inline
// because it is on every call. Internal to the binding layer.
#include <lua.hpp>

namespace zarn::script::detail {

// What Functions keep of the state: L turns null when the state closes, so a
// Function that outlives it neither calls into it nor releases into it.
struct StateCore {
  lua_State* L = nullptr;
  int traceback = LUA_NOREF;  // the cached traceback handler
};

// Logs a failed call's error (the handler added the traceback) and drops the
// handler and the error. Returns false.
bool ReportCallFailure(lua_State* L, int handler);

// The function and nargs arguments lie above the traceback handler at `handler`:
// calls them; on success the nresults results replace the handler, on failure the
// error is logged and the handler dropped.
inline bool CallAboveHandler(lua_State* L, int handler, int nargs, int nresults) {
  if (lua_pcall(L, nargs, nresults, handler) != 0) [[unlikely]]  // [.. handler error]
    return ReportCallFailure(L, handler);
  // Drop the handler; the cheap ways for the common result counts.
  if (nresults == 0) lua_settop(L, handler - 1);   // [..]
  else if (nresults == 1) lua_replace(L, handler); // [.. result]
  else lua_remove(L, handler);                     // [.. results]
  return true;
}

}  // namespace zarn::script::detail
