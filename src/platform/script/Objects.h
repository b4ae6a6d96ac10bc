#pragma once
// The non-template core that the conversion and binding templates share: class
// metatables, object userdata, and the guard that turns C++ exceptions into
// script errors. Internal to the binding layer.
#include "platform/script/Error.h"
#include "platform/script/Holder.h"

#include <lua.hpp>

#include <cstddef>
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

// Every object's userdata starts with a header that names its class, followed by
// its holder. Checking the header tells an object of a class from any other value
// without a metatable look-up, which is what makes member access cheap: no other
// userdata of this process carries a class key in its first word (the binding
// layer's own data userdata hold callables, never the address of a key), light
// userdata report a length of 0, and the key is cleared when the holder dies.
struct ObjectHeader {
  const void* classKey;
};
inline constexpr std::size_t kHolderOffset = kUserdataAlign;
static_assert(sizeof(ObjectHeader) <= kHolderOffset);

// The holder of the value at idx when it is an object of the class `key`, else
// null. Raises nothing.
[[nodiscard]] inline Holder* ToHolder(lua_State* L, int idx, const void* key) noexcept {
  void* memory = lua_touserdata(L, idx);
  if (!memory || lua_objlen(L, idx) < kHolderOffset + sizeof(Holder)) return nullptr;
  if (static_cast<const ObjectHeader*>(memory)->classKey != key) return nullptr;
  return std::launder(reinterpret_cast<Holder*>(static_cast<unsigned char*>(memory) + kHolderOffset));
}

// The live object at idx. Throws ArgumentError when idx holds no object of the
// class, ScriptError when the object was destroyed.
[[nodiscard]] void* CheckObject(lua_State* L, int idx, const void* key, const std::type_info& cppType);
// The same for the receiver of a method (slot 1); the fast path inline, the
// errors out of line.
[[noreturn]] void BadSelf(lua_State* L, const void* key);
[[nodiscard]] inline void* CheckSelf(lua_State* L, const void* key) {
  if (Holder* holder = ToHolder(L, 1, key)) [[likely]] {
    if (void* object = holder->Get()) [[likely]] return object;
  }
  BadSelf(L, key);
}
// Destroys the holder of an object of the class `key` at idx, once: a second call
// finds a cleared header and does nothing. True when it destroyed one.
bool DestroyObject(lua_State* L, int idx, const void* key) noexcept;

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
  PushMetatable(L, key, cppType);                                      // [mt]
  auto* memory = static_cast<unsigned char*>(lua_newuserdata(L, kHolderOffset + sizeof(HolderT)));  // [mt ud]
  // The header stays clear until the holder exists, so a failed construction
  // leaves a userdata that nothing recognises (and that has no finaliser).
  new (memory) ObjectHeader{nullptr};
  try {
    new (memory + kHolderOffset) HolderT(std::forward<A>(args)...);
  } catch (...) {
    lua_pop(L, 2);
    throw;
  }
  static_cast<ObjectHeader*>(static_cast<void*>(memory))->classKey = key;
  lua_insert(L, -2);                                                   // [ud mt]
  lua_setmetatable(L, -2);                                             // [ud]
}

}  // namespace zarn::script::detail
