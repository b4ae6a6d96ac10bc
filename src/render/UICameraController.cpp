/*
 * Registers a component whose creation hook exempts its own object from destruction on scene
 * loads.
 */
#include "render/UICameraController.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

namespace ZarnRender {

ZARN_COMPONENT(UICameraController);

void UICameraController::OnCreated() { zarn::engine::SceneObject::DontDestroyOnLoad(Object()); }

}  // namespace ZarnRender
