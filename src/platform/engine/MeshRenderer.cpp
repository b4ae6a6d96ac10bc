#include "platform/engine/MeshRenderer.h"

#include "platform/engine/ComponentRegistry.h"

namespace zarn::engine {

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

ZARN_COMPONENT(SkinnedMeshRenderer);
ZARN_COMPONENT(MeshRenderer);

}  // namespace zarn::engine
