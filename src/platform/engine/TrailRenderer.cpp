/*
 * Keeping the destructor here makes code that creates a TrailRenderer link its registration too.
 */
#include "platform/engine/TrailRenderer.h"

#include "platform/engine/ComponentRegistry.h"

namespace zarn::engine {
ZARN_COMPONENT(TrailRenderer);

TrailRenderer::~TrailRenderer() = default;

}  // namespace zarn::engine
