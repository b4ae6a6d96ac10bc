/*
 * Activates one scene object picked by tier and index from three groups of handles. Deserialize
 * stores each group as path strings; OnCreated resolves those strings, starting from this object,
 * into the handles that the enable calls later index. Paths must therefore be read before
 * OnCreated runs, and an enable call made before then sees only what the public groups already
 * hold.
 */
#include "render/SceneRenderingControllerConsole.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"

namespace ZarnRender {

ZARN_COMPONENT(SceneRenderingControllerConsole);

namespace {
// The position in this array ties a field name to groupPaths_[g] and to groups[g] in OnCreated, so
// all three must keep the order T0, T1, T2.
constexpr const char* kGroupFields[3] = {"sceneRenderingControllerSceneObjectGroupT0",
                                         "sceneRenderingControllerSceneObjectGroupT1",
                                         "sceneRenderingControllerSceneObjectGroupT2"};
}  // namespace

void SceneRenderingControllerConsole::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "SceneRenderingControllerConsole");
  f.ReadEnum("tier", tier, {"TierBest", "Tier0", "Tier1", "Tier2"});
  f.Read("index", index);
  for (int g = 0; g < 3; ++g) f.Read(kGroupFields[g], groupPaths_[g]);
}

void SceneRenderingControllerConsole::OnCreated() {
  Group* groups[3] = {&sceneRenderingControllerSceneObjectGroupT0, &sceneRenderingControllerSceneObjectGroupT1,
                      &sceneRenderingControllerSceneObjectGroupT2};
  for (int g = 0; g < 3; ++g) {
    // A group without paths keeps the handles it already has; one with paths is cleared first, so
    // resolving again replaces entries instead of appending duplicates.
    if (groupPaths_[g].empty()) continue;
    groups[g]->clear();
    for (const std::string& path : groupPaths_[g]) {
      zarn::engine::SceneObject* element = zarn::ui::ResolvePath(Object(), path);
      // An element that names nothing stays an empty entry: enabling it activates nothing.
      if (!element) zarn::engine::Log::Warning("SceneRenderingControllerConsole: {} names nothing at \"{}\"", kGroupFields[g], path);
      // The entry is added even when null so that indexes still match the path list: with the
      // second of three paths unresolved, index 2 still reaches the third object.
      groups[g]->emplace_back(element);
    }
  }
}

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
    // Leaving here also guarantees that group is not null when it is dereferenced below.
    default: return;
  }
  if (index < 0 || index >= static_cast<int>(group->size())) return;
  if (zarn::engine::SceneObject* element = (*group)[static_cast<std::size_t>(index)].Get()) element->SetActive(true);
}

}  // namespace ZarnRender
