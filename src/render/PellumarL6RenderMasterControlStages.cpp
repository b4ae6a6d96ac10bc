// The stages the frame calls. Built here: the composition's command buffer
// and the shadow mark the ground shaders read. The others do nothing yet: no
// shadow, silhouette or occludee buffer is kept, no reflection or depth map is
// drawn. The post effects and the screen stages have files of their own.
#include "render/PellumarL6RenderMasterControl.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"

namespace ZarnRender {

void PellumarL6RenderMasterControl::SetUpStages() {
  finalComposeMaterial_ = shaders_.finalCompose ? std::make_shared<Material>(shaders_.finalCompose) : nullptr;
  finalComposeCommandBuffer_ = std::make_shared<zarn::engine::CommandBuffer>("Final Compose");
  finalComposeCommandBuffer_->DrawMesh(state_.fullScreenQuad, finalComposeMaterial_, 0, 0);
  SetUpPostEffects();
  SetUpScreenStages();
}

// ---- Shadows, silhouettes, occludees, reflection and depth map

void PellumarL6RenderMasterControl::UpkeepCommandBuffers() {}
void PellumarL6RenderMasterControl::RefreshShadowMaterials() {}
void PellumarL6RenderMasterControl::RenderPlanarReflection() {}

void PellumarL6RenderMasterControl::RenderShadowAndSilhouetteMask() {
  // With neither the planar-shadow nor the silhouette buffer attached the
  // ground shaders read no shadow.
  zarn::engine::Shader::SetGlobalTexture(OvixPropertyHashID::GDynamicShadowMark, zarn::engine::Texture::Black());
}

void PellumarL6RenderMasterControl::RenderDepthMap() {}

// ---- Post effects

void PellumarL6RenderMasterControl::PrepareFinalComposeCommandBuffer(bool executeCommandBuffer) {
  zarn::engine::Camera* ui = state_.UICamera.Get();
  if (!ui || !finalComposeCommandBuffer_) return;
  if (executeCommandBuffer && !state_.finalComposeCommandBufferAttached) {
    ui->AddCommandBuffer(zarn::engine::CameraEvent::BeforeForwardOpaque, finalComposeCommandBuffer_);
    state_.finalComposeCommandBufferAttached = true;
  } else if (!executeCommandBuffer && state_.finalComposeCommandBufferAttached) {
    ui->RemoveCommandBuffer(zarn::engine::CameraEvent::BeforeForwardOpaque, finalComposeCommandBuffer_);
    state_.finalComposeCommandBufferAttached = false;
  }
}

}  // namespace ZarnRender
