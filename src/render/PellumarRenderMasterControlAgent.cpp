/*
 * Passes calls from game code on to the render pipeline component and connects the pipeline with
 * the render parameters of the current scene. Most operations go through one helper, which reports
 * the operation's name to an optional trace and then looks up the pipeline; without a pipeline the
 * call has no effect or returns a fallback value. Connecting first drops the previous scene's
 * parameters, which deactivates their object, and then pushes the new values through these same
 * operations, so they appear in the trace too. At most one scene is connected at a time, and its
 * object and parameters are stored and cleared together.
 */
#include "render/PellumarRenderMasterControlAgent.h"

#include "render/PellumarL6RenderMasterControl.h"
#include "render/SceneRenderParams.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

namespace ZarnRender {

ZARN_COMPONENT(PellumarRenderMasterControlAgent);

using Agent = PellumarRenderMasterControlAgent;
using zarn::engine::SceneObject;

// Each forwarding operation: the pipeline's operation of the same name.
#define ZARN_FORWARD(name, ...)                        \
  if (auto* pipeline = Forward(#name)) pipeline->__VA_ARGS__

// The pipeline is searched for on the agent's own object, and not at all if a reference is already
// set, so one assigned beforehand is kept.
void Agent::OnActivated() {
  if (!qxRuntimeRenderMaster) qxRuntimeRenderMaster = GetComponent<PellumarL6RenderMasterControl>();
}

// Null until a pipeline has been found, and again after Reset; callers have to check the result.
PellumarL6RenderMasterControl* Agent::Pipeline() noexcept { return qxRuntimeRenderMaster.Get(); }

PellumarL6RenderMasterControl* Agent::Forward(std::string_view operation) {
  // The trace comes before the lookup, so an operation is recorded even when there is no pipeline
  // to carry it out.
  if (OperationTrace) OperationTrace(operation);
  return Pipeline();
}

// Null both when no object carries the tag and when the tagged object has no agent.
Agent* Agent::OnMainCamera() {
  SceneObject* camera = SceneObject::FindWithTag("MainCamera");
  return camera ? camera->GetComponent<Agent>() : nullptr;
}

// Forgets the connection without deactivating the scene's object, unlike
// DisconnectWithCurrentSceneRenderParams. The pipeline reference is dropped as well, so forwarded
// calls do nothing until it is set again.
void Agent::Reset() {
  currentlyConnectedSceneRenderParamsObject.Reset();
  currentlyConnectedSceneRenderParams.Reset();
  qxRuntimeRenderMaster.Reset();
  disconnecting_ = false;
}

// Makes the object's parameters the current ones. It returns false for a null object or one
// without parameters, and in both cases the existing connection is left alone.
bool Agent::Connect(SceneObject* object) {
  if (!object) return false;
  auto* params = object->GetComponent<SceneRenderParams>();
  if (!params) return false;
  // An object that is already connected is not disconnected, as that would deactivate the very
  // scene being connected. The result is still true, so the callers apply its values once more.
  if (object != currentlyConnectedSceneRenderParamsObject.Get()) {
    // Has to run before the two assignments, because it clears the same fields at its end.
    DisconnectWithCurrentSceneRenderParams();
    currentlyConnectedSceneRenderParamsObject = object;
    currentlyConnectedSceneRenderParams = params;
  }
  return true;
}

void Agent::ConnectWithScene() {
  // The tag lookup may find nothing; Connect takes the null and the method ends without changing a
  // setting.
  if (!Connect(SceneObject::FindWithTag("SceneRenderingController"))) return;
  // This path applies a smaller set than ConnectWithSceneRenderParams: quality tier, camera-space
  // lights, lens dirt, planar reflection and shadow mode, among others, keep their present values.
  const SceneRenderParams& p = *currentlyConnectedSceneRenderParams;
  SetLightsConfig(p.lightsConfig1);
  SetLights(p.primaryLight.Get(), p.secondaryLight.Get());
  ToggleBloomEffect(p.enableBloom);
  ToggleBloomExtraPass(p.enableBloomExtraPass);
  SetBloomThreshold(p.bloomThreshold);
  SetBloomIntensity(p.bloomIntensity);
  SetPlanarShadowParameters(p.primaryLightShadowBias, p.primaryLightShadowIntensity, p.primaryLightShadowFadeLengthScaler,
                            p.primaryLightShadowBlurSize);
  SetMainCameraClearFlag(p.mainCameraClearFlag);
  SetMainCameraClearColor(p.mainCameraClearColor);
  SetMainCameraClipPlane(p.mainCameraNearClip, p.mainCameraFarClip);
  SetMainCameraFOV(p.mainCameraFOV);
  SetExposure(p.lightingExposure, p.finalExposure);
  SetSkyboxMaterial(p.skyboxMaterial);
  ToggleToneMappingInFinalCompose(p.enableFinalToneMapping);
  // The scene has no values for contrast and shoulder, so both are passed as 1; the pipeline's
  // method ignores them.
  SetupToneMappingParameters(p.tmHDRMax, p.tmMidIn, p.tmMidOut, 1.0f, 1.0f);
  SetupSceneGeneralParameters(p.needDepthMap, p.enableFogOverride, p.enableFog, p.fogColor, p.fogStart, p.fogEnd);
}

void Agent::ConnectWithSceneRenderParams(SceneObject* srpObj, bool enableSceneContentRendering) {
  if (!Connect(srpObj)) return;
  // Not const here, because the parameters' own update job is run further down.
  SceneRenderParams& p = *currentlyConnectedSceneRenderParams;
  // Without the override the tier in force is kept, so a scene that sets none inherits the one
  // from before.
  if (p.graphicsQualityOverride) SetGraphicsQuality(p.graphicsQuality);
  // This switch comes from the caller, not from the scene's parameters.
  ToggleSceneContentRendering(enableSceneContentRendering);
  SetMainCameraClearFlag(p.mainCameraClearFlag);
  SetMainCameraClearColor(p.mainCameraClearColor);
  SetMainCameraClipPlane(p.mainCameraNearClip, p.mainCameraFarClip);
  SetMainCameraFOV(p.mainCameraFOV);
  SetSkyboxMaterial(p.skyboxMaterial);
  ToggleSimpleTerrainShadingMode(p.simpleTerrainShading);
  SetLightsConfig(p.lightsConfig1);
  SetLights(p.primaryLight.Get(), p.secondaryLight.Get());
  SetCameraSpaceLightProperties(p.OSDPrimaryLightColor1, p.OSDSecondaryLightColor1, p.UIPrimaryLightColor1,
                                p.UISecondaryLightColor1);
  // The vector's order is primary light, secondary light, indirect diffuse, indirect specular; the
  // UI vector below uses the same order.
  SetOSDDynamicGIParameters({p.OSDDynamicObjectPrimaryLightIntensityAdjustment1,
                             p.OSDDynamicObjectSecondaryLightIntensityAdjustment1,
                             p.OSDDynamicObjectIndirectLightDiffuseIntensity1, p.OSDDynamicObjectIndirectLightSpecularIntensity1});
  SetUIDynamicGIParameters({p.UIDynamicObjectPrimaryLightIntensityAdjustment1, p.UIDynamicObjectSecondaryLightIntensityAdjustment1,
                            p.UIDynamicObjectIndirectLightDiffuseIntensity1, p.UIDynamicObjectIndirectLightSpecularIntensity1});
  SetOSDAndUIAmbientColor(p.OSDUIAmbientColor);
  ToggleBloomEffect(p.enableBloom);
  ToggleBloomExtraPass(p.enableBloomExtraPass);
  SetBloomThreshold(p.bloomThreshold);
  SetBloomIntensity(p.bloomIntensity);
  SetLensDirtTexture(p.lensDirtTexture);
  SetLensDirtIntensity(p.lensDirtIntensity);
  TogglePlanarReflection(p.reflectSkybox, p.reflectDynamic, p.reflectStatic, p.reflectParticleFX, p.reflectionBlur,
                         p.reflectionPlainHeight, p.reflectionPlainClipOffset);
  SetPlanarShadowParameters(p.primaryLightShadowBias, p.primaryLightShadowIntensity, p.primaryLightShadowFadeLengthScaler,
                            p.primaryLightShadowBlurSize);
  SetPlanarShadowMode(p.planarShadowMode);
  SetExposure(p.lightingExposure, p.finalExposure);
  ToggleToneMappingInFinalCompose(p.enableFinalToneMapping);
  SetupToneMappingParameters(p.tmHDRMax, p.tmMidIn, p.tmMidOut, 1.0f, 1.0f);
  // The job belongs to the parameters, not to the pipeline, so it does not pass through Forward
  // and is reported to the trace by hand.
  if (OperationTrace) OperationTrace("DoStatusUpdatingJob");
  p.DoStatusUpdatingJob();
  // The fields are read after the job has run, so any change it makes to the depth-map or fog
  // values is already included.
  SetupSceneGeneralParameters(p.needDepthMap, p.enableFogOverride, p.enableFog, p.fogColor, p.fogStart, p.fogEnd);
}

void Agent::DisconnectWithCurrentSceneRenderParams() {
  // Local copies of both pointers are taken first, because the nested call clears the fields while
  // this one is still at work.
  SceneObject* object = currentlyConnectedSceneRenderParamsObject.Get();
  const SceneRenderParams* params = currentlyConnectedSceneRenderParams.Get();
  // Deactivating the object runs its parameters' deactivation, which calls
  // back in here while the fields are still set: that inner call only clears,
  // as does a call from parameters already being deactivated (or destroyed)
  // from elsewhere.
  if (object && params && params->IsActiveAndEnabled() && !disconnecting_) {
    // The flag is up just for the length of SetActive. The nested call sees it, skips this block
    // and goes straight to the two resets.
    disconnecting_ = true;
    object->SetActive(false);
    disconnecting_ = false;
  }
  // After a deactivation the nested call may already have cleared both fields, and clearing them
  // again changes nothing. For parameters that were inactive or already gone, this is where the
  // connection ends.
  currentlyConnectedSceneRenderParamsObject.Reset();
  currentlyConnectedSceneRenderParams.Reset();
}

// Here and in the other forwarding operations without a result, a call made while there is no
// pipeline is traced and then dropped. The value is not kept, so a pipeline found later does not
// receive it.
void Agent::SetLightsConfig(LightsConfig lc) { ZARN_FORWARD(SetLightsConfig, SetLightsConfig(lc)); }
void Agent::SetLights(Light* primary, Light* secondary) { ZARN_FORWARD(SetLights, SetLights(primary, secondary)); }
// The trace shows the agent's name for an operation, which can differ from the pipeline's: this
// one is recorded as ToggleBloomEffect and runs ToggleBloom.
void Agent::ToggleBloomEffect(bool sw) { ZARN_FORWARD(ToggleBloomEffect, ToggleBloom(sw)); }
void Agent::ToggleBloomExtraPass(bool sw) { ZARN_FORWARD(ToggleBloomExtraPass, ToggleBloomExtraPass(sw)); }
void Agent::SetBloomThreshold(float t) { ZARN_FORWARD(SetBloomThreshold, SetBloomThreshold(t)); }
void Agent::SetBloomIntensity(float i) { ZARN_FORWARD(SetBloomIntensity, SetBloomIntensity(i)); }
void Agent::SetFinalLerpColor(const Color& c) { ZARN_FORWARD(SetFinalLerpColor, SetFinalLerpColor(c)); }
void Agent::SetPlanarShadowParameters(float bias, float intensity, float scaler, float blurSize) {
  ZARN_FORWARD(SetPlanarShadowParameters, SetPlanarShadowParameters(bias, intensity, scaler, blurSize));
}
void Agent::SetPlanarShadowMode(PlanarShadowMode m) { ZARN_FORWARD(SetPlanarShadowMode, SetPlanarShadowMode(m)); }
void Agent::SetMainCameraClearFlag(zarn::engine::CameraClearFlags flag) {
  ZARN_FORWARD(SetMainCameraClearFlag, SetMainCameraClearFlag(flag));
}
void Agent::SetMainCameraClearColor(const Color& c) { ZARN_FORWARD(SetMainCameraClearColor, SetMainCameraClearColor(c)); }
void Agent::SetMainCameraClipPlane(float n, float f) { ZARN_FORWARD(SetMainCameraClipPlane, SetMainCameraClipPlane(n, f)); }
void Agent::SetMainCameraFOV(float fov) { ZARN_FORWARD(SetMainCameraFOV, SetMainCameraFOV(fov)); }
void Agent::SetExposure(float lighting, float final) { ZARN_FORWARD(SetExposure, SetExposure(lighting, final)); }
void Agent::SetSkyboxMaterial(std::shared_ptr<zarn::engine::Material> m) {
  // The pointer is moved on, so the agent keeps no share in the material; without a pipeline the
  // caller's copy is released on return.
  ZARN_FORWARD(SetSkyboxMaterial, SetSkyboxMaterial(std::move(m)));
}
void Agent::ToggleToneMappingInFinalCompose(bool sw) {
  ZARN_FORWARD(ToggleToneMappingInFinalCompose, ToggleToneMappingInFinalCompose(sw));
}
void Agent::SetupToneMappingParameters(float white, float midIn, float midOut, float contrast, float shoulder) {
  ZARN_FORWARD(SetupToneMappingParameters, SetupToneMappingParameters(white, midIn, midOut, contrast, shoulder));
}
void Agent::SetupSceneGeneralParameters(bool needDepthMap, bool enableFogOverride, bool enableFog, const Color& fogColor,
                                        float fogStart, float fogEnd) {
  ZARN_FORWARD(SetupSceneGeneralParameters,
               SetupSceneGeneralParameters(needDepthMap, enableFogOverride, enableFog, fogColor, fogStart, fogEnd));
}
// Recorded under the agent's name, while the pipeline's method is ApplyGraphicsQualityTier.
void Agent::SetGraphicsQuality(OvixGraphicsQualityTiers t) { ZARN_FORWARD(SetGraphicsQuality, ApplyGraphicsQualityTier(t)); }
void Agent::ToggleSceneContentRendering(bool sw) {
  ZARN_FORWARD(ToggleSceneContentRendering, ToggleSceneContentRendering(sw));
}
void Agent::ToggleSimpleTerrainShadingMode(bool sw) {
  ZARN_FORWARD(ToggleSimpleTerrainShadingMode, ToggleSimpleTerrainShadingMode(sw));
}
void Agent::SetCameraSpaceLightProperties(const Color& OSDDirColor, const Color& OSDPointColor, const Color& UIDirColor,
                                          const Color& UIPointColor) {
  ZARN_FORWARD(SetCameraSpaceLightProperties,
               SetCameraSpaceLightProperties(OSDDirColor, OSDPointColor, UIDirColor, UIPointColor));
}
void Agent::ChangeCameraSpaceLightSetup(CameraSpaceLightingSetupFlags flag) {
  ZARN_FORWARD(ChangeCameraSpaceLightSetup, ChangeCameraSpaceLightSetup(flag));
}
void Agent::SetOSDDynamicGIParameters(const zarn::engine::Vector4& p) {
  ZARN_FORWARD(SetOSDDynamicGIParameters, SetOSDDynamicGIParameters(p));
}
void Agent::SetUIDynamicGIParameters(const zarn::engine::Vector4& p) {
  ZARN_FORWARD(SetUIDynamicGIParameters, SetUIDynamicGIParameters(p));
}
void Agent::SetOSDAndUIAmbientColor(const Color& c) { ZARN_FORWARD(SetOSDAndUIAmbientColor, SetOSDAndUIAmbientColor(c)); }
void Agent::SetLensDirtTexture(std::shared_ptr<zarn::engine::Texture> tex) {
  ZARN_FORWARD(SetLensDirtTexture, SetLensDirtTexture(std::move(tex)));
}
void Agent::SetLensDirtIntensity(float i) { ZARN_FORWARD(SetLensDirtIntensity, SetLensDirtIntensity(i)); }
void Agent::TogglePlanarReflection(bool skybox, bool dynamicObj, bool staticObj, bool particleFX, float blur,
                                   float reflectionPlainHeight, float clipOffset) {
  ZARN_FORWARD(TogglePlanarReflection,
               TogglePlanarReflection(skybox, dynamicObj, staticObj, particleFX, blur, reflectionPlainHeight, clipOffset));
}
void Agent::SetSSRPlainHeightLocator(Transform* locator) {
  // The locator goes to the planar reflection stage, which takes its plane height from it.
  ZARN_FORWARD(SetSSRPlainHeightLocator, SetReflectionPlainHeightLocator(locator));
}
void Agent::ToggleOSDLayer(bool sw) { ZARN_FORWARD(ToggleOSDLayer, ToggleOSDLayer(sw)); }
void Agent::BlurMainCamera(bool sw) { ZARN_FORWARD(BlurMainCamera, BlurMainCamera(sw)); }
void Agent::ToggleCustomShadowMap(bool sw) { ZARN_FORWARD(ToggleCustomShadowMap, ToggleCustomShadowMap(sw)); }
void Agent::ShakeCamera(float range, float duration) { ZARN_FORWARD(ShakeCamera, ShakeCamera(range, duration)); }
void Agent::SetupViewport(const zarn::engine::Rect& rect) { ZARN_FORWARD(SetupViewport, SetupViewport(rect)); }

int Agent::AddPlanarShadowCaster(Renderer* renderer, Transform* heightLocatorTransform, bool /*needClip*/, float radius,
                                 float height) {
  // The connected scene learns of the transform before the pipeline is looked up, so this happens
  // even when -1 is returned. Each new caster replaces the reference, so the last one added
  // counts.
  SetCurrentMainTerrainFieldHeightReferenceTransform(heightLocatorTransform);
  auto* pipeline = Forward("AddPlanarShadowCaster");
  // The shader pass is fixed at 0 and the clip argument has no influence on it. The result -1
  // stands for no pipeline.
  return pipeline ? pipeline->AddPlanarShadowCaster(renderer, heightLocatorTransform, 0, radius, height) : -1;
}
void Agent::DeletePlanarShadowCaster(int id) { ZARN_FORWARD(DeletePlanarShadowCaster, DeletePlanarShadowCaster(id)); }
void Agent::DeleteAllPlanarShadowCasters() {
  { ZARN_FORWARD(DeleteAllPlanarShadowCasters, DeleteAllPlanarShadowCasters()); }
  // Undoes the reference set by AddPlanarShadowCaster, with or without a pipeline. Deleting a
  // single caster leaves the reference in place.
  SetCurrentMainTerrainFieldHeightReferenceTransform(nullptr);
}
int Agent::AddSoftSilhouetteRenderer(Renderer* renderer) {
  auto* pipeline = Forward("AddSoftSilhouetteRenderer");
  // Without a pipeline no renderer is registered and -1 comes back in place of an id.
  return pipeline ? pipeline->AddSoftSilhouetteRenderer(renderer) : -1;
}
void Agent::SetSoftSilhouetteRendererColor(int id, const Color& c) {
  ZARN_FORWARD(SetSoftSilhouetteRendererColor, SetSoftSilhouetteRendererColor(id, c));
}
void Agent::DeleteSoftSilhouetteRenderer(int id) { ZARN_FORWARD(DeleteSoftSilhouetteRenderer, DeleteSoftSilhouetteRenderer(id)); }
void Agent::DeleteAllSoftSilhouetteRenderers() {
  ZARN_FORWARD(DeleteAllSoftSilhouetteRenderers, DeleteAllSoftSilhouetteRenderers());
}
int Agent::AddOccludeeRenderer(Renderer* renderer, const Color& c) {
  auto* pipeline = Forward("AddOccludeeRenderer");
  return pipeline ? pipeline->AddOccludeeRenderer(renderer, c) : -1;
}
void Agent::DeleteOccludeeRenderer(int id) { ZARN_FORWARD(DeleteOccludeeRenderer, DeleteOccludeeRenderer(id)); }
void Agent::DeleteAllOccludeeRenderers() { ZARN_FORWARD(DeleteAllOccludeeRenderers, DeleteAllOccludeeRenderers()); }
void Agent::EnableSTArea(int areaID, float x, float y, float w, float h) {
  ZARN_FORWARD(EnableSTArea, EnableSTArea(areaID, x, y, w, h));
}
// Both overloads are recorded under one name, so the trace does not tell an area given by a
// rectangle from one given by a renderer.
void Agent::EnableSTArea(int areaID, Renderer* renderer) { ZARN_FORWARD(EnableSTArea, EnableSTArea(areaID, renderer)); }
void Agent::DisableSTArea(int areaID) { ZARN_FORWARD(DisableSTArea, DisableSTArea(areaID)); }
void Agent::DisableAllSTAreas() { ZARN_FORWARD(DisableAllSTAreas, DisableAllSTAreas()); }
std::shared_ptr<zarn::engine::Shader> Agent::GetSTShader(int areaID, const std::shared_ptr<zarn::engine::Shader>& shader) {
  auto* pipeline = Forward("GetSTShader");
  // Without a pipeline the result is null, not the shader passed in, so a caller that assigns it
  // directly has to check first.
  return pipeline ? pipeline->GetSTShader(areaID, shader) : nullptr;
}
zarn::io::Json Agent::ApplyDeviceSpecificGraphicsConfig(std::span<const int> overrideSettings) {
  auto* pipeline = Forward("ApplyDeviceSpecificGraphicsConfig");
  // The fallback is an empty JSON object, not a JSON null, so callers can look up keys in the same
  // way in both cases.
  return pipeline ? pipeline->ApplyDeviceSpecificGraphicsConfig(overrideSettings) : zarn::io::Json::object();
}
void Agent::ToggleGraphicsPipelineSafeMode(bool sw) {
  ZARN_FORWARD(ToggleGraphicsPipelineSafeMode, ToggleGraphicsPipelineSafeMode(sw));
}
void Agent::ToggleAux1Layer(bool sw) { ZARN_FORWARD(ToggleAux1Layer, ToggleAux1Layer(sw)); }
void Agent::ToggleAux2Layer(bool sw) { ZARN_FORWARD(ToggleAux2Layer, ToggleAux2Layer(sw)); }
void Agent::SetAux1LayerMaskEffect(Aux1LayerMaskEffect alme) { ZARN_FORWARD(SetAux1LayerMaskEffect, SetAux1LayerMaskEffect(alme)); }
void Agent::SetAux1LayerMaskEffectColor(const Color& c) {
  ZARN_FORWARD(SetAux1LayerMaskEffectColor, SetAux1LayerMaskEffectColor(c));
}
void Agent::SetARCamera(zarn::engine::Camera* arc, bool sw) { ZARN_FORWARD(SetARCamera, SetARCamera(arc, sw)); }
void Agent::ToggleARCamera(bool sw) { ZARN_FORWARD(ToggleARCamera, ToggleARCamera(sw)); }

// Goes to the connected scene's parameters and not to the pipeline, so it leaves no trace entry.
// With no scene connected the height is dropped.
void Agent::SetCurrentMainTerrainFieldHeight(float height) {
  if (SceneRenderParams* params = currentlyConnectedSceneRenderParams.Get()) params->SetCurrentMainTerrainFieldHeight(height);
}

void Agent::SetCurrentMainTerrainFieldHeightReferenceTransform(Transform* trans) {
  // A null transform is passed on as it is; DeleteAllPlanarShadowCasters relies on that to clear
  // the reference.
  if (SceneRenderParams* params = currentlyConnectedSceneRenderParams.Get()) {
    params->SetCurrentMainTerrainFieldHeightReferenceTransform(trans);
  }
}

OvixGraphicsQualityTiers Agent::GraphicsQualitySettingRecommend() const {
  // Asks the pipeline directly, without Forward, so this query does not appear in the trace. With
  // no pipeline to judge the device, the answer is TierBest.
  const PellumarL6RenderMasterControl* pipeline = Pipeline();
  return pipeline ? pipeline->GraphicsQualitySettingRecommend() : OvixGraphicsQualityTiers::TierBest;
}

#undef ZARN_FORWARD

}  // namespace ZarnRender
