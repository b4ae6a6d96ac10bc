#pragma once
// The scripts' view of the battle coordinator: BattleManager (reached through
// BattleManager.Instance), its star state and the battle enumerations, and
// the client battle (ClientBattleManager.Instance).
struct lua_State;

namespace ZarnGamePlay {

void RegisterBattleFlowBindings(lua_State* L);
// Part of RegisterBattleFlowBindings (ClientBattleManagerBindings.cpp).
void BindClientBattleManager(lua_State* L);

}  // namespace ZarnGamePlay
