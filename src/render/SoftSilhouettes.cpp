/*
 * Keeps two slot tables of renderers, silhouettes and occludees, and draws them through command
 * buffers on the cameras. Adding and deleting change a slot and mark its table dirty; Upkeep then
 * refills the buffer and decides whether it is attached. Silhouettes need two buffers, one on the
 * dynamic-shadow camera and a combining one on the main camera, while occludees are drawn directly
 * on the main camera. SetUp must run before renderers are added, because registration fails
 * without a shader.
 */
#include "render/SoftSilhouettes.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Shader.h"

#include <string>

namespace ZarnRender {

using zarn::engine::Camera;
using zarn::engine::CameraEvent;
using zarn::engine::CommandBuffer;
using zarn::engine::Material;

namespace {

constexpr CameraEvent kSilhouettePoint = CameraEvent::AfterForwardOpaque;  // on the dynamic-shadow camera
constexpr CameraEvent kOverScenePoint = CameraEvent::AfterForwardAlpha;    // on the main camera

// Draws every registered renderer's sub-meshes with its slot's material; the
// number of renderers drawn.
template <class Info>
int FillWithSlots(CommandBuffer& buffer, const RendererSlotTable<Info>& slots) {
  // Without clearing, draws recorded by the previous fill would be repeated.
  buffer.Clear();
  int count = 0;
  for (const Info& slot : slots) {
    zarn::engine::Renderer* renderer = slot.renderer.Get();
    // Empty slots are neither drawn nor counted; Upkeep uses the count to decide whether the
    // buffer is attached at all.
    if (!renderer) continue;
    for (int subMesh = 0; subMesh < slot.subMeshCount; ++subMesh) buffer.DrawRenderer(renderer, slot.material, subMesh);
    ++count;
  }
  return count;
}

// Puts the renderer into the first free slot and returns its id, or -1 when there is no shader,
// the renderer is refused or no slot is free.
template <class Info>
int Register(RendererSlotTable<Info>& slots, zarn::engine::Renderer* renderer, const std::shared_ptr<zarn::engine::Shader>& shader,
             const char* materialName, bool& dirty) {
  if (!shader || RefusesRendererSlot(renderer)) return -1;
  const int id = FirstFreeRendererSlot(slots);
  if (id < 0) return -1;
  // Set after the refusals, so a failed registration causes no refill.
  dirty = true;
  Info& slot = slots[static_cast<std::size_t>(id)];
  slot.renderer = renderer;
  // The material outlives the renderer: a new renderer in slot 3 reuses "softSilhouetteMaterial3"
  // along with the properties last set on it.
  if (!slot.material) slot.material = std::make_shared<Material>(shader, materialName + std::to_string(id));
  slot.subMeshCount = RegisteredSubMeshCount(*renderer);
  return id;
}

template <class Info>
void Release(RendererSlotTable<Info>& slots, int id, bool& dirty) {
  if (!IsRendererSlotId(id)) return;
  dirty = true;
  // Material, sub-mesh count and any stored colour stay in the slot. The recorded draws stay in
  // the buffer until Upkeep refills it.
  slots[static_cast<std::size_t>(id)].renderer.Reset();
}

template <class Info>
void ReleaseAll(RendererSlotTable<Info>& slots, bool& dirty) {
  dirty = true;
  for (Info& slot : slots) slot.renderer.Reset();
}

}  // namespace

void SoftSilhouettes::SetUp(ShaderRef silhouette, ShaderRef combine, ShaderRef occludee,
                            std::shared_ptr<zarn::engine::Mesh> quad) {
  // Fresh tables also drop the slot materials, which Register would otherwise reuse with the
  // earlier shader. Buffers from an earlier SetUp are replaced below without being removed from
  // the cameras, so Detach has to come first while they are still known.
  silhouettes_ = {};
  occludees_ = {};
  silhouetteShader_ = std::move(silhouette);
  occludeeShader_ = std::move(occludee);
  softSilhouetteCombineMaterial_ = std::make_shared<Material>(std::move(combine), "softSilhouetteCombineMaterial");
  softSilhouetteCommandBuffer_ = std::make_shared<CommandBuffer>("SoftSilhouette");
  softSilhouetteCombineCommandBuffer_ = std::make_shared<CommandBuffer>("SoftSilhouetteCombine");
  // The combining buffer is recorded once here; Upkeep attaches or removes it but does not refill
  // it.
  softSilhouetteCombineCommandBuffer_->DrawMesh(std::move(quad), softSilhouetteCombineMaterial_, 0, 0);
  occludeeCommandBuffer_ = std::make_shared<CommandBuffer>("Occludee");
  silhouetteAttached_ = occludeeAttached_ = false;
  silhouettesDirty_ = occludeesDirty_ = keepListsChanged_ = false;
  silhouetteCount_ = occludeeCount_ = 0;
  silhouetteRefills_ = occludeeRefills_ = 0;
}

// Takes the buffers off whichever cameras are given. The dirty flags are left alone, so Upkeep
// attaches a buffer again only once its table is marked dirty.
void SoftSilhouettes::Detach(Camera* dynamicShadowCamera, Camera* mainCamera) {
  if (dynamicShadowCamera && softSilhouetteCommandBuffer_) {
    dynamicShadowCamera->RemoveCommandBuffer(kSilhouettePoint, softSilhouetteCommandBuffer_);
  }
  if (mainCamera && softSilhouetteCombineCommandBuffer_) {
    mainCamera->RemoveCommandBuffer(kOverScenePoint, softSilhouetteCombineCommandBuffer_);
    // The check on the combining buffer covers this one too, since SetUp creates them together.
    mainCamera->RemoveCommandBuffer(kOverScenePoint, occludeeCommandBuffer_);
  }
  silhouetteAttached_ = occludeeAttached_ = false;
}

int SoftSilhouettes::AddSoftSilhouetteRenderer(Renderer* renderer) {
  return Register(silhouettes_, renderer, silhouetteShader_, "softSilhouetteMaterial", silhouettesDirty_);
}

void SoftSilhouettes::SetSoftSilhouetteRendererColor(int id, const Color& c) {
  // The colour is only stored and reaches the material in RefreshTints, so no refill is requested.
  if (IsRendererSlotId(id)) silhouettes_[static_cast<std::size_t>(id)].tintColor = c;
}

void SoftSilhouettes::DeleteSoftSilhouetteRenderer(int id) { Release(silhouettes_, id, silhouettesDirty_); }
void SoftSilhouettes::DeleteAllSoftSilhouetteRenderers() { ReleaseAll(silhouettes_, silhouettesDirty_); }

int SoftSilhouettes::AddOccludeeRenderer(Renderer* renderer, const Color& c) {
  const int id = Register(occludees_, renderer, occludeeShader_, "occludeeMaterial", occludeesDirty_);
  // Unlike a silhouette's tint, this goes straight to the material, which Register guarantees for
  // a valid id.
  if (id >= 0) occludees_[static_cast<std::size_t>(id)].material->SetColor(OvixPropertyHashID::TintColor, c);
  return id;
}

void SoftSilhouettes::DeleteOccludeeRenderer(int id) { Release(occludees_, id, occludeesDirty_); }
void SoftSilhouettes::DeleteAllOccludeeRenderers() { ReleaseAll(occludees_, occludeesDirty_); }

void SoftSilhouettes::Upkeep(Camera* dynamicShadowCamera, Camera* mainCamera) {
  if (silhouettesDirty_ && softSilhouetteCommandBuffer_) {
    // Both buffers come off before the refill, so adding them again cannot leave a second copy
    // attached.
    if (dynamicShadowCamera) dynamicShadowCamera->RemoveCommandBuffer(kSilhouettePoint, softSilhouetteCommandBuffer_);
    if (mainCamera) mainCamera->RemoveCommandBuffer(kOverScenePoint, softSilhouetteCombineCommandBuffer_);
    silhouetteAttached_ = false;
    silhouetteCount_ = FillWithSlots(*softSilhouetteCommandBuffer_, silhouettes_);
    ++silhouetteRefills_;
    // The two buffers are attached as a pair or not at all. Deleting the last silhouette gives a
    // count of 0, and both stay off.
    if (silhouetteCount_ >= 1 && dynamicShadowCamera && mainCamera) {
      dynamicShadowCamera->AddCommandBuffer(kSilhouettePoint, softSilhouetteCommandBuffer_);
      mainCamera->AddCommandBuffer(kOverScenePoint, softSilhouetteCombineCommandBuffer_);
      silhouetteAttached_ = true;
    }
    // While keepListsChanged_ is set the table stays dirty, so each Upkeep refills it.
    silhouettesDirty_ = keepListsChanged_;
  }
  // The same sequence for occludees, which depends on the main camera alone.
  if (occludeesDirty_ && occludeeCommandBuffer_) {
    if (mainCamera) mainCamera->RemoveCommandBuffer(kOverScenePoint, occludeeCommandBuffer_);
    occludeeAttached_ = false;
    occludeeCount_ = FillWithSlots(*occludeeCommandBuffer_, occludees_);
    ++occludeeRefills_;
    if (occludeeCount_ >= 1 && mainCamera) {
      mainCamera->AddCommandBuffer(kOverScenePoint, occludeeCommandBuffer_);
      occludeeAttached_ = true;
    }
    occludeesDirty_ = keepListsChanged_;
  }
}

void SoftSilhouettes::RefreshTints() {
  for (SoftSilhouetteRendererInfo& slot : silhouettes_) {
    // The renderer test also protects the material access: a slot that was never used has no
    // material, while Register gives one to each slot it fills.
    if (slot.renderer) slot.material->SetColor(OvixPropertyHashID::TintColor, slot.tintColor);
  }
}

}  // namespace ZarnRender
