/*
 * Feeds one scene's light, cubemap, lightmap, sky and GI values to the shaders as globals.
 * Deserialize stores plain values and object paths, OnCreated turns the paths into handles, and
 * OnActivated connects to the pipeline and runs the whole status update. From then on OnFrame
 * compares both lights with cached copies of what was last written and rewrites what differs.
 * needUpdateAnyway overrides those comparisons; it stays set from deactivation until the end of
 * the next OnFrame, so the caches are not relied on across an inactive spell.
 */
#include "render/SceneRenderParams.h"

#include "render/OvixPropertyHashID.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PellumarRenderMasterControlAgent.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Light.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"

#include <cmath>

namespace ZarnRender {

ZARN_COMPONENT(SceneRenderParams);

namespace {

using zarn::engine::Color;
using zarn::engine::Light;
using zarn::engine::Quaternion;
using zarn::engine::Shader;
using zarn::engine::Vector3;
using zarn::engine::Vector4;

// The ids are looked up during static initialisation, so the writes below pass integers instead of
// names.
struct Globals {
  static inline const int PrimaryLightColorForStaticObj = Shader::PropertyToID("_GPrimaryLightColorForStaticObj");
  static inline const int SecondaryLightColorForStaticObj = Shader::PropertyToID("_GSecondaryLightColorForStaticObj");
  static inline const int DynamicObjectCubemap = Shader::PropertyToID("_GDynamicObjectCubemap");
  static inline const int DynamicObjectIndirectSpecularCubemap = Shader::PropertyToID("_GDynamicObjectIndirectSpecularCubemap");
  static inline const int StaticObjectIndirectSpecularCubemap = Shader::PropertyToID("_GStaticObjectIndirectSpecularCubemap");
  static inline const int ExtraGIParams = Shader::PropertyToID("_GExtraGIParams");
};
constexpr std::string_view kCombinedLightmaps = "_GUseCombinedLightmaps";

// The engine's approximate equality of colours.
bool Same(const Color& a, const Color& b) noexcept {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  // This is a squared distance, so colours closer than 1e-5 count as equal. One channel moving by
  // 1/255 gives about 1.5e-5 and counts as a change. Alpha takes part too, although
  // WriteLightColour does not use it.
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// A light points along its local negative z axis here, so an unrotated one gives (0, 0, -1).
Vector3 Forward(const Quaternion& rotation) { return rotation * Vector3{0, 0, -1}; }

// 1 / length, or 0 with a warning for a length of 0 (which the scene's data
// should never give).
float Reciprocal(float length, const char* what) {
  // Exactly 0 is caught, to keep an infinity out of the shader vectors. A length of 20 gives 0.05,
  // and a negative length passes through with its sign.
  if (length == 0.0f) {
    zarn::engine::Log::Warning("scene render parameters: {} is 0; its shader value is set to 0", what);
    return 0.0f;
  }
  return 1.0f / length;
}

// The light component on the object a path names from `from`; a path that
// names nothing, or an object without a light, is reported.
Light* LightAt(zarn::engine::SceneObject& from, const std::string& path, const char* field) {
  // An empty path means the author set no light, so it returns null without the warning below.
  if (path.empty()) return nullptr;
  zarn::engine::SceneObject* object = zarn::ui::ResolvePath(from, path);
  Light* light = object ? object->GetComponent<Light>() : nullptr;
  if (!light) zarn::engine::Log::Warning("SceneRenderParams \"{}\": {} \"{}\" is no light", from.Name(), field, path);
  return light;
}

}  // namespace

// Reads values without looking up a scene object or touching a shader global; those steps wait for
// OnCreated and OnActivated.
void SceneRenderParams::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "SceneRenderParams");
  f.ReadEnum("mainCameraClearFlag", mainCameraClearFlag, {"", "Skybox", "SolidColor", "Depth", "Nothing"});
  f.Read("mainCameraClearColor", mainCameraClearColor);
  f.Read("mainCameraNearClip", mainCameraNearClip);
  f.Read("mainCameraFarClip", mainCameraFarClip);
  f.Read("mainCameraFOV", mainCameraFOV);
  f.Read("enableHeightBasedFog", enableHeightBasedFog);
  f.Read("heightBasedFogEnd", heightBasedFogEnd);
  f.Read("heightBasedFogStart", heightBasedFogStart);
  // The names stand in the numeric order of the enumerators in RenderEnums.h (0, 1, 2). The call
  // passes no other link between name and value, so a reordered enum needs its list reordered as
  // well.
  f.ReadEnum("lightsConfig1", lightsConfig1,
             {"PrimaryDirSpec", "PrimaryDirSpecSecondaryPointSpec", "PrimaryDirSpecSecondaryDirSpec"});
  // Just the path is kept. OnCreated resolves it once, so reading a new path after that does not
  // change the light.
  f.Read("primaryLight", primaryLightPath_);
  f.Read("primaryLightShadowIntensity", primaryLightShadowIntensity);
  f.Read("primaryLightShadowFadeLengthScaler", primaryLightShadowFadeLengthScaler);
  f.Read("primaryLightShadowBlurSize", primaryLightShadowBlurSize);
  f.Read("primaryLightShadowBias", primaryLightShadowBias);
  f.Read("enableShadowMap", enableShadowMap);
  f.ReadEnum("planarShadowMode", planarShadowMode, {"Off", "Auto", "ForceBlob", "ForceSilhouette"});
  f.Read("secondaryLight", secondaryLightPath_);
  f.Read("secondaryLightFreeMove", secondaryLightFreeMove);
  f.Read("secondaryLightFollowSpeed", secondaryLightFollowSpeed);
  f.Read("secondaryLightHeight", secondaryLightHeight);
  f.Read("secondaryLightIntensityTransition", secondaryLightIntensityTransition);
  f.Read("OSDPrimaryLightColor1", OSDPrimaryLightColor1);
  f.Read("OSDSecondaryLightColor1", OSDSecondaryLightColor1);
  f.Read("OSDDynamicObjectPrimaryLightIntensityAdjustment1", OSDDynamicObjectPrimaryLightIntensityAdjustment1);
  f.Read("OSDDynamicObjectSecondaryLightIntensityAdjustment1", OSDDynamicObjectSecondaryLightIntensityAdjustment1);
  f.Read("OSDDynamicObjectIndirectLightDiffuseIntensity1", OSDDynamicObjectIndirectLightDiffuseIntensity1);
  f.Read("OSDDynamicObjectIndirectLightSpecularIntensity1", OSDDynamicObjectIndirectLightSpecularIntensity1);
  f.Read("UIPrimaryLightColor1", UIPrimaryLightColor1);
  f.Read("UISecondaryLightColor1", UISecondaryLightColor1);
  f.Read("UIDynamicObjectPrimaryLightIntensityAdjustment1", UIDynamicObjectPrimaryLightIntensityAdjustment1);
  f.Read("UIDynamicObjectSecondaryLightIntensityAdjustment1", UIDynamicObjectSecondaryLightIntensityAdjustment1);
  f.Read("UIDynamicObjectIndirectLightDiffuseIntensity1", UIDynamicObjectIndirectLightDiffuseIntensity1);
  f.Read("UIDynamicObjectIndirectLightSpecularIntensity1", UIDynamicObjectIndirectLightSpecularIntensity1);
  f.Read("OSDUIAmbientColor", OSDUIAmbientColor);
  f.Read("dynamicObjectPrimaryLightIntensityAdjustment", dynamicObjectPrimaryLightIntensityAdjustment);
  f.Read("dynamicObjectSecondaryLightIntensityAdjustment", dynamicObjectSecondaryLightIntensityAdjustment);
  f.Read("dynamicObjectIndirectLightDiffuseIntensity", dynamicObjectIndirectLightDiffuseIntensity);
  f.Read("dynamicObjectIndirectLightSpecularIntensity", dynamicObjectIndirectLightSpecularIntensity);
  f.Read("useCombinedLightmap", useCombinedLightmap);
  f.Read("lightMapIntensity", lightMapIntensity);
  f.Read("graphicsQualityOverride", graphicsQualityOverride);
  f.ReadEnum("graphicsQuality", graphicsQuality, {"TierBest", "Tier0", "Tier1", "Tier2"});
  f.Read("simpleTerrainShading", simpleTerrainShading);
  f.Read("reflectSkybox", reflectSkybox);
  f.Read("reflectStatic", reflectStatic);
  f.Read("reflectDynamic", reflectDynamic);
  f.Read("reflectParticleFX", reflectParticleFX);
  f.Read("reflectionBlur", reflectionBlur);
  f.Read("reflectionPlainHeight", reflectionPlainHeight);
  f.Read("reflectionPlainClipOffset", reflectionPlainClipOffset);
  f.Read("needDepthMap", needDepthMap);
  f.Read("enableBloom", enableBloom);
  f.Read("bloomThreshold", bloomThreshold);
  f.Read("bloomIntensity", bloomIntensity);
  f.Read("enableBloomExtraPass", enableBloomExtraPass);
  f.Read("lensDirtIntensity", lensDirtIntensity);
  f.Read("lightingExposure", lightingExposure);
  f.Read("finalExposure", finalExposure);
  f.ReadEnum("graphicsQualityTier", graphicsQualityTier, {"TierBest", "Tier0", "Tier1", "Tier2"});
  f.Read("enableFinalToneMapping", enableFinalToneMapping);
  f.Read("tmlockMidInOut", tmlockMidInOut);
  f.Read("tmMidIn", tmMidIn);
  f.Read("tmMidOut", tmMidOut);
  f.Read("tmHDRMax", tmHDRMax);
  f.Read("enableFogOverride", enableFogOverride);
  f.Read("enableFog", enableFog);
  f.Read("fogColor", fogColor);
  f.Read("fogStart", fogStart);
  f.Read("fogEnd", fogEnd);
  f.Read("currentMainTerrainFieldHeightReferenceTransform", groundReferencePath_);
  // The starting point of the follow movement when no team centre is known at activation.
  f.Read("secondaryLightCurrentPosition", secondaryLightCurrentPosition);
  f.Read("realtimeLightsCullingMask", realtimeLightsCullingMask);
}

