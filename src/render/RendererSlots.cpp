/*
 * Decides whether a renderer may take a slot and how many sub-meshes it counts for; one without a
 * material passes, and a queue of exactly 2500 is still opaque.
 */
#include "render/RendererSlots.h"

#include "platform/engine/Mesh.h"

namespace ZarnRender {

bool RefusesRendererSlot(const zarn::engine::Renderer* renderer) {
  if (!renderer) return true;
  return renderer->sharedMaterial && renderer->sharedMaterial->RenderQueue() > kOpaqueRenderQueueLimit;
}

int RegisteredSubMeshCount(const zarn::engine::Renderer& renderer) {
  if (dynamic_cast<const zarn::engine::SkinnedMeshRenderer*>(&renderer) && renderer.sharedMesh) {
    return renderer.sharedMesh->SubMeshCount();
  }
  return 1;
}

}  // namespace ZarnRender
