// The pipeline's shadow, silhouette, occludee, reflection and depth-map
// stages: set-up, the operations characters and scenes call, and the steps
// the three camera hooks run.
#include "render/PellumarL6RenderMasterControl.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Graphics.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"

namespace ZarnRender {

using zarn::engine::Camera;
using zarn::engine::Color;
using zarn::engine::RenderTexture;
using zarn::engine::RenderTextureFormat;
using zarn::engine::RenderTextureMemoryless;
using zarn::engine::Shader;


// ---------------------------------------------------------------- set-up

void PellumarL6RenderMasterControl::SetUpShadowsAndReflection() {
  // Both stages are taken off the cameras and the mask targets released before anything is set up
  // again, so a second set-up does not start with the earlier attachments in place.
  Camera* dynamicShadow = state_.dynamicShadowCamera.Get();
  Camera* main = state_.mainCamera.Get();
  softSilhouettes_.Detach(dynamicShadow, main);
  planarShadows_.Detach(dynamicShadow, main);
  maskTargets_.Release();
  // Silhouettes need their replacement, combine and mask-depth shaders.
  const bool silhouettes =
      shaders_.softSilhouette && shaders_.softSilhouetteCombine && shaders_.depthMapForSoftSilhouette;
  // One missing shader withholds the main one too: if the combine shader is null, the silhouette
  // shader is passed as null even though it was loaded.
  softSilhouettes_.SetUp(silhouettes ? shaders_.softSilhouette : nullptr, shaders_.softSilhouetteCombine,
                         shaders_.occludee, state_.fullScreenQuad);
  planarReflection_.SetUp(Object(), main);
  planarShadows_.SetUp(shaders_.planarShadow, shaders_.blobShadow);
}

void PellumarL6RenderMasterControl::ReleaseShadowsAndReflection() {
  // The cameras are looked up at this moment and may already be gone, in which case the stages
  // receive null for them.
  softSilhouettes_.Detach(state_.dynamicShadowCamera.Get(), state_.mainCamera.Get());
  planarShadows_.Detach(state_.dynamicShadowCamera.Get(), state_.mainCamera.Get());
  maskTargets_.Release();
  planarReflection_.Release();
}

// ---------------------------------------------------------------- operations

int PellumarL6RenderMasterControl::AddSoftSilhouetteRenderer(zarn::engine::Renderer* renderer) {
  // The returned id is what the colour and delete calls below expect.
  return softSilhouettes_.AddSoftSilhouetteRenderer(renderer);
}
void PellumarL6RenderMasterControl::SetSoftSilhouetteRendererColor(int id, const Color& c) {
  softSilhouettes_.SetSoftSilhouetteRendererColor(id, c);
}
void PellumarL6RenderMasterControl::DeleteSoftSilhouetteRenderer(int id) {
  softSilhouettes_.DeleteSoftSilhouetteRenderer(id);
}
void PellumarL6RenderMasterControl::DeleteAllSoftSilhouetteRenderers() {
  softSilhouettes_.DeleteAllSoftSilhouetteRenderers();
}
int PellumarL6RenderMasterControl::AddOccludeeRenderer(zarn::engine::Renderer* renderer, const Color& c) {
  return softSilhouettes_.AddOccludeeRenderer(renderer, c);
}
void PellumarL6RenderMasterControl::DeleteOccludeeRenderer(int id) { softSilhouettes_.DeleteOccludeeRenderer(id); }
void PellumarL6RenderMasterControl::DeleteAllOccludeeRenderers() { softSilhouettes_.DeleteAllOccludeeRenderers(); }

int PellumarL6RenderMasterControl::AddPlanarShadowCaster(zarn::engine::Renderer* renderer,
                                                         zarn::engine::Transform* heightLocatorTransform,
                                                         int shaderPass, float radius, float height) {
  return planarShadows_.AddPlanarShadowCaster(renderer, heightLocatorTransform, shaderPass, radius, height);
}
void PellumarL6RenderMasterControl::DeletePlanarShadowCaster(int id) { planarShadows_.DeletePlanarShadowCaster(id); }
void PellumarL6RenderMasterControl::DeleteAllPlanarShadowCasters() { planarShadows_.DeleteAllPlanarShadowCasters(); }
void PellumarL6RenderMasterControl::SetPlanarShadowMode(PlanarShadowMode m) {
  planarShadows_.SetPlanarShadowMode(m, state_.dynamicShadowCamera.Get(), state_.mainCamera.Get());
}
void PellumarL6RenderMasterControl::SetPlanarShadowParameters(float bias, float intensity, float scaler,
                                                             float blurSize) {
  planarShadows_.SetPlanarShadowParameters(bias, intensity, scaler, blurSize);
}

void PellumarL6RenderMasterControl::TogglePlanarReflection(bool skybox, bool dynamicObj, bool staticObj,
                                                          bool particleFX, float blur, float reflectionPlainHeight,
                                                          float clipOffset) {
  // The reflection stage decides from these arguments whether it is on, and its answer is kept in
  // the state for the rest of the pipeline to read.
  state_.planarReflection.shouldBeEnabledByNow = planarReflection_.TogglePlanarReflection(
      skybox, dynamicObj, staticObj, particleFX, blur, reflectionPlainHeight, clipOffset);
}

void PellumarL6RenderMasterControl::SetReflectionPlainHeightLocator(zarn::engine::Transform* locator) {
  planarReflection_.SetReflectionPlainHeightLocator(locator);
}

// ---------------------------------------------------------------- frame steps

void PellumarL6RenderMasterControl::UpkeepCommandBuffers() {
  // Both stages are handed the cameras as they are now. The steps below go by whether each stage's
  // command buffer is attached, so this upkeep belongs before them in the frame.
  Camera* dynamicShadow = state_.dynamicShadowCamera.Get();
  Camera* main = state_.mainCamera.Get();
  planarShadows_.Upkeep(dynamicShadow, main);
  softSilhouettes_.Upkeep(dynamicShadow, main);
}

void PellumarL6RenderMasterControl::RefreshShadowMaterials() {
  // The planar shadows are told about the silhouettes because both draw into one mask. With
  // silhouettes on, the shadow is later read from the mask's alpha channel, otherwise from red.
  const bool silhouettes = softSilhouettes_.IsSoftSilhouetteCommandBufferAttachedToCamera();
  planarShadows_.RefreshMaterials(silhouettes);
  if (silhouettes) softSilhouettes_.RefreshTints();
}

void PellumarL6RenderMasterControl::RenderPlanarReflection() {
  Camera* main = state_.mainCamera.Get();
  if (!main) return;
  // The reflection stage receives the pipeline's own blur as a callback, so it needs no blur stage
  // of its own. The callback captures this pipeline by pointer.
  planarReflection_.Render(*main, state_.fullScreenWidth, state_.fullScreenHeight,
                           [this](const auto& source, const auto& destination, ShaderProcessingChannel in,
                                  ShaderProcessingChannel out, RenderTextureFormat intermediates, int taps,
                                  float blurSize) { DoBlur(source, destination, in, out, intermediates, taps, blurSize); });
}

// One render of the shadow camera fills a half-size mask shared by planar shadows and silhouettes.
// Each of the two that is active then gets its own blurred copy at an eighth of the size. The
// global shadow texture is set at the end on every path, even when nothing was drawn, so ground
// shaders do not keep an earlier frame's mask.
void PellumarL6RenderMasterControl::RenderShadowAndSilhouetteMask() {
  const PipelineState& s = state_;
  const bool planar = planarShadows_.IsPlanarShadowCommandBufferAttachedToCamera();
  const bool silhouettes = softSilhouettes_.IsSoftSilhouetteCommandBufferAttachedToCamera();
  Camera* main = s.mainCamera.Get();
  Camera* camera = s.dynamicShadowCamera.Get();
  bool shadowBlurred = false;
  if ((planar || silhouettes) && main && camera) {
    // The scene target as prepared this frame (the quarter one when blurred), else the screen.
    const RenderTexture* active = s.currentActiveCustomMainRT.get();
    // All sizes below derive from these two by shifting, which rounds down: 1920 by 1080 gives a
    // mask of 960 by 540 and blurred copies of 240 by 135.
    const int width = active ? active->Width() : s.fullScreenWidth;
    const int height = active ? active->Height() : s.fullScreenHeight;
    ShadowMaskTargets& t = maskTargets_;
    if (silhouettes) {
      // Silhouettes need colour in RGB and the shadow in alpha, hence four channels. The depth is
      // used during this pass alone, so it is declared memoryless and is not available afterwards.
      PrepareRenderTexture(t.MPRT, width >> 1, height >> 1, 16, RenderTextureFormat::ARGB32,
                           RenderTextureMemoryless::Depth, false, "MPRT");
    } else {
      // With shadows alone, the mask takes the shadow format and needs no depth.
      PrepareRenderTexture(t.MPRT, width >> 1, height >> 1, 0, s.shadowRTFormat, RenderTextureMemoryless::None, false,
                           "MPRT");
    }
    // With no silhouettes the layer mask is 0, so no scene layer is drawn and the picture comes
    // from the attached command buffer.
    AimAuxiliaryCamera(*camera, *main, t.MPRT, silhouettes ? kSilhouetteMaskLayers : 0);
    if (silhouettes) {
      // The scene objects are drawn with the mask-depth shader in place of their own, which is why
      // set-up requires that shader before it allows silhouettes.
      camera->RenderWithShader(shaders_.depthMapForSoftSilhouette, "");
    } else {
      camera->Render();
    }
    if (planar) {
      PrepareRenderTexture(t.shadowRT, width >> 3, height >> 3, 0, s.shadowRTFormat, RenderTextureMemoryless::None,
                           false, "shadowRT");
      // For other formats the blur is skipped and the flag stays false, so the shaders get the
      // black texture even though the target was prepared.
      if (IsSingleChannelMaskFormat(s.shadowRTFormat)) {
        // The source channel follows the way the mask was drawn above and has to change together
        // with it; the result goes to red in both cases.
        DoBlur(t.MPRT, t.shadowRT, silhouettes ? ShaderProcessingChannel::A : ShaderProcessingChannel::R,
               ShaderProcessingChannel::R, s.shadowRTFormat, kMaskBlurTaps, planarShadows_.PrimaryLightShadowBlurSize());
        shadowBlurred = true;
      }
    }
    if (silhouettes) {
      PrepareRenderTexture(t.specialRT, width >> 3, height >> 3, 0, RenderTextureFormat::ARGB32,
                           RenderTextureMemoryless::None, false, "specialRT");
      DoBlur(t.MPRT, t.specialRT, ShaderProcessingChannel::RGB, ShaderProcessingChannel::RGB,
             RenderTextureFormat::ARGB32, kMaskBlurTaps, kSilhouetteBlurSize);
      // Set again after each blur, because PrepareRenderTexture takes the pointer by reference and
      // may have put a new texture there.
      softSilhouettes_.CombineMaterial()->SetTexture(OvixPropertyHashID::MainTex, t.specialRT);
    }
  }
  // Without a blurred shadow the ground shaders read none.
  Shader::SetGlobalTexture(OvixPropertyHashID::GDynamicShadowMark,
                           shadowBlurred ? std::shared_ptr<zarn::engine::Texture>(maskTargets_.shadowRT)
                                         : zarn::engine::Texture::Black());
}

void PellumarL6RenderMasterControl::RenderDepthMap() {
  const PipelineState& s = state_;
  Camera* main = s.mainCamera.Get();
  Camera* camera = s.auxCamera.Get();
  const RenderTexture* active = s.currentActiveCustomMainRT.get();
  // The size comes from the scene target, so without one no depth map is drawn, and the global
  // depth texture stays as it was last set.
  if (!main || !camera || !active) return;
  // The lower tiers read a half-size depth map.
  const bool half = s.graphicsQualityTier == OvixGraphicsQualityTiers::Tier1 ||
                    s.graphicsQualityTier == OvixGraphicsQualityTiers::Tier2;
  // A 1280 by 720 scene gives a 640 by 360 depth map on Tier1 and Tier2, and a full 1280 by 720
  // one on the other tiers. Odd sizes round down.
  const int width = half ? active->Width() >> 1 : active->Width();
  const int height = half ? active->Height() >> 1 : active->Height();
  auto& depthMapRT = maskTargets_.depthMapRT;
  PrepareRenderTexture(depthMapRT, width, height, 16, s.depthMapRTFormat, RenderTextureMemoryless::None, false,
                       "depthMapRT");
  zarn::engine::Graphics::SetRenderTarget(depthMapRT);
  // The previous depth map is not needed, since the camera draws a new one; discarding it spares
  // the GPU from loading the old contents.
  depthMapRT->DiscardContents();
  // The camera is aimed after the target is prepared, because preparation may replace the texture
  // it has to draw into.
  AimAuxiliaryCamera(*camera, *main, depthMapRT, kDepthMapLayers);
  camera->RenderWithShader(shaders_.depthMap, kDepthMapReplacementTag);
  // Published after the render, so that shaders reading the global texture find this frame's
  // depth.
  Shader::SetGlobalTexture(OvixPropertyHashID::GDepthMap, depthMapRT);
}

}  // namespace ZarnRender