void SceneRenderParams::OnCreated() {
  // The handle is assigned on success alone, so a failed lookup leaves it as it was.
  if (Light* light = LightAt(Object(), primaryLightPath_, "primaryLight")) primaryLight = light;
  if (Light* light = LightAt(Object(), secondaryLightPath_, "secondaryLight")) secondaryLight = light;
  if (!groundReferencePath_.empty()) {
    // Assigned even when the lookup fails; SetGIParameters then falls back to
    // reflectionPlainHeight.
    currentMainTerrainFieldHeightReferenceTransform = zarn::ui::ResolvePath(Object(), groundReferencePath_);
    if (!currentMainTerrainFieldHeightReferenceTransform.Get()) {
      zarn::engine::Log::Warning("SceneRenderParams \"{}\": no ground reference at \"{}\"", Object().Name(),
                                 groundReferencePath_);
    }
  }
}

// Reconnecting comes first and already runs both light updates, before the secondary light is
// placed below. That is harmless because needUpdateAnyway is still set, so the next OnFrame writes
// the light vectors again with the new position.
void SceneRenderParams::OnActivated() {
  // The flag is read before it is cleared: the first activation in the process passes true, later
  // ones pass false, whichever parameters object they come from.
  TriggerRenderMasterControllerReConnect(isFirstOnEnable);
  isFirstOnEnable = false;
  Light* secondary = secondaryLight.Get();
  if (secondary && !secondaryLightFreeMove && lightsConfig1 == LightsConfig::PrimaryDirSpecSecondaryPointSpec &&
      BattleTeamCenterPosition) {
    if (const auto centre = BattleTeamCenterPosition()) {
      // The light jumps to the centre instead of gliding in from its old place. The height offset
      // is not added yet; the per-frame interpolation then raises it towards secondaryLightHeight
      // above the centre.
      secondaryLightCurrentPosition = *centre;
      secondary->GetTransform().SetPosition(secondaryLightCurrentPosition);
    }
  }
  for (Light* light : {primaryLight.Get(), secondary}) {
    // Replaces whatever mask the light had, and does so at activation alone, so a later change of
    // the field waits for the next activation.
    if (light) light->cullingMask = realtimeLightsCullingMask;
  }
}

