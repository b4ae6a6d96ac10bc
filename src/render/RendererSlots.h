#pragma once
// The fixed slot tables through which characters register renderers for
// their shadows, soft silhouettes and occludee outlines. Each table has 128
// slots; a slot is free while it holds no renderer (a renderer destroyed
// since counts as none), and its index is the id the caller keeps. A slot's
// material is made the first time the slot is used and stays with it.
#include "platform/engine/Color.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"

#include <array>
#include <memory>

namespace ZarnRender {

inline constexpr int kRendererSlotCount = 128;
// Renderers whose material's shader is queued above this are transparent:
// they cast no shadow and get no outline.
inline constexpr int kOpaqueRenderQueueLimit = 2500;

struct SoftSilhouetteRendererInfo {
  zarn::engine::Handle<zarn::engine::Renderer> renderer;
  std::shared_ptr<zarn::engine::Material> material;
  zarn::engine::Color tintColor;
  int subMeshCount = 1;
};

struct OccludeeRendererInfo {
  zarn::engine::Handle<zarn::engine::Renderer> renderer;
  std::shared_ptr<zarn::engine::Material> material;
  int subMeshCount = 1;
};

struct PlanarShadowCasterInfo {
  zarn::engine::Handle<zarn::engine::Renderer> renderer;
  // The object whose world height is the ground under the caster.
  zarn::engine::Handle<zarn::engine::SceneObject> heightLocatorTransform;
  std::shared_ptr<zarn::engine::Material> material;
  int subMeshCount = 1;
  int shaderPass = 0;
  int blobShadowCasterIndex = -1;  // the caster's blob entry
  float height = 1;                // the caster's own height
};

// One soft quad on the ground under a height locator, shared by every caster
// standing on that locator.
struct BlobShadowCasterInfo {
  zarn::engine::Handle<zarn::engine::SceneObject> heightLocatorTransform;
  float radiusScale = 0;
};

template <class Info>
using RendererSlotTable = std::array<Info, kRendererSlotCount>;

[[nodiscard]] constexpr bool IsRendererSlotId(int id) noexcept { return id >= 0 && id < kRendererSlotCount; }

// The lowest free slot, or -1 when all 128 are taken.
template <class Info>
[[nodiscard]] int FirstFreeRendererSlot(const RendererSlotTable<Info>& slots) noexcept {
  for (int i = 0; i < kRendererSlotCount; ++i) {
    if (!slots[static_cast<std::size_t>(i)].renderer) return i;
  }
  return -1;
}

// A renderer that cannot register: none, or a transparent one.
[[nodiscard]] bool RefusesRendererSlot(const zarn::engine::Renderer* renderer);
// The sub-meshes a registered renderer draws: its mesh's for a skinned-mesh
// renderer with a mesh, 1 otherwise.
[[nodiscard]] int RegisteredSubMeshCount(const zarn::engine::Renderer& renderer);

}  // namespace ZarnRender
