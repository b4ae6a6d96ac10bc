// The stages the frame calls. Built here: the composition's command buffer.
// The post effects and the screen stages have files of their own; the
// shadow, silhouette, reflection and depth-map stages are in
// PellumarL6RenderMasterControlShadows.cpp.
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
