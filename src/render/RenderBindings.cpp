/*
 * Exposes the rendering classes to Lua scripts: four private functions each register one group of
 * types on the given lua_State, and the public function runs them in turn. Each class is described
 * by chained calls that tie a script name to a C++ member, so scripts depend on the string while
 * the pointer or lambda decides what runs. A lambda stands in where the script's argument differs
 * from the C++ one, such as a scene object for a transform or an integer for an enum. The code
 * keeps no state of its own.
 */
#include "render/RenderBindings.h"

#include "render/OvixMaterialConsole.h"
#include "render/ParticleScaler.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/SceneRenderParams.h"

#include "platform/engine/Light.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"

#include <array>

namespace ZarnRender {

namespace {

using zarn::engine::Color;
using zarn::engine::Handle;
using zarn::engine::SceneObject;
using zarn::script::Class;

// Scripts pass scene objects while the facade takes transforms for height locators, so the lambdas
// below convert through this. Null stays null, which leaves it to the facade to decide what having
// no locator means; without the check a null object would be dereferenced.
zarn::engine::Transform* TransformOf(SceneObject* object) { return object ? &object->GetTransform() : nullptr; }

// Vector4 and Rect get constructors so that scripts can build them. Renderer and Light get none
// here, so a script works with the ones it is handed.
void RegisterEngineParts(lua_State* L) {
  constexpr const char* ns = "ZarnEngine";
  // No members are bound: to a script a renderer is an opaque argument for calls such as
  // AddPlanarShadowCaster or EnableSTArea.
  Class<zarn::engine::Renderer>(L, ns, "Renderer");
  Class<zarn::engine::Light>(L, ns, "Light")
      .Property("intensity", &zarn::engine::Light::intensity)
      .Property("range", &zarn::engine::Light::range)
      .Property("color", &zarn::engine::Light::color);
  // The two constructors differ in argument count, none or four floats, so a call with two or
  // three numbers matches neither.
  Class<zarn::engine::Vector4>(L, ns, "Vector4")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Property("x", &zarn::engine::Vector4::x)
      .Property("y", &zarn::engine::Vector4::y)
      .Property("z", &zarn::engine::Vector4::z)
      .Property("w", &zarn::engine::Vector4::w);
  Class<zarn::engine::Rect>(L, ns, "Rect")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Property("x", &zarn::engine::Rect::x)
      .Property("y", &zarn::engine::Rect::y)
      .Property("width", &zarn::engine::Rect::width)
      .Property("height", &zarn::engine::Rect::height);
}

// Apart from the presets, names and numbers are written out as literals, so the compiler does not
// compare them with the C++ enums. A changed enumerator needs the same change here, or scripts go
// on sending the old number.
void RegisterEnums(lua_State* L) {
  constexpr const char* ns = "ZarnRender";
  zarn::script::Enum(L, ns, "LightsConfig",
                     {{"PrimaryDirSpec", 0}, {"PrimaryDirSpecSecondaryPointSpec", 1}, {"PrimaryDirSpecSecondaryDirSpec", 2}});
  zarn::script::Enum(L, ns, "PlanarShadowMode", {{"Off", 0}, {"Auto", 1}, {"ForceBlob", 2}, {"ForceSilhouette", 3}});
  // The values count up and are not separate bits: OSDLeft | OSDRight is 1 | 2 = 3, which is
  // UICamera. Two of them therefore cannot be combined with a bitwise or.
  zarn::script::Enum(L, ns, "CameraSpaceLightingSetupFlags", {{"None", 0}, {"OSDLeft", 1}, {"OSDRight", 2}, {"UICamera", 3}});
  // None is 999 and not 0, so a zero sent by a script selects ExcludeDarken rather than None.
  zarn::script::Enum(L, ns, "Aux1LayerMaskEffect", {{"ExcludeDarken", 0}, {"IncludeDarken", 1}, {"None", 999}});
  // The constant that sizes the array also bounds the loop, so no entry stays empty, and a preset
  // added to the count and the name table reaches the scripts without an edit here.
  std::array<zarn::script::EnumMember, kOvixMaterialPresetCount> presets{};
  // The index becomes the script value, so the order of the name table is part of the script
  // interface: a name inserted at index 3 turns the old 3 into 4 and shifts the ones after it.
  // Only the pointer is taken, without a length, so each name must end in a null character.
  for (int i = 0; i < kOvixMaterialPresetCount; ++i) presets[i] = {kOvixMaterialPresetNames[i].data(), i};
  zarn::script::Enum(L, ns, "OvixMaterialPresets", std::span<const zarn::script::EnumMember>(presets));
}

// Renaming a C++ method only needs its pointer changed here, while changing a string breaks the
// scripts that use it. StaticMethod and StaticField entries are reached without an agent; the
// others need an instance.
void RegisterFacade(lua_State* L) {
  using A = PellumarRenderMasterControlAgent;
  // Bound without members, like SceneRenderParams below: scripts can hold such an object and pass
  // it on, but this registration gives them nothing to call on it.
  Class<PellumarL6RenderMasterControl>(L, "ZarnRender", "PellumarL6RenderMasterControl");
  Class<SceneRenderParams>(L, "ZarnRender", "SceneRenderParams");
  // The calls for shadow casters, soft silhouettes and occludees are static, while those for the
  // camera, bloom and graphics quality run on an agent. SetMainCameraClearFlag casts its integer
  // without a range check, so the caller must send a valid CameraClearFlags number. EnableSTArea
  // has two forms under one name, an area with x, y, w and h or an area with a renderer, and the
  // arguments decide which lambda runs.
  Class<A>(L, "ZarnRender", "PellumarRenderMasterControlAgent")
      .Property("defaultSRPO", [](const A& a) { return a.defaultSRPO; }, [](A& a, Handle<SceneObject> o) { a.defaultSRPO = o; })
      .Property("alwaysConnectWithScene", &A::alwaysConnectWithScene)
      .StaticField("currentlyConnectedSceneRenderParamsObject", &A::currentlyConnectedSceneRenderParamsObject)
      .StaticField("currentlyConnectedSceneRenderParams", &A::currentlyConnectedSceneRenderParams)
      .StaticField("qxRuntimeRenderMaster", &A::qxRuntimeRenderMaster)
      .Method("ConnectWithScene", &A::ConnectWithScene)
      .Method("ConnectWithSceneRenderParams", &A::ConnectWithSceneRenderParams)
      .Method("DisconnectWithCurrentSceneRenderParams", &A::DisconnectWithCurrentSceneRenderParams)
      .Method("SetLightsConfig", &A::SetLightsConfig)
      .Method("SetLights", &A::SetLights)
      .Method("ToggleBloomEffect", &A::ToggleBloomEffect)
      .Method("ToggleBloomExtraPass", &A::ToggleBloomExtraPass)
      .Method("SetBloomThreshold", &A::SetBloomThreshold)
      .Method("SetBloomIntensity", &A::SetBloomIntensity)
      .Method("SetFinalLerpColor", &A::SetFinalLerpColor)
      .StaticMethod("SetPlanarShadowParameters", &A::SetPlanarShadowParameters)
      .StaticMethod("SetPlanarShadowMode", &A::SetPlanarShadowMode)
      .Method("SetMainCameraClearFlag",
              [](A& a, int flag) { a.SetMainCameraClearFlag(static_cast<zarn::engine::CameraClearFlags>(flag)); })
      .Method("SetMainCameraClearColor", &A::SetMainCameraClearColor)
      .Method("SetMainCameraClipPlane", &A::SetMainCameraClipPlane)
      .Method("SetMainCameraFOV", &A::SetMainCameraFOV)
      .Method("SetExposure", &A::SetExposure)
      .Method("ToggleToneMappingInFinalCompose", &A::ToggleToneMappingInFinalCompose)
      .Method("SetupToneMappingParameters", &A::SetupToneMappingParameters)
      .Method("SetupSceneGeneralParameters", &A::SetupSceneGeneralParameters)
      .Method("SetGraphicsQuality", &A::SetGraphicsQuality)
      .Method("ToggleSceneContentRendering", &A::ToggleSceneContentRendering)
      .Method("ToggleSimpleTerrainShadingMode", &A::ToggleSimpleTerrainShadingMode)
      .Method("SetCameraSpaceLightProperties", &A::SetCameraSpaceLightProperties)
      .Method("ChangeCameraSpaceLightSetup", &A::ChangeCameraSpaceLightSetup)
      .Method("SetOSDDynamicGIParameters", &A::SetOSDDynamicGIParameters)
      .Method("SetUIDynamicGIParameters", &A::SetUIDynamicGIParameters)
      .Method("SetOSDAndUIAmbientColor", &A::SetOSDAndUIAmbientColor)
      .Method("SetLensDirtIntensity", &A::SetLensDirtIntensity)
      .Method("TogglePlanarReflection", &A::TogglePlanarReflection)
      .Method("SetSSRPlainHeightLocator", [](A& a, SceneObject* locator) { a.SetSSRPlainHeightLocator(TransformOf(locator)); })
      .Method("ToggleOSDLayer", &A::ToggleOSDLayer)
      .Method("BlurMainCamera", &A::BlurMainCamera)
      .Method("ToggleCustomShadowMap", &A::ToggleCustomShadowMap)
      .Method("ShakeCamera", &A::ShakeCamera)
      .Method("SetupViewport", &A::SetupViewport)
      .StaticMethod("AddPlanarShadowCaster",
                    [](zarn::engine::Renderer* renderer, SceneObject* locator, bool needClip, float radius, float height) {
                      // The result has to be returned: a script that wants to release this one
                      // caster later needs something to name it by.
                      return A::AddPlanarShadowCaster(renderer, TransformOf(locator), needClip, radius, height);
                    })
      .StaticMethod("DeletePlanarShadowCaster", &A::DeletePlanarShadowCaster)
      .StaticMethod("DeleteAllPlanarShadowCasters", &A::DeleteAllPlanarShadowCasters)
      .StaticMethod("AddSoftSilhouetteRenderer", &A::AddSoftSilhouetteRenderer)
      .StaticMethod("SetSoftSilhouetteRendererColor", &A::SetSoftSilhouetteRendererColor)
      .StaticMethod("DeleteSoftSilhouetteRenderer", &A::DeleteSoftSilhouetteRenderer)
      .StaticMethod("DeleteAllSoftSilhouetteRenderers", &A::DeleteAllSoftSilhouetteRenderers)
      .StaticMethod("AddOccludeeRenderer", &A::AddOccludeeRenderer)
      .StaticMethod("DeleteOccludeeRenderer", &A::DeleteOccludeeRenderer)
      .StaticMethod("DeleteAllOccludeeRenderers", &A::DeleteAllOccludeeRenderers)
      .Method("EnableSTArea", [](A& a, int area, float x, float y, float w, float h) { a.EnableSTArea(area, x, y, w, h); },
              [](A& a, int area, zarn::engine::Renderer* renderer) { a.EnableSTArea(area, renderer); })
      .Method("DisableSTArea", &A::DisableSTArea)
      .Method("DisableAllSTAreas", &A::DisableAllSTAreas)
      .Method("ToggleGraphicsPipelineSafeMode", &A::ToggleGraphicsPipelineSafeMode)
      .Method("ToggleAux1Layer", &A::ToggleAux1Layer)
      .Method("ToggleAux2Layer", &A::ToggleAux2Layer)
      .Method("SetAux1LayerMaskEffect", &A::SetAux1LayerMaskEffect)
      .Method("SetAux1LayerMaskEffectColor", &A::SetAux1LayerMaskEffectColor)
      .Method("SetARCamera", &A::SetARCamera)
      .Method("ToggleARCamera", &A::ToggleARCamera)
      .StaticMethod("SetCurrentMainTerrainFieldHeight", &A::SetCurrentMainTerrainFieldHeight)
      .StaticMethod("SetCurrentMainTerrainFieldHeightReferenceTransform",
                    [](SceneObject* trans) { A::SetCurrentMainTerrainFieldHeightReferenceTransform(TransformOf(trans)); })
      .Method("GraphicsQualitySettingRecommend", &A::GraphicsQualitySettingRecommend)
      .Method("IsDeviceSpecificGraphicsConfigOverridesEnabled", &A::IsDeviceSpecificGraphicsConfigOverridesEnabled)
      .Method("LoadGraphicsConfigOverrides", &A::LoadGraphicsConfigOverrides);
}

// Loading, unloading and the assetsIsLoaded flag are static and so shared by all consoles, while
// the preset, the colours and the effect switches belong to one console.
void RegisterPresetsAndScaler(lua_State* L) {
  using C = OvixMaterialConsole;
  // IntToPreset falls back to Original when OvixMaterialPresetFromInt yields no preset, so a
  // script gets a usable preset back instead of an empty optional it would have to test.
  Class<C>(L, "ZarnRender", "OvixMaterialConsole")
      .StaticMethod("LoadAssets", &C::LoadAssets)
      .StaticMethod("UnloadAssets", &C::UnloadAssets)
      .StaticField("assetsIsLoaded", &C::assetsIsLoaded)
      .StaticMethod("IntToPreset", [](int value) { return OvixMaterialPresetFromInt(value).value_or(OvixMaterialPresets::Original); })
      .Method("ChangeMaterial", &C::ChangeMaterial)
      .Method("EnableMonochromeOutput", &C::EnableMonochromeOutput)
      .Method("DisableMonochromeOutput", &C::DisableMonochromeOutput)
      .Method("EnableSoftSilhouette", &C::EnableSoftSilhouette)
      .Method("DisableSoftSilhouette", &C::DisableSoftSilhouette)
      .Method("EnableOccludee", &C::EnableOccludee)
      .Method("DisableOccludee", &C::DisableOccludee)
      .Property("materialPreset", &C::materialPreset)
      .Property("monochrome", &C::monochrome)
      .Property("tintColor", &C::tintColor)
      .Property("rimColor", &C::rimColor)
      .Property("emissionColor", &C::emissionColor)
      .Property("rimRange", &C::rimRange)
      .Property("emissionGain", &C::emissionGain)
      .Property("dissolveAmount", &C::dissolveAmount)
      .Property("dissolveStartAmount", &C::dissolveStartAmount)
      .Property("se_softSilhouette", &C::se_softSilhouette)
      .Property("se_softSilhouetteColor", &C::se_softSilhouetteColor)
      .Property("se_occludee", &C::se_occludee)
      .Property("se_occludeeColor", &C::se_occludeeColor)
      .Property("rendererToAnimate", [](const C& c) { return c.rendererToAnimate; },
                [](C& c, Handle<zarn::engine::Renderer> r) { c.rendererToAnimate = r; });
  // Assigning the ParticleScale property writes the member directly and does not go through
  // SetParticleScale.
  Class<ParticleScaler>(L, "", "ParticleScaler")
      .Method("SetParticleScale", &ParticleScaler::SetParticleScale)
      .Property("ParticleScale", &ParticleScaler::ParticleScale)
      .Property("AlsoScaleGameobject", &ParticleScaler::AlsoScaleGameobject);
}

}  // namespace

// The bindings go into the state passed in, so a second Lua state needs its own call. Engine types
// are registered ahead of the facade, whose signatures use Renderer.
void RegisterRenderBindings(lua_State* L) {
  RegisterEngineParts(L);
  RegisterEnums(L);
  RegisterFacade(L);
  RegisterPresetsAndScaler(L);
}

}  // namespace ZarnRender
