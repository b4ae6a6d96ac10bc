#pragma once
// The render pipeline of the game: one component on the main camera's object.
// It owns the whole frame: it chooses the target the 3D scene is rendered into
// (size and format), switches the global shader keywords and values every
// game shader reads, runs the auxiliary cameras and the post effects, and at
// the end renders the UI camera itself over the composed scene. The main
// camera's three render hooks drive it each frame (before culling, before
// rendering, after rendering).
//
// Activation runs the whole set-up: keywords, screen and device data, the
// hidden auxiliary cameras, the hardware check, the full-screen quad, the
// built-in tier blocks, the shaders and the stages. No tier is applied by
// set-up, so the main camera draws no layer until ApplyGraphicsQualityTier;
// the start-up object puts the pipeline into safe mode on its first frame and
// the device configuration takes it out again.
//
// Safe mode: the frame only keeps the culling mask and the viewport up to
// date and draws the scene and then the UI straight to the screen in gamma
// space; no render target, post effect, auxiliary camera, reflection or
// composition is used.
//
// Every setting made through an operation takes effect from the next hook
// that reads it. Main thread only.
#include "render/CameraShake.h"
#include "render/CameraSpaceLighting.h"
#include "render/DeviceGraphicsConfig.h"
#include "render/HDRBloom.h"
#include "render/PipelineKeywords.h"
#include "render/PipelineShaders.h"
#include "render/PipelineState.h"
#include "render/SeparableBlur.h"
#include "render/StencilTestAreas.h"
#include "render/ToneCurve.h"
#include "render/PlanarReflection.h"
#include "render/PlanarShadows.h"
#include "render/ShadowMaskTargets.h"
#include "render/SoftSilhouettes.h"

#include "platform/engine/Camera.h"
#include "platform/engine/CommandBuffer.h"
#include "platform/engine/Component.h"
#include "platform/io/Json.h"

#include <memory>
#include <span>

namespace ZarnRender {

class PellumarL6RenderMasterControl : public zarn::engine::Component, public zarn::engine::CameraRenderHooks {
public:
  using Color = zarn::engine::Color;
  using Light = zarn::engine::Light;
  using Material = zarn::engine::Material;

  PellumarL6RenderMasterControl();
  ~PellumarL6RenderMasterControl() override;

  // ---- Scene settings
  void SetLightsConfig(LightsConfig lc);
  // With a primary light, its direction goes to the shaders and its slope to
  // the planar shadows; without one only the two are stored.
  void SetLights(Light* primary, Light* secondary);
  // Gamma background c, linear background c with red, green and blue squared.
  void SetMainCameraClearColor(const Color& c);
  void SetMainCameraClipPlane(float nearPlane, float farPlane);
  void SetMainCameraFOV(float fov);
  void SetSkyboxMaterial(std::shared_ptr<Material> material);
  void ToggleSceneContentRendering(bool sw);
  // Bloom is wanted (it also needs the hardware and a tier with bloom steps);
  // the scene blurred behind full-screen panels.
  void ToggleBloom(bool sw) { state_.hdrBloom.shouldBeEnabledByNow = sw; }
  void BlurMainCamera(bool sw) { state_.shouldBlurSceneRenderContent = sw; }
  void ToggleSimpleTerrainShadingMode(bool sw);
  // Fog (the engine's, when overridden) and whether a depth map is wanted.
  virtual void SetupSceneGeneralParameters(bool needDepthMap, bool enableFogOverride, bool enableFog,
                                           const Color& fogColor, float fogStart, float fogEnd);
  [[nodiscard]] bool RenderingInLinearColorSpace() const noexcept { return state_.shouldRenderInLinearColorSpace; }
  // Stored; no stage reads them.
  void SetMainCameraClearFlag(zarn::engine::CameraClearFlags flag) { state_.mainCameraClearFlag = flag; }
  void ToggleToneMappingInFinalCompose(bool sw) { state_.toneMappingInFinalCompose = sw; }
  void ToggleCustomShadowMap(bool sw) { state_.customShadowMap.shouldBeEnabledByNow = sw; }
  // The auxiliary layers and the AR camera are not used by this pipeline.
  void ToggleAux1Layer(bool) {}
  void ToggleAux2Layer(bool) {}
  virtual void ToggleARCamera(bool) {}
  void SetAux1LayerMaskEffect(Aux1LayerMaskEffect) {}
  void SetAux1LayerMaskEffectColor(const Color&) {}
  virtual void SetARCamera(zarn::engine::Camera*, bool) {}

