#pragma once
// The non-template core that the conversion and binding templates share: class
// metatables, object userdata, and the guard that turns C++ exceptions into
// script errors. Internal to the binding layer.
#include "platform/script/Error.h"
#include "platform/script/Holder.h"

#include <lua.hpp>

#include <cassert>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace zarn::script::detail {

// The registry key of a bound class's metatable: one address per C++ type.
template <class T> const void* ClassKey() noexcept {
  static const char key = 0;
  return &key;
}

// Pushes the metatable of the class `key`; throws ScriptError naming cppType when
// the class was never registered.
void PushMetatable(lua_State* L, const void* key, const std::type_info& cppType);

// The holder of the value at idx when it is an object of the class whose metatable
// is at mtIndex (or is registered under key), else null. Raises nothing.
[[nodiscard]] Holder* ToHolderOf(lua_State* L, int idx, int mtIndex) noexcept;
[[nodiscard]] Holder* ToHolder(lua_State* L, int idx, const void* key) noexcept;

// The live object at idx. Throws ArgumentError when idx holds no object of the
// class, ScriptError when the object was destroyed.
[[nodiscard]] void* CheckObject(lua_State* L, int idx, const void* key, const std::type_info& cppType);
// The same for the receiver of a method (slot 1), against the metatable at mtIndex.
[[nodiscard]] void* CheckSelf(lua_State* L, int mtIndex);

// The script-visible type of a value: a bound class's qualified name, else Lua's.
[[nodiscard]] std::string TypeName(lua_State* L, int idx);
[[noreturn]] void TypeMismatch(lua_State* L, int idx, std::string_view expected);

// [.. ns]: the global namespace table `ns`, made when missing; the globals for an
// empty name. Throws ScriptError when the global is something else.
void PushNamespace(lua_State* L, std::string_view ns);

// Raises message as a script error at the calling script's position.
int RaiseError(lua_State* L, const std::string& message);
// "bad argument #2 to 'Cost' (number expected, got string)", as Lua words it.
[[nodiscard]] std::string DescribeArgumentError(lua_State* L, const ArgumentError& error);

// Runs the body of a C function called by a script. A std::exception becomes a
// script error with its message; Lua errors pass through untouched (LuaJIT unwinds
// C++ frames), and so does any other C++ exception, which Lua reports as
// "C++ exception".
template <class Body> int Protect(lua_State* L, Body&& body) {
  std::string message;
  try {
    return body();
  } catch (const ArgumentError& e) {
    message = DescribeArgumentError(L, e);
  } catch (const std::exception& e) {
    message = e.what();
  }
  return RaiseError(L, message);
}

// Pushes a new object of the class `key` holding HolderT(args...).
template <class HolderT, class... A>
void PushHolder(lua_State* L, const void* key, const std::type_info& cppType, A&&... args) {
  static_assert(alignof(HolderT) <= kUserdataAlign, "userdata is only 8-byte aligned");
  PushMetatable(L, key, cppType);                           // [mt]
  void* memory = lua_newuserdata(L, sizeof(HolderT));        // [mt ud]
  try {
    [[maybe_unused]] Holder* holder = new (memory) HolderT(std::forward<A>(args)...);
    assert(static_cast<void*>(holder) == memory);
  } catch (...) {
    lua_pop(L, 2);  // the bare userdata has no finaliser: nothing to undo
    throw;
  }
  lua_insert(L, -2);                                         // [ud mt]
  lua_setmetatable(L, -2);                                   // [ud]
}

}  // namespace zarn::script::detail
