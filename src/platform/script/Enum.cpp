#include "platform/script/Enum.h"

#include "platform/script/Objects.h"
#include "platform/script/StackGuard.h"

#include <fmt/core.h>

#include <string>

namespace zarn::script {
namespace {

// __newindex of enumeration tables. Upvalue: the qualified name.
int RefuseWrite(lua_State* L) {                // [enum key value]
  const std::string message = fmt::format("enumeration {} is read-only", lua_tostring(L, lua_upvalueindex(1)));
  return detail::RaiseError(L, message);
}

}  // namespace

void Enum(lua_State* L, std::string_view ns, std::string_view name, std::span<const EnumMember> members) {
  StackGuard guard(L);
  const std::string qualified = ns.empty() ? std::string(name) : fmt::format("{}.{}", ns, name);
  lua_createtable(L, static_cast<int>(members.size()), static_cast<int>(members.size()));  // [values]
  for (const EnumMember& m : members) {
    lua_pushinteger(L, m.value);
    lua_setfield(L, -2, m.name);                  // values[name] = value
    lua_rawgeti(L, -1, m.value);                  // [values old]
    const bool named = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!named) {
      lua_pushstring(L, m.name);
      lua_rawseti(L, -2, m.value);                // values[value] = name
    }
  }
  // The scripts see an empty proxy that reads from the values and refuses writes.
  lua_newtable(L);                                // [values proxy]
  lua_createtable(L, 0, 3);                       // [values proxy mt]
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "__index");
  lua_pushstring(L, qualified.c_str());
  lua_pushcclosure(L, &RefuseWrite, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushstring(L, qualified.c_str());
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);                        // [values proxy]

  detail::PushNamespace(L, ns);                   // [values proxy ns]
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);                           // [values proxy ns name proxy]
  lua_rawset(L, -3);                              // [values proxy ns]
  lua_settop(L, guard.Top());
}

}  // namespace zarn::script
