/*
 * Builds the rendering state around the camera of its object and turns scene and quality choices
 * into that state. Activation runs GlobalInitialization, which fills state_ from the screen, the
 * device and the shaders found; the setters and ApplyQualityTierBlock then change state_, global
 * shader values and keywords. A feature has separate flags for hardware support, configuration and
 * present need, so one can change without the others. ApplyDeviceSpecificGraphicsConfig only
 * records a recommended tier; applying a tier is a separate call. Activating again replaces
 * state_, so scene settings and the tier have to be applied anew.
 */
#include "render/PellumarL6RenderMasterControl.h"

#include "render/OvixPropertyHashID.h"
#include "render/QuadMesh.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"

#include <cmath>
#include <string>

namespace ZarnRender {

using zarn::engine::Camera;
using zarn::engine::Color;
using zarn::engine::Log;
using zarn::engine::RenderTexture;
using zarn::engine::RenderTextureFormat;
using zarn::engine::RenderTextureMemoryless;
using zarn::engine::SceneObject;
using zarn::engine::Shader;
using zarn::engine::Vector3;

ZARN_COMPONENT(PellumarL6RenderMasterControl);

namespace {

constexpr const char* kUICameraPath = "camera_ui/Camera";

// Takes a gamma colour to linear with an exponent of 2, a cheap approximation of the sRGB curve:
// 0.5 becomes 0.25. Alpha is not a colour channel and passes unchanged.
Color Squared(const Color& c) { return {c.r * c.r, c.g * c.g, c.b * c.b, c.a}; }

// The angle between two directions in degrees; 0 when either has no length.
float AngleBetween(const Vector3& a, const Vector3& b) {
  const float lengths = std::sqrt(Vector3::Dot(a, a) * Vector3::Dot(b, b));
  if (lengths < 1e-15f) return 0.0f;
  // Rounding can carry the quotient for two parallel vectors just past 1, where acos returns NaN;
  // the clamp prevents that.
  const float cosine = std::clamp(Vector3::Dot(a, b) / lengths, -1.0f, 1.0f);
  return std::acos(cosine) * zarn::engine::Mathf::Rad2Deg;
}

}  // namespace

PellumarL6RenderMasterControl::PellumarL6RenderMasterControl() = default;
PellumarL6RenderMasterControl::~PellumarL6RenderMasterControl() = default;

// ---------------------------------------------------------------- set-up

void PellumarL6RenderMasterControl::OnActivated() { GlobalInitialization(); }

void PellumarL6RenderMasterControl::OnDestroyed() {
  for (auto* target : {&state_.customMainRT, &state_.tinyBlurredCustomMainRT}) {
    if (*target) (*target)->Release();
  }
  PrepareFinalComposeCommandBuffer(false);
  ReleaseStageResources();
  ReleaseShadowsAndReflection();
  SceneObject::Destroy(auxCameraObject_.Get());
  SceneObject::Destroy(dynamicShadowCameraObject_.Get());
}

// The order matters. InitGraphicsPipeline replaces state_, so it comes before the steps that fill
// it, and the default blocks need the screen size it reads. The hardware check sets the support
// flags before LookUpShaders, which can only clear them; the other way round, the check would
// switch a feature back on although its shader is missing.
void PellumarL6RenderMasterControl::GlobalInitialization() {
  keywords_.Create();
  InitGraphicsPipeline();
  ValidateHardwareCapabilities();
  BuildFullScreenQuad();
  LoadDefaultGraphicsPipelineConfigBlocks();
  LookUpShaders();
  SetUpShadowsAndReflection();
  SetUpStages();
}

void PellumarL6RenderMasterControl::InitGraphicsPipeline() {
  // A second activation starts over: the targets of the first are given back
  // and its composition is taken off the UI camera.
  PrepareFinalComposeCommandBuffer(false);
  // Must come before state_ is replaced, since the pointers to the targets are lost with it.
  for (auto* target : {&state_.customMainRT, &state_.tinyBlurredCustomMainRT}) {
    if (*target) (*target)->Release();
  }
  state_ = PipelineState{};
  PipelineState& s = state_;
  const int width = zarn::engine::Application::ScreenWidth();
  const int height = zarn::engine::Application::ScreenHeight();
  s.fullScreenWidth = width;
  s.fullScreenHeight = height;
  s.halfScreenWidth = width >> 1;
  s.halfScreenHeight = height >> 1;
  s.quarterScreenWidth = width >> 2;
  s.quarterScreenHeight = height >> 2;
  s.fullScreenPixelRect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  // Height over width, so 1920 by 1080 gives 0.5625; a screen with no width yields 0 in place of a
  // division by zero.
  s.fullScreenHWRatio = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
  device_ = DeviceFacts::Read();
  gfxFeatureInfo_ = zarn::io::Json::object();
  s.customMainRTWidth = width;
  s.customMainRTHeight = height;

  s.mainCamera = GetComponent<Camera>();
  if (Camera* main = s.mainCamera.Get()) {
    main->allowMSAA = false;
    s.actuallyRenderRect = main->rect;
  } else {
    Log::Error("render pipeline on '{}': the object has no camera, so no frame is driven", Object().Name());
  }
  s.auxCamera = MakeHiddenCamera("auxCameraObject", auxCameraObject_);
  s.dynamicShadowCamera = MakeHiddenCamera("dynamicShadowCameraObject", dynamicShadowCameraObject_);
  if (SceneObject* ui = SceneObject::FindByPath(kUICameraPath)) s.UICamera = ui->GetComponent<Camera>();
  if (Camera* ui = s.UICamera.Get()) {
    ui->SetEnabled(false);  // the pipeline renders it itself, after the scene
  } else {
    Log::Warning("render pipeline: no UI camera at \"{}\"; frames are drawn without the UI", kUICameraPath);
  }
  s.actuallyRenderPixelRect = s.fullScreenPixelRect;
  s.actuallyRenderRectHWRatio = s.fullScreenHWRatio;
  DescribeDevice(gfxFeatureInfo_, Screen(), device_);
}

// The caller's handle keeps the object between activations, so a second one reuses it and its
// camera and only writes the settings again.
Camera* PellumarL6RenderMasterControl::MakeHiddenCamera(const char* name,
                                                        zarn::engine::Handle<SceneObject>& object) {
  // Under the pipeline's own object: it lives and goes with it through scene loads.
  if (!object) object = &SceneObject::Create(name, &Object());
  Camera* camera = object->GetComponent<Camera>();
  if (!camera) camera = object->AddComponent<Camera>();
  camera->SetEnabled(false);  // renders on request only
  camera->cullingMask = 0;
  camera->clearFlags = zarn::engine::CameraClearFlags::SolidColor;
  camera->useOcclusionCulling = false;
  return camera;
}

void PellumarL6RenderMasterControl::ValidateHardwareCapabilities() {
  hardware_ = HardwareCapabilities::Check();
  PipelineState& s = state_;
  // The packed format counts only when it can also be blended: a device with the format alone
  // loses HDR, bloom and planar reflection together.
  const bool packedFloat = hardware_.rgb111110Float && hardware_.rgb111110FloatBlending;
  s.hdrRendering.isSupportedByHardware = packedFloat;
  s.hdrBloom.isSupportedByHardware = packedFloat;
  s.planarReflection.isSupportedByHardware = packedFloat;
  s.softTransparentObject.isSupportedByHardware =
      hardware_.framebufferFetch && hardware_.argbHalf && hardware_.argbHalfBlending;
  // Hardware support alone decides the configuration flag here, and ApplyQualityTierBlock does not
  // touch it; the scene's own need arrives separately, through SetupSceneGeneralParameters.
  s.depthMap.isSupportedByHardware = s.depthMap.isEnabledInConfig = hardware_.depthFormat;
  if (hardware_.depthFormat) s.depthMapRTFormat = RenderTextureFormat::Depth;
  s.shadowRTFormat = hardware_.shadowRTFormat;
  s.dynamicSilhouetteShadow.isSupportedByHardware = hardware_.singleChannelShadowMask;
  hardware_.Describe(gfxFeatureInfo_);
}

void PellumarL6RenderMasterControl::BuildFullScreenQuad() { state_.fullScreenQuad = MakeQuadMesh("fullScreenQuad"); }

void PellumarL6RenderMasterControl::LoadDefaultGraphicsPipelineConfigBlocks() {
  blocks_ = DefaultConfigBlocks(state_.fullScreenWidth, state_.fullScreenHeight);
}

void PellumarL6RenderMasterControl::LookUpShaders() {
  shaders_ = PipelineShaders{};
  for (const PipelineShaderLookup& lookup : PipelineShaderLookups()) {
    shaders_.*lookup.shader = Shader::Find(lookup.name);
    if (shaders_.*lookup.shader) continue;
    Log::Warning("render pipeline: shader \"{}\" not found; {}", lookup.name, lookup.withoutIt);
    // A row may have no feature attached. Where it has one, a missing shader is treated like
    // missing hardware, and the flag stays down until ValidateHardwareCapabilities sets it again.
    if (lookup.condition) (state_.*lookup.condition).isSupportedByHardware = false;
  }
  using Names = PipelineShaderNames;
  // One variant for each stencil area and family. The slot stays null when the lookup fails, and
  // no feature is switched off for it.
  for (int area = 0; area < kStencilTestAreaMaxCapacity; ++area) {
    for (auto [family, variants] : {std::pair{Names::transparentUnlitCommonShaderName, &PipelineShaders::transparentUnlitCommonST},
                                    std::pair{Names::spritesDefaultShaderName, &PipelineShaders::spritesDefaultST}}) {
      const std::string name = StencilTestShaderName(family, area);
      auto& slot = (shaders_.*variants)[static_cast<std::size_t>(area)];
      slot = Shader::Find(name);
      if (!slot) {
        Log::Warning("render pipeline: shader \"{}\" not found; stencil-test area {} leaves such objects unclipped",
                     name, area);
      }
    }
  }
}

ScreenFacts PellumarL6RenderMasterControl::Screen() const noexcept {
  return {state_.fullScreenWidth, state_.fullScreenHeight, state_.fullScreenHWRatio,
          state_.shouldRenderingOnFullScreenArea, state_.actuallyRenderRectHWRatio};
}

// ---------------------------------------------------------------- scene settings

void PellumarL6RenderMasterControl::SetLightsConfig(LightsConfig lc) { state_.lightsConfig = lc; }

// With no primary light both pointers are stored and the rest is skipped: the global direction and
// the shadow tangent keep their previous values.
void PellumarL6RenderMasterControl::SetLights(Light* primary, Light* secondary) {
  state_.primaryLight = primary;
  state_.secondaryLight = secondary;
  if (!primary) return;
  // The light's local -Z axis in world space, that is, pointing back against its +Z axis.
  const Vector3 direction = primary->GetTransform().Rotation() * Vector3{0, 0, -1};
  Shader::SetGlobalVector(OvixPropertyHashID::GPrimaryLightDirection, {direction.x, direction.y, direction.z, 0});
  // The angle to the ground plane, measured against the same direction with its y removed. A
  // direction of (0, 0.707, 0.707) against (0, 0, 0.707) gives 45 degrees, and the tangent is 1.
  const float degrees = AngleBetween(direction, {direction.x, 0, direction.z});
  state_.primaryLightShadowAngleTangent = std::tan(degrees * 0.017453292f);
}

void PellumarL6RenderMasterControl::SetMainCameraClearColor(const Color& c) {
  state_.mainCameraBackgroundColorToBeAppliedGamma = c;
  state_.mainCameraBackgroundColorToBeAppliedLinear = Squared(c);
}

void PellumarL6RenderMasterControl::SetMainCameraClipPlane(float nearPlane, float farPlane) {
  if (Camera* main = state_.mainCamera.Get()) {
    main->nearClipPlane = nearPlane;
    main->farClipPlane = farPlane;
  }
}

void PellumarL6RenderMasterControl::SetMainCameraFOV(float fov) {
  if (Camera* main = state_.mainCamera.Get()) main->fieldOfView = fov;
}

void PellumarL6RenderMasterControl::SetSkyboxMaterial(std::shared_ptr<Material> material) {
  state_.skyboxMaterial = std::move(material);
}

void PellumarL6RenderMasterControl::ToggleSceneContentRendering(bool sw) { state_.shouldRenderSceneContent = sw; }

void PellumarL6RenderMasterControl::ToggleSimpleTerrainShadingMode(bool sw) {
  sw ? Shader::EnableKeyword(kForceSimpleShadingKeyword) : Shader::DisableKeyword(kForceSimpleShadingKeyword);
}

void PellumarL6RenderMasterControl::SetupSceneGeneralParameters(bool needDepthMap, bool enableFogOverride,
                                                                 bool enableFog, const Color& fogColor, float fogStart,
                                                                 float fogEnd) {
  // Starts from the current settings, so without an override the scene's own fog stays and its
  // colour is still sent to the shaders.
  zarn::engine::FogSettings fog = zarn::engine::RenderSettings::Fog();
  if (enableFogOverride) {
    fog.enabled = enableFog;
    fog.color = fogColor;
    fog.mode = zarn::engine::FogMode::Linear;
    fog.startDistance = fogStart;
    fog.endDistance = fogEnd;
    zarn::engine::RenderSettings::SetFog(fog);
  }
  Shader::SetGlobalColor(OvixPropertyHashID::GFogColor, Squared(fog.color));
  state_.depthMap.shouldBeEnabledByNow = needDepthMap;
}

// ---------------------------------------------------------------- shared operations

bool PellumarL6RenderMasterControl::PrepareRenderTexture(std::shared_ptr<RenderTexture>& rt, int width, int height,
                                                         int depth, RenderTextureFormat format,
                                                         RenderTextureMemoryless memorylessMode, bool sRGB,
                                                         std::string_view name) {
  // Returns true when the texture was made or made again, so its old contents are gone and the
  // caller has to fill it. A live texture with an equal descriptor is left untouched and gives
  // false.
  const zarn::engine::RenderTextureDescriptor wanted{width, height, format, depth, memorylessMode, sRGB};
  bool made = false;
  if (!rt) {
    rt = std::make_shared<RenderTexture>(wanted, name.empty() ? std::string("RenderTexture") : std::string(name));
    made = true;
  } else if (!rt->IsCreated()) {
    // The same object is created again below, so pointers to it stay valid; a changed descriptor
    // replaces the object instead, and holders of the old pointer must fetch the new one.
    made = true;  // the device lost it, or never made it
  }
  if (rt->Descriptor() != wanted) {
    rt->Release();
    // The old name is read before rt is overwritten, so an empty name keeps it.
    rt = std::make_shared<RenderTexture>(wanted, name.empty() ? rt->TextureName() : std::string(name));
    made = true;
  }
  if (!made) return false;
  rt->SetFilterMode(zarn::engine::FilterMode::Bilinear);
  rt->Create();
  rt->hideFlags = zarn::engine::HideFlags::HideAndDontSave | zarn::engine::HideFlags::DontUnloadUnusedAsset;
  return true;
}

void PellumarL6RenderMasterControl::KeywordSwitch(Material& material, std::string_view keyword, bool condition) {
  condition ? material.EnableKeyword(keyword) : material.DisableKeyword(keyword);
}

void PellumarL6RenderMasterControl::SwitchLightsConfig(LightsConfig lc) const {
  // The enum's integer value picks the keyword, so the enum and the keyword list have to keep the
  // same order; the two methods below rely on this too.
  SwitchOneHot(keywords_.lightsConfigKeywords, static_cast<int>(lc));
}

void PellumarL6RenderMasterControl::ApplyShadingTier(OvixShadingTiers tier) const {
  SwitchOneHot(keywords_.shadingTiersKeywords, static_cast<int>(tier));
}

void PellumarL6RenderMasterControl::SwitchShaderIOMode(ShaderIOMode mode) const {
  SwitchOneHot(keywords_.shaderIOModeKeywords, static_cast<int>(mode));
}

// ---------------------------------------------------------------- quality tiers

zarn::io::Json PellumarL6RenderMasterControl::ApplyDeviceSpecificGraphicsConfig(std::span<const int> overrideSettings) {
  // No result leaves the earlier recommendation in place. The tier is only recorded: the fields of
  // blocks_ reach state_ when ApplyGraphicsQualityTier is called afterwards.
  if (const auto recommended = ConfigureDevice(blocks_, gfxFeatureInfo_, Screen(), device_, overrideSettings)) {
    state_.recommendedGraphicsQualityTier = *recommended;
  }
  state_.inSafeMode = false;
  const bool manual = gfxFeatureInfo_.value("Manually Override", false);
  Log::Message("render pipeline: device graphics configured ({}), tier {} recommended; safe mode ended",
               manual ? "the server's override" : "rating id " + gfxFeatureInfo_.value("ratingID", zarn::io::Json(0)).dump(),
               static_cast<int>(state_.recommendedGraphicsQualityTier));
  return gfxFeatureInfo_;
}

void PellumarL6RenderMasterControl::ApplyGraphicsQualityTier(OvixGraphicsQualityTiers tier) {
  ApplyQualityTierBlock(tier, true);
}

void PellumarL6RenderMasterControl::ApplyQualityTierBlock(OvixGraphicsQualityTiers tier, bool gamePipeline) {
  // An out-of-range tier is moved to the nearest one, so -1 becomes 0; the clamped index picks the
  // block and is stored as the current tier.
  const int index = std::clamp(static_cast<int>(tier), 0, kQualityTierCount - 1);
  const GraphicsPipelineConfigBlock& b = blocks_[static_cast<std::size_t>(index)];
  PipelineState& s = state_;
  s.graphicsQualityTier = static_cast<OvixGraphicsQualityTiers>(index);
  s.customMainRTWidth = b.mainRTWidth;
  s.customMainRTHeight = b.mainRTHeight;
  // 0 in the block means no override, so a block cannot ask for an empty mask.
  s.mainCameraCullingMaskToBeApplied =
      b.mainCameraCullingMaskOverride != 0 ? b.mainCameraCullingMaskOverride : kDefaultMainCameraCullingMasks[index];
  s.customShadowMap.isEnabledInConfig = true;
  s.planarReflection.isEnabledInConfig = b.enablePlanarReflection;
  // The hardware flag is left alone, so a tier may ask for a feature the device lacks; code that
  // reads these flags has to consider both.
  s.hdrRendering.isEnabledInConfig = s.hdrRendering.shouldBeEnabledByNow = b.enableHDRRendering;
  s.softTransparentObject.isEnabledInConfig = s.softTransparentObject.shouldBeEnabledByNow =
      b.enableSoftTransparentObject;
  // The iteration count doubles as the switch: 0 turns bloom off.
  s.hdrBloom.isEnabledInConfig = b.hdrBloomIteration > 0;
  s.shadingTier = b.shadingTier;
  ApplyShadingTier(b.shadingTier);
  // Silhouette shadows need a single-channel mask; without one the tier's
  // shadows are blobs (the shading-debug pipeline's mask always has one).
  s.planarShadowQualityToBeApplied = !gamePipeline || s.dynamicSilhouetteShadow.isSupportedByHardware
                                         ? b.planarShadowQuality
                                         : PlanarShadowQuality::Blob;
  s.blurIterationCount = b.hdrBloomIteration;
  using zarn::engine::QualitySettings;
  // The engine's own shadows run only at TierBest. The setting is written for each tier, so
  // leaving TierBest turns them off again.
  QualitySettings::SetShadows(index == static_cast<int>(OvixGraphicsQualityTiers::TierBest)
                                  ? zarn::engine::ShadowQuality::HardOnly
                                  : zarn::engine::ShadowQuality::Disable);
  if (gamePipeline) {
    // Written for the other tiers too, so that leaving Tier1 lifts the limit. With gamePipeline
    // false the limit stays as it was.
    QualitySettings::SetMasterTextureLimit(index == static_cast<int>(OvixGraphicsQualityTiers::Tier1) ? 1 : 0);
  }
}

}  // namespace ZarnRender
