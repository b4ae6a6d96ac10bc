#pragma once
// The part of the state that calls into the scripts need, kept small and inline
// because it is on every call. Internal to the binding layer.
#include <lua.hpp>

namespace zarn::script::detail {

// What Functions keep of the state: L turns null when the state closes, so a
// Function that outlives it neither calls into it nor releases into it.
//
// Calls from C++ run on `caller`, a thread of the state whose slot 1 holds the
// traceback handler for good: a call pushes only the function and its arguments,
// and the handler is never pushed and popped (two API calls that cost about a
// third of an empty call). A call made while another one runs there (a script
// calls C++, which calls a script again) goes to the main thread with a pushed
// handler instead. To the scripts the caller thread is the main thread:
// coroutine.running() gives nil on it, as on the main thread.
struct StateCore {
  lua_State* L = nullptr;
  int traceback = LUA_NOREF;  // the cached traceback handler
  lua_State* caller = nullptr;
  bool callerBusy = false;
};

// Logs a failed call's error (the handler added the traceback) and drops the
// handler and the error. Returns false.
bool ReportCallFailure(lua_State* L, int handler);

// Calls the function and nargs arguments on top of the stack with the traceback
// handler at `handler`, which stays: on success nresults results lie where the
// function was, on failure the error is logged and dropped.
bool ReportCallFailureKeepingHandler(lua_State* L);
inline bool CallWithHandler(lua_State* L, int handler, int nargs, int nresults) {
  if (lua_pcall(L, nargs, nresults, handler) != 0) [[unlikely]] return ReportCallFailureKeepingHandler(L);
  return true;
}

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
