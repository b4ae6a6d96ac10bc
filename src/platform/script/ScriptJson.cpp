/*
 * Converts JSON to Lua values and back with two recursions: PushValue builds tables, while ToValue
 * and TableToJson call each other to read them. Both directions carry a depth that starts at 0 and
 * is checked on entry, which bounds the C++ recursion; Room separately secures Lua stack slots.
 * Tables are read raw, so metamethods play no part.
 */
#include "platform/script/ScriptJson.h"

#include "platform/script/StackGuard.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace zarn::script {
namespace {

using Json = zarn::io::Json;

// Lua does not grow its stack on a push, so each table level has to ask for its slots first.
void Room(lua_State* L, int slots) {
  if (!lua_checkstack(L, slots)) throw ScriptError("JSON value too deep for the Lua stack");
}

void PushValue(lua_State* L, const Json& value, int depth, bool nested) {
  if (depth > kMaxJsonDepth) throw ScriptError("JSON value nested too deep");
  switch (value.type()) {
    case Json::value_t::null:
      // Storing nil would drop the entry and leave [1,null,3] with a hole at 2. The null pointer
      // keeps the place, and ToValue turns it back into null.
      if (nested) lua_pushlightuserdata(L, nullptr);
      else lua_pushnil(L);
      break;
    case Json::value_t::boolean: lua_pushboolean(L, value.get<bool>() ? 1 : 0); break;
    // A lua_Number is a double, so integers beyond 2^53 may be rounded: 9007199254740993 arrives
    // as 9007199254740992.
    case Json::value_t::number_integer: lua_pushnumber(L, static_cast<lua_Number>(value.get<std::int64_t>())); break;
    case Json::value_t::number_unsigned: lua_pushnumber(L, static_cast<lua_Number>(value.get<std::uint64_t>())); break;
    case Json::value_t::number_float: lua_pushnumber(L, value.get<double>()); break;
    case Json::value_t::string: {
      const auto& s = value.get_ref<const std::string&>();
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case Json::value_t::array: {
      Room(L, 3);
      lua_createtable(L, static_cast<int>(value.size()), 0);  // [t]
      int i = 0;
      for (const auto& item : value) {
        PushValue(L, item, depth + 1, true);                  // [t v]
        lua_rawseti(L, -2, ++i);                              // [t]
      }
      break;
    }
    case Json::value_t::object: {
      Room(L, 3);
      lua_createtable(L, 0, static_cast<int>(value.size()));  // [t]
      for (const auto& [key, item] : value.items()) {
        lua_pushlstring(L, key.data(), key.size());           // [t k]
        PushValue(L, item, depth + 1, true);                  // [t k v]
        lua_rawset(L, -3);                                    // [t]
      }
      break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: throw ScriptError("JSON value of a kind the scripts cannot hold");
  }
}

// A number as JSON: whole numbers within 64 bits as integers.
Json Number(lua_Number n) {
  constexpr lua_Number kLimit = 9223372036854775808.0;  // 2^63
  // The upper bound is strict because 2^63 fits a double but not an int64, and that cast would be
  // undefined; -2^63 does fit. So 3.0 becomes the integer 3, while 0.5, 2^63 and NaN stay floating
  // point.
  if (std::isfinite(n) && n == std::floor(n) && n >= -kLimit && n < kLimit) return static_cast<std::int64_t>(n);
  return n;
}

Json ToValue(lua_State* L, int idx, int depth, int arg);

Json TableToJson(lua_State* L, int idx, int depth, int arg) {
  Room(L, 4);
  // One pass to learn the shape: keys 1..n make an array.
  std::size_t count = 0;
  bool allIndices = true;
  lua_Number maxIndex = 0;
  lua_pushnil(L);                                  // [.. nil]
  while (lua_next(L, idx) != 0) {                  // [.. k v]
    ++count;
    if (lua_type(L, -2) == LUA_TNUMBER) {
      const lua_Number k = lua_tonumber(L, -2);
      if (k >= 1 && k == std::floor(k)) maxIndex = std::max(maxIndex, k);
      else allIndices = false;
    } else if (lua_type(L, -2) == LUA_TSTRING) {
      allIndices = false;
    } else {
      const std::string kind = luaL_typename(L, -2);
      lua_pop(L, 2);
      throw ArgumentError(arg, fmt::format("cannot convert a table with {} keys to JSON", kind));
    }
    lua_pop(L, 1);                                 // [.. k]
  }
  // Keys are distinct, so n whole keys from 1 up whose largest is n must be exactly 1..n. Keys 1,
  // 2 and 4 give count 3 but maximum 4 and become an object. An empty table becomes an object too.
  if (count > 0 && allIndices && maxIndex == static_cast<lua_Number>(count)) {
    Json array = Json::array();
    for (std::size_t i = 1; i <= count; ++i) {
      lua_rawgeti(L, idx, static_cast<int>(i));    // [.. v]
      array.push_back(ToValue(L, lua_gettop(L), depth + 1, arg));
      lua_pop(L, 1);                               // [..]
    }
    return array;
  }
  // An object, members in key order so that the output does not depend on hashing.
  std::vector<std::pair<std::string, Json>> members;
  members.reserve(count);
  lua_pushnil(L);                                  // [.. nil]
  while (lua_next(L, idx) != 0) {                  // [.. k v]
    std::string key;
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::size_t size = 0;
      const char* data = lua_tolstring(L, -2, &size);  // a string key: no conversion in place
      key.assign(data, size);
    } else {
      // lua_tolstring would turn the number key into a string in its slot and confuse the next
      // lua_next, so the text is made from the number instead.
      key = fmt::format("{}", lua_tonumber(L, -2));
    }
    members.emplace_back(std::move(key), ToValue(L, lua_gettop(L), depth + 1, arg));
    lua_pop(L, 1);                                 // [.. k]
  }
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Json object = Json::object();
  for (auto& [key, value] : members) object[key] = std::move(value);
  return object;
}

Json ToValue(lua_State* L, int idx, int depth, int arg) {
  // Visited tables are not remembered. A table that holds itself goes one level deeper on each
  // visit until this limit stops it.
  if (depth > kMaxJsonDepth) throw ArgumentError(arg, "table nested too deep (or a cycle) for JSON");
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL: return nullptr;
    // The comparison yields a bool; the plain int would become a JSON number.
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER: return Number(lua_tonumber(L, idx));
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* data = lua_tolstring(L, idx, &size);
      return std::string(data, size);
    }
    case LUA_TTABLE: return TableToJson(L, idx, depth, arg);
    case LUA_TLIGHTUSERDATA:
      if (lua_touserdata(L, idx) == nullptr) return nullptr;
      [[fallthrough]];
    default: throw ArgumentError(arg, fmt::format("cannot convert a {} to JSON", detail::TypeName(L, idx)));
  }
}

}  // namespace

void PushJson(lua_State* L, const Json& value) {
  StackGuard guard(L, 1);
  PushValue(L, value, 0, false);
}

Json ToJson(lua_State* L, int idx) {
  StackGuard guard(L);
  // With three values on the stack, -1 becomes 3 - 1 + 1 = 3. Pseudo-indices, such as those of
  // upvalues, lie at or below LUA_REGISTRYINDEX and stay as they are.
  if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;  // absolute: we push above it
  // The second idx is the argument number for errors. It is passed down unchanged, so a bad value
  // deep in a table is still reported against the argument that held it.
  return ToValue(L, idx, 0, idx);
}

}  // namespace zarn::script
