/*
 * Drives one camera's frame through three callbacks on top of the pipeline base it extends.
 * OnBeforeCull validates the features into state_ and renders the reflection, OnBeforeRender
 * decides whether the scene needs a target of its own and renders the mask and depth map the main
 * camera will use, and OnAfterRender applies blur or bloom, composes and draws the UI.
 * sceneTarget_ links the last two: when it is empty the camera has drawn straight to the screen
 * and nothing is composed. Pool textures live for one frame at most, so the callbacks must run in
 * this order.
 */
#include "render/PellumarV6LightingControl_ART.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Texture.h"

namespace ZarnRender {

using zarn::engine::Camera;
using zarn::engine::CameraClearFlags;
using zarn::engine::Color;
using zarn::engine::Graphics;
using zarn::engine::RenderTexture;
using zarn::engine::RenderTextureDescriptor;
using zarn::engine::RenderTextureFormat;
using zarn::engine::Shader;
using zarn::engine::SystemInfo;

ZARN_COMPONENT(PellumarV6LightingControl_ART);

namespace {

// Layer 8 alone, value 256.
constexpr int kUILayerMask = 1 << 8;

// The texture belongs to the pool, so whoever stores it must hand it back through GiveBack.
std::shared_ptr<RenderTexture> Temporary(int width, int height, int depth, RenderTextureFormat format) {
  return RenderTexture::GetTemporary(RenderTextureDescriptor{width, height, format, depth});
}

// Takes the member by reference and leaves it empty, so a second call does nothing.
// ReleaseFrameTargets relies on this for passes that were skipped in a frame.
void GiveBack(std::shared_ptr<RenderTexture>& target) {
  if (target) RenderTexture::ReleaseTemporary(target);
  target.reset();
}

}  // namespace

// ---------------------------------------------------------------- set-up

void PellumarV6LightingControl_ART::OnActivated() {
  // A new activation may follow a frame that never reached OnAfterRender, so leftovers go back to
  // the pool first.
  ReleaseFrameTargets();
  GlobalInitialization();
  // High range comes from the half-float sceneTarget_ that OnBeforeRender creates, not from the
  // camera's own buffer.
  if (Camera* main = state_.mainCamera.Get()) main->allowHDR = false;
  ValidateVariantHardware();
  // The device tables and the feature document are not used here.
  gfxFeatureInfo_ = zarn::io::Json::object();
  // Every tier block gets the full screen size, so the tiers do not differ in main target
  // resolution.
  for (GraphicsPipelineConfigBlock& block : blocks_) {
    block.mainRTWidth = state_.fullScreenWidth;
    block.mainRTHeight = state_.fullScreenHeight;
  }
  ovixScreenGrabSizeArray_ = DefaultScreenGrabSizes();
  planarShadows_.KeepListsChanged(true);
  softSilhouettes_.KeepListsChanged(true);
}

// A float format counts only if the hardware can also blend into it; being able to render to it is
// not enough.
void PellumarV6LightingControl_ART::ValidateVariantHardware() {
  PipelineState& s = state_;
  const bool packedFloat = hardware_.rgb111110Float && hardware_.rgb111110FloatBlending;
  const bool halfFloat = hardware_.argbHalf && hardware_.argbHalfBlending;
  // Bloom and reflection keep the game pipeline's rule (11-11-10 float).
  s.hdrRendering.isSupportedByHardware = halfFloat || packedFloat;
  // The depth map is a 32-bit float target here.
  s.depthMapRTFormat = RenderTextureFormat::RFloat;
  // One result sets both flags, overwriting whatever the configuration held. Without the format or
  // the shader, RenderTemporaryDepthMap returns early.
  s.depthMap.isSupportedByHardware = s.depthMap.isEnabledInConfig =
      SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RFloat) && shaders_.depthMap != nullptr;
  // The mask is always one 8-bit channel.
  s.shadowRTFormat = RenderTextureFormat::R8;
}

void PellumarV6LightingControl_ART::OnFirstFrame() { ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0); }

// ReleaseFrameTargets leaves sceneTarget_ out, so it is returned separately. The recording texture
// was created directly and not taken from the pool, hence Release instead of GiveBack. The base
// cleans up last.
void PellumarV6LightingControl_ART::OnDestroyed() {
  ReleaseFrameTargets();
  GiveBack(sceneTarget_);
  if (recordGrabRenderTexture) recordGrabRenderTexture->Release();
  PellumarL6RenderMasterControl::OnDestroyed();
}

