#pragma once
// The scripts' view of the battle screen: the battle panel's operations and
// its authored references (read and replaced by the scripts), reached as
// BattleManager.Instance.BattleUI, and the
// count-down widgets' starts and stops.
struct lua_State;

namespace ZarnGameUI {

void RegisterBattleHudBindings(lua_State* L);

}  // namespace ZarnGameUI
