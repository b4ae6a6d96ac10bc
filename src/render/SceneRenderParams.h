#pragma once
// A scene's lighting and post-processing set-up, as data its author set: when
// the object becomes active it connects itself to the render facade on the
// main camera (which pushes the values into the pipeline), places the
// secondary light and gives both lights their culling mask; every frame it
// keeps the shader-global light vectors in step with the scene's two lights,
// writing a global only when its light changed (or after a re-activation).
// Deactivating it disconnects it from the facade. Main thread only.
#include "render/RenderEnums.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zarn::engine {
class Light;
class Material;
class Texture;
class Transform;
}  // namespace zarn::engine

namespace ZarnRender {

class SceneRenderParams : public zarn::engine::Component {
public:
  using Color = zarn::engine::Color;

  // Where the battle team stands, while a battle coordinator exists (nullopt
  // otherwise); the start-up library connects it to the battle flow.
  static inline std::function<std::optional<zarn::engine::Vector3>()> BattleTeamCenterPosition;

  // Main camera.
  zarn::engine::CameraClearFlags mainCameraClearFlag = zarn::engine::CameraClearFlags::SolidColor;
  Color mainCameraClearColor{0, 0, 0, 1};
  float mainCameraNearClip = 2.0f;
  float mainCameraFarClip = 100.0f;
  float mainCameraFOV = 50.0f;
  // Height fog (its range enters "_GExtraGIParams").
  bool enableHeightBasedFog = false;
  float heightBasedFogEnd = 0.0f;
  float heightBasedFogStart = -20.0f;
  // The two real-time lights.
  LightsConfig lightsConfig1 = LightsConfig::PrimaryDirSpec;
  zarn::engine::Handle<zarn::engine::Light> primaryLight;
  Color primaryLightColor = Color::White();  // cache
  float primaryLightIntensity = 1.0f;        // cache
  float primaryLightShadowIntensity = 1.5f;
  float primaryLightShadowFadeLengthScaler = 1.0f;
  float primaryLightShadowBlurSize = 4.0f;
  float primaryLightShadowBias = 0.01f;
  bool enableShadowMap = false;
  PlanarShadowMode planarShadowMode = PlanarShadowMode::Auto;
  zarn::engine::Handle<zarn::engine::Light> secondaryLight;
  Color secondaryLightColor = Color::White();  // cache
  float secondaryLightIntensity = 1.0f;        // cache
  bool secondaryLightFreeMove = false;
  zarn::engine::Vector3 secondaryLightCurrentPosition{};
  float secondaryLightFollowSpeed = 2.0f;
  float secondaryLightHeight = 3.5f;
  float secondaryLightIntensityTransition = 1.0f;
  // The on-screen-display and UI-camera light rigs.
  Color OSDPrimaryLightColor1{255 / 255.0f, 244 / 255.0f, 214 / 255.0f, 1};
  Color OSDSecondaryLightColor1{105 / 255.0f, 153 / 255.0f, 1, 1};
  float OSDDynamicObjectPrimaryLightIntensityAdjustment1 = 1.0f;
  float OSDDynamicObjectSecondaryLightIntensityAdjustment1 = 3.0f;
  float OSDDynamicObjectIndirectLightDiffuseIntensity1 = 0.5f;
  float OSDDynamicObjectIndirectLightSpecularIntensity1 = 4.0f;
  Color UIPrimaryLightColor1{255 / 255.0f, 244 / 255.0f, 214 / 255.0f, 1};
  Color UISecondaryLightColor1{105 / 255.0f, 153 / 255.0f, 1, 1};
  float UIDynamicObjectPrimaryLightIntensityAdjustment1 = 1.0f;
  float UIDynamicObjectSecondaryLightIntensityAdjustment1 = 3.0f;
  float UIDynamicObjectIndirectLightDiffuseIntensity1 = 0.5f;
  float UIDynamicObjectIndirectLightSpecularIntensity1 = 4.0f;
  Color OSDUIAmbientColor{0.3f, 0.3f, 0.3f, 1};
  // Dynamic objects and global illumination.
  float dynamicObjectPrimaryLightIntensityAdjustment = 1.0f;
  float dynamicObjectSecondaryLightIntensityAdjustment = 1.0f;
  float dynamicObjectIndirectLightDiffuseIntensity = 0.5f;
  float dynamicObjectIndirectLightSpecularIntensity = 4.0f;
  std::shared_ptr<zarn::engine::Texture> dynamicObjectIndirectLightSpecularCubemap;
  bool useCombinedLightmap = false;
  float lightMapIntensity = 1.0f;
  std::shared_ptr<zarn::engine::Material> skyboxMaterial;
  std::shared_ptr<zarn::engine::Texture> skyboxMaterialCubemap;
  // Quality, terrain, reflection.
  bool graphicsQualityOverride = true;
  OvixGraphicsQualityTiers graphicsQuality = OvixGraphicsQualityTiers::Tier0;
  bool simpleTerrainShading = false;
  bool reflectSkybox = false;
  bool reflectStatic = false;
  bool reflectDynamic = false;
  bool reflectParticleFX = false;
  float reflectionBlur = 4.0f;
  float reflectionPlainHeight = 0.0f;
  float reflectionPlainClipOffset = 0.0f;
  bool needDepthMap = false;
  // Post effects.
  bool enableBloom = false;
  float bloomThreshold = 4.0f;
  float bloomIntensity = 0.5f;
  bool enableBloomExtraPass = false;
  std::shared_ptr<zarn::engine::Texture> lensDirtTexture;
  float lensDirtIntensity = 10.0f;
  float lightingExposure = 1.0f;
  float finalExposure = 1.0f;
  OvixGraphicsQualityTiers graphicsQualityTier = OvixGraphicsQualityTiers::Tier0;
  bool enableFinalToneMapping = true;
  bool tmlockMidInOut = true;
  float tmMidIn = 0.18f;
  float tmMidOut = 0.18f;
  float tmHDRMax = 4.0f;
  // Fog.
  bool enableFogOverride = false;
  bool enableFog = false;
  Color fogColor{0, 0, 0, 1};
  float fogStart = 1.0f;
  float fogEnd = 100.0f;
  // The ground height the shaders use.
  float currentMainTerrainFieldHeight = -99999.0f;
  // When set, the height of this object's transform is the ground height.
  zarn::engine::Handle<zarn::engine::SceneObject> currentMainTerrainFieldHeightReferenceTransform;
  // Cleared by the first activation of any parameters object of the process.
  static inline bool isFirstOnEnable = true;
  zarn::engine::Quaternion oldPrimaryLightDirection = zarn::engine::Quaternion::Identity();
  zarn::engine::Quaternion oldSecondaryLightDirection = zarn::engine::Quaternion::Identity();
  float oldSecondaryLightRange = 0.0f;
  zarn::engine::Vector3 oldSecondaryLightPosition{};
  bool needUpdateAnyway = true;
  // Layers 0, 1, 11, 12, 13, 17, 18, 19 and 20.
  int realtimeLightsCullingMask = 1980419;

