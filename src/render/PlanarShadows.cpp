/*
 * Draws the ground shadows of registered casters in one of two ways: flat quads under their
 * locators on the main camera, or the casters' own renderers with a shadow material on the shadow
 * camera. Adding and deleting casters only edits the lists and marks them dirty. Upkeep then
 * refills the command buffer of the quality in force and attaches it, and RefreshMaterials updates
 * what the attached buffer draws. SetUp has to come first, since it makes the buffers and the blob
 * mesh. Quality, mode and light slope come from the shared pipeline state.
 */
#include "render/PlanarShadows.h"

#include "render/OvixPropertyHashID.h"
#include "render/ShadowMaskTargets.h"

#include "platform/engine/Material.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ZarnRender {

using zarn::engine::Camera;
using zarn::engine::CameraEvent;
using zarn::engine::CommandBuffer;
using zarn::engine::Material;
using zarn::engine::Vector2;
using zarn::engine::Vector3;

namespace {

// Buffers are added and removed at this same event; a removal at another one would not find them.
constexpr CameraEvent kShadowPoint = CameraEvent::AfterForwardOpaque;
constexpr std::size_t kBlobCapacity = kRendererSlotCount;
constexpr std::size_t kBlobVertexCapacity = 4 * kBlobCapacity;
constexpr float kBlobQuadExtent = 0.7f;  // of the radius scale
constexpr const char* kOutputToAlphaChannelKeyword = "_GOutputToAlphaChannel";


}  // namespace

void PlanarShadows::SetUp(ShaderRef planarShadow, ShaderRef blobShadow) {
  // Dropping the slots drops their materials too, so later casters get new ones made from the
  // shader passed here.
  casters_ = {};
  casterSlotsTaken_ = 0;
  planarShadowShader_ = std::move(planarShadow);
  blobShadowMaterial_ = std::make_shared<Material>(std::move(blobShadow), "blobShadowMaterial");
  blobShadowMesh_ = std::make_shared<zarn::engine::Mesh>("blobShadowMesh");
  planarShadowCommandBuffer_ = std::make_shared<CommandBuffer>("PlanarShadow");
  blobShadowCommandBuffer_ = std::make_shared<CommandBuffer>("BlobShadow");
  // The buffer refers to the mesh object, whose contents RebuildBlobMesh replaces in place, so
  // moving blobs need no refill.
  blobShadowCommandBuffer_->DrawMesh(blobShadowMesh_, blobShadowMaterial_);
  blobs_.clear();
  blobs_.reserve(kBlobCapacity);
  blobShadowCastersFilter_.clear();
  blobShadowCastersFilter_.reserve(kBlobCapacity);
  blobShadowMeshVertices_.reserve(kBlobVertexCapacity);
  blobShadowMeshUVs_.reserve(kBlobVertexCapacity);
  planarAttached_ = blobAttached_ = castersDirty_ = blobsDirty_ = keepListsChanged_ = false;
  planarShadowCasterCount_ = planarRefills_ = blobRefills_ = 0;
  planarShadowIntensity_ = planarShadowIntensityToBeApplied_ = 0.125f;
  planarShadowHeightBias_ = 0;
  primaryLightShadowLengthScaler_ = 1;
  primaryLightShadowBlurSize_ = 4;
}

void PlanarShadows::Detach(Camera* dynamicShadowCamera, Camera* mainCamera) {
  if (dynamicShadowCamera && planarShadowCommandBuffer_) {
    dynamicShadowCamera->RemoveCommandBuffer(kShadowPoint, planarShadowCommandBuffer_);
  }
  if (mainCamera && blobShadowCommandBuffer_) mainCamera->RemoveCommandBuffer(kShadowPoint, blobShadowCommandBuffer_);
  // Clearing the flags lets the Apply methods attach the buffers again later.
  planarAttached_ = blobAttached_ = false;
}

// ---------------------------------------------------------------- registration

