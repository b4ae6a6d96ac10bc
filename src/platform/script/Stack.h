#pragma once
// Conversions between C++ values and the Lua stack: Stack<T>::Push, Get and Is.
//
// Get throws ArgumentError when the value does not convert; Is tells, without
// raising, whether it would (overload choice uses it). Conversions are strict:
// a number parameter takes only numbers, a string parameter only strings.
//
//   numbers, enums        number (integers are range-checked and truncated)
//   bool                  boolean (nil reads as false)
//   strings               string; const char* and string_view point into Lua's copy
//   std::optional<T>      nil or T
//   std::vector<T>        table 1..n
//   std::map, unordered_map   table of keys to values
//   bound class T         userdata; a value class is copied, a reference class
//                         is held through its weak handle (see Holder.h)
//   T*                    nil or the object; C++ null pushes nil
//   weak handles          the object, or nil when it is already gone
//   std::shared_ptr<T>    the object, shared with the script
//
// Function, Delegate and std::function live in Function.h, JSON in ScriptJson.h,
// mixed host arrays in ObjectArray.h.
#include "platform/io/JsonFwd.h"
#include "platform/script/Objects.h"

#include <lua.hpp>

#include <concepts>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::script {

// The bound-class case; the other kinds are specialisations below.
template <class T> struct Stack;

// The conversion key of a parameter or value type: cv and references dropped,
// pointers to const classes made plain, char arrays made const char*.
namespace detail {
template <class U> struct KeyOf { using type = U; };
template <class U> struct KeyOf<const U*> { using type = std::conditional_t<std::is_same_v<U, char>, const char*, U*>; };
template <class U, std::size_t N> struct KeyOf<U[N]> { using type = const std::remove_const_t<U>*; };
}  // namespace detail
template <class A> using Key = typename detail::KeyOf<std::remove_cvref_t<A>>::type;

// Pushes any convertible value.
template <class V> void Push(lua_State* L, V&& value) { Stack<Key<V>>::Push(L, std::forward<V>(value)); }

// Declared here and defined in their own headers, so that forgetting the header is
// a compile error rather than a silent bound-class conversion.
template <> struct Stack<zarn::io::Json>;
template <class R, class... A> struct Stack<std::function<R(A...)>>;

template <> struct Stack<bool> {
  static void Push(lua_State* L, bool value) noexcept { lua_pushboolean(L, value ? 1 : 0); }
  static bool Get(lua_State* L, int idx) {
    if (!Is(L, idx)) detail::TypeMismatch(L, idx, "boolean");
    return lua_toboolean(L, idx) != 0;
  }
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TBOOLEAN || lua_isnoneornil(L, idx); }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Stack<T> {
  static void Push(lua_State* L, T value) noexcept { lua_pushnumber(L, static_cast<lua_Number>(value)); }
  static T Get(lua_State* L, int idx) {
    if (!Is(L, idx)) detail::TypeMismatch(L, idx, "number");
    const lua_Number n = lua_tonumber(L, idx);
    // Bounds exclusive, so that truncation toward zero lands inside T; NaN fails both.
    constexpr auto kLow = static_cast<lua_Number>(std::numeric_limits<T>::min()) - 1;
    constexpr auto kHigh = static_cast<lua_Number>(std::numeric_limits<T>::max()) + 1;
    if (!(n > kLow && n < kHigh)) throw ArgumentError(idx, "number out of range");
    return static_cast<T>(n);
  }
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <std::floating_point T> struct Stack<T> {
  static void Push(lua_State* L, T value) noexcept { lua_pushnumber(L, static_cast<lua_Number>(value)); }
  static T Get(lua_State* L, int idx) {
    if (!Is(L, idx)) detail::TypeMismatch(L, idx, "number");
    return static_cast<T>(lua_tonumber(L, idx));
  }
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TNUMBER; }
};

// Enumerations travel as their numbers, without a range check.
template <class T>
  requires std::is_enum_v<T>
