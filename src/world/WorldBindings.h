#pragma once
// The scripts' view of the stories: the story player (StoryCommandManager.Instance).
struct lua_State;

namespace ZarnGamePlay {

void RegisterWorldBindings(lua_State* L);

}  // namespace ZarnGamePlay