int PlanarShadows::AddPlanarShadowCaster(Renderer* renderer, zarn::engine::Transform* heightLocatorTransform, int,
                                         float radius, float height) {
  // The refusals come before the first write, so a result of -1 leaves the lists and dirty flags
  // as they were.
  if (!heightLocatorTransform || RefusesRendererSlot(renderer)) return -1;
  const int id = FirstFreeRendererSlot(casters_);
  if (id < 0) return -1;
  castersDirty_ = true;
  // One past the highest id given out: after ids 0 and 4 it is 5. Deleting does not lower it, so
  // loops over the slots have to skip freed ones by testing their handles.
  casterSlotsTaken_ = std::max(casterSlotsTaken_, static_cast<std::size_t>(id) + 1);
  PlanarShadowCasterInfo& slot = casters_[static_cast<std::size_t>(id)];
  slot.renderer = renderer;
  // The material stays with the slot when its caster is freed, so a later caster with the same id
  // reuses it.
  if (!slot.material) slot.material = std::make_shared<Material>(planarShadowShader_, "planarShadowMaterial" + std::to_string(id));
  slot.subMeshCount = RegisteredSubMeshCount(*renderer);
  zarn::engine::SceneObject& locator = heightLocatorTransform->Object();
  slot.heightLocatorTransform = &locator;
  slot.height = height;
  slot.shaderPass = 0;

  // Renderers that share a locator share one blob, and the first radius counts. If radius 0.5
  // registers a locator and 0.9 follows on it, both slots get the same index and the scale stays
  // 1.0.
  const auto [known, added] = blobShadowCastersFilter_.try_emplace(locator.Identity(), static_cast<int>(blobs_.size()));
  if (added) blobs_.push_back({&locator, 2.0f * radius});
  slot.blobShadowCasterIndex = known->second;
  blobsDirty_ = true;
  return id;
}

void PlanarShadows::FreeCaster(PlanarShadowCasterInfo& slot) {
  // Only the handles go. An empty renderer handle is what makes Upkeep and RefreshCasterMaterials
  // pass over the slot.
  slot.renderer.Reset();
  slot.heightLocatorTransform.Reset();
}

void PlanarShadows::DeletePlanarShadowCaster(int id) {
  if (!IsRendererSlotId(id)) return;
  PlanarShadowCasterInfo& slot = casters_[static_cast<std::size_t>(id)];
  switch (state_.planarShadowQuality) {
    case PlanarShadowQuality::Blob: {
      blobsDirty_ = true;
      const int index = slot.blobShadowCasterIndex;
      if (index >= 0 && index < static_cast<int>(blobs_.size())) {
        // The locator's identity goes only while it names this entry (a
        // later caster on it may have a new one), and also when the locator
        // has been destroyed since.
        std::erase_if(blobShadowCastersFilter_, [index](const auto& known) { return known.second == index; });
        // The entry is emptied, not erased, because other slots keep indices into blobs_ that an
        // erase would shift. RebuildBlobMesh skips entries without a locator.
        blobs_[static_cast<std::size_t>(index)].heightLocatorTransform.Reset();
      }
      FreeCaster(slot);
      break;
    }
    case PlanarShadowQuality::Silhouette:
      castersDirty_ = true;
      FreeCaster(slot);
      break;
    case PlanarShadowQuality::None:
      break;
  }
}

void PlanarShadows::DeleteAllPlanarShadowCasters() {
  switch (state_.planarShadowQuality) {
    case PlanarShadowQuality::Blob:
      blobsDirty_ = true;
      // List and filter are cleared together: an identity left in the filter would give the next
      // caster an index into a list that no longer has it.
      blobs_.clear();
      blobShadowCastersFilter_.clear();
      for (PlanarShadowCasterInfo& slot : casters_) FreeCaster(slot);
      break;
    case PlanarShadowQuality::Silhouette:
      castersDirty_ = true;
      for (PlanarShadowCasterInfo& slot : casters_) {
        FreeCaster(slot);
        // An index of -1 fails the range check in DeletePlanarShadowCaster, so deleting a stale id
        // later touches no blob.
        slot.blobShadowCasterIndex = -1;
      }
      break;
    case PlanarShadowQuality::None:
      break;
  }
}

// ---------------------------------------------------------------- mode and buffers

void PlanarShadows::SetPlanarShadowMode(PlanarShadowMode m, Camera* dynamicShadowCamera, Camera* mainCamera) {
  state_.planarShadowMode = m;
  switch (m) {
    case PlanarShadowMode::Off: state_.planarShadowQuality = PlanarShadowQuality::None; break;
    // The forced modes leave the configured quality untouched, so going back to Auto finds it
    // again.
    case PlanarShadowMode::Auto: state_.planarShadowQuality = state_.planarShadowQualityToBeApplied; break;
    case PlanarShadowMode::ForceBlob: state_.planarShadowQuality = PlanarShadowQuality::Blob; break;
    case PlanarShadowMode::ForceSilhouette: state_.planarShadowQuality = PlanarShadowQuality::Silhouette; break;
  }
  switch (state_.planarShadowQuality) {
    case PlanarShadowQuality::Blob: ApplyBlobBuffer(mainCamera); break;
    case PlanarShadowQuality::Silhouette: ApplyPlanarBuffer(dynamicShadowCamera); break;
    case PlanarShadowQuality::None: Detach(dynamicShadowCamera, mainCamera); break;
  }
}

