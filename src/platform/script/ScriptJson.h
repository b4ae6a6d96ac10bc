#pragma once
// JSON values in the scripts: zarn::io::Json to and from Lua values.
//
//   object <-> table with string keys     array <-> table 1..n
//   string, number, boolean <-> the same  null <-> nil at the top, and inside
//                                         objects and arrays the light userdata
//                                         NULL (cjson.null), which keeps array
//                                         positions
//
// A table is an array when its keys are exactly 1..n; an empty table is an empty
// object. Other number keys become decimal strings; object members come out in
// key order. Whole numbers within 64 bits become integers. Functions, userdata,
// other key kinds and nesting deeper than kMaxDepth (which cycles reach) do not
// convert.
#include "platform/io/JsonFwd.h"
#include "platform/script/Stack.h"

#include <lua.hpp>
#include <nlohmann/json.hpp>

namespace zarn::script {

inline constexpr int kMaxJsonDepth = 200;

void PushJson(lua_State* L, const zarn::io::Json& value);
// Throws ArgumentError naming idx when the value cannot be JSON.
[[nodiscard]] zarn::io::Json ToJson(lua_State* L, int idx);

template <> struct Stack<zarn::io::Json> {
  static void Push(lua_State* L, const zarn::io::Json& value) { PushJson(L, value); }
  static zarn::io::Json Get(lua_State* L, int idx) { return ToJson(L, idx); }
  static bool Is(lua_State* L, int idx) noexcept {
    switch (lua_type(L, idx)) {
      case LUA_TNONE:
      case LUA_TNIL:
      case LUA_TBOOLEAN:
      case LUA_TNUMBER:
      case LUA_TSTRING:
      case LUA_TTABLE: return true;
      case LUA_TLIGHTUSERDATA: return lua_touserdata(L, idx) == nullptr;
      default: return false;
    }
  }
};

}  // namespace zarn::script
