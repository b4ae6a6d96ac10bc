#pragma once
// A key/value object of a table as a script table of its entries. Included
// only by binding code: it pulls in the script layer.
#include "config/TableObject.h"

#include "platform/script/Stack.h"

namespace zarn::script {

template <class V>
struct Stack<TableObject<V>> {
  static void Push(lua_State* L, const TableObject<V>& object) {
    lua_createtable(L, 0, static_cast<int>(object.size()));  // [t]
    for (const auto& [key, value] : object) {
      script::Push(L, key);    // [t key]
      script::Push(L, value);  // [t key value]
      lua_rawset(L, -3);       // [t]
    }
  }
};

}  // namespace zarn::script
