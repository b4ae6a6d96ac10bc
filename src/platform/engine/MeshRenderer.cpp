#include "platform/engine/MeshRenderer.h"

#include "platform/engine/ComponentRegistry.h"

namespace zarn::engine {

std::vector<std::shared_ptr<Material>> Renderer::SharedMaterials() const {
  std::vector<std::shared_ptr<Material>> all;
  if (!sharedMaterial) return all;
  all.reserve(1 + moreSharedMaterials.size());
  all.push_back(sharedMaterial);
  all.insert(all.end(), moreSharedMaterials.begin(), moreSharedMaterials.end());
  return all;
}

void Renderer::SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials) {
  sharedMaterial = materials.empty() ? nullptr : materials.front();
  moreSharedMaterials.assign(materials.empty() ? materials.end() : materials.begin() + 1, materials.end());
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

ZARN_COMPONENT(SkinnedMeshRenderer);
ZARN_COMPONENT(MeshRenderer);

}  // namespace zarn::engine