void SceneRenderParams::OnFrame() {
  UpdatePrimaryLightParameters();
  UpdateSecondaryLightParameters();
  // Lowered after both updates because each of them reads it; clearing it earlier would leave the
  // secondary light's globals stale after a re-activation.
  needUpdateAnyway = false;
}

void SceneRenderParams::OnDeactivated() {
  // The camera or its agent may already be gone, for instance while a scene is torn down; then
  // there is nothing to disconnect.
  if (zarn::engine::SceneObject* camera = zarn::engine::SceneObject::FindWithTag("MainCamera")) {
    if (auto* agent = camera->GetComponent<PellumarRenderMasterControlAgent>()) agent->DisconnectWithCurrentSceneRenderParams();
  }
  // Shader globals are shared by the whole process, so another parameters object may overwrite
  // them while this one is inactive. The caches would still match this object's lights, and
  // without the flag the values would not be restored.
  needUpdateAnyway = true;
}

void SceneRenderParams::TriggerRenderMasterControllerReConnect(bool enableSceneContentRendering) {
  if (zarn::engine::SceneObject* camera = zarn::engine::SceneObject::FindWithTag("MainCamera")) {
    if (auto* agent = camera->GetComponent<PellumarRenderMasterControlAgent>()) {
      agent->ConnectWithSceneRenderParams(&Object(), enableSceneContentRendering);
    }
  }
  DoStatusUpdatingJob();
}