  // ---- Quality tiers and the device configuration
  // Fills the four blocks for this device (the server's nine override values
  // when given, else the device tables), leaves safe mode and returns the
  // feature-information document. An array that is not exactly nine values
  // long counts as none (a warning for a non-empty one).
  virtual zarn::io::Json ApplyDeviceSpecificGraphicsConfig(std::span<const int> overrideSettings);
  // Makes the tier's block (the tier clamped to TierBest..Tier2) the current
  // configuration.
  virtual void ApplyGraphicsQualityTier(OvixGraphicsQualityTiers tier);
  void SetGraphicsQualityTier(OvixGraphicsQualityTiers tier) { ApplyGraphicsQualityTier(tier); }
  [[nodiscard]] OvixGraphicsQualityTiers GraphicsQualitySettingRecommend() const noexcept {
    return state_.recommendedGraphicsQualityTier;
  }
  void ToggleGraphicsPipelineSafeMode(bool sw) { state_.inSafeMode = sw; }

  // ---- Post effects
  void ToggleBloomExtraPass(bool sw) { state_.shouldRenderBloomExtraPass = sw; }
  void SetBloomThreshold(float t) { bloom_.postEffectHDRBloomThreshold = t; }
  void SetBloomIntensity(float i) { bloom_.bloomIntensity = i; }
  void SetLensDirtTexture(std::shared_ptr<zarn::engine::Texture> tex) { bloom_.lensDirtTexture = std::move(tex); }
  void SetLensDirtIntensity(float i) { bloom_.lensDirtIntensity = i; }
  void SetExposure(float lighting, float final);
  // Taken at the next composition; the scene target follows it a frame later.
  void SetFinalLerpColor(const Color& c) { state_.finalLerpColorToBeApplied = c; }
  // The tone curve's white point and mid-grey in and out, from the next frame
  // (contrast and shoulder stay fixed).
  void SetupToneMappingParameters(float white, float midIn, float midOut, float contrast, float shoulder);
  // The blur the shadow, silhouette and reflection stages share.
  void DoBlur(const std::shared_ptr<zarn::engine::Texture>& src, const std::shared_ptr<zarn::engine::RenderTexture>& dest,
              ShaderProcessingChannel ic, ShaderProcessingChannel oc, zarn::engine::RenderTextureFormat drtf, int taps,
              float blurSize) {
    blur_.DoBlur(src, dest, ic, oc, drtf, taps, blurSize);
  }

  // ---- Stencil-test areas, on-screen-display layer, light rigs, viewport and shake
  // A screen rectangle: top-left corner in pixels, y counted from the top.
  void EnableSTArea(int areaID, float x, float y, float w, float h);
  void EnableSTArea(int areaID, zarn::engine::Renderer* renderer) { stencilAreas_.Enable(areaID, renderer); }
  void DisableSTArea(int areaID) { stencilAreas_.Disable(areaID); }
  void DisableAllSTAreas() { stencilAreas_.DisableAll(); }
  [[nodiscard]] std::shared_ptr<zarn::engine::Shader> GetSTShader(int areaID,
                                                                  const std::shared_ptr<zarn::engine::Shader>& shader) const {
    return StencilTestAreas::GetSTShader(areaID, shader, shaders_);
  }
  void ToggleOSDLayer(bool sw) { state_.shouldRenderOSDLayer = sw; }
  void ChangeCameraSpaceLightSetup(CameraSpaceLightingSetupFlags flag) { lighting_.cameraSpaceLightingSetupFlags = flag; }
  void SetCameraSpaceLightProperties(const Color& OSDPrimaryColor, const Color& OSDSecondaryColor,
                                     const Color& UIPrimaryColor, const Color& UISecondaryColor) {
    lighting_.SetCameraSpaceLightProperties(OSDPrimaryColor, OSDSecondaryColor, UIPrimaryColor, UISecondaryColor);
  }
  void SetOSDDynamicGIParameters(const zarn::engine::Vector4& p) { lighting_.OSDDynamicGIParams = p; }
  void SetUIDynamicGIParameters(const zarn::engine::Vector4& p) { lighting_.UICameraDynamicGIParams = p; }
  void SetOSDAndUIAmbientColor(const Color& c) { lighting_.OSDAndUIAmbientColor = c; }
  // The part of the screen the game renders into, in viewport units; the four
  // tier blocks' heights follow its shape. A rectangle without area is refused.
  void SetupViewport(const zarn::engine::Rect& rect);
  void ShakeCamera(float range, float duration) { shake_.ShakeCamera(range, duration); }