void PlanarShadows::SetPlanarShadowParameters(float bias, float intensity, float scaler, float blurSize) {
  planarShadowHeightBias_ = bias;
  // Held back until RefreshCasterMaterials takes it over, whereas the other three values are
  // stored directly in the fields that are read.
  planarShadowIntensityToBeApplied_ = intensity;
  primaryLightShadowLengthScaler_ = scaler;
  primaryLightShadowBlurSize_ = blurSize;
}

void PlanarShadows::ApplyBlobBuffer(Camera* mainCamera) {
  // The flag keeps the buffer from being added twice, which would draw the blobs twice. When
  // another condition fails nothing is lost, as Upkeep tries again on its next call.
  if (blobAttached_ || !mainCamera || blobs_.empty() || !state_.shouldRenderSceneContent) return;
  mainCamera->AddCommandBuffer(kShadowPoint, blobShadowCommandBuffer_);
  blobAttached_ = true;
}

void PlanarShadows::ApplyPlanarBuffer(Camera* dynamicShadowCamera) {
  // The count comes from the last refill in Upkeep, not from registration, so a newly added caster
  // does not attach the buffer before its draws are recorded.
  if (planarAttached_ || !dynamicShadowCamera || planarShadowCasterCount_ < 1 || !state_.shouldRenderSceneContent) {
    return;
  }
  dynamicShadowCamera->AddCommandBuffer(kShadowPoint, planarShadowCommandBuffer_);
  planarAttached_ = true;
}

void PlanarShadows::Upkeep(Camera* dynamicShadowCamera, Camera* mainCamera) {
  const PlanarShadowQuality quality = state_.planarShadowQuality;
  if (quality == PlanarShadowQuality::Blob && blobsDirty_) {
    // The buffer comes off before it is rebuilt, and the Apply call at the end decides anew
    // whether it goes back on. An emptied list therefore stays detached.
    if (mainCamera) mainCamera->RemoveCommandBuffer(kShadowPoint, blobShadowCommandBuffer_);
    blobAttached_ = false;
    blobShadowCommandBuffer_->Clear();
    blobShadowCommandBuffer_->DrawMesh(blobShadowMesh_, blobShadowMaterial_);
    ++blobRefills_;
    // Normally this clears the flag. With keepListsChanged_ set, the first change leaves the list
    // dirty for good and each later call refills it.
    blobsDirty_ = keepListsChanged_;
  } else if (quality == PlanarShadowQuality::Silhouette && castersDirty_) {
    if (dynamicShadowCamera) dynamicShadowCamera->RemoveCommandBuffer(kShadowPoint, planarShadowCommandBuffer_);
    planarAttached_ = false;
    planarShadowCommandBuffer_->Clear();
    planarShadowCasterCount_ = 0;
    for (const PlanarShadowCasterInfo& slot : TakenCasterSlots()) {
      Renderer* renderer = slot.renderer.Get();
      // Freed slots and renderers destroyed since registration end here uncounted, so a list of
      // nothing else leaves the count at 0 and the buffer detached.
      if (!renderer) continue;
      for (int subMesh = 0; subMesh < slot.subMeshCount; ++subMesh) {
        planarShadowCommandBuffer_->DrawRenderer(renderer, slot.material, subMesh, slot.shaderPass);
      }
      // Casters are counted, not draws: a renderer with three submeshes records three draws and
      // adds one.
      ++planarShadowCasterCount_;
    }
    ++planarRefills_;
    castersDirty_ = keepListsChanged_;
  }
  if (state_.planarShadowMode == PlanarShadowMode::Off) return;
  if (quality == PlanarShadowQuality::Blob) ApplyBlobBuffer(mainCamera);
  if (quality == PlanarShadowQuality::Silhouette) ApplyPlanarBuffer(dynamicShadowCamera);
}

// ---------------------------------------------------------------- per-frame materials

void PlanarShadows::RefreshMaterials(bool silhouettesAttached) {
  if (state_.planarShadowMode == PlanarShadowMode::Off) return;
  // Only one kind is refreshed per call, and the caster materials come first if both flags are
  // set. The flags are those Upkeep left, so it should run earlier in the frame.
  if (planarAttached_) {
    RefreshCasterMaterials(silhouettesAttached);
  } else if (blobAttached_) {
    RebuildBlobMesh();
  }
}

