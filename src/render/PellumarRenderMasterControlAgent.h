#pragma once
// The render facade: the one entry through which the rest of the client and
// the scripts steer the render pipeline. A component on the main camera's
// object, next to the pipeline. When activated it registers the pipeline of
// its own object (unless a live one is registered already); every forwarding
// operation below calls the pipeline operation of the same name on that
// registered pipeline, and does nothing (ids -1, empty results) while none is
// registered. Its own logic is the connection of one scene's render
// parameters at a time (SceneRenderParams): connecting another object
// deactivates the one connected before. Main thread only.
#include "render/RenderEnums.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector4.h"
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace zarn::engine {
class Light;
class Material;
class Renderer;
class Shader;
class Texture;
class Transform;
}  // namespace zarn::engine

namespace ZarnRender {

class PellumarL6RenderMasterControl;
class SceneRenderParams;

class PellumarRenderMasterControlAgent : public zarn::engine::Component {
public:
  using Color = zarn::engine::Color;
  using Light = zarn::engine::Light;
  using Renderer = zarn::engine::Renderer;
  using Transform = zarn::engine::Transform;

  // Set in the scene and kept for the scripts; not read by the client.
  zarn::engine::Handle<zarn::engine::SceneObject> defaultSRPO;
  bool alwaysConnectWithScene = false;

  // The connected parameters: both empty or both set, on the same object.
  static inline zarn::engine::Handle<zarn::engine::SceneObject> currentlyConnectedSceneRenderParamsObject;
  static inline zarn::engine::Handle<SceneRenderParams> currentlyConnectedSceneRenderParams;
  // The registered pipeline.
  static inline zarn::engine::Handle<PellumarL6RenderMasterControl> qxRuntimeRenderMaster;

  // Told the name of every operation that reaches the pipeline, in order, and
  // "DoStatusUpdatingJob" where a connection runs the parameters' status
  // update (developer traces and tests); empty by default.
  static inline std::function<void(std::string_view)> OperationTrace;

  // ---- Scene connection
  // The active object tagged "SceneRenderingController": connects it (unless
  // it is the connected one) and pushes its scene settings; nothing without
  // one or without parameters on it.
  void ConnectWithScene();
  // Connects the object (unless it is the connected one) and pushes every
  // parameter, then runs the parameters' status update.
  void ConnectWithSceneRenderParams(zarn::engine::SceneObject* srpObj, bool enableSceneContentRendering);
  // Deactivates the connected object and clears the connection; the
  // parameters' own deactivation calls back in, which only clears.
  void DisconnectWithCurrentSceneRenderParams();

