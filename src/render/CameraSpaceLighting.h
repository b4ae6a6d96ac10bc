#pragma once
// Camera-space light rigs: three fixed pairs of lights (OSD left, OSD right,
// UI camera), found under the pipeline's object, that replace the scene's
// lights in the shader globals while on-screen-display models or the UI
// camera's models are drawn; the chosen rig, the GI factors of each use, the
// ambient colour while a rig is in force, and the backups of the five light
// globals a rig overrides.
#include "render/PipelineTypes.h"
#include "render/RenderEnums.h"

#include "platform/engine/Color.h"
#include "platform/engine/Vector4.h"

#include <array>

namespace zarn::engine {
class Light;
class SceneObject;
}  // namespace zarn::engine

namespace ZarnRender {

class CameraSpaceLighting {
public:
  using Color = zarn::engine::Color;
  using Vector4 = zarn::engine::Vector4;

  // The six lights at their child paths under the pipeline's object; a
  // missing child gives no light (a warning). Every other value to its start.
  void FindRigs(const zarn::engine::SceneObject& pipelineObject);
  // Both OSD rigs' primaries and secondaries, the UI rig's primary and
  // secondary; nothing changes when any of the six lights is missing.
  void SetCameraSpaceLightProperties(const Color& OSDPrimaryColor, const Color& OSDSecondaryColor,
                                     const Color& UIPrimaryColor, const Color& UISecondaryColor);
  // The OSD rig the chosen flag names; none for the other flags.
  [[nodiscard]] const LightingSetup* ChosenOSDRig() const noexcept;

  // A rig light's colour for the shaders: red, green and blue squared in
  // linear space, all times the factor, alpha the factor.
  [[nodiscard]] static Vector4 LightColor(const zarn::engine::Light& light, float factor, bool linear) noexcept;
  // Where it shines: its rotation (local or world) applied to (0, 0, -1), w 0.
  [[nodiscard]] static Vector4 LightDirection(const zarn::engine::Light& light, bool useLocalSpaceCoord) noexcept;
  // Writes the rig's lights, GI factors and the ambient colour into the
  // shader globals after keeping the five light globals.
  void Override(const zarn::engine::Light* primary, const zarn::engine::Light* secondary, const Vector4& GIParams,
                bool useLocalSpaceCoord, bool linear);
  // Puts the five light globals back.
  void Resume() const;

  LightingSetup OSDLeftLightingSetup;
  LightingSetup OSDRightLightingSetup;
  LightingSetup UICameraLightingSetup;
  zarn::engine::Handle<zarn::engine::Light> OSDPrimaryLight;
  zarn::engine::Handle<zarn::engine::Light> OSDSecondaryLight;
  CameraSpaceLightingSetupFlags cameraSpaceLightingSetupFlags = CameraSpaceLightingSetupFlags::None;
  Vector4 OSDDynamicGIParams{0, 0, 0, 0};
  Vector4 UICameraDynamicGIParams{0, 0, 0, 0};
  Color OSDAndUIAmbientColor = Color::Black();

private:
  std::array<Vector4, 5> backups_{};
};

}  // namespace ZarnRender