// ---------------------------------------------------------------- operations

zarn::io::Json PellumarV6LightingControl_ART::ApplyDeviceSpecificGraphicsConfig(std::span<const int>) {
  // The override settings are ignored: the answer is fixed, always recommends Tier0 and takes the
  // pipeline out of safe mode.
  state_.inSafeMode = false;
  state_.recommendedGraphicsQualityTier = OvixGraphicsQualityTiers::Tier0;
  zarn::io::Json info = zarn::io::Json::object();
  info["Editor Mode"] = true;
  info["Manually Override"] = false;
  for (const char* key : {"gpuDetectedInConfig", "perfRatingFoundInConfig", "gfxConfigIDT0FoundInConfig",
                          "gfxConfigIDT1FoundInConfig", "gfxConfigIDT2FoundInConfig", "gfxConfigIDT3FoundInConfig"}) {
    info[key] = true;
  }
  return info;
}

void PellumarV6LightingControl_ART::ApplyGraphicsQualityTier(OvixGraphicsQualityTiers tier) {
  // The layers are stored only: the scene's own stay on the main camera.
  ApplyQualityTierBlock(tier, false);
}

// Performance points per megapixel, where a megapixel is 1024 * 1024 pixels. A 2048 x 1024 screen
// has 2 of them, so the result is half of kGPUPerformancePoint. The sides become floats before the
// multiplication, which keeps the product from overflowing an int.
float PellumarV6LightingControl_ART::GetDevicePerformanceResolutionRatio() const noexcept {
  const float megapixels =
      static_cast<float>(state_.fullScreenWidth) * static_cast<float>(state_.fullScreenHeight) / 1048576.0f;
  return static_cast<float>(kGPUPerformancePoint) / megapixels;
}

// Only stored here. OnBeforeRender uses the camera when both the switch and the camera are set,
// and then forces a separate scene target.
void PellumarV6LightingControl_ART::SetARCamera(Camera* arc, bool sw) {
  ARCamera_ = arc;
  enableARCamera_ = sw;
}

void PellumarV6LightingControl_ART::SetupSceneGeneralParameters(bool, bool enableFogOverride, bool enableFog,
                                                                const Color& fogColor, float fogStart, float fogEnd) {
  // The caller's first argument is dropped and true is passed on, so a scene cannot switch that
  // option off.
  PellumarL6RenderMasterControl::SetupSceneGeneralParameters(true, enableFogOverride, enableFog, fogColor, fogStart,
                                                             fogEnd);
}

// ---------------------------------------------------------------- the frame

void PellumarV6LightingControl_ART::SwitchDebugOr(ShaderIOMode mode) {
  // While a debug mode is chosen it replaces the requested mode, both before the main camera draws
  // and at the end of the frame.
  if (shadingDebugMode == OvixShadingDebugMode::OFF) {
    SwitchShaderIOMode(mode);
    return;
  }
  SwitchShaderIOMode(ShaderIOMode::ShadingDebug);
  selectors_ = ShadingDebugSelectorsFor(shadingDebugMode);
  ApplyShadingDebugMode(selectors_, debugModeToneMapping);
}

void PellumarV6LightingControl_ART::OnBeforeCull(Camera&) {
  PipelineState& s = state_;
  UpkeepCommandBuffers();
  DoShakingCamera();
  RefreshShadowMaterials();

  // The results are kept in state_ so that OnBeforeRender works with the values settled before
  // culling. The linear decision further down depends on this one.
  s.canDoHDRWithoutProblem = s.hdrRendering.Validate();
  s.canDoFragDepthWithoutProblem = s.softTransparentObject.Validate();
  s.softTransparentObjectValidated = s.softTransparentObject.Validate();
  s.bloomValidated = s.hdrBloom.Validate();
  s.canDoPlanarReflectionWithoutProblem = s.planarReflection.Validate();
  // Linear only when a float scene target is possible.
  s.shouldRenderInLinearColorSpace = s.canDoHDRWithoutProblem;

  // Reflections start forced off and are allowed again only after RenderPlanarReflection has
  // finished, so the reflection pass cannot sample the texture it is producing. In frames without
  // a reflection they stay off.
  keywords_.forcePlanarReflectionOff.Enable();
  if (s.shouldRenderSceneContent && s.canDoPlanarReflectionWithoutProblem) {
    // This frame's depth map is not rendered until OnBeforeRender, so soft particles have nothing
    // to fade against in the reflection pass. The validated setting is restored afterwards.
    keywords_.forceSoftParticlesOff.Enable();
    RenderPlanarReflection();
    keywords_.forcePlanarReflectionOff.Disable();
    keywords_.forceSoftParticlesOff.SwitchBy(!s.softTransparentObjectValidated);
  }
}

