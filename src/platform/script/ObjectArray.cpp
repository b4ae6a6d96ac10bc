#include "platform/script/ObjectArray.h"

#include "platform/script/Class.h"
#include "platform/script/StackGuard.h"

namespace zarn::script::detail {
namespace {

// __index: numbers pick items (1-based, nil outside), names go to the class's
// own lookup in upvalue 1.
int ArrayIndex(lua_State* L) {                 // [arr key]
  if (lua_type(L, 2) != LUA_TNUMBER) {
    lua_pushvalue(L, lua_upvalueindex(1));     // [arr key index]
    lua_insert(L, 1);                          // [index arr key]
    lua_call(L, 2, 1);                         // [value]
    return 1;
  }
  return Protect(L, [L] {
    const auto& items = Stack<ObjectArray>::Get(L, 1).Items();
    const lua_Number n = lua_tonumber(L, 2);
    const auto i = static_cast<std::size_t>(n);
    if (n >= 1 && static_cast<lua_Number>(i) == n && i <= items.size()) items[i - 1].Push(L);
    else lua_pushnil(L);
    return 1;
  });
}

int ArrayLength(lua_State* L) {                // [arr]
  return Protect(L, [L] {
    lua_pushinteger(L, Stack<ObjectArray>::Get(L, 1).Length());
    return 1;
  });
}

}  // namespace

void RegisterObjectArray(lua_State* L) {
  Class<ObjectArray>(L, "ZarnScript", "ObjectArray").ReadOnly("Length", &ObjectArray::Length);
  StackGuard guard(L);
  PushMetatable(L, ClassKey<ObjectArray>(), typeid(ObjectArray));  // [mt]
  lua_getfield(L, -1, "__index");              // [mt index]
  lua_pushcclosure(L, &ArrayIndex, 1);         // [mt arrayIndex]
  lua_setfield(L, -2, "__index");              // [mt]
  lua_pushcfunction(L, &ArrayLength);          // [mt len]
  lua_setfield(L, -2, "__len");                // [mt]
  lua_pop(L, 1);
}

}  // namespace zarn::script::detail
