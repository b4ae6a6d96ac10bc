/*
 * Resolves the map's scene root on creation and, on the first frame, passes it to the installed
 * ShowcaseServices with each child of the grid object; the root has to be resolved by then.
 */
#include "ui/showcase/LevelMapUI.h"

#include "ui/showcase/ShowcaseServices.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"

#include <vector>

namespace ZarnGameUI {

ZARN_COMPONENT(LevelMapUI);

using zarn::engine::Log;
using zarn::engine::SceneObject;

void LevelMapUI::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "LevelMapUI");
  f.Read("MainScene", mainScenePath_);
}

void LevelMapUI::OnCreated() {
  if (!mainScenePath_.empty()) MainScene = zarn::ui::ResolvePath(Object(), mainScenePath_);
}

void LevelMapUI::OnFirstFrame() {
  SceneObject* grid = Object().FindChild(kGridPath);
  if (!grid) {
    Log::Error("LevelMapUI: {} has no \"{}\"; no level is opened from it", Object().Name(), kGridPath);
    return;
  }
  ShowcaseServices& services = ShowcaseServices::Current();
  // Works on a copy of the child list, so that children added during initialisation do not disturb
  // the loop.
  for (SceneObject* child : std::vector<SceneObject*>(grid->Children())) {
    Log::Message("LevelMapUI: {}", child->Name());
    // The default services return false, so until others are installed this error appears for
    // every child. MainScene may be null here.
    if (!services.InitLevelGrid(*child, MainScene.Get())) Log::Error("LevelMapUI: {} is no level grid", child->Name());
  }
}

}  // namespace ZarnGameUI
