// The pipeline's three camera hooks: the frame's sequence, in safe mode and
// out of it.
#include "render/PellumarL6RenderMasterControl.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Graphics.h"
#include "platform/engine/Shader.h"

namespace ZarnRender {

using zarn::engine::Camera;
using zarn::engine::CameraClearFlags;
using zarn::engine::Color;
using zarn::engine::Graphics;
using zarn::engine::RenderTextureFormat;
using zarn::engine::RenderTextureMemoryless;
using zarn::engine::Shader;

// Culling runs right after this hook, so the shake and the culling mask must be in place when it
// returns. Safe mode leaves after those two and the viewport; otherwise the hook also fixes the
// frame's capability flags, which BeforeRender reads to choose the target's format, and sets the
// shader keywords.
void PellumarL6RenderMasterControl::OnBeforeCull(Camera& camera) {
  PipelineState& s = state_;
  UpkeepCommandBuffers();
  DoShakingCamera();
  RefreshShadowMaterials();
  if (s.inSafeMode) {
    camera.cullingMask = s.shouldRenderSceneContent ? s.mainCameraCullingMaskToBeApplied : 0;
    camera.rect = s.actuallyRenderRect;
    return;
  }

  s.canDoHDRWithoutProblem = s.hdrRendering.Validate();
  s.canDoFragDepthWithoutProblem = s.softTransparentObject.Validate();
  s.softTransparentObjectValidated = s.softTransparentObject.Validate();
  s.bloomValidated = s.hdrBloom.Validate();
  s.canDoPlanarReflectionWithoutProblem = s.planarReflection.Validate();
  // Set on each frame outside safe mode. It is enough by itself to make BeforeRender want a scene
  // target, provided the composition material exists.
  s.shouldRenderInLinearColorSpace = true;

  SwitchLightsConfig(s.lightsConfig);
  SwitchShaderIOMode(s.canDoFragDepthWithoutProblem ? ShaderIOMode::LinearInputLinearOutputWithDepth
                                                    : ShaderIOMode::LinearInputLinearOutput);
  keywords_.forceHDRBloomOutputOff.SwitchBy(!s.bloomValidated);
  keywords_.forceSoftParticlesOff.SwitchBy(!s.softTransparentObjectValidated);
  // Reflection starts each frame off and is turned on only after RenderPlanarReflection has run,
  // so neither the mirrored view nor a frame without a mirror reads it.
  keywords_.forcePlanarReflectionOff.Enable();

  if (!s.shouldRenderSceneContent) {
    camera.cullingMask = 0;
  } else {
    if (s.canDoPlanarReflectionWithoutProblem) {
      // Soft particles stay out of the mirrored view; the scene shaders read
      // the reflection from here on.
      keywords_.forceSoftParticlesOff.Enable();
      RenderPlanarReflection();
      keywords_.forcePlanarReflectionOff.Disable();
      // Puts back the choice made before the mirror pass; without this the main view would lose
      // its soft particles too.
      keywords_.forceSoftParticlesOff.SwitchBy(!s.softTransparentObjectValidated);
    }
    camera.cullingMask = s.mainCameraCullingMaskToBeApplied;
  }
  camera.rect = s.actuallyRenderRect;
}

void PellumarL6RenderMasterControl::OnBeforeRender(Camera& camera) {
  if (state_.inSafeMode) {
    SafeModeBeforeRender(camera);
  } else {
    BeforeRender(camera);
  }
}

void PellumarL6RenderMasterControl::OnAfterRender(Camera&) {
  if (state_.inSafeMode) {
    // A composition attached by an earlier frame would draw a stale scene
    // target under the UI.
    PrepareFinalComposeCommandBuffer(false);
    RenderUICamera();
    // The shake moved the camera before culling in safe mode too.
    EndShakingCamera();
    return;
  }
  AfterRender();
}

// The scene goes straight to the screen here, with no composition to clear it later. When the
// viewport is smaller than the screen, the whole screen is therefore cleared to black first, or
// the bands around it would keep old pixels.
void PellumarL6RenderMasterControl::SafeModeBeforeRender(Camera& camera) {
  PipelineState& s = state_;
  SwitchShaderIOMode(ShaderIOMode::GammaInputGammaOutput);
  keywords_.forceHDRBloomOutputOff.Enable();
  keywords_.forceSoftParticlesOff.Enable();
  Graphics::SetRenderTarget(nullptr);
  if (!s.shouldRenderingOnFullScreenArea) {
    Graphics::SetViewport(s.fullScreenPixelRect);
    Graphics::Clear(true, true, Color::Black());
  }
  // AfterRender takes a null target to mean that nothing needs composing, which still holds if
  // safe mode is switched off before the last hook.
  s.currentActiveCustomMainRT = nullptr;
  camera.targetTexture = nullptr;
  camera.rect = s.actuallyRenderRect;
}

void PellumarL6RenderMasterControl::BeforeRender(Camera& camera) {
  PipelineState& s = state_;
  if (s.skyboxMaterial) KeywordSwitch(*s.skyboxMaterial, kHDRBloomOutputKeyword, s.bloomValidated);

  PrepareToneMappingParameters();
  s.postEffectParams = {s.lightingExposureToBeApplied, s.tmHDRMax, s.tmParameterB, s.tmParameterC};
  Shader::SetGlobalVector(OvixPropertyHashID::GToneMappingParams, s.postEffectParams);

  // Without the composition shader a scene target could never reach the screen.
  const bool needsOwnTarget =
      finalComposeMaterial_ && (s.bloomValidated || s.shouldRenderInLinearColorSpace ||
                                s.currentFinalLerpColor.a > 0 || s.shouldBlurSceneRenderContent ||
                                s.customMainRTWidth != s.fullScreenWidth);
  // HDR together with fragment depth gives ARGBHalf, which has an alpha channel; HDR alone gives
  // the smaller RGB111110Float, which has none. Without HDR the result is ARGB32, whatever the
  // fragment depth flag says.
  const RenderTextureFormat format = s.canDoHDRWithoutProblem && s.canDoFragDepthWithoutProblem
                                         ? RenderTextureFormat::ARGBHalf
                                     : s.canDoHDRWithoutProblem ? RenderTextureFormat::RGB111110Float
                                                                : RenderTextureFormat::ARGB32;
  s.currentActiveCustomMainRT = nullptr;

  if (s.shouldRenderSceneContent && needsOwnTarget) {
    // Runs every frame but makes a new target only when the description changes. Depth is
    // memoryless, so it can't be read back once the pass has ended.
    PrepareRenderTexture(s.customMainRT, s.customMainRTWidth, s.customMainRTHeight, 24, format,
                         RenderTextureMemoryless::Depth, false, "customMainRT");
    s.currentActiveCustomMainRT = s.customMainRT;
    if (s.shouldBlurSceneRenderContent) {
      // A quarter of each side: 1280x720 becomes 320x180, a sixteenth of the pixels. The full-size
      // target is still prepared, because the texel size below and AfterRender both use it.
      PrepareRenderTexture(s.tinyBlurredCustomMainRT, s.customMainRTWidth >> 2, s.customMainRTHeight >> 2, 24,
                           RenderTextureFormat::ARGB32, RenderTextureMemoryless::Depth, false,
                           "tinyBlurredCustomMainRT");
      s.currentActiveCustomMainRT = s.tinyBlurredCustomMainRT;
    }
    // The full-size target's texel size, also while the scene renders blurred.
    const auto& main = *s.customMainRT;
    Shader::SetGlobalVector(OvixPropertyHashID::GRenderTargetParams,
                            {1.0f / static_cast<float>(main.Width()), 1.0f / static_cast<float>(main.Height()), 0, 0});
  }

  // The camera fills a target of its own completely; the viewport rectangle applies only when it
  // draws directly to the screen.
  camera.rect = s.currentActiveCustomMainRT ? s.fullScreenRect : s.actuallyRenderRect;
  RenderShadowAndSilhouetteMask();
  if (s.shouldRenderSceneContent && s.depthMap.Validate() && s.currentActiveCustomMainRT) RenderDepthMap();

  camera.targetTexture = s.currentActiveCustomMainRT;
  camera.clearFlags = s.shouldRenderSceneContent ? CameraClearFlags::Skybox : CameraClearFlags::SolidColor;
  // The linear colour is the gamma one with its channels squared, so 0.5 becomes 0.25.
  camera.backgroundColor = !s.shouldRenderSceneContent        ? Color::Black()
                           : s.shouldRenderInLinearColorSpace ? s.mainCameraBackgroundColorToBeAppliedLinear
                                                              : s.mainCameraBackgroundColorToBeAppliedGamma;
  camera.depthTextureMode = zarn::engine::DepthTextureMode::None;
}

// Finishes the frame in a fixed order: on-screen-display layer, blur or bloom, composition to the
// screen, then the UI on top. The target chosen in BeforeRender decides whether there is anything
// to compose.
void PellumarL6RenderMasterControl::AfterRender() {
  PipelineState& s = state_;
  const auto active = s.currentActiveCustomMainRT;
  const bool renderedIntoTarget = active != nullptr;
  bool bloomRan = false;
  if (s.shouldRenderSceneContent) {
    // Drawn before the post effects, so bloom reads a target that already holds this layer.
    if (s.shouldRenderOSDLayer) DrawOSDLayer(active);
    if (s.shouldBlurSceneRenderContent) {
      BlurSceneTarget();
    } else if (renderedIntoTarget && s.hdrBloom.Validate()) {
      bloomRan = DoHDRBloom(active);
    }
  }

  Graphics::SetRenderTarget(nullptr);
  if (renderedIntoTarget) {
    // Clears the bands a smaller viewport leaves.
    Graphics::SetViewport(s.fullScreenPixelRect);
    Graphics::Clear(true, true, Color::Black());
    auto& main = *s.customMainRT;
    // At equal size each texel lands on one pixel, so point sampling copies it exactly. A 1280x720
    // target on a 1920x1080 screen is stretched and needs bilinear.
    main.SetFilterMode(main.Width() == s.fullScreenWidth && main.Height() == s.fullScreenHeight
                           ? zarn::engine::FilterMode::Point
                           : zarn::engine::FilterMode::Bilinear);
    SetUpFinalComposition(bloomRan);
  }
  PrepareFinalComposeCommandBuffer(renderedIntoTarget);
  RebuildStencilAreas();

  // The UI is drawn in gamma space.
  if (s.shouldRenderInLinearColorSpace) SwitchShaderIOMode(ShaderIOMode::GammaInputGammaOutput);
  // The replaced lights must last through the UI camera's render and are put back only if they
  // were really replaced.
  const bool lightsReplaced = OverrideUICameraLights();
  RenderUICamera();
  if (lightsReplaced) ResumeCurrentLightProperties();

  if (Camera* main = s.mainCamera.Get()) {
    // The camera lets go of the scene target and returns to its on-screen rectangle; BeforeRender
    // assigns both again next frame.
    main->targetTexture = nullptr;
    main->rect = s.actuallyRenderRect;
  }
  EndShakingCamera();
}

void PellumarL6RenderMasterControl::RenderUICamera() {
  Camera* ui = state_.UICamera.Get();
  if (!ui) return;
  ui->targetTexture = nullptr;
  // Clearing nothing keeps the scene already on the screen visible beneath the UI.
  ui->clearFlags = CameraClearFlags::Nothing;
  ui->rect = state_.actuallyRenderRect;
  ui->Render();
}

}  // namespace ZarnRender
