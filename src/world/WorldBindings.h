#pragma once
// The scripts' view of the stories: the story player (StoryCommandManager.Instance),
// and the plots: the plot manager (PlotManager.Instance), a plot root's
// start of a plot by id and its battle state, a part's start and counts.
struct lua_State;

namespace ZarnGamePlay {

void RegisterWorldBindings(lua_State* L);
// Called by RegisterWorldBindings.
void RegisterPlotBindings(lua_State* L);

}  // namespace ZarnGamePlay
