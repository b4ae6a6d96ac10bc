#pragma once
// Enumerations for the scripts: Namespace.Name.Member gives the member's number
// and Namespace.Name[number] its name. The table is read-only.
//
//   zarn::script::Enum(L, "ZarnGamePlay", "BattleTypes", {{"None", 0}, {"PVE", 1}});
//
// C++ enum values cross the boundary as these numbers (see Stack.h).
#include <lua.hpp>

#include <initializer_list>
#include <span>
#include <string_view>

namespace zarn::script {

struct EnumMember {
  const char* name;
  int value;
};

// Where two members share a number, the first one's name is the number's name.
void Enum(lua_State* L, std::string_view ns, std::string_view name, std::span<const EnumMember> members);
inline void Enum(lua_State* L, std::string_view ns, std::string_view name, std::initializer_list<EnumMember> members) {
  Enum(L, ns, name, std::span(members.begin(), members.size()));
}

}  // namespace zarn::script