struct Stack<T> {
  using Number = Stack<std::underlying_type_t<T>>;
  static void Push(lua_State* L, T value) noexcept { Number::Push(L, static_cast<std::underlying_type_t<T>>(value)); }
  static T Get(lua_State* L, int idx) { return static_cast<T>(Number::Get(L, idx)); }
  static bool Is(lua_State* L, int idx) noexcept { return Number::Is(L, idx); }
};

template <> struct Stack<std::string_view> {
  static void Push(lua_State* L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
  static std::string_view Get(lua_State* L, int idx) {
    if (!Is(L, idx)) detail::TypeMismatch(L, idx, "string");
    std::size_t size = 0;
    const char* data = lua_tolstring(L, idx, &size);
    return {data, size};
  }
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TSTRING; }
};

template <> struct Stack<std::string> {
  static void Push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
  static std::string Get(lua_State* L, int idx) { return std::string(Stack<std::string_view>::Get(L, idx)); }
  static bool Is(lua_State* L, int idx) noexcept { return Stack<std::string_view>::Is(L, idx); }
};

template <> struct Stack<const char*> {
  static void Push(lua_State* L, const char* value) {
    if (value) lua_pushstring(L, value);
    else lua_pushnil(L);
  }
  static const char* Get(lua_State* L, int idx) { return Stack<std::string_view>::Get(L, idx).data(); }
  static bool Is(lua_State* L, int idx) noexcept { return Stack<std::string_view>::Is(L, idx); }
};

template <> struct Stack<std::nullptr_t> {
  static void Push(lua_State* L, std::nullptr_t) noexcept { lua_pushnil(L); }
};

template <> struct Stack<std::nullopt_t> {
  static void Push(lua_State* L, std::nullopt_t) noexcept { lua_pushnil(L); }
};

template <class T> struct Stack<std::optional<T>> {
  static void Push(lua_State* L, const std::optional<T>& value) {
    if (value) script::Push(L, *value);
    else lua_pushnil(L);
  }
  static std::optional<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return Stack<Key<T>>::Get(L, idx);
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<Key<T>>::Is(L, idx); }
};

template <class T> struct Stack<std::vector<T>> {
  static void Push(lua_State* L, const std::vector<T>& values) {
    lua_createtable(L, static_cast<int>(values.size()), 0);  // [t]
    int i = 0;
    for (const auto& value : values) {
      script::Push(L, value);                                // [t v]
      lua_rawseti(L, -2, ++i);                               // [t]
    }
  }
  static std::vector<T> Get(lua_State* L, int idx) {
    if (!Is(L, idx)) detail::TypeMismatch(L, idx, "table");
    if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;  // absolute: we push below
    const int n = static_cast<int>(lua_objlen(L, idx));
    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, i);                                // [.. v]
      try {
        values.push_back(Stack<Key<T>>::Get(L, -1));
      } catch (const ArgumentError& e) {
        lua_pop(L, 1);
        throw ArgumentError(idx, "element " + std::to_string(i) + ": " + e.what());
      }
      lua_pop(L, 1);                                         // [..]
    }
    return values;
  }
  static bool Is(lua_State* L, int idx) noexcept { return lua_istable(L, idx); }
};

// Maps: a table of keys to values; reading fails on the first key or value that
// does not convert.
template <class Map> struct MapStack {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;

  static void Push(lua_State* L, const Map& values) {
    lua_createtable(L, 0, static_cast<int>(values.size()));  // [t]
    for (const auto& [key, value] : values) {
      script::Push(L, key);
      script::Push(L, value);                                // [t k v]
      lua_rawset(L, -3);                                     // [t]
    }
  }
  static Map Get(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) detail::TypeMismatch(L, idx, "table");
    if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;  // absolute: we push below
    Map values;
    lua_pushnil(L);                                          // [.. nil]
    while (lua_next(L, idx) != 0) {                          // [.. k v]
      try {
        values.emplace(Stack<Key<K>>::Get(L, -2), Stack<Key<V>>::Get(L, -1));
      } catch (const ArgumentError& e) {
        lua_pop(L, 2);
        throw ArgumentError(idx, std::string("table entry: ") + e.what());
      }
      lua_pop(L, 1);                                         // [.. k]
    }
    return values;
  }
  static bool Is(lua_State* L, int idx) noexcept { return lua_istable(L, idx); }
};
template <class K, class V, class C, class A> struct Stack<std::map<K, V, C, A>> : MapStack<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Stack<std::unordered_map<K, V, H, E, A>> : MapStack<std::unordered_map<K, V, H, E, A>> {};

