#pragma once
// A second pipeline for the main camera, for inspecting shading: it can
// replace the lit result by one lighting component, render an external AR
// camera before the scene, and record the composed frame and the UI into a
// render target instead of the screen. It has the operations, stages and
// shader contract of the game's pipeline and differs in:
//
// - set-up: the main camera renders without HDR; a float scene needs 16-bit
//   float RGBA or 11-11-10 float; the depth map is 32-bit float or off; the
//   shadow mask is always 8-bit single channel; every tier renders at the
//   full screen size; no feature document and no device tables;
// - tiers: the block's shadow quality without fallback, the texture limit and
//   the main camera's layers left alone; its first frame applies Tier0;
// - the frame: no safe-mode branch before culling, linear only with a float
//   scene target, scene, mask and depth targets from the temporary pool for
//   one frame, the depth map whenever a scene target exists, the UI camera
//   drawing only the UI layer, and changed shadow and silhouette lists
//   refilled every frame from then on.
//
// No part of the client selects it (the render facade takes the game's
// pipeline only); a scene whose main camera carries it gets it. Its
// operations that differ override the game pipeline's, so a caller that
// holds it as the game's pipeline gets its behaviour.
#include "render/PellumarL6RenderMasterControl.h"
#include "render/ScreenGrabSettings.h"
#include "render/ShadingDebug.h"

namespace ZarnRender {

class PellumarV6LightingControl_ART final : public PellumarL6RenderMasterControl {
public:
  // Settings the scene sets on the component.
  OvixShadingDebugMode shadingDebugMode = OvixShadingDebugMode::OFF;
  bool debugModeToneMapping = false;  // tone-map the debug output
  bool enableGrabRenderTexture = false;
  // Made once, at the scene target's size, without depth.
  std::shared_ptr<zarn::engine::RenderTexture> recordGrabRenderTexture;
  ScreenGrabSettings screenGrab;

  // Reads no table and changes no block: leaves safe mode, recommends Tier0
  // and returns a new document saying so.
  zarn::io::Json ApplyDeviceSpecificGraphicsConfig(std::span<const int> overrideSettings) override;
  void ApplyGraphicsQualityTier(OvixGraphicsQualityTiers tier) override;
  [[nodiscard]] static int GPUPerformancePoint() noexcept { return kGPUPerformancePoint; }
  [[nodiscard]] float GetDevicePerformanceResolutionRatio() const noexcept;
  // The AR camera renders first into the scene target while enabled and set.
  void SetARCamera(zarn::engine::Camera* arc, bool sw) override;
  void ToggleARCamera(bool sw) override { enableARCamera_ = sw; }
  // The depth map is always wanted here.
  void SetupSceneGeneralParameters(bool needDepthMap, bool enableFogOverride, bool enableFog, const Color& fogColor,
                                   float fogStart, float fogEnd) override;

  [[nodiscard]] const ShadingDebugSelectors& Selectors() const noexcept { return selectors_; }
  [[nodiscard]] const OvixScreenGrabSizeArray& ScreenGrabSizes() const noexcept { return ovixScreenGrabSizeArray_; }
  [[nodiscard]] const std::shared_ptr<zarn::engine::RenderTexture>& SceneTarget() const noexcept { return sceneTarget_; }
  [[nodiscard]] bool ARCameraEnabled() const noexcept { return enableARCamera_; }

  void OnBeforeCull(zarn::engine::Camera& camera) override;
  void OnBeforeRender(zarn::engine::Camera& camera) override;
  void OnAfterRender(zarn::engine::Camera& camera) override;

protected:
  void OnActivated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

private:
  static constexpr int kGPUPerformancePoint = 999;

  void ValidateVariantHardware();
  void SwitchDebugOr(ShaderIOMode mode);
  void RenderTemporaryMask();
  void RenderTemporaryDepthMap();
  void ReleaseFrameTargets();

  zarn::engine::Handle<zarn::engine::Camera> ARCamera_;
  bool enableARCamera_ = false;
  ShadingDebugSelectors selectors_{};
  OvixScreenGrabSizeArray ovixScreenGrabSizeArray_{};
  // This frame's targets from the temporary pool.
  std::shared_ptr<zarn::engine::RenderTexture> sceneTarget_;
  std::shared_ptr<zarn::engine::RenderTexture> maskTarget_;
  std::shared_ptr<zarn::engine::RenderTexture> shadowTarget_;
  std::shared_ptr<zarn::engine::RenderTexture> silhouetteTarget_;
  std::shared_ptr<zarn::engine::RenderTexture> depthTarget_;
};

}  // namespace ZarnRender