// Runs after connecting, so that the sky and the colour-space test can find the pipeline. The
// light updates at the end still obey their caches, and needUpdateAnyway is not cleared here. A
// call in the middle of a scene therefore rewrites the GI vectors but not an unchanged light.
void SceneRenderParams::DoStatusUpdatingJob() {
  UpdateCubemaps();
  SetLightmapType();
  SetSkyboxMaterial();
  SetGIParameters();
  UpdatePrimaryLightParameters();
  UpdateSecondaryLightParameters();
}

void SceneRenderParams::WriteLightColour(const Light& light, float adjustment, int dynamicGlobal, int staticGlobal) const {
  // A copy, so that squaring does not alter the light itself.
  Color c = light.color;
  const PellumarL6RenderMasterControl* pipeline = PellumarRenderMasterControlAgent::Pipeline();
  if (pipeline && pipeline->RenderingInLinearColorSpace()) {
    // Squaring approximates the gamma-to-linear conversion: 0.5 becomes 0.25. Without a pipeline
    // the colour is passed on unsquared.
    c.r *= c.r;
    c.g *= c.g;
    c.b *= c.b;
  }
  const float i = light.intensity;
  // The intensity is applied after squaring, so it scales linearly. With intensity 2, adjustment 3
  // and a squared red of 0.25, dynamic objects get 1.5 and static ones 0.5.
  Shader::SetGlobalVector(dynamicGlobal, {i * adjustment * c.r, i * adjustment * c.g, i * adjustment * c.b, 0});
  Shader::SetGlobalVector(staticGlobal, {i * c.r, i * c.g, i * c.b, 0});
}

void SceneRenderParams::UpdatePrimaryLightParameters() {
  const Light* light = primaryLight.Get();
  if (!light) return;
  // The adjustment is not part of this comparison. Code that changes it at run time has to set
  // needUpdateAnyway as well, or the old product stays until the light itself changes.
  if (light->intensity != primaryLightIntensity || !Same(light->color, primaryLightColor) || needUpdateAnyway) {
    WriteLightColour(*light, dynamicObjectPrimaryLightIntensityAdjustment, OvixPropertyHashID::GPrimaryLightColorForDynamicObj,
                     Globals::PrimaryLightColorForStaticObj);
    primaryLightIntensity = light->intensity;
    primaryLightColor = light->color;
  }
  const Quaternion rotation = light->GetTransform().Rotation();
  // The cache holds the last written rotation, not last frame's, so a very slow turn adds up until
  // it passes the tolerance and is written.
  if (!Quaternion::Approximately(rotation, oldPrimaryLightDirection) || needUpdateAnyway) {
    const Vector3 d = Forward(rotation);
    Shader::SetGlobalVector(OvixPropertyHashID::GPrimaryLightDirection, {d.x, d.y, d.z, 0});
    oldPrimaryLightDirection = rotation;
  }
}

