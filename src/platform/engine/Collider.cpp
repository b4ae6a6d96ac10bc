/*
 * Registers Collider by name and defines its out-of-line destructor.
 */
#include "platform/engine/Collider.h"

#include "platform/engine/ComponentRegistry.h"

namespace zarn::engine {
ZARN_COMPONENT(Collider);

Collider::~Collider() = default;

}  // namespace zarn::engine
