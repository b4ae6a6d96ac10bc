#pragma once
// The flying-bird mini-game's contact components: each reports one kind of
// contact through an action the scripts set before the objects can touch.
// An action left unset is logged and the contact goes unreported.
#include "platform/engine/Component.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Vector3.h"

#include <functional>

namespace Wingdash {

using ContactAction = std::function<void(zarn::engine::SceneObject*, zarn::engine::Vector3)>;

// Collisions: the other object and the first contact point (the point half
// way between the two volumes' centres).
class Floor : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  ContactAction onCollisionEntered;
  void OnContactEntered(zarn::engine::ContactVolume& other) override;
};

class PipeTopAndBottom : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  ContactAction onCollisionEntered;
  void OnContactEntered(zarn::engine::ContactVolume& other) override;
};

// A collider entered: this component's object and the other object.
class MoveTrigger : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  std::function<void(zarn::engine::SceneObject*, zarn::engine::SceneObject*)> onTriggerEntered;
  void OnContactEntered(zarn::engine::ContactVolume& other) override;
};

// A collider left: the other object.
class Pipe : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  std::function<void(zarn::engine::SceneObject*)> onTriggerExited;
  void OnContactExited(zarn::engine::ContactVolume& other) override;
};

}  // namespace Wingdash

// The bird itself: it only marks its object.
class Bird : public zarn::engine::Component {};
