/*
 * Swaps the scene's light globals for those of a camera-space rig and back. FindRigs comes first,
 * since it resets the whole object before looking up the six lights. Override saves five globals
 * and writes the values of the lights it is given; Resume writes the saved ones back. Each
 * Override needs its Resume before the next Override, because a second one in a row would save the
 * rig's values over the scene's.
 */
#include "render/CameraSpaceLighting.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Light.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"

#include <string>

namespace ZarnRender {

using zarn::engine::Log;
using zarn::engine::Shader;

namespace {

// The five globals a rig overrides, in the order they are kept.
const int* const kLightGlobals[] = {&OvixPropertyHashID::GPrimaryLightDirection,
                                    &OvixPropertyHashID::GPrimaryLightColorForDynamicObj,
                                    &OvixPropertyHashID::GSecondaryLightPos,
                                    &OvixPropertyHashID::GSecondaryLightColorForDynamicObj,
                                    &OvixPropertyHashID::GMainGIParams};

// Returns null both for a missing child and for a child without a Light. The path is then added to
// missing, separated by commas, so that FindRigs can log one line for all the lights.
zarn::engine::Light* FindLight(const zarn::engine::SceneObject& root, const char* path, std::string& missing) {
  zarn::engine::SceneObject* child = root.FindChild(path);
  zarn::engine::Light* light = child ? child->GetComponent<zarn::engine::Light>() : nullptr;
  if (!light) missing += missing.empty() ? path : std::string(", ") + path;
  return light;
}

}  // namespace

// The reset also drops the chosen flag, the GI factors, the ambient colour and the backups, so it
// must not run between Override and Resume.
void CameraSpaceLighting::FindRigs(const zarn::engine::SceneObject& pipelineObject) {
  *this = CameraSpaceLighting{};
  std::string missing;
  const auto find = [&](const char* path) { return FindLight(pipelineObject, path, missing); };
  OSDLeftLightingSetup = {find("CameraSpaceLightingSetups/OSDLeft/Primary"),
                          find("CameraSpaceLightingSetups/OSDLeft/Secondary")};
  OSDRightLightingSetup = {find("CameraSpaceLightingSetups/OSDRight/Primary"),
                           find("CameraSpaceLightingSetups/OSDRight/Secondary")};
  UICameraLightingSetup = {find("CameraSpaceLightingSetups/UICamera/Primary"),
                           find("CameraSpaceLightingSetups/UICamera/Secondary")};
  // A scene without rigs is usual: OSD models then go unlit and the UI camera
  // keeps the scene's lights.
  if (!missing.empty()) Log::Message("render pipeline: camera-space rig lights missing: {}", missing);
}

void CameraSpaceLighting::SetCameraSpaceLightProperties(const Color& OSDPrimaryColor, const Color& OSDSecondaryColor,
                                                        const Color& UIPrimaryColor, const Color& UISecondaryColor) {
  zarn::engine::Light* lights[] = {OSDLeftLightingSetup.primary.Get(),  OSDLeftLightingSetup.secondary.Get(),
                                   OSDRightLightingSetup.primary.Get(), OSDRightLightingSetup.secondary.Get(),
                                   UICameraLightingSetup.primary.Get(), UICameraLightingSetup.secondary.Get()};
  // All six are checked before the first write, so the rigs never end up with a mix of old and new
  // colours.
  for (const zarn::engine::Light* light : lights) {
    if (!light) return;
  }
  // Even indexes are primaries and odd ones secondaries; 0 to 3 belong to the two OSD rigs, 4 and
  // 5 to the UI rig.
  lights[0]->color = lights[2]->color = OSDPrimaryColor;
  lights[1]->color = lights[3]->color = OSDSecondaryColor;
  lights[4]->color = UIPrimaryColor;
  lights[5]->color = UISecondaryColor;
}

const LightingSetup* CameraSpaceLighting::ChosenOSDRig() const noexcept {
  switch (cameraSpaceLightingSetupFlags) {
    case CameraSpaceLightingSetupFlags::OSDRight: return &OSDRightLightingSetup;
    case CameraSpaceLightingSetupFlags::OSDLeft: return &OSDLeftLightingSetup;
    default: return nullptr;
  }
}

zarn::engine::Vector4 CameraSpaceLighting::LightColor(const zarn::engine::Light& light, float factor,
                                                      bool linear) noexcept {
  const Color& c = light.color;
  // Squaring approximates the conversion from gamma to linear space: a channel of 0.5 with factor
  // 2 gives 0.25 * 2 = 0.5 when linear and 1 otherwise.
  const float r = linear ? c.r * c.r : c.r;
  const float g = linear ? c.g * c.g : c.g;
  const float b = linear ? c.b * c.b : c.b;
  return {r * factor, g * factor, b * factor, factor};
}

zarn::engine::Vector4 CameraSpaceLighting::LightDirection(const zarn::engine::Light& light,
                                                          bool useLocalSpaceCoord) noexcept {
  const zarn::engine::Transform& t = light.GetTransform();
  // The local rotation leaves out the parents' turn. An unrotated light gives (0, 0, -1, 0).
  const zarn::engine::Vector3 d = (useLocalSpaceCoord ? t.LocalRotation() : t.Rotation()) * zarn::engine::Vector3{0, 0, -1};
  return {d.x, d.y, d.z, 0};
}

void CameraSpaceLighting::Override(const zarn::engine::Light* primary, const zarn::engine::Light* secondary,
                                   const Vector4& GIParams, bool useLocalSpaceCoord, bool linear) {
  // Saved even for a null light, because Resume writes all five back.
  for (std::size_t i = 0; i < backups_.size(); ++i) backups_[i] = Shader::GetGlobalVector(*kLightGlobals[i]);
  // A null light leaves its two globals at the values they had.
  if (primary) {
    Shader::SetGlobalVector(OvixPropertyHashID::GPrimaryLightDirection, LightDirection(*primary, useLocalSpaceCoord));
    Shader::SetGlobalVector(OvixPropertyHashID::GPrimaryLightColorForDynamicObj, LightColor(*primary, GIParams.x, linear));
  }
  if (secondary) {
    Shader::SetGlobalVector(OvixPropertyHashID::GSecondaryLightPos, LightDirection(*secondary, useLocalSpaceCoord));
    Shader::SetGlobalVector(OvixPropertyHashID::GSecondaryLightColorForDynamicObj,
                            LightColor(*secondary, GIParams.y, linear));
  }
  Shader::SetGlobalVector(OvixPropertyHashID::GMainGIParams, GIParams);
  // Not among the saved globals, so this colour stays in force after Resume.
  Shader::SetGlobalColor(OvixPropertyHashID::GOSDUIAmbientColor, OSDAndUIAmbientColor);
}

// The backups are kept, so a repeated call writes the same values again.
void CameraSpaceLighting::Resume() const {
  for (std::size_t i = 0; i < backups_.size(); ++i) Shader::SetGlobalVector(*kLightGlobals[i], backups_[i]);
}

}  // namespace ZarnRender
