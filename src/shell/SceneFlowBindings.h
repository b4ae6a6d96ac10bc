#pragma once
// The scene flow as the scripts see it:
//
//   ZarnDaemon.AsyncLoadSceneManager   Instance; on it AsyncLoadScene(name or
//       level id), LoadLoadingScene(isOnLineUpdating),
//       PrepareToLoadLoadingScene(isOnLineUpdating), DoLoadLoadingSceneJob,
//       EndingSceneLoaded, EndingResourcesLoaded, CurrentAsyncLoadScene and
//       CurrentProgress (read-write)
//   ZarnDaemon.LevelFinishedLoading    IsWaitingPanelLoading,
//       IsShowMainScenePanel, ShowingPanelName (read-write)
struct lua_State;

namespace ZarnDaemon {
void RegisterSceneFlowBindings(lua_State* L);
}
