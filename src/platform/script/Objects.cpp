/*
 * Recognises bound objects in Lua values and words the errors when that fails. A class's metatable
 * sits in the registry under its key, and the same key in a userdata's header is what ToHolder
 * compares. Failures are thrown as C++ exceptions; in a body run by Protect, DescribeArgumentError
 * words the argument errors and RaiseError then turns the text into a Lua error.
 */
#include "platform/script/Objects.h"

#include <fmt/core.h>

namespace zarn::script::detail {

void PushMetatable(lua_State* L, const void* key, const std::type_info& cppType) {
  lua_pushlightuserdata(L, const_cast<void*>(key));  // [key]
  lua_rawget(L, LUA_REGISTRYINDEX);                  // [mt|nil]
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  throw ScriptError(fmt::format("class {} is not registered with the script state", cppType.name()));
}

namespace {

[[noreturn]] void Destroyed(lua_State* L, int idx) {
  throw ScriptError(fmt::format("attempt to use a destroyed {}", TypeName(L, idx)));
}

}  // namespace

void* CheckObject(lua_State* L, int idx, const void* key, const std::type_info& cppType) {
  Holder* holder = ToHolder(L, idx, key);
  if (!holder) {
    PushMetatable(L, key, cppType);                  // [.. mt]
    lua_getfield(L, -1, "__name");                   // [.. mt name]
    const std::string expected = lua_tostring(L, -1);
    lua_pop(L, 2);
    TypeMismatch(L, idx, expected);
  }
  void* object = holder->Get();
  // The userdata can outlive its C++ object: the class matches, but the holder has nothing left to
  // give.
  if (!object) Destroyed(L, idx);
  return object;
}

// CheckSelf calls this after its own test failed, so a holder found here is one whose object is
// gone. The metatable is fetched by hand because PushMetatable would throw for an unregistered
// class and hide the complaint about the receiver.
void BadSelf(lua_State* L, const void* key) {
  Holder* holder = ToHolder(L, 1, key);
  if (holder) Destroyed(L, 1);
  lua_pushlightuserdata(L, const_cast<void*>(key));  // [.. key]
  lua_rawget(L, LUA_REGISTRYINDEX);                  // [.. mt|nil]
  std::string expected = "object";
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "__name");                   // [.. mt name]
    if (lua_isstring(L, -1)) expected = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  TypeMismatch(L, 1, expected);
}

bool DestroyObject(lua_State* L, int idx, const void* key) noexcept {
  Holder* holder = ToHolder(L, idx, key);
  if (!holder) return false;
  // Lua owns the memory, so only the destructor runs. Clearing the key afterwards makes ToHolder
  // return null, which prevents a second destruction and any later use of the dead holder.
  holder->~Holder();
  static_cast<ObjectHeader*>(lua_touserdata(L, idx))->classKey = nullptr;
  return true;
}

std::string TypeName(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TUSERDATA && lua_getmetatable(L, idx)) {  // [.. mt]
    lua_getfield(L, -1, "__name");                   // [.. mt name]
    std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "userdata";
    lua_pop(L, 2);
    return name;
  }
  return luaL_typename(L, idx);
}

void TypeMismatch(lua_State* L, int idx, std::string_view expected) {
  throw ArgumentError(idx, fmt::format("{} expected, got {}", expected, TypeName(L, idx)));
}

// [.. ns]: the namespace table, made when missing; the globals for an empty name.
void PushNamespace(lua_State* L, std::string_view ns) {
  if (ns.empty()) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return;
  }
  lua_pushlstring(L, ns.data(), ns.size());   // [name]
  // Raw access keeps metamethods on the globals table from running during the look-up.
  lua_rawget(L, LUA_GLOBALSINDEX);             // [ns|nil]
  if (lua_istable(L, -1)) return;
  if (!lua_isnil(L, -1)) throw ScriptError(fmt::format("global '{}' is not a namespace table", ns));
  lua_pop(L, 1);                               // []
  lua_newtable(L);                             // [ns]
  lua_pushlstring(L, ns.data(), ns.size());   // [ns name]
  lua_pushvalue(L, -2);                        // [ns name ns]
  lua_rawset(L, LUA_GLOBALSINDEX);             // [ns]
}

int RaiseError(lua_State* L, const std::string& message) {
  // Level 1 is the caller of the running C function, so the prefix is the script's own position;
  // it is empty when that caller has no line information.
  luaL_where(L, 1);                                  // [.. where]
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);                                  // [.. where..message]
  return lua_error(L);
}

std::string DescribeArgumentError(lua_State* L, const ArgumentError& error) {
  int index = error.Index();
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar)) return fmt::format("bad argument #{} ({})", index, error.what());
  lua_getinfo(L, "n", &ar);
  const char* name = ar.name ? ar.name : "?";
  // Like Lua, count a method's arguments after its receiver.
  if (ar.namewhat && std::string_view(ar.namewhat) == "method") {
    // For obj:Cost("x") the bad value sits in slot 2 and is reported as argument #1. Slot 1 drops
    // to 0, which is the receiver and gets its own wording.
    if (--index == 0) return fmt::format("calling '{}' on bad self ({})", name, error.what());
  }
  return fmt::format("bad argument #{} to '{}' ({})", index, name, error.what());
}

}  // namespace zarn::script::detail
