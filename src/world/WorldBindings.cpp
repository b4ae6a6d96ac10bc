/*
 * Publishes the story player and the plot classes to Lua under the ZarnGamePlay namespace. Scripts
 * reach the two managers through a static Instance property and call methods by the registered
 * strings. Those strings are the contract with the scripts: renaming a C++ method can leave them
 * as they are, while changing a string breaks the scripts that use it.
 */
#include "world/WorldBindings.h"

#include "world/PlotManager.h"
#include "world/PlotManagerBehaviour.h"
#include "world/PlotPartBehaviour.h"
#include "world/StoryCommandManager.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Function.h"

namespace ZarnGamePlay {

void RegisterWorldBindings(lua_State* L) {
  using M = StoryCommandManager;
  using zarn::engine::SceneObject;
  // Instance is fetched by a lambda on each read, so scripts get the current player and not the
  // one present at registration.
  zarn::script::Class<M>(L, "ZarnGamePlay", "StoryCommandManager")
      .StaticProperty("Instance", [] { return M::Instance(); })
      .Method("StoryPrepare", &M::StoryPrepare)
      .Method("StoryBegin",
              [](M& m, int id, zarn::script::Function callback) {
                // Without a script callback done stays empty, so StoryBegin can test it. Otherwise
                // the lambda keeps its own copy of the callback, since the story can end after
                // this call has returned.
                std::function<void()> done;
                if (callback) done = [callback] { callback.Call(); };
                m.StoryBegin(id, std::move(done));
              })
      .Method("StorySkip", &M::StorySkip)
      .Method("ClickScreen", &M::ClickScreen)
      .Method("StoryHideAndFinish", &M::StoryHideAndFinish)
      .Method("DestoryStory", &M::DestoryStory)
      .Method("ShowStoryDialog", &M::ShowStoryDialog)
      .Method("HideStoryDialog", &M::HideStoryDialog)
      .Method("HideScenePanel", &M::HideScenePanel)
      .Method("ShowAsideDialog", &M::ShowAsideDialog)
      .Property("Panel", [](const M& m) { return m.Panel; }, [](M& m, SceneObject* panel) { m.Panel = panel; })
      .Property("_scenePanel", [](const M& m) { return m._scenePanel.Get(); },
                [](M& m, SceneObject* panel) { m._scenePanel = zarn::engine::Handle<SceneObject>(panel); })
      .Property("IsPlaying", &M::IsPlaying);
  RegisterPlotBindings(L);
}

void RegisterPlotBindings(lua_State* L) {
  using zarn::engine::SceneObject;
  // Scripts say GetAvatar where the C++ method is Avatar; the lambda joins the two names.
  zarn::script::Class<PlotManager>(L, "ZarnGamePlay", "PlotManager")
      .StaticProperty("Instance", [] { return PlotManager::Instance.Get(); })
      .Method("GetAvatar", [](const PlotManager& m, int actorId) { return m.Avatar(actorId); })
      .Method("SetCameraState", &PlotManager::SetCameraState);
  using R = PlotManagerBehaviour;
  // PlotID and PlotIsEnd are given a getter and no setter, so scripts follow a plot's progress
  // through them and start one with CheckPlot.
  zarn::script::Class<R>(L, "ZarnGamePlay", "PlotManagerBehaviour")
      .Method("CheckPlot", [](R& r, int plotId) { r.CheckPlot(plotId); })
      .Property("PlotID", [](const R& r) { return r.PlotID; })
      .Property("PlotIsEnd", [](const R& r) { return r.PlotIsEnd; });
  using P = PlotPartBehaviour;
  zarn::script::Class<P>(L, "ZarnGamePlay", "PlotPartBehaviour")
      .Method("StartPlot", &P::StartPlot)
      .Method("EnablePlot", &P::EnablePlot)
      .Method("OnPatrollingEnd", &P::OnPatrollingEnd)
      .Method("OnEnemyMoveRelease", &P::OnEnemyMoveRelease)
      .Property("CurrentEventIndex", [](const P& p) { return p.CurrentEventIndex(); });
}

}  // namespace ZarnGamePlay