  // Connects through the facade on the object tagged "MainCamera" (when there
  // is one), then runs the status update in every case.
  void TriggerRenderMasterControllerReConnect(bool enableSceneContentRendering);
  // Cubemaps, lightmap keyword, sky, GI vectors, then both lights' vectors.
  void DoStatusUpdatingJob();
  void UpdatePrimaryLightParameters();
  void UpdateSecondaryLightParameters();
  void UpdateCubemaps();
  void SetLightmapType();
  void SetSkyboxMaterial();
  void SetGIParameters();
  void SetCurrentMainTerrainFieldHeight(float height) { currentMainTerrainFieldHeight = height; }
  void SetCurrentMainTerrainFieldHeightReferenceTransform(zarn::engine::Transform* trans);
  void ApplyBeforeBakingSettings() {}
  void ApplyAfterBakingSettings() {}

  // The scene author's values, under the fields' own names; the lights and
  // the ground reference as paths from this object ("primary_light", or
  // "/root/child"). Textures, cubemaps and the sky material stay unset.
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnFrame() override;
  void OnDeactivated() override;

private:
  // The light's colour (squared when the pipeline renders in linear space)
  // scaled by the intensity, and by the adjustment for dynamic objects.
  void WriteLightColour(const zarn::engine::Light& light, float adjustment, int dynamicGlobal, int staticGlobal) const;

  std::string primaryLightPath_;
  std::string secondaryLightPath_;
  std::string groundReferencePath_;
};

}  // namespace ZarnRender