  // ---- Shadows, silhouettes, occludees and reflection
  // Registrations give a slot id, or -1 (no renderer, a transparent one, a
  // full table of 128); the caller keeps the id to release the slot, and ids
  // outside the table are ignored. Changes take effect at the next frame.
  int AddSoftSilhouetteRenderer(zarn::engine::Renderer* renderer);
  void SetSoftSilhouetteRendererColor(int id, const Color& c);
  void DeleteSoftSilhouetteRenderer(int id);
  void DeleteAllSoftSilhouetteRenderers();
  int AddOccludeeRenderer(zarn::engine::Renderer* renderer, const Color& c);
  void DeleteOccludeeRenderer(int id);
  void DeleteAllOccludeeRenderers();
  int AddPlanarShadowCaster(zarn::engine::Renderer* renderer, zarn::engine::Transform* heightLocatorTransform,
                            int shaderPass, float radius, float height);
  void DeletePlanarShadowCaster(int id);
  void DeleteAllPlanarShadowCasters();
  void SetPlanarShadowMode(PlanarShadowMode m);
  void SetPlanarShadowParameters(float bias, float intensity, float scaler, float blurSize);
  // The mirror is wanted while it shows anything; blur 0 leaves it unblurred.
  void TogglePlanarReflection(bool skybox, bool dynamicObj, bool staticObj, bool particleFX, float blur,
                              float reflectionPlainHeight, float clipOffset);
  void SetReflectionPlainHeightLocator(zarn::engine::Transform* locator);

  // ---- Shared by the stages
  // Makes rt a target of exactly that description: a missing one (or one the
  // device reports as not created) is made, one that differs in size, depth
  // bits, format, sRGB or tile-memory mode is released and made again, and
  // only a target made here is set up (bilinear, created, hidden and kept).
  // True when it was made. A target the device refuses stays uncreated. A
  // new target takes the name (a re-made one keeps its own when none is given).
  static bool PrepareRenderTexture(std::shared_ptr<zarn::engine::RenderTexture>& rt, int width, int height, int depth,
                                   zarn::engine::RenderTextureFormat format,
                                   zarn::engine::RenderTextureMemoryless memorylessMode, bool sRGB,
                                   std::string_view name = {});
  // Enables the material keyword when the condition holds, disables it otherwise.
  static void KeywordSwitch(Material& material, std::string_view keyword, bool condition);
  void SwitchLightsConfig(LightsConfig lc) const;
  void ApplyShadingTier(OvixShadingTiers tier) const;
  void SwitchShaderIOMode(ShaderIOMode mode) const;

  // ---- What the pipeline holds (for the stages and the tests)
  [[nodiscard]] const PipelineState& State() const noexcept { return state_; }
  [[nodiscard]] const ConfigBlocks& GraphicsPipelineConfigBlocks() const noexcept { return blocks_; }
  [[nodiscard]] const zarn::io::Json& FeatureInfo() const noexcept { return gfxFeatureInfo_; }
  [[nodiscard]] const PipelineShaders& Shaders() const noexcept { return shaders_; }
  [[nodiscard]] const PipelineKeywords& Keywords() const noexcept { return keywords_; }
  [[nodiscard]] const HDRBloom& Bloom() const noexcept { return bloom_; }
  [[nodiscard]] const SeparableBlur& Blur() const noexcept { return blur_; }
  [[nodiscard]] const ToneCurve& ToneMapping() const noexcept { return toneCurve_; }
  [[nodiscard]] const std::shared_ptr<zarn::engine::RenderTexture>& FrameBlurRT() const noexcept { return frameBlurRT_; }
  [[nodiscard]] const std::shared_ptr<Material>& FinalComposeMaterial() const noexcept { return finalComposeMaterial_; }
  [[nodiscard]] const StencilTestAreas& StencilAreas() const noexcept { return stencilAreas_; }
  [[nodiscard]] const CameraSpaceLighting& CameraSpaceLights() const noexcept { return lighting_; }
  [[nodiscard]] const CameraShake& Shake() const noexcept { return shake_; }
  [[nodiscard]] const PlanarShadows& Shadows() const noexcept { return planarShadows_; }
  [[nodiscard]] const SoftSilhouettes& Silhouettes() const noexcept { return softSilhouettes_; }
  [[nodiscard]] const PlanarReflection& Reflection() const noexcept { return planarReflection_; }
  [[nodiscard]] const ShadowMaskTargets& MaskTargets() const noexcept { return maskTargets_; }

