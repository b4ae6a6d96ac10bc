/*
 * Registers two scene components and gives the first its one operation, which marks a trigger and
 * its camera position with the same number and records them as a pair.
 */
#include "render/CameraTriggerManagerBehaviour.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

#include <string>

namespace ZarnAux {

ZARN_COMPONENT(CameraTriggerManagerBehaviour);

void CameraTriggerManagerBehaviour::AddProperties(zarn::engine::SceneObject& trigger,
                                                  zarn::engine::SceneObject& position) {
  const std::string suffix = "_" + std::to_string(Index);
  trigger.SetName(trigger.Name() + suffix);
  position.SetName(position.Name() + suffix);
  // Read after the renaming, so with Index 3 an object "A" is listed as "A_3".
  PropertiesList.push_back(Properties{trigger.Name(), &trigger, position.Name(), &position, true});
}

}  // namespace ZarnAux

ZARN_COMPONENT(CameraPathManagerBehaviour);
