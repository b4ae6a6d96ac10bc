#pragma once
// A scene authoring aid that lists the level's camera triggers with their
// camera positions, numbering each pair's names; the running game does not
// call it. Also the holder of a level's camera path objects.
#include "platform/engine/Component.h"
#include "shell/SceneMarkers.h"

#include <vector>

namespace ZarnAux {

class CameraTriggerManagerBehaviour : public zarn::engine::Component {
public:
  zarn::engine::Handle<zarn::engine::SceneObject> CameraTriggerManager;
  std::vector<Properties> PropertiesList;
  zarn::engine::Handle<zarn::engine::SceneObject> Camera;
  int Index = 0;

  // Appends the pair and renames both objects to their names followed by "_" and Index.
  void AddProperties(zarn::engine::SceneObject& trigger, zarn::engine::SceneObject& position);
};

}  // namespace ZarnAux

// Holds a level's camera path objects and their triggers; no behaviour.
class CameraPathManagerBehaviour : public zarn::engine::Component {
public:
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> CamPathList;
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> TriggerList;
};
