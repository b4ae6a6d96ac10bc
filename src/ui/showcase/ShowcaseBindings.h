#pragma once
// The scripts' view of the hero showcase screens: the recruit show
// (HeroDrunbySceneUI), the turning hero (SpinHero) and the level map's panel
// (LevelMapUI), with their public fields.
struct lua_State;

namespace ZarnGameUI {

void RegisterShowcaseBindings(lua_State* L);

}  // namespace ZarnGameUI