void PellumarV6LightingControl_ART::OnBeforeRender(Camera& camera) {
  PipelineState& s = state_;
  // Safe mode skips masks, depth map and composition, and lets the camera draw directly to the
  // screen. OnAfterRender has the matching branch.
  if (s.inSafeMode) {
    SwitchShaderIOMode(ShaderIOMode::GammaInputGammaOutput);
    keywords_.forceHDRBloomOutputOff.Enable();
    keywords_.forceSoftParticlesOff.Enable();
    Graphics::SetRenderTarget(nullptr);
    s.currentActiveCustomMainRT = nullptr;
    camera.targetTexture = nullptr;
    camera.rect = s.actuallyRenderRect;
    return;
  }
  SwitchLightsConfig(s.lightsConfig);
  SwitchDebugOr(s.shouldRenderInLinearColorSpace ? ShaderIOMode::LinearInputLinearOutput
                                                 : ShaderIOMode::GammaInputGammaOutput);
  keywords_.forceHDRBloomOutputOff.SwitchBy(!s.bloomValidated);
  keywords_.forceSoftParticlesOff.SwitchBy(!s.softTransparentObjectValidated);
  if (s.skyboxMaterial) KeywordSwitch(*s.skyboxMaterial, kHDRBloomOutputKeyword, s.bloomValidated);

  const bool arCamera = enableARCamera_ && ARCamera_;
  // Any one of these effects needs the scene in a texture first, but none counts without the
  // material that brings the texture to the screen. For example, a custom width of 1280 on a 1920
  // screen is enough by itself.
  const bool needsOwnTarget = finalComposeMaterial_ &&
                              (s.bloomValidated || s.shouldRenderInLinearColorSpace || s.currentFinalLerpColor.a > 0 ||
                               s.shouldBlurSceneRenderContent || s.customMainRTWidth != s.fullScreenWidth || arCamera);
  // Normally empty by now; this covers a previous frame whose OnAfterRender did not run.
  GiveBack(sceneTarget_);
  s.currentActiveCustomMainRT = nullptr;
  if (needsOwnTarget) {
    const bool blurred = s.shouldBlurSceneRenderContent;
    // A blurred scene is drawn at a quarter of each side, 1280 x 720 becoming 320 x 180, and in
    // 8-bit colour, since bloom is skipped for it.
    const int width = blurred ? s.customMainRTWidth >> 2 : s.customMainRTWidth;
    const int height = blurred ? s.customMainRTHeight >> 2 : s.customMainRTHeight;
    sceneTarget_ = Temporary(width, height, 24, blurred ? RenderTextureFormat::ARGB32 : RenderTextureFormat::ARGBHalf);
    if (sceneTarget_) {
      sceneTarget_->SetFilterMode(zarn::engine::FilterMode::Bilinear);
      s.currentActiveCustomMainRT = sceneTarget_;
      Shader::SetGlobalVector(OvixPropertyHashID::GRenderTargetParams,
                              {1.0f / static_cast<float>(s.customMainRTWidth),
                               1.0f / static_cast<float>(s.customMainRTHeight), 0, 0});
      // Created in the first recorded frame that has a scene target, then kept across frames until
      // OnDestroyed.
      if (enableGrabRenderTexture && !recordGrabRenderTexture) {
        recordGrabRenderTexture = std::make_shared<RenderTexture>(
            RenderTextureDescriptor{width, height, RenderTextureFormat::ARGBHalf, 0}, "recordGrabRenderTexture");
        recordGrabRenderTexture->Create();
      }
    }
  }
  // In its own target the camera fills the whole texture; drawing to the screen, it must keep to
  // the visible rectangle itself.
  camera.rect = sceneTarget_ ? s.fullScreenRect : s.actuallyRenderRect;

  // Has to follow the choice of sceneTarget_, because the mask takes its size from it.
  RenderTemporaryMask();
  // Draws into the same target before the main camera, whose clear flags are then set to Nothing
  // so that this picture survives as the background.
  if (Camera* ar = arCamera ? ARCamera_.Get() : nullptr) {
    ar->targetTexture = sceneTarget_;
    ar->clearFlags = CameraClearFlags::SolidColor;
    ar->backgroundColor = Color::Black();
    ar->Render();
  }
  if (s.shouldRenderSceneContent && sceneTarget_) RenderTemporaryDepthMap();

  camera.targetTexture = sceneTarget_;
  camera.clearFlags = arCamera                     ? CameraClearFlags::Nothing
                      : s.shouldRenderSceneContent ? CameraClearFlags::Skybox
                                                   : CameraClearFlags::SolidColor;
  // The colour must be in the same space as the shader mode chosen above.
  camera.backgroundColor = s.shouldRenderInLinearColorSpace ? s.mainCameraBackgroundColorToBeAppliedLinear
                                                            : s.mainCameraBackgroundColorToBeAppliedGamma;
  camera.depthTextureMode = zarn::engine::DepthTextureMode::Depth;

  PrepareToneMappingParameters();
  s.postEffectParams = {s.lightingExposureToBeApplied, s.tmHDRMax, s.tmParameterB, s.tmParameterC};
  Shader::SetGlobalVector(OvixPropertyHashID::GToneMappingParams, s.postEffectParams);
}

