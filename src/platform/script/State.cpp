#include "platform/script/State.h"

#include "platform/engine/Log.h"
#include "platform/script/ModuleSearcher.h"
#include "platform/script/ObjectArray.h"
#include "platform/script/Objects.h"
#include "platform/script/StackGuard.h"

#include <fmt/core.h>

#include <new>
#include <string>

namespace zarn::script {
namespace {

// The registry key under which a state finds its State.
const char kStateKey = 0;

// The standard libraries; ffi is left out on purpose.
const luaL_Reg kLibraries[] = {
    {"", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {LUA_DBLIBNAME, luaopen_debug},
    {LUA_BITLIBNAME, luaopen_bit},
    {LUA_JITLIBNAME, luaopen_jit},
};

// The error handler of every protected call: the message with a traceback.
int Traceback(lua_State* L) {                  // [error]
  const char* message = lua_tostring(L, 1);
  if (!message) message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  luaL_traceback(L, L, message, 1);            // [error ... message+traceback]
  return 1;
}

// coroutine.running(), for which the thread that C++ calls the scripts on is the
// main thread: nil there, as on the main thread. Upvalue: that thread.
int CoroutineRunning(lua_State* L) {
  if (lua_pushthread(L) || L == lua_touserdata(L, lua_upvalueindex(1))) {  // [thread]
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  return 1;
}

// An error outside any protected call: Lua ends the process after this.
int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  engine::Log::Error("unprotected script error: {}", message ? message : "(no message)");
  return 0;
}

// Our entry in package.loaders. Upvalue: the ModuleSearcher.
int SearchModule(lua_State* L) {               // [name]
  const auto* searcher = static_cast<const ModuleSearcher*>(lua_touserdata(L, lua_upvalueindex(1)));
  return detail::Protect(L, [L, searcher] {
    const std::string_view name = Stack<std::string_view>::Get(L, 1);
    std::string error;
    const auto module = searcher->Find(name, error);
    if (!module) {
      lua_pushlstring(L, error.data(), error.size());  // [name reason]: require goes on to report it
      return 1;
    }
    const std::string path = module->path.string();
    const std::string chunk = fmt::format("@{}", path);
    if (luaL_loadbuffer(L, module->bytes.data(), module->bytes.size(), chunk.c_str()) != 0) {  // [name error]
      throw ScriptError(fmt::format("error loading module '{}' from file '{}':\n\t{}", name, path, lua_tostring(L, -1)));
    }
    return 1;                                  // [name chunk]
  });
}

// "@name" makes Lua show the name as it is, like a file name.
std::string ChunkName(std::string_view name) {
  if (name.starts_with('@') || name.starts_with('=')) return std::string(name);
  return fmt::format("@{}", name);
}

}  // namespace

State::State() : core_(std::make_shared<detail::StateCore>()), searcher_(std::make_unique<ModuleSearcher>()) {
  lua_State* L = luaL_newstate();
  if (!L) throw std::bad_alloc();
  core_->L = L;
  lua_atpanic(L, &Panic);
  for (const luaL_Reg& lib : kLibraries) {
    lua_pushcfunction(L, lib.func);
    lua_pushstring(L, lib.name);
    lua_call(L, 1, 0);
  }

  lua_pushlightuserdata(L, const_cast<char*>(&kStateKey));
  lua_pushlightuserdata(L, this);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &Traceback);
  core_->traceback = luaL_ref(L, LUA_REGISTRYINDEX);

  // The thread that calls from C++ run on, anchored in the registry for the
  // state's life, with the handler in its slot 1.
  lua_State* caller = lua_newthread(L);                // [caller]
  luaL_ref(L, LUA_REGISTRYINDEX);                      // []
  lua_rawgeti(caller, LUA_REGISTRYINDEX, core_->traceback);
  core_->caller = caller;
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_COLIBNAME);    // [coroutine]
  lua_pushlightuserdata(L, caller);
  lua_pushcclosure(L, &CoroutineRunning, 1);
  lua_setfield(L, -2, "running");
  lua_pop(L, 1);                                       // []

  // package.loaders: keep package.preload (1); ours replaces Lua's searchers of
  // files (2) and C libraries (3, 4).
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);  // [package]
  lua_getfield(L, -1, "loaders");                      // [package loaders]
  lua_pushlightuserdata(L, searcher_.get());
  lua_pushcclosure(L, &SearchModule, 1);               // [package loaders searcher]
  lua_rawseti(L, -2, 2);
  for (int i = 3; i <= 4; ++i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_pop(L, 2);                                       // []

  detail::RegisterObjectArray(L);
}

State::~State() {
  lua_State* L = core_->L;
  core_->L = nullptr;  // Functions still held, or released while the objects are finalised, leave the state alone
  core_->caller = nullptr;
  lua_close(L);
}

bool State::Run(std::string_view bytes, std::string_view chunkName) {
  lua_State* L = core_->L;
  StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, core_->traceback);  // [handler]
  const std::string name = ChunkName(chunkName);
  if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) != 0) {  // [handler error]
    engine::Log::Error("script error: cannot load {}: {}", chunkName, lua_tostring(L, -1));
    lua_pop(L, 2);
    return false;
  }
  return detail::CallAboveHandler(L, guard.Top() + 1, 0, 0);  // [handler chunk] -> []
}

bool State::Require(std::string_view module) {
  lua_State* L = core_->L;
  StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, core_->traceback);  // [handler]
  lua_pushliteral(L, "require");
  lua_rawget(L, LUA_GLOBALSINDEX);                       // [handler require]
  if (!lua_isfunction(L, -1)) {
    engine::Log::Error("script error: cannot require {}: 'require' is not a function", module);
    lua_pop(L, 2);
    return false;
  }
  lua_pushlstring(L, module.data(), module.size());      // [handler require name]
  return detail::CallAboveHandler(L, guard.Top() + 1, 1, 0);
}

bool State::Reload(std::string_view module) {
  lua_State* L = core_->L;
  {
    StackGuard guard(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");       // [loaded]
    lua_pushlstring(L, module.data(), module.size());
    lua_pushnil(L);                                       // [loaded name nil]
    lua_rawset(L, -3);                                    // [loaded]
    lua_pop(L, 1);
  }
  return Require(module);
}

bool State::ProtectedCall(int nargs, int nresults) {
  lua_State* L = core_->L;
  const int handler = lua_gettop(L) - nargs;            // the function's slot
  lua_rawgeti(L, LUA_REGISTRYINDEX, core_->traceback);  // [.. fn args handler]
  lua_insert(L, handler);                               // [.. handler fn args]
  return detail::CallAboveHandler(L, handler, nargs, nresults);
}

State* State::From(lua_State* L) noexcept {
  lua_pushlightuserdata(L, const_cast<char*>(&kStateKey));  // [key]
  lua_rawget(L, LUA_REGISTRYINDEX);                         // [state|nil]
  auto* state = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return state;
}

bool detail::ReportCallFailure(lua_State* L, int handler) {
  const char* message = lua_tostring(L, -1);            // [.. handler error]
  engine::Log::Error("script error: {}", message ? message : "(no message)");
  lua_settop(L, handler - 1);                           // [..]
  return false;
}

bool detail::ReportCallFailureKeepingHandler(lua_State* L) {
  const char* message = lua_tostring(L, -1);            // [.. error]
  engine::Log::Error("script error: {}", message ? message : "(no message)");
  lua_pop(L, 1);                                        // [..]
  return false;
}

}  // namespace zarn::script
