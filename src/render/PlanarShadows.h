#pragma once
// Character shadows drawn by the pipeline itself, in one of two qualities:
//
// - Silhouette: each registered caster is flattened onto its ground plane
//   from the main light's direction ("PlanarShadow", on the dynamic-shadow
//   camera after its opaque objects) into the low-resolution shadow mask the
//   ground shaders read.
// - Blob: one soft quad on the ground under each height locator, all of them
//   one mesh drawn in one call ("BlobShadow", on the main camera after its
//   opaque objects). Casters that stand on the same locator share its quad.
//
// The mode (PlanarShadowMode) picks the quality: Off none, Auto the applied
// tier's, ForceBlob and ForceSilhouette the one named. Registrations only
// mark a list changed; the next before-culling upkeep refills a changed
// buffer once and attaches the buffer the quality needs while it has
// something to draw and the scene content is drawn. Main thread only.
#include "render/PipelineState.h"
#include "render/RendererSlots.h"

#include "platform/engine/Camera.h"
#include "platform/engine/CommandBuffer.h"
#include "platform/engine/Mesh.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace zarn::engine {
class Shader;
class Transform;
}  // namespace zarn::engine

namespace ZarnRender {

class PlanarShadows {
public:
  using Renderer = zarn::engine::Renderer;
  using ShaderRef = std::shared_ptr<zarn::engine::Shader>;

  // The mode, the quality and the scene switches are the pipeline's shared state.
  explicit PlanarShadows(PipelineState& state) : state_(state) {}

  // Frees every slot and blob entry and makes the buffers, the blob mesh and
  // the blob material. Without the planar-shadow shader casters still
  // register (their blob quads need no shader).
  void SetUp(ShaderRef planarShadow, ShaderRef blobShadow);
  void Detach(zarn::engine::Camera* dynamicShadowCamera, zarn::engine::Camera* mainCamera);

  // The slot id, or -1 for no renderer or locator, a transparent renderer or
  // a full table. The pass argument is not used (the shadow shader has one).
  // The blob quad's radius is twice `radius`, shared with the casters already
  // on that locator.
  int AddPlanarShadowCaster(Renderer* renderer, zarn::engine::Transform* heightLocatorTransform, int shaderPass,
                            float radius, float height);
  // Releasing works on the quality in force: with no shadows (Off) nothing is
  // released; under blob quality the caster's quad goes too (for every caster
  // that shared it).
  void DeletePlanarShadowCaster(int id);
  void DeleteAllPlanarShadowCasters();
  void SetPlanarShadowMode(PlanarShadowMode m, zarn::engine::Camera* dynamicShadowCamera,
                           zarn::engine::Camera* mainCamera);
  void SetPlanarShadowParameters(float bias, float intensity, float scaler, float blurSize);

  // With the lists kept changed every upkeep refills the buffers again (the
  // shading-debug pipeline's way), not only after a change.
  void KeepListsChanged(bool keep) noexcept { keepListsChanged_ = keep; }
  // Before culling: refills the changed buffer of the quality in force and
  // attaches the one that quality needs.
  void Upkeep(zarn::engine::Camera* dynamicShadowCamera, zarn::engine::Camera* mainCamera);
  // Before culling, shadows on: the casters' materials (planar buffer
  // attached), else the blob mesh (blob buffer attached). The silhouettes'
  // being attached decides the mask channel the casters write.
  void RefreshMaterials(bool silhouettesAttached);

  [[nodiscard]] bool IsPlanarShadowCommandBufferAttachedToCamera() const noexcept { return planarAttached_; }
  [[nodiscard]] bool IsBlobShadowCommandBufferAttachedToCamera() const noexcept { return blobAttached_; }
  [[nodiscard]] int PlanarShadowCasterCount() const noexcept { return planarShadowCasterCount_; }
  [[nodiscard]] int PlanarShadowRefills() const noexcept { return planarRefills_; }
  [[nodiscard]] int BlobShadowRefills() const noexcept { return blobRefills_; }
  [[nodiscard]] float PlanarShadowIntensity() const noexcept { return planarShadowIntensity_; }
  [[nodiscard]] float PrimaryLightShadowBlurSize() const noexcept { return primaryLightShadowBlurSize_; }
  [[nodiscard]] const RendererSlotTable<PlanarShadowCasterInfo>& CasterSlots() const noexcept { return casters_; }
  [[nodiscard]] const std::vector<BlobShadowCasterInfo>& BlobShadowCasters() const noexcept { return blobs_; }
  [[nodiscard]] const std::shared_ptr<zarn::engine::Mesh>& BlobShadowMesh() const noexcept { return blobShadowMesh_; }

private:
  void ApplyBlobBuffer(zarn::engine::Camera* mainCamera);
  void ApplyPlanarBuffer(zarn::engine::Camera* dynamicShadowCamera);
  void RefreshCasterMaterials(bool silhouettesAttached);
  void RebuildBlobMesh();
  void FreeCaster(PlanarShadowCasterInfo& slot);
  [[nodiscard]] std::span<PlanarShadowCasterInfo> TakenCasterSlots() noexcept {
    return std::span(casters_).first(casterSlotsTaken_);
  }

  PipelineState& state_;
  RendererSlotTable<PlanarShadowCasterInfo> casters_{};
  // The slots below this may hold a caster; none above it was taken since
  // the set-up, so the per-frame walks stop here.
  std::size_t casterSlotsTaken_ = 0;
  ShaderRef planarShadowShader_;
  std::shared_ptr<zarn::engine::CommandBuffer> planarShadowCommandBuffer_;
  std::shared_ptr<zarn::engine::CommandBuffer> blobShadowCommandBuffer_;
  std::shared_ptr<zarn::engine::Material> blobShadowMaterial_;
  std::shared_ptr<zarn::engine::Mesh> blobShadowMesh_;
  std::vector<BlobShadowCasterInfo> blobs_;
  // A locator's identity (its life token) to the index of its blob entry.
  std::unordered_map<std::uint64_t, int> blobShadowCastersFilter_;
  std::vector<zarn::engine::Vector3> blobShadowMeshVertices_;
  std::vector<zarn::engine::Vector2> blobShadowMeshUVs_;
  std::unordered_map<std::size_t, std::vector<int>> blobShadowMeshIndicesCache_;
  bool planarAttached_ = false;
  bool blobAttached_ = false;
  bool keepListsChanged_ = false;
  bool castersDirty_ = false;
  bool blobsDirty_ = false;
  int planarShadowCasterCount_ = 0;
  int planarRefills_ = 0;
  int blobRefills_ = 0;
  float planarShadowIntensity_ = 0.125f;
  float planarShadowIntensityToBeApplied_ = 0.125f;
  float planarShadowHeightBias_ = 0;
  float primaryLightShadowLengthScaler_ = 1;
  float primaryLightShadowBlurSize_ = 4;
};

}  // namespace ZarnRender
