// The post-effect, stencil-area, layer, light-rig and shake stages the frame
// calls (the shadow, silhouette, reflection and depth-map stages are in
// PellumarL6RenderMasterControlShadows.cpp). Built so far: the composition's
// command buffer. The others do nothing yet: no bloom, blur,
// on-screen-display layer, stencil area, light rig or camera shake is drawn,
// and the tone curve keeps its initial parameters.
#include "render/PellumarL6RenderMasterControl.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"

namespace ZarnRender {

void PellumarL6RenderMasterControl::SetUpStages() {
  finalComposeMaterial_ = shaders_.finalCompose ? std::make_shared<Material>(shaders_.finalCompose) : nullptr;
  finalComposeCommandBuffer_ = std::make_shared<zarn::engine::CommandBuffer>("Final Compose");
  finalComposeCommandBuffer_->DrawMesh(state_.fullScreenQuad, finalComposeMaterial_, 0, 0);
}

// ---- Post effects

void PellumarL6RenderMasterControl::PrepareToneMappingParameters() {}
void PellumarL6RenderMasterControl::BlurSceneTarget() {}
bool PellumarL6RenderMasterControl::DoHDRBloom(const std::shared_ptr<zarn::engine::RenderTexture>&) { return false; }
void PellumarL6RenderMasterControl::DoBlur(const std::shared_ptr<zarn::engine::RenderTexture>&,
                                           const std::shared_ptr<zarn::engine::RenderTexture>&,
                                           ShaderProcessingChannel, ShaderProcessingChannel,
                                           zarn::engine::RenderTextureFormat, int, float) {}
void PellumarL6RenderMasterControl::SetUpFinalComposition(bool) {}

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

// ---- Stencil areas, on-screen-display layer, light rigs and shake

void PellumarL6RenderMasterControl::RebuildStencilAreas() {}
void PellumarL6RenderMasterControl::DrawOSDLayer(const std::shared_ptr<zarn::engine::RenderTexture>&) {}
bool PellumarL6RenderMasterControl::OverrideUICameraLights() { return false; }
void PellumarL6RenderMasterControl::ResumeCurrentLightProperties() {}
void PellumarL6RenderMasterControl::DoShakingCamera() {}
void PellumarL6RenderMasterControl::EndShakingCamera() {}

}  // namespace ZarnRender