  // The engine's camera hooks.
  void OnBeforeCull(zarn::engine::Camera& camera) override;
  void OnBeforeRender(zarn::engine::Camera& camera) override;
  void OnAfterRender(zarn::engine::Camera& camera) override;

protected:
  void OnActivated() override;
  void OnDestroyed() override;

  // What follows is open to the shading-debug pipeline, which is this
  // pipeline with a frame of its own.

  // Set-up.
  void GlobalInitialization();
  void InitGraphicsPipeline();
  void ValidateHardwareCapabilities();
  void BuildFullScreenQuad();
  void LoadDefaultGraphicsPipelineConfigBlocks();
  void LookUpShaders();
  void SetUpStages();
  void SetUpShadowsAndReflection();
  void ReleaseShadowsAndReflection();
  // Makes the tier's block the configuration; the game pipeline also falls
  // back to blob shadows without a single-channel mask and limits texture
  // sizes by tier.
  void ApplyQualityTierBlock(OvixGraphicsQualityTiers tier, bool gamePipeline);
  [[nodiscard]] zarn::engine::Camera* MakeHiddenCamera(const char* name,
                                                        zarn::engine::Handle<zarn::engine::SceneObject>& object);
  [[nodiscard]] ScreenFacts Screen() const noexcept;

  // The frame outside safe mode, and in it.
  void BeforeRender(zarn::engine::Camera& camera);
  void AfterRender();
  void SafeModeBeforeRender(zarn::engine::Camera& camera);
  void RenderUICamera();

  // Stages: command buffers, shadows, silhouettes, reflection and depth map;
  // post effects; stencil areas, on-screen-display layer, light rigs and shake.
  void UpkeepCommandBuffers();
  void RefreshShadowMaterials();
  void RenderPlanarReflection();
  void RenderShadowAndSilhouetteMask();
  void RenderDepthMap();
  void PrepareToneMappingParameters();
  void BlurSceneTarget();
  bool DoHDRBloom(const std::shared_ptr<zarn::engine::RenderTexture>& bloomSource);
  void SetUpFinalComposition(bool bloomRan);
  void PrepareFinalComposeCommandBuffer(bool executeCommandBuffer);
  void RebuildStencilAreas();
  void DrawOSDLayer(const std::shared_ptr<zarn::engine::RenderTexture>& destination);
  bool OverrideUICameraLights();
  void ResumeCurrentLightProperties();
  void DoShakingCamera();
  void EndShakingCamera();
  void SetUpPostEffects();
  void SetUpScreenStages();
  void ReleaseStageResources();
  void OverrideCurrentLightProperties(const Light* primary, const Light* secondary,
                                      const zarn::engine::Vector4& GIParams, bool useLocalSpaceCoord);

  PipelineState state_;
  PipelineKeywords keywords_;
  PipelineShaders shaders_;
  ConfigBlocks blocks_{};
  DeviceFacts device_;
  HardwareCapabilities hardware_;
  zarn::io::Json gfxFeatureInfo_ = zarn::io::Json::object();
  std::shared_ptr<Material> finalComposeMaterial_;
  std::shared_ptr<zarn::engine::CommandBuffer> finalComposeCommandBuffer_;
  zarn::engine::Handle<zarn::engine::SceneObject> auxCameraObject_;
  zarn::engine::Handle<zarn::engine::SceneObject> dynamicShadowCameraObject_;
  // Post-effect and screen stages.
  SeparableBlur blur_;
  HDRBloom bloom_;
  ToneCurve toneCurve_;
  std::shared_ptr<zarn::engine::RenderTexture> frameBlurRT_;
  StencilTestAreas stencilAreas_;
  CameraSpaceLighting lighting_;
  CameraShake shake_;
  SoftSilhouettes softSilhouettes_;
  PlanarShadows planarShadows_{state_};
  PlanarReflection planarReflection_;
  ShadowMaskTargets maskTargets_;
};

}  // namespace ZarnRender