  // ---- Forwarded to the pipeline
  void SetLightsConfig(LightsConfig lc);
  void SetLights(Light* primary, Light* secondary);
  void ToggleBloomEffect(bool sw);
  void ToggleBloomExtraPass(bool sw);
  void SetBloomThreshold(float t);
  void SetBloomIntensity(float i);
  void SetFinalLerpColor(const Color& c);
  static void SetPlanarShadowParameters(float bias, float intensity, float scaler, float blurSize);
  static void SetPlanarShadowMode(PlanarShadowMode m);
  void SetMainCameraClearFlag(zarn::engine::CameraClearFlags flag);
  void SetMainCameraClearColor(const Color& c);
  void SetMainCameraClipPlane(float n, float f);
  void SetMainCameraFOV(float fov);
  void SetExposure(float lighting, float final);
  void SetSkyboxMaterial(std::shared_ptr<zarn::engine::Material> m);
  void ToggleToneMappingInFinalCompose(bool sw);
  // Only the white point and the mid-grey in and out take effect.
  void SetupToneMappingParameters(float white, float midIn, float midOut, float contrast, float shoulder);
  void SetupSceneGeneralParameters(bool needDepthMap, bool enableFogOverride, bool enableFog, const Color& fogColor,
                                   float fogStart, float fogEnd);
  void SetGraphicsQuality(OvixGraphicsQualityTiers t);
  void ToggleSceneContentRendering(bool sw);
  void ToggleSimpleTerrainShadingMode(bool sw);
  void SetCameraSpaceLightProperties(const Color& OSDDirColor, const Color& OSDPointColor, const Color& UIDirColor,
                                     const Color& UIPointColor);
  void ChangeCameraSpaceLightSetup(CameraSpaceLightingSetupFlags flag);
  void SetOSDDynamicGIParameters(const zarn::engine::Vector4& p);
  void SetUIDynamicGIParameters(const zarn::engine::Vector4& p);
  void SetOSDAndUIAmbientColor(const Color& c);
  void SetLensDirtTexture(std::shared_ptr<zarn::engine::Texture> tex);
  void SetLensDirtIntensity(float i);
  void TogglePlanarReflection(bool skybox, bool dynamicObj, bool staticObj, bool particleFX, float blur,
                              float reflectionPlainHeight, float clipOffset);
  void SetSSRPlainHeightLocator(Transform* locator);
  void ToggleOSDLayer(bool sw);
  void BlurMainCamera(bool sw);
  void ToggleCustomShadowMap(bool sw);
  void ShakeCamera(float range, float duration);
  void SetupViewport(const zarn::engine::Rect& rect);
  // Also makes the locator the connected parameters' ground reference;
  // needClip changes nothing.
  static int AddPlanarShadowCaster(Renderer* renderer, Transform* heightLocatorTransform, bool needClip, float radius,
                                   float height);
  static void DeletePlanarShadowCaster(int planarShadowCasterID);
  // Also clears the connected parameters' ground reference.
  static void DeleteAllPlanarShadowCasters();
  static int AddSoftSilhouetteRenderer(Renderer* renderer);
  static void SetSoftSilhouetteRendererColor(int softSilhouetteID, const Color& c);
  static void DeleteSoftSilhouetteRenderer(int softSilhouetteID);
  static void DeleteAllSoftSilhouetteRenderers();
  static int AddOccludeeRenderer(Renderer* renderer, const Color& c);
  static void DeleteOccludeeRenderer(int occludeeRendererID);
  static void DeleteAllOccludeeRenderers();
  void EnableSTArea(int areaID, float x, float y, float w, float h);
  void EnableSTArea(int areaID, Renderer* renderer);
  void DisableSTArea(int areaID);
  void DisableAllSTAreas();
  [[nodiscard]] std::shared_ptr<zarn::engine::Shader> GetSTShader(int areaID,
                                                                  const std::shared_ptr<zarn::engine::Shader>& shader);
  // The feature-information document (the caller stores it under "gfxFeatureInfo").
  zarn::io::Json ApplyDeviceSpecificGraphicsConfig(std::span<const int> overrideSettings);
  void ToggleGraphicsPipelineSafeMode(bool sw);
  // Forwarded; the pipeline does nothing with them.
  void ToggleAux1Layer(bool sw);
  void ToggleAux2Layer(bool sw);
  void SetAux1LayerMaskEffect(Aux1LayerMaskEffect alme);
  void SetAux1LayerMaskEffectColor(const Color& c);
  void SetARCamera(zarn::engine::Camera* arc, bool sw);
  void ToggleARCamera(bool sw);

  // ---- Not reaching the pipeline's state
  // Handed to the connected parameters; nothing while none are connected.
  static void SetCurrentMainTerrainFieldHeight(float height);
  static void SetCurrentMainTerrainFieldHeightReferenceTransform(Transform* trans);
  // The tier the pipeline stored as recommended for the device (TierBest
  // without a pipeline).
  [[nodiscard]] OvixGraphicsQualityTiers GraphicsQualitySettingRecommend() const;
  [[nodiscard]] bool IsDeviceSpecificGraphicsConfigOverridesEnabled() const noexcept { return true; }
  void LoadGraphicsConfigOverrides() {}

  // The registered pipeline, or null.
  [[nodiscard]] static PellumarL6RenderMasterControl* Pipeline() noexcept;
  // The facade on the object tagged "MainCamera", or null.
  [[nodiscard]] static PellumarRenderMasterControlAgent* OnMainCamera();
  // Forgets the connection and the registered pipeline (tests, a new engine).
  static void Reset();

protected:
  void OnActivated() override;

private:
  // The pipeline, after telling the trace the operation's name.
  static PellumarL6RenderMasterControl* Forward(std::string_view operation);
  // Stores the pair unless the object is the connected one; false without parameters.
  bool Connect(zarn::engine::SceneObject* object);

  static inline bool disconnecting_ = false;
};

}  // namespace ZarnRender
