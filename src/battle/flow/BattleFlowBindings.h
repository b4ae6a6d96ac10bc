#pragma once
// The scripts' view of the battle coordinator: BattleManager (reached through
// BattleManager.Instance), its star state and the battle enumerations.
struct lua_State;

namespace ZarnGamePlay {

void RegisterBattleFlowBindings(lua_State* L);

}  // namespace ZarnGamePlay
