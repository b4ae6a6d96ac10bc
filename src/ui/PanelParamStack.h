#pragma once
// Panel parameters in the scripts: each element crosses as nil, a boolean, a
// number (whole numbers come back as integers), a text, a table (as JSON, so a
// table the scripts pass is copied) or a function (an action; a C++ action
// reaches the scripts as a function). An array of them is a table; anything
// else is a script error naming the element.
#include "platform/script/Function.h"
#include "platform/script/ScriptJson.h"
#include "platform/script/Stack.h"
#include "ui/PanelParam.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace ZarnGameUI {
// Pushes the action as a script function that runs it.
void PushPanelAction(lua_State* L, const PanelAction& action);
}  // namespace ZarnGameUI

template <> struct zarn::script::Stack<ZarnGameUI::PanelParam> {
  using P = ZarnGameUI::PanelParam;
  static void Push(lua_State* L, const P& value) {
    std::visit(
        [L](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) lua_pushnil(L);
          else if constexpr (std::is_same_v<T, ZarnGameUI::PanelAction>) ZarnGameUI::PushPanelAction(L, v);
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
      case LUA_TTABLE: return ToJson(L, idx);
      case LUA_TFUNCTION: {
        Function f = Function::FromStack(L, idx);
        return ZarnGameUI::PanelAction([f = std::move(f)] { f.Call(); });
      }
      default: throw ArgumentError(idx, "a panel parameter is nil, a boolean, a number, a text, a table or a function");
    }
  }
  static bool Is(lua_State* L, int idx) noexcept {
    const int t = lua_type(L, idx);
    return t == LUA_TNONE || t == LUA_TNIL || t == LUA_TBOOLEAN || t == LUA_TSTRING || t == LUA_TNUMBER ||
           t == LUA_TTABLE || t == LUA_TFUNCTION;
  }
};
