/*
 * Exposes the scene change and the scene-loaded flags to Lua scripts. Scripts reach the manager
 * through Instance, which is looked up on each read, and call its methods on the object they get.
 * The flags are static fields bound by pointer, so a script's write changes the very variable the
 * C++ flow reads.
 */
#include "shell/SceneFlowBindings.h"

#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/LevelFinishedLoading.h"

namespace ZarnDaemon {

using zarn::script::Class;

void RegisterSceneFlowBindings(lua_State* L) {
  using M = AsyncLoadSceneManager;
  // AsyncLoadScene is overloaded, so its bare address would be ambiguous; one lambda per parameter
  // type picks the overload.
  Class<M>(L, "ZarnDaemon", "AsyncLoadSceneManager")
      .StaticProperty("Instance", [] { return M::Instance.Get(); })
      .Method("AsyncLoadScene", [](M& m, int levelId) { return m.AsyncLoadScene(levelId); },
              [](M& m, const std::string& scene) { return m.AsyncLoadScene(scene); })
      .Method("LoadLoadingScene", &M::LoadLoadingScene)
      .Method("PrepareToLoadLoadingScene", &M::PrepareToLoadLoadingScene)
      .Method("DoLoadLoadingSceneJob", &M::DoLoadLoadingSceneJob)
      .Method("EndingSceneLoaded", &M::EndingSceneLoaded)
      .Method("EndingResourcesLoaded", &M::EndingResourcesLoaded)
      .Property("CurrentAsyncLoadScene", &M::CurrentAsyncLoadScene)
      .Property("CurrentProgress", &M::CurrentProgress);

  Class<LevelFinishedLoading>(L, "ZarnDaemon", "LevelFinishedLoading")
      .StaticField("IsWaitingPanelLoading", &LevelFinishedLoading::IsWaitingPanelLoading)
      .StaticField("IsShowMainScenePanel", &LevelFinishedLoading::IsShowMainScenePanel)
      .StaticField("ShowingPanelName", &LevelFinishedLoading::ShowingPanelName);
}

}  // namespace ZarnDaemon
