#include "render/SceneRenderingControllerConsole.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

namespace ZarnRender {

ZARN_COMPONENT(SceneRenderingControllerConsole);

void SceneRenderingControllerConsole::EnableSceneRenderingController(SceneRenderingControllerTiers t, int index) {
  EnableSceneRenderingControllerPrivate(t, index, false);
}

void SceneRenderingControllerConsole::EnableSceneRenderingControllerPrivate(SceneRenderingControllerTiers t, int index,
                                                                            bool /*controlByEditorInspector*/) {
  const Group* group = nullptr;
  switch (t) {
    case SceneRenderingControllerTiers::Tier0: group = &sceneRenderingControllerSceneObjectGroupT0; break;
    case SceneRenderingControllerTiers::Tier1: group = &sceneRenderingControllerSceneObjectGroupT1; break;
    case SceneRenderingControllerTiers::Tier2: group = &sceneRenderingControllerSceneObjectGroupT2; break;
    default: return;
  }
  if (index < 0 || index >= static_cast<int>(group->size())) return;
  if (zarn::engine::SceneObject* element = (*group)[static_cast<std::size_t>(index)].Get()) element->SetActive(true);
}

}  // namespace ZarnRender
