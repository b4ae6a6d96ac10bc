#pragma once
// Panel parameters in the scripts: each element crosses as nil, a boolean, a
// number (whole numbers come back as integers) or a text, and an array of
// them as a table; anything else is a script error naming the element.
#include "platform/script/Stack.h"
#include "ui/PanelParam.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

template <> struct zarn::script::Stack<ZarnGameUI::PanelParam> {
  using P = ZarnGameUI::PanelParam;
  static void Push(lua_State* L, const P& value) {
    std::visit(
        [L](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) lua_pushnil(L);
          else script::Push(L, v);
        },
        value);
  }
  static P Get(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
      case LUA_TNONE:
      case LUA_TNIL: return std::monostate{};
      case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
      case LUA_TSTRING: return Stack<std::string>::Get(L, idx);
      case LUA_TNUMBER: {
        const lua_Number n = lua_tonumber(L, idx);
        if (std::trunc(n) == n && n > -9.2e18 && n < 9.2e18) return static_cast<std::int64_t>(n);
        return static_cast<double>(n);
      }
      default: throw ArgumentError(idx, "a panel parameter is nil, a boolean, a number or a text");
    }
  }
  static bool Is(lua_State* L, int idx) noexcept {
    const int t = lua_type(L, idx);
    return t == LUA_TNONE || t == LUA_TNIL || t == LUA_TBOOLEAN || t == LUA_TSTRING || t == LUA_TNUMBER;
  }
};

