#include "platform/script/Function.h"

#include "platform/engine/Log.h"
#include "platform/script/State.h"

namespace zarn::script {

Function::Ref::~Ref() {
  if (core->L) luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
}

Function Function::FromStack(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return {};
  if (!lua_isfunction(L, idx)) detail::TypeMismatch(L, idx, "function");
  State* state = State::From(L);
  if (!state) throw ScriptError("this Lua state has no binding layer");
  lua_pushvalue(L, idx);                             // [.. fn]
  const void* identity = lua_topointer(L, -1);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);    // [..]
  return Function(std::make_shared<const Ref>(state->Core(), ref, identity));
}

Function Function::Global(State& state, std::string_view name) {
  lua_State* L = state.L();
  StackGuard guard(L);
  lua_pushlstring(L, name.data(), name.size());      // [name]
  lua_rawget(L, LUA_GLOBALSINDEX);                   // [value]
  Function f;
  if (lua_isfunction(L, -1)) f = FromStack(L, -1);
  else engine::Log::Warning("script function '{}' is not defined", name);
  lua_pop(L, 1);                                     // []
  return f;
}

void Function::Push(lua_State* L) const {
  if (ref_ && ref_->core->L) lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref);
  else lua_pushnil(L);
}

namespace {

// The bytecode inspector jit.util, as require would give it, taken from the
// loaded modules or opened by its preloader without running script code:
// [..] -> [.. util], or [..] and false when the runtime has none.
bool PushJitUtil(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");     // [.. loaded]
  lua_getfield(L, -1, "jit.util");                   // [.. loaded util]
  lua_remove(L, -2);                                 // [.. util]
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);                                     // [..]
  lua_getfield(L, LUA_REGISTRYINDEX, "_PRELOAD");    // [.. preload]
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_getfield(L, -1, "jit.util");                   // [.. preload opener]
  lua_remove(L, -2);                                 // [.. opener]
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushliteral(L, "jit.util");                    // [.. opener name]
  if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1)) {  // [.. util]
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// The number of bytecodes of the Lua function at idx (its header included),
// and the opcode of its instruction at pc 1; false for a C function. The
// stack is left as it was found.
bool CodeOf(lua_State* L, int util, int idx, lua_Integer& bytecodes, lua_Integer& firstOpcode) {
  lua_getfield(L, util, "funcinfo");                 // [.. funcinfo]
  lua_pushvalue(L, idx);                             // [.. funcinfo fn]
  if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1)) {  // [.. info]
    lua_pop(L, 1);
    return false;
  }
  lua_getfield(L, -1, "bytecodes");                  // [.. info count]
  const bool lua = lua_isnumber(L, -1) != 0;
  bytecodes = lua ? lua_tointeger(L, -1) : 0;
  lua_pop(L, 2);                                     // [..]
  if (!lua || bytecodes < 2) return false;
  lua_getfield(L, util, "funcbc");                   // [.. funcbc]
  lua_pushvalue(L, idx);
  lua_pushinteger(L, 1);                             // [.. funcbc fn 1]
  if (lua_pcall(L, 2, 1, 0) != 0 || !lua_isnumber(L, -1)) {  // [.. ins]
    lua_pop(L, 1);
    return false;
  }
  firstOpcode = lua_tointeger(L, -1) & 0xff;         // the opcode is the low byte
  lua_pop(L, 1);                                     // [..]
  return true;
}

}  // namespace

bool Function::DoesNothing() const {
  if (!ref_ || !ref_->core->L) return false;
  lua_State* L = ref_->core->L;
  StackGuard guard(L);
  const int base = lua_gettop(L);
  const auto answer = [L, base](bool nothing) {
    lua_settop(L, base);                             // [..]
    return nothing;
  };
  Push(L);                                           // [.. fn]
  const int fn = lua_gettop(L);
  if (lua_iscfunction(L, fn) || !PushJitUtil(L)) return answer(false);  // [.. fn util]
  const int util = lua_gettop(L);
  // The empty chunk compiles to the header and one bare return: the code of
  // an empty body, whatever its parameters.
  if (luaL_loadbuffer(L, "", 0, "=empty") != 0) return answer(false);  // [.. fn util empty]
  const int empty = lua_gettop(L);
  lua_Integer count = 0, opcode = 0, emptyCount = 0, emptyOpcode = 0;
  return answer(CodeOf(L, util, empty, emptyCount, emptyOpcode) && emptyCount == 2 &&
                CodeOf(L, util, fn, count, opcode) && count == emptyCount && opcode == emptyOpcode);
}

bool operator==(const Function& a, const Function& b) noexcept {
  if (!a.ref_ || !b.ref_) return !a.ref_ && !b.ref_;
  return a.ref_->identity == b.ref_->identity && a.ref_->core == b.ref_->core;
}

void Function::LogUnavailable() const {
  if (!ref_) engine::Log::Error("call of an undefined script function");
  else engine::Log::Error("call of a script function after its state was closed");
}

void Function::LogFailure(std::string_view what, const char* message) { engine::Log::Error("{}: {}", what, message); }

CachedFunction::CachedFunction(State& state, std::string name)
    : Function(Global(state, name)), state_(&state), name_(std::move(name)) {}

bool CachedFunction::Refresh() {
  if (!state_) return false;
  static_cast<Function&>(*this) = Global(*state_, name_);
  return static_cast<bool>(*this);
}

}  // namespace zarn::script
