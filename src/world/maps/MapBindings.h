#pragma once
// The scripts' view of the world maps and mini-games: the mission-map points,
// the talent tree, the chapter map and level grid, the fog-of-war glue, the
// running-hero game and the flying-bird contacts.
struct lua_State;

namespace ZarnAux {

void RegisterMapBindings(lua_State* L);

}  // namespace ZarnAux