void PlanarShadows::RefreshCasterMaterials(bool silhouettesAttached) {
  planarShadowIntensity_ = planarShadowIntensityToBeApplied_;
  // The shadows go to the mask's red channel unless the silhouettes share it
  // (or the mask has no single channel): then to its alpha.
  const bool toRed = !silhouettesAttached && IsSingleChannelMaskFormat(state_.shadowRTFormat);
  for (PlanarShadowCasterInfo& slot : TakenCasterSlots()) {
    Renderer* renderer = slot.renderer.Get();
    zarn::engine::SceneObject* locator = slot.heightLocatorTransform.Get();
    // Either object may have been destroyed since the last refill; the material then keeps its
    // previous values.
    if (!renderer || !locator) continue;
    const zarn::engine::Transform& body = renderer->GetTransform();
    const float ground = locator->GetTransform().Position().y + planarShadowHeightBias_;
    Material& m = *slot.material;
    // For a locator at y = 2, a bias of 0.05 and a local y scale of 1.5 this is (0, 1.5, 0,
    // -2.05).
    m.SetVector(OvixPropertyHashID::World2Receiver, {0, body.LocalScale().y, 0, -ground});
    const Vector3 stand = body.Position();
    // A light tangent of 1, height 2 and scaler 1 give 0.5, and doubling the scaler halves it.
    // Height and scaler must not be zero, as their product is the divisor. The absolute value
    // drops the sign of the light's slope.
    const float slope = std::abs(state_.primaryLightShadowAngleTangent / (slot.height * primaryLightShadowLengthScaler_));
    m.SetVector(OvixPropertyHashID::StandPos, {stand.x, stand.y, stand.z, slope});
    m.SetFloat(OvixPropertyHashID::PlanarShadowIntensity, planarShadowIntensity_);
    // Exactly one of the two source values is 1, RGB for the red channel and alpha otherwise,
    // while both destination values stay 1. The keyword below follows the same choice, so they
    // have to change together.
    m.SetFloat(OvixPropertyHashID::SrcBlendRGB, toRed ? 1.0f : 0.0f);
    m.SetFloat(OvixPropertyHashID::DstBlendRGB, 1.0f);
    m.SetFloat(OvixPropertyHashID::SrcBlendAlpha, toRed ? 0.0f : 1.0f);
    m.SetFloat(OvixPropertyHashID::DstBlendAlpha, 1.0f);
    toRed ? m.DisableKeyword(kOutputToAlphaChannelKeyword) : m.EnableKeyword(kOutputToAlphaChannelKeyword);
  }
}

void PlanarShadows::RebuildBlobMesh() {
  blobShadowMeshVertices_.clear();
  blobShadowMeshUVs_.clear();
  // The old triangles must go before a possibly shorter vertex list arrives, or they could index
  // past its end.
  blobShadowMesh_->Clear();
  static constexpr Vector2 kCorners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  static constexpr Vector2 kUVs[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (const BlobShadowCasterInfo& blob : blobs_) {
    const zarn::engine::SceneObject* locator = blob.heightLocatorTransform.Get();
    if (!locator) continue;
    // The scale is twice the registered radius: radius 0.5 gives 1.0, so e is 0.7 and the quad 1.4
    // wide in the locator's own space. The locator's rotation and scale therefore shape the blob.
    const float e = blob.radiusScale * kBlobQuadExtent;
    for (int corner = 0; corner < 4; ++corner) {
      Vector3 p = locator->GetTransform().TransformPoint({kCorners[corner].x * e, 0, kCorners[corner].y * e});
      // Added after the transform, so the lift is along world y whatever the locator's tilt or
      // scale.
      p.y += planarShadowHeightBias_;
      blobShadowMeshVertices_.push_back(p);
      blobShadowMeshUVs_.push_back(kUVs[corner]);
    }
  }
  blobShadowMesh_->SetVertices(blobShadowMeshVertices_);
  blobShadowMesh_->SetUVs(blobShadowMeshUVs_);
  // Four vertices make six indices per quad: three blobs have 12 vertices and 18 indices.
  const std::size_t indexCount = blobShadowMeshVertices_.size() / 2 * 3;
  // The triangles depend on the number of quads alone, so each size is built once and then reused.
  // With no live blob the count is 0, the new entry is already the right size and the mesh gets no
  // triangles.
  std::vector<int>& indices = blobShadowMeshIndicesCache_[indexCount];
  if (indices.size() != indexCount) {
    indices.clear();
    indices.reserve(indexCount);
    for (int k = 0; k < static_cast<int>(blobShadowMeshVertices_.size()); k += 4) {
      // The corners run round the quad, so the first one splits into triangles 0, 1, 2 and 2, 3, 0
      // with the same winding.
      indices.insert(indices.end(), {k, k + 1, k + 2, k + 2, k + 3, k});
    }
  }
  blobShadowMesh_->SetTriangles(indices);
}

}  // namespace ZarnRender
