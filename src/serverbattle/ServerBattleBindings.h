#pragma once
// The battle room client for the scripts: ZarnServerBattle.ServerBattleUDPClient
// (its game instance, through static members), its stage enumeration and the
// open room's ZarnServerBattle.PomeloUdpClient (UdpClient: nil when none);
// then the server battle manager's (ServerBattleManagerBindings.h).
struct lua_State;

namespace ZarnServerBattle {

void RegisterServerBattleBindings(lua_State* L);

}  // namespace ZarnServerBattle
