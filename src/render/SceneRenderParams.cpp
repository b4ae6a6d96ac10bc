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
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

Vector3 Forward(const Quaternion& rotation) { return rotation * Vector3{0, 0, -1}; }

// 1 / length, or 0 with a warning for a length of 0 (which the scene's data
// should never give).
float Reciprocal(float length, const char* what) {
  if (length == 0.0f) {
    zarn::engine::Log::Warning("scene render parameters: {} is 0; its shader value is set to 0", what);
    return 0.0f;
  }
  return 1.0f / length;
}

}  // namespace

void SceneRenderParams::OnActivated() {
  TriggerRenderMasterControllerReConnect(isFirstOnEnable);
  isFirstOnEnable = false;
  Light* secondary = secondaryLight.Get();
  if (secondary && !secondaryLightFreeMove && lightsConfig1 == LightsConfig::PrimaryDirSpecSecondaryPointSpec &&
      BattleTeamCenterPosition) {
    if (const auto centre = BattleTeamCenterPosition()) {
      secondaryLightCurrentPosition = *centre;
      secondary->GetTransform().SetPosition(secondaryLightCurrentPosition);
    }
  }
  for (Light* light : {primaryLight.Get(), secondary}) {
    if (light) light->cullingMask = realtimeLightsCullingMask;
  }
}

void SceneRenderParams::OnFrame() {
  UpdatePrimaryLightParameters();
  UpdateSecondaryLightParameters();
  needUpdateAnyway = false;
}

void SceneRenderParams::OnDeactivated() {
  if (zarn::engine::SceneObject* camera = zarn::engine::SceneObject::FindWithTag("MainCamera")) {
    if (auto* agent = camera->GetComponent<PellumarRenderMasterControlAgent>()) agent->DisconnectWithCurrentSceneRenderParams();
  }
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

void SceneRenderParams::DoStatusUpdatingJob() {
  UpdateCubemaps();
  SetLightmapType();
  SetSkyboxMaterial();
  SetGIParameters();
  UpdatePrimaryLightParameters();
  UpdateSecondaryLightParameters();
}

void SceneRenderParams::WriteLightColour(const Light& light, float adjustment, int dynamicGlobal, int staticGlobal) const {
  Color c = light.color;
  const PellumarL6RenderMasterControl* pipeline = PellumarRenderMasterControlAgent::Pipeline();
  if (pipeline && pipeline->RenderingInLinearColorSpace()) {
    c.r *= c.r;
    c.g *= c.g;
    c.b *= c.b;
  }
  const float i = light.intensity;
  Shader::SetGlobalVector(dynamicGlobal, {i * adjustment * c.r, i * adjustment * c.g, i * adjustment * c.b, 0});
  Shader::SetGlobalVector(staticGlobal, {i * c.r, i * c.g, i * c.b, 0});
}

void SceneRenderParams::UpdatePrimaryLightParameters() {
  const Light* light = primaryLight.Get();
  if (!light) return;
  if (light->intensity != primaryLightIntensity || !Same(light->color, primaryLightColor) || needUpdateAnyway) {
    WriteLightColour(*light, dynamicObjectPrimaryLightIntensityAdjustment, OvixPropertyHashID::GPrimaryLightColorForDynamicObj,
                     Globals::PrimaryLightColorForStaticObj);
    primaryLightIntensity = light->intensity;
    primaryLightColor = light->color;
  }
  const Quaternion rotation = light->GetTransform().Rotation();
  if (!Quaternion::Approximately(rotation, oldPrimaryLightDirection) || needUpdateAnyway) {
    const Vector3 d = Forward(rotation);
    Shader::SetGlobalVector(OvixPropertyHashID::GPrimaryLightDirection, {d.x, d.y, d.z, 0});
    oldPrimaryLightDirection = rotation;
  }
}

void SceneRenderParams::UpdateSecondaryLightParameters() {
  Light* light = secondaryLight.Get();
  if (!light) return;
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
        Shader::SetGlobalVector(OvixPropertyHashID::GSecondaryLightPos, {d.x, d.y, d.z, 0});
        oldSecondaryLightDirection = rotation;
      }
      break;
    }
    case LightsConfig::PrimaryDirSpecSecondaryPointSpec: {
      if (secondaryLightFreeMove) {
        secondaryLightCurrentPosition = light->GetTransform().Position();
      } else if (const auto centre = BattleTeamCenterPosition ? BattleTeamCenterPosition() : std::nullopt) {
        const Vector3 target = *centre + Vector3{0, secondaryLightHeight, 0};
        secondaryLightCurrentPosition = Vector3::Lerp(secondaryLightCurrentPosition, target,
                                                      zarn::engine::Time::DeltaTime() * secondaryLightFollowSpeed);
        light->GetTransform().SetPosition(secondaryLightCurrentPosition);
      }
      const Vector3 position = light->GetTransform().Position();
      if (!Vector3::Approximately(position, oldSecondaryLightPosition) || light->range != oldSecondaryLightRange ||
          needUpdateAnyway) {
        Shader::SetGlobalVector(OvixPropertyHashID::GSecondaryLightPos,
                                {position.x, position.y, position.z, Reciprocal(light->range, "the secondary point light's range")});
        oldSecondaryLightPosition = position;
        oldSecondaryLightRange = light->range;
      }
      colourStep();
      break;
    }
    case LightsConfig::PrimaryDirSpec:
      break;
  }
}

void SceneRenderParams::UpdateCubemaps() {
  if (!dynamicObjectIndirectLightSpecularCubemap) return;
  for (int id : {Globals::DynamicObjectCubemap, Globals::DynamicObjectIndirectSpecularCubemap,
                 Globals::StaticObjectIndirectSpecularCubemap}) {
    Shader::SetGlobalTexture(id, dynamicObjectIndirectLightSpecularCubemap);
  }
}

void SceneRenderParams::SetLightmapType() {
  useCombinedLightmap ? Shader::EnableKeyword(kCombinedLightmaps) : Shader::DisableKeyword(kCombinedLightmaps);
}

void SceneRenderParams::SetSkyboxMaterial() {
  // The pipeline draws the engine's sky.
  if (!skyboxMaterial) return;
  if (PellumarL6RenderMasterControl* pipeline = PellumarRenderMasterControlAgent::Pipeline()) {
    pipeline->SetSkyboxMaterial(skyboxMaterial);
  }
}

void SceneRenderParams::SetGIParameters() {
  Shader::SetGlobalVector(OvixPropertyHashID::GMainGIParams,
                          {lightMapIntensity * 2.0f, 0, dynamicObjectIndirectLightDiffuseIntensity,
                           dynamicObjectIndirectLightSpecularIntensity});
  const zarn::engine::SceneObject* reference = currentMainTerrainFieldHeightReferenceTransform.Get();
  currentMainTerrainFieldHeight = reference ? reference->GetTransform().Position().y : reflectionPlainHeight;
  Shader::SetGlobalVector(Globals::ExtraGIParams,
                          {0, 0, currentMainTerrainFieldHeight,
                           Reciprocal(heightBasedFogEnd - heightBasedFogStart, "the height fog's range (end minus start)")});
}

void SceneRenderParams::SetCurrentMainTerrainFieldHeightReferenceTransform(zarn::engine::Transform* trans) {
  currentMainTerrainFieldHeightReferenceTransform = trans ? &trans->Object() : nullptr;
}

}  // namespace ZarnRender
