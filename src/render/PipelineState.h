#pragma once
// The state of the render pipeline that its stages share, with the values it
// has right after set-up. Fields private to one stage live with that stage.
#include "render/PipelineTypes.h"
#include "render/RenderEnums.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Light.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Rect.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Vector4.h"

#include <memory>

namespace ZarnRender {

struct PipelineState {
  using Color = zarn::engine::Color;
  using Rect = zarn::engine::Rect;
  using TargetRef = std::shared_ptr<zarn::engine::RenderTexture>;

  // Cameras: the one the hooks belong to, the two hidden auxiliary cameras
  // (depth map, on-screen-display layer and bloom extra pass; shadow and
  // silhouette mask), and the UI camera the pipeline renders itself.
  zarn::engine::Handle<zarn::engine::Camera> mainCamera;
  zarn::engine::Handle<zarn::engine::Camera> auxCamera;
  zarn::engine::Handle<zarn::engine::Camera> dynamicShadowCamera;
  zarn::engine::Handle<zarn::engine::Camera> UICamera;

  // The screen, in pixels at set-up, and the part of it the game renders into.
  int fullScreenWidth = 0;
  int fullScreenHeight = 0;
  int halfScreenWidth = 0;
  int halfScreenHeight = 0;
  int quarterScreenWidth = 0;
  int quarterScreenHeight = 0;
  Rect fullScreenPixelRect;
  Rect fullScreenRect{0, 0, 1, 1};  // viewport units
  float fullScreenHWRatio = 0;
  Rect actuallyRenderRect{0, 0, 1, 1};  // viewport units
  Rect actuallyRenderPixelRect;
  float actuallyRenderRectHWRatio = 0;
  bool shouldRenderingOnFullScreenArea = true;

  // The scene render target's size and the main camera's layers and
  // background, as the applied tier and the scene set them.
  int customMainRTWidth = 0;
  int customMainRTHeight = 0;
  int mainCameraCullingMaskToBeApplied = 0;  // until a tier is applied the scene draws nothing
  Color mainCameraBackgroundColorToBeAppliedGamma = Color::Black();
  Color mainCameraBackgroundColorToBeAppliedLinear = Color::Black();

  // One condition per optional feature, and what validating them gave this frame.
  Gfx_FeatureCondition planarReflection;
  Gfx_FeatureCondition customShadowMap;
  Gfx_FeatureCondition hdrRendering;
  Gfx_FeatureCondition dynamicSilhouetteShadow;
  Gfx_FeatureCondition softTransparentObject;
  Gfx_FeatureCondition hdrBloom;
  Gfx_FeatureCondition depthMap;
  bool canDoHDRWithoutProblem = false;
  bool canDoFragDepthWithoutProblem = false;
  bool softTransparentObjectValidated = false;
  bool bloomValidated = false;
  bool canDoPlanarReflectionWithoutProblem = false;

  OvixGraphicsQualityTiers graphicsQualityTier = OvixGraphicsQualityTiers::Tier2;
  OvixGraphicsQualityTiers recommendedGraphicsQualityTier = OvixGraphicsQualityTiers::Tier2;
  OvixShadingTiers shadingTier = OvixShadingTiers::Tier2;
  PlanarShadowQuality planarShadowQuality = PlanarShadowQuality::None;
  PlanarShadowQuality planarShadowQualityToBeApplied = PlanarShadowQuality::None;
  PlanarShadowMode planarShadowMode = PlanarShadowMode::Auto;
  PlanarShadowMode planarShadowModeToBeApplied = PlanarShadowMode::Auto;

  bool inSafeMode = false;
  bool shouldRenderInLinearColorSpace = false;  // every frame outside safe mode sets it
  bool shouldRenderSceneContent = true;         // false: only the UI, over black
  bool shouldBlurSceneRenderContent = false;    // the scene blurred behind the UI
  bool shouldRenderOSDLayer = false;
  bool shouldRenderBloomExtraPass = false;

  LightsConfig lightsConfig = LightsConfig::PrimaryDirSpec;
  zarn::engine::Handle<zarn::engine::Light> primaryLight;
  zarn::engine::Handle<zarn::engine::Light> secondaryLight;
  float primaryLightShadowAngleTangent = 1;  // the main light's slope
  std::shared_ptr<zarn::engine::Material> skyboxMaterial;
  // Lighting exposure, white point and the tone curve's B and C.
  zarn::engine::Vector4 postEffectParams{1, 0, 0, 0};

  // The scene render target, its quarter-size blurred form, and the one the
  // main camera renders into this frame (null: the screen).
  TargetRef customMainRT;
  TargetRef tinyBlurredCustomMainRT;
  TargetRef currentActiveCustomMainRT;
  std::shared_ptr<zarn::engine::Mesh> fullScreenQuad;

  // Post-effect values the frame reads: the lerp colour in force and the one
  // taken at the next composition, the exposures and the tone curve.
  Color currentFinalLerpColor{1, 1, 1, 0};
  Color finalLerpColorToBeApplied{0, 0, 0, 0};
  float lightingExposureToBeApplied = 1;
  float finalExposureToBeApplied = 1;
  float tmHDRMax = 4;
  float tmParameterB = 1;
  float tmParameterC = 1;
  int blurIterationCount = 7;  // the bloom's most down-sampling steps
  // Formats the hardware check chose.
  zarn::engine::RenderTextureFormat depthMapRTFormat = zarn::engine::RenderTextureFormat::RHalf;
  zarn::engine::RenderTextureFormat shadowRTFormat = zarn::engine::RenderTextureFormat::ARGB32;
  bool finalComposeCommandBufferAttached = false;

  // Stored for the scene; no stage reads them.
  zarn::engine::CameraClearFlags mainCameraClearFlag = zarn::engine::CameraClearFlags::Skybox;
  bool toneMappingInFinalCompose = false;
};

}  // namespace ZarnRender