void SceneRenderParams::UpdateSecondaryLightParameters() {
  Light* light = secondaryLight.Get();
  if (!light) return;
  // Shared by the two configurations that have a secondary light; it applies the same cache rule
  // as the primary light's colour.
  const auto colourStep = [&] {
    if (light->intensity != secondaryLightIntensity || !Same(light->color, secondaryLightColor) || needUpdateAnyway) {
      WriteLightColour(*light, dynamicObjectSecondaryLightIntensityAdjustment,
                       OvixPropertyHashID::GSecondaryLightColorForDynamicObj, Globals::SecondaryLightColorForStaticObj);
      secondaryLightIntensity = light->intensity;
      secondaryLightColor = light->color;
    }
  };
  switch (lightsConfig1) {
    case LightsConfig::PrimaryDirSpecSecondaryDirSpec: {
      colourStep();
      const Quaternion rotation = light->GetTransform().Rotation();
      if (!Quaternion::Approximately(rotation, oldSecondaryLightDirection) || needUpdateAnyway) {
        const Vector3 d = Forward(rotation);
        // In this configuration the position global carries a direction with w 0; the point light
        // below stores a position and 1 / range in it.
        Shader::SetGlobalVector(OvixPropertyHashID::GSecondaryLightPos, {d.x, d.y, d.z, 0});
        oldSecondaryLightDirection = rotation;
      }
      break;
    }
    case LightsConfig::PrimaryDirSpecSecondaryPointSpec: {
      if (secondaryLightFreeMove) {
        // Tracks the freely moved light, so that following starts from its present place if free
        // movement is switched off.
        secondaryLightCurrentPosition = light->GetTransform().Position();
      } else if (const auto centre = BattleTeamCenterPosition ? BattleTeamCenterPosition() : std::nullopt) {
        const Vector3 target = *centre + Vector3{0, secondaryLightHeight, 0};
        // Covers a share of the remaining distance each frame, so the light slows as it nears the
        // target. With a frame time of 0.02 s and speed 2 the share is 0.04: a light 3.5 below its
        // target rises by 0.14.
        secondaryLightCurrentPosition = Vector3::Lerp(secondaryLightCurrentPosition, target,
                                                      zarn::engine::Time::DeltaTime() * secondaryLightFollowSpeed);
        light->GetTransform().SetPosition(secondaryLightCurrentPosition);
      }
      // Read back from the transform, so the comparison works the same for a followed, a free and
      // a resting light.
      const Vector3 position = light->GetTransform().Position();
      if (!Vector3::Approximately(position, oldSecondaryLightPosition) || light->range != oldSecondaryLightRange ||
          needUpdateAnyway) {
        // A range of 10 puts 0.1 into w. Because the caches are updated afterwards, a resting
        // light with range 0 does not repeat the warning each frame.
        Shader::SetGlobalVector(OvixPropertyHashID::GSecondaryLightPos,
                                {position.x, position.y, position.z, Reciprocal(light->range, "the secondary point light's range")});
        oldSecondaryLightPosition = position;
        oldSecondaryLightRange = light->range;
      }
      colourStep();
      break;
    }
    // Writes nothing, so the secondary light's globals keep their last values.
    case LightsConfig::PrimaryDirSpec:
      break;
  }
}

void SceneRenderParams::UpdateCubemaps() {
  // With no cubemap set, the three globals keep what they held. Otherwise one cubemap serves
  // dynamic and static objects alike.
  if (!dynamicObjectIndirectLightSpecularCubemap) return;
  for (int id : {Globals::DynamicObjectCubemap, Globals::DynamicObjectIndirectSpecularCubemap,
                 Globals::StaticObjectIndirectSpecularCubemap}) {
    Shader::SetGlobalTexture(id, dynamicObjectIndirectLightSpecularCubemap);
  }
}

void SceneRenderParams::SetLightmapType() {
  // The keyword is global, so it must be switched off explicitly; otherwise a scene without
  // combined lightmaps would inherit it from an earlier one.
  useCombinedLightmap ? Shader::EnableKeyword(kCombinedLightmaps) : Shader::DisableKeyword(kCombinedLightmaps);
}

void SceneRenderParams::SetSkyboxMaterial() {
  // The pipeline draws the engine's sky.
  if (!skyboxMaterial) return;
  // Without a pipeline the sky is skipped and is not tried again until the next status update.
  if (PellumarL6RenderMasterControl* pipeline = PellumarRenderMasterControlAgent::Pipeline()) {
    pipeline->SetSkyboxMaterial(skyboxMaterial);
  }
}

void SceneRenderParams::SetGIParameters() {
  // The lightmap intensity is doubled on its way to x, so the default of 1 arrives as 2; z and w
  // carry the diffuse and specular intensities unchanged.
  Shader::SetGlobalVector(OvixPropertyHashID::GMainGIParams,
                          {lightMapIntensity * 2.0f, 0, dynamicObjectIndirectLightDiffuseIntensity,
                           dynamicObjectIndirectLightSpecularIntensity});
  const zarn::engine::SceneObject* reference = currentMainTerrainFieldHeightReferenceTransform.Get();
  // Overwrites a height given through SetCurrentMainTerrainFieldHeight. The reference's height is
  // sampled at this moment; if the object moves later, the shaders see it after the next call.
  currentMainTerrainFieldHeight = reference ? reference->GetTransform().Position().y : reflectionPlainHeight;
  // The default fog range, 0 minus -20, gives 1 / 20 = 0.05 in w. It is written whether or not
  // enableHeightBasedFog is set.
  Shader::SetGlobalVector(Globals::ExtraGIParams,
                          {0, 0, currentMainTerrainFieldHeight,
                           Reciprocal(heightBasedFogEnd - heightBasedFogStart, "the height fog's range (end minus start)")});
}

// Stores the reference without touching the shaders; the next SetGIParameters applies it. Null
// drops the reference, and the height then comes from reflectionPlainHeight.
void SceneRenderParams::SetCurrentMainTerrainFieldHeightReferenceTransform(zarn::engine::Transform* trans) {
  currentMainTerrainFieldHeightReferenceTransform = trans ? &trans->Object() : nullptr;
}

}  // namespace ZarnRender
