// The pipeline's stages that serve the UI and the camera: the stencil-test
// areas, the on-screen-display layer with its light rigs, the UI camera's rig,
// the viewport and camera shake.
#include "render/PellumarL6RenderMasterControl.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <cmath>

namespace ZarnRender {

using zarn::engine::Camera;
using zarn::engine::Shader;

namespace {

// Bit 23 alone, so the on-screen-display pass draws objects on layer 23 and no others.
constexpr int kOSDLayerMask = 1 << 23;

}  // namespace

void PellumarL6RenderMasterControl::SetUpScreenStages() {
  lighting_.FindRigs(Object());
  shake_.Reset();
  stencilAreas_.SetUp(shaders_.stencilBufferPainter);
}

// ---- Stencil-test areas

void PellumarL6RenderMasterControl::EnableSTArea(int areaID, float x, float y, float w, float h) {
  stencilAreas_.Enable(areaID, x, y, w, h, state_.UICamera.Get(), static_cast<float>(state_.fullScreenHeight));
}

void PellumarL6RenderMasterControl::RebuildStencilAreas() { stencilAreas_.Rebuild(state_.UICamera.Get()); }

// ---- On-screen-display layer and light rigs

void PellumarL6RenderMasterControl::DrawOSDLayer(const std::shared_ptr<zarn::engine::RenderTexture>& destination) {
  // The layer is drawn with the shared auxiliary camera under borrowed global settings: exposure,
  // shading tier and lights are changed, the camera renders, and then they are put back. The
  // checks for rig and cameras come before the first change, so an early return leaves nothing to
  // restore.
  PipelineState& s = state_;
  const LightingSetup* rig = lighting_.ChosenOSDRig();
  Camera* aux = s.auxCamera.Get();
  const Camera* main = s.mainCamera.Get();
  if (!rig || !aux || !main) return;
  lighting_.OSDPrimaryLight = rig->primary;
  lighting_.OSDSecondaryLight = rig->secondary;
  // OSD models get no lighting exposure.
  s.postEffectParams.x = 1;
  Shader::SetGlobalVector(OvixPropertyHashID::GToneMappingParams, s.postEffectParams);
  // Remembered before the switch to Tier0, so that the same tier can be applied again after the
  // render.
  const OvixShadingTiers tier = s.shadingTier;
  ApplyShadingTier(OvixShadingTiers::Tier0);
  OverrideCurrentLightProperties(rig->primary.Get(), rig->secondary.Get(), lighting_.OSDDynamicGIParams, false);

  // The copy has to come first, because the assignments after it replace some of the values it
  // brings over from the main camera.
  aux->CopyFrom(*main);
  // Nothing is cleared, so the models are drawn over what the destination already holds.
  aux->clearFlags = zarn::engine::CameraClearFlags::Nothing;
  aux->targetTexture = destination;
  aux->cullingMask = kOSDLayerMask;
  aux->rect = s.fullScreenRect;
  aux->depthTextureMode = zarn::engine::DepthTextureMode::None;
  aux->Render();

  ResumeCurrentLightProperties();
  ApplyShadingTier(tier);
  // The exposure is restored from the state, not from a copy saved above, and has to be sent to
  // the shaders again because they read the global vector.
  s.postEffectParams.x = s.lightingExposureToBeApplied;
  Shader::SetGlobalVector(OvixPropertyHashID::GToneMappingParams, s.postEffectParams);
}

void PellumarL6RenderMasterControl::OverrideCurrentLightProperties(const Light* primary, const Light* secondary,
                                                                   const zarn::engine::Vector4& GIParams,
                                                                   bool useLocalSpaceCoord) {
  // Each call has to be paired with ResumeCurrentLightProperties. The light configuration is
  // switched to a fixed one here, and the resume goes back to the one kept in state_.lightsConfig.
  SwitchLightsConfig(LightsConfig::PrimaryDirSpecSecondaryDirSpec);
  lighting_.Override(primary, secondary, GIParams, useLocalSpaceCoord, state_.shouldRenderInLinearColorSpace);
  keywords_.applyOSDUIAmbientColor.Enable();
}

void PellumarL6RenderMasterControl::ResumeCurrentLightProperties() {
  lighting_.Resume();
  SwitchLightsConfig(state_.lightsConfig);
  keywords_.applyOSDUIAmbientColor.Disable();
}

bool PellumarL6RenderMasterControl::OverrideUICameraLights() {
  const LightingSetup& rig = lighting_.UICameraLightingSetup;
  // False means that nothing was touched. True means that the lights are overridden and the caller
  // has to resume them; the shader IO mode set here is not named in ResumeCurrentLightProperties,
  // so it needs its own switch.
  if (!rig.primary || lighting_.cameraSpaceLightingSetupFlags != CameraSpaceLightingSetupFlags::UICamera) return false;
  SwitchShaderIOMode(ShaderIOMode::LinearInputGammaOutput);
  OverrideCurrentLightProperties(rig.primary.Get(), rig.secondary.Get(), lighting_.UICameraDynamicGIParams, true);
  return true;
}

// ---- Viewport

void PellumarL6RenderMasterControl::SetupViewport(const zarn::engine::Rect& rect) {
  PipelineState& s = state_;
  // NaN, infinite, zero and negative sizes are turned down. A refused viewport returns before any
  // write, so the previous one stays in force.
  const bool usable = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                      std::isfinite(rect.height) && rect.width > 0 && rect.height > 0;
  if (!usable || s.fullScreenWidth < 1 || s.fullScreenHeight < 1) {
    zarn::engine::Log::Error("render pipeline: viewport ({}, {}, {}, {}) has no area on the screen; it is refused",
                             rect.x, rect.y, rect.width, rect.height);
    return;
  }
  s.actuallyRenderRect = rect;
  // Whole parts are compared, so an offset of 0.3 still counts as 0, while a width of 0.99 counts
  // as 0 and makes the viewport partial.
  const bool full = std::trunc(rect.x) == 0 && std::trunc(rect.y) == 0 && std::trunc(rect.width) == 1 &&
                    std::trunc(rect.height) == 1;
  s.shouldRenderingOnFullScreenArea = full;
  if (full) {
    s.actuallyRenderPixelRect = s.fullScreenPixelRect;
    s.actuallyRenderRectHWRatio = s.fullScreenHWRatio;
  } else {
    const auto W = static_cast<float>(s.fullScreenWidth);
    const auto H = static_cast<float>(s.fullScreenHeight);
    // On a 1920 by 1080 screen, the viewport (0, 0.25, 1, 0.5) gives the pixel rectangle (0, 270,
    // 1920, 540) and the ratio 540 / 1920 = 0.28125.
    s.actuallyRenderPixelRect = {rect.x * W, rect.y * H, rect.width * W, rect.height * H};
    s.actuallyRenderRectHWRatio = (rect.height * H) / (rect.width * W);
  }
  // The applied tier takes the new height at its next application.
  for (GraphicsPipelineConfigBlock& block : blocks_) {
    // Width stays fixed and height follows the viewport's ratio, cut to a whole number: at 0.28125
    // a block 1280 wide gets the height 360. Every tier's block is updated, so a later change of
    // tier also fits this viewport.
    block.mainRTHeight = static_cast<int>(std::trunc(s.actuallyRenderRectHWRatio * static_cast<float>(block.mainRTWidth)));
  }
}

// ---- Camera shake

void PellumarL6RenderMasterControl::DoShakingCamera() {
  // With no main camera the shake does not advance in this frame.
  if (Camera* main = state_.mainCamera.Get()) {
    shake_.DoShakingCamera(main->GetTransform(), zarn::engine::Time::DeltaTime(), zarn::engine::Random::Cosmetic());
  }
}

void PellumarL6RenderMasterControl::EndShakingCamera() {
  if (Camera* main = state_.mainCamera.Get()) shake_.EndShakingCamera(main->GetTransform());
}

}  // namespace ZarnRender
