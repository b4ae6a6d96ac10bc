#pragma once
// The battle room client for the scripts: ZarnServerBattle.ServerBattleUDPClient
// (its game instance, through static members) and its stage enumeration.
struct lua_State;

namespace ZarnServerBattle {

void RegisterServerBattleBindings(lua_State* L);

}  // namespace ZarnServerBattle
