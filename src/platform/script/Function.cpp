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
