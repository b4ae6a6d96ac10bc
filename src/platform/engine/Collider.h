#pragma once
// The base of the physics colliders: as the object pool uses them, a collider
// is a component that is switched on and off (Component::SetEnabled).
#include "platform/engine/Component.h"

namespace zarn::engine {

class Collider : public Component {
public:
  ~Collider() override;  // defined with the type's registration
};

}  // namespace zarn::engine