void PellumarV6LightingControl_ART::RenderTemporaryMask() {
  const PipelineState& s = state_;
  // One pass serves both features. With silhouettes the mask is ARGB32, their colour in RGB and
  // the shadow in alpha; with shadows alone a single red channel is enough and no depth buffer is
  // needed.
  const bool planar = planarShadows_.IsPlanarShadowCommandBufferAttachedToCamera();
  const bool silhouettes = softSilhouettes_.IsSoftSilhouetteCommandBufferAttachedToCamera();
  Camera* main = s.mainCamera.Get();
  Camera* camera = s.dynamicShadowCamera.Get();
  if (!(planar || silhouettes) || !main || !camera) return;
  const int width = sceneTarget_ ? sceneTarget_->Width() : s.fullScreenWidth;
  const int height = sceneTarget_ ? sceneTarget_->Height() : s.fullScreenHeight;
  // Half of each side here, an eighth after the blur: 1920 x 1080 gives a 960 x 540 mask and 240 x
  // 135 results.
  maskTarget_ = Temporary(width >> 1, height >> 1, silhouettes ? 16 : 0,
                          silhouettes ? RenderTextureFormat::ARGB32 : RenderTextureFormat::R8);
  if (!maskTarget_) return;
  // With shadows alone no layer is selected, which leaves only the attached command buffer to
  // draw.
  AimAuxiliaryCamera(*camera, *main, maskTarget_, silhouettes ? kSilhouetteMaskLayers : 0);
  silhouettes ? camera->RenderWithShader(shaders_.depthMapForSoftSilhouette, "") : camera->Render();
  if (planar) {
    shadowTarget_ = Temporary(width >> 3, height >> 3, 0, RenderTextureFormat::R8);
    DoBlur(maskTarget_, shadowTarget_, silhouettes ? ShaderProcessingChannel::A : ShaderProcessingChannel::R,
           ShaderProcessingChannel::R, RenderTextureFormat::R8, kMaskBlurTaps,
           planarShadows_.PrimaryLightShadowBlurSize());
    Shader::SetGlobalTexture(OvixPropertyHashID::GDynamicShadowMark, shadowTarget_);
  }
  if (silhouettes) {
    silhouetteTarget_ = Temporary(width >> 3, height >> 3, 0, RenderTextureFormat::ARGB32);
    DoBlur(maskTarget_, silhouetteTarget_, ShaderProcessingChannel::RGB, ShaderProcessingChannel::RGB,
           RenderTextureFormat::ARGB32, kMaskBlurTaps, kSilhouetteBlurSize);
    softSilhouettes_.CombineMaterial()->SetTexture(OvixPropertyHashID::MainTex, silhouetteTarget_);
  }
}

