#pragma once
// The server battle manager for the scripts: ZarnServerBattle.ServerBattleManager
// (its game instance as Instance), its enumerations and the records that its
// fields hold, as far as they are built.
struct lua_State;

namespace ZarnServerBattle {

void RegisterServerBattleManagerBindings(lua_State* L);

}  // namespace ZarnServerBattle