// Pushes the object behind a weak handle, or nil when it is gone.
template <WeakHandle H> void PushHandle(lua_State* L, H handle) {
  using T = std::remove_const_t<typename WeakPolicy<H>::Object>;
  if (!WeakPolicy<H>::Get(handle)) {
    lua_pushnil(L);
    return;
  }
  detail::PushHolder<WeakHolder<H>>(L, detail::ClassKey<T>(), typeid(T), std::move(handle));
}

template <WeakHandle H> struct Stack<H> {
  static void Push(lua_State* L, H handle) { PushHandle(L, std::move(handle)); }
};

template <class T> struct Stack<std::shared_ptr<T>> {
  static void Push(lua_State* L, std::shared_ptr<T> object) {
    using U = std::remove_const_t<T>;
    if (!object) lua_pushnil(L);
    else detail::PushHolder<SharedHolder<U>>(L, detail::ClassKey<U>(), typeid(U), std::const_pointer_cast<U>(std::move(object)));
  }
};

// A bound class.
template <class T> struct Stack {
  static_assert(std::is_class_v<T>, "no script conversion for this type");

  static void Push(lua_State* L, const T& value) { Emplace(L, value); }
  static void Push(lua_State* L, T&& value) { Emplace(L, std::move(value)); }
  static T& Get(lua_State* L, int idx) { return *static_cast<T*>(detail::CheckObject(L, idx, detail::ClassKey<T>(), typeid(T))); }
  static bool Is(lua_State* L, int idx) noexcept { return detail::ToHolder(L, idx, detail::ClassKey<T>()) != nullptr; }

  // A new script-owned object built from args: a value class in the userdata, a
  // reference class in a shared_ptr.
  template <class... A> static void Emplace(lua_State* L, A&&... args) {
    if constexpr (kIsReference<T>)
      detail::PushHolder<SharedHolder<T>>(L, detail::ClassKey<T>(), typeid(T), std::make_shared<T>(std::forward<A>(args)...));
    else
      detail::PushHolder<ValueHolder<T>>(L, detail::ClassKey<T>(), typeid(T), std::forward<A>(args)...);
  }
};

template <class T> struct Stack<T*> {
  static_assert(std::is_class_v<T>, "no script conversion for this pointer type");

  // A reference class goes by handle, a value class is copied.
  static void Push(lua_State* L, const T* object) {
    if (!object) lua_pushnil(L);
    else if constexpr (kIsReference<T>) PushHandle(L, ReferencePolicy<T>::MakeHandle(const_cast<T*>(object)));
    else Stack<T>::Push(L, *object);
  }
  static T* Get(lua_State* L, int idx) { return lua_isnoneornil(L, idx) ? nullptr : &Stack<T>::Get(L, idx); }
  static bool Is(lua_State* L, int idx) noexcept { return lua_isnoneornil(L, idx) || Stack<T>::Is(L, idx); }
};

// Pushes a function's result. An lvalue reference to a reference class goes by
// handle like a pointer; everything else by its value.
template <class R, class V> void PushResult(lua_State* L, V&& value) {
  using U = std::remove_cvref_t<R>;
  if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<U> && kIsReference<U>)
    Stack<U*>::Push(L, &value);
  else
    script::Push(L, std::forward<V>(value));
}

}  // namespace zarn::script
