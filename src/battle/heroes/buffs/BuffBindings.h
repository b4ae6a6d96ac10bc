#pragma once
// The buff engine for the scripts: the effect categories and their look-up,
// the hit rolls and effect values, and the buff manager's key, state queries,
// counters and damage-link registries.
struct lua_State;

namespace ZarnGamePlay {

// Needs the hero surface (RegisterHeroBindings) for the hero arguments.
void RegisterBuffBindings(lua_State* L);

}  // namespace ZarnGamePlay