void PellumarV6LightingControl_ART::RenderTemporaryDepthMap() {
  const PipelineState& s = state_;
  Camera* main = s.mainCamera.Get();
  Camera* camera = s.auxCamera.Get();
  // The caller must have checked sceneTarget_, which is used below without a test.
  if (!main || !camera || !s.depthMap.isSupportedByHardware) return;
  depthTarget_ = Temporary(sceneTarget_->Width(), sceneTarget_->Height(), 16, s.depthMapRTFormat);
  if (!depthTarget_) return;
  // Filtering would mix the depths on both sides of an edge into a value that belongs to neither
  // surface.
  depthTarget_->SetFilterMode(zarn::engine::FilterMode::Point);
  // Far away where nothing was drawn.
  AimAuxiliaryCamera(*camera, *main, depthTarget_, kDepthMapLayers, {65000, 0, 0, 1});
  camera->rect = s.actuallyRenderRect;
  camera->RenderWithShader(shaders_.depthMap, kDepthMapReplacementTag);
  Shader::SetGlobalTexture(OvixPropertyHashID::GDepthMap, depthTarget_);
}

// sceneTarget_ is left out on purpose: OnAfterRender calls this first and still needs the scene
// for blur, bloom and composition.
void PellumarV6LightingControl_ART::ReleaseFrameTargets() {
  GiveBack(maskTarget_);
  GiveBack(shadowTarget_);
  GiveBack(silhouetteTarget_);
  GiveBack(depthTarget_);
}

void PellumarV6LightingControl_ART::OnAfterRender(Camera&) {
  PipelineState& s = state_;
  if (s.inSafeMode) {
    PrepareFinalComposeCommandBuffer(false);
    RenderUICamera();
    return;
  }
  ReleaseFrameTargets();
  bool bloomRan = false;
  if (s.shouldRenderSceneContent) {
    // Drawn before blur and bloom, so this layer receives the same effect as the scene.
    if (s.shouldRenderOSDLayer) DrawOSDLayer(sceneTarget_);
    // Blur and bloom exclude each other; bloomRan tells the composition whether there is a bloom
    // result to add.
    if (s.shouldBlurSceneRenderContent) {
      BlurSceneTarget();
    } else if (sceneTarget_ && s.hdrBloom.Validate()) {
      bloomRan = DoHDRBloom(sceneTarget_);
    }
  }

  // While recording, the composed scene and the UI both go into the texture instead of the screen.
  // Until the texture exists, output stays on the screen.
  const bool recording = enableGrabRenderTexture && recordGrabRenderTexture;
  const std::shared_ptr<RenderTexture> output = recording ? recordGrabRenderTexture : nullptr;
  Graphics::SetRenderTarget(output);
  if (sceneTarget_) {
    Graphics::SetViewport(s.fullScreenPixelRect);
    Graphics::Clear(true, false, Color::Black());
    SetUpFinalComposition(bloomRan);
  }
  PrepareFinalComposeCommandBuffer(sceneTarget_ != nullptr);
  // The UI camera carries the composition in its command buffer and clears nothing, so the UI
  // lands on top of the scene. Without that camera the quad is drawn directly.
  if (Camera* ui = s.UICamera.Get()) {
    ui->targetTexture = output;
    ui->cullingMask = kUILayerMask;
    ui->clearFlags = CameraClearFlags::Nothing;
    ui->rect = s.actuallyRenderRect;
    ui->Render();
  } else if (sceneTarget_) {
    Graphics::DrawMeshNow(s.fullScreenQuad, finalComposeMaterial_, 0);
  }

  // Only now, because the composition above reads it. The main camera's reference is cleared as
  // well, or it would still point at a texture the pool may hand out again.
  GiveBack(sceneTarget_);
  s.currentActiveCustomMainRT = nullptr;
  if (Camera* main = s.mainCamera.Get()) main->targetTexture = nullptr;
  // Closes what DoShakingCamera began in OnBeforeCull.
  EndShakingCamera();

  SwitchDebugOr(s.shouldRenderInLinearColorSpace ? ShaderIOMode::LinearInputGammaOutput
                                                 : ShaderIOMode::GammaInputGammaOutput);
  // The depth map has gone back to the pool, so soft particles stay off until the next
  // OnBeforeRender decides again. A debug mode keeps its own keywords.
  if (shadingDebugMode == OvixShadingDebugMode::OFF) keywords_.forceSoftParticlesOff.Enable();
  if (s.skyboxMaterial) s.skyboxMaterial->DisableKeyword(kHDRBloomOutputKeyword);
}

}  // namespace ZarnRender
