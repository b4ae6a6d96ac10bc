#pragma once
// The scripts' view of the player data store, the instance data caches, the
// player's values and the prices: ZarnGamePlay.DataCenterManager (node reads
// come to the scripts as Lua tables; writes go back by key path),
// ZarnGamePlay.InstanceDataManager, ZarnGamePlay.InventoryItem,
// ZarnGamePlay.Player and the global CurrencyManager. The hero members of the
// instance caches are bound by the heroes module, which knows the hero type.
struct lua_State;

namespace ZarnGamePlay {

void RegisterPlayerDataBindings(lua_State* L);

}  // namespace ZarnGamePlay
