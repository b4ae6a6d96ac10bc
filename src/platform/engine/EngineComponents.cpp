// Registration of the header-only engine components for scene files.
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/TrailRenderer.h"

namespace zarn::engine {
ZARN_COMPONENT(TrailRenderer);
ZARN_COMPONENT(Collider);
}  // namespace zarn::engine
