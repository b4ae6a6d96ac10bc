/*
 * Turns a debug mode into selector vectors and publishes them as global shader values. The two
 * steps are separate: ShadingDebugSelectorsFor only computes, and a new mode reaches the shaders
 * once its result is passed to ApplyShadingDebugMode.
 */
#include "render/ShadingDebug.h"

#include "platform/engine/Shader.h"

#include <string>

namespace ZarnRender {

ShadingDebugSelectors ShadingDebugSelectorsFor(OvixShadingDebugMode mode) noexcept {
  ShadingDebugSelectors selectors{};
  const int m = static_cast<int>(mode);
  // Modes 1-4 select G0, 5-8 G2, 9-12 G3 and 13-14 G4, x first.
  int group = -1;
  int component = 0;
  if (m >= 1 && m <= 4) {
    group = 0;
    component = m - 1;
  } else if (m >= 5 && m <= 8) {
    group = 2;
    // Mode 7, for example, gives component 2 and so sets z of G2.
    component = m - 5;
  } else if (m >= 9 && m <= 12) {
    group = 3;
    component = m - 9;
  } else if (m >= 13 && m <= 14) {
    group = 4;
    component = m - 13;
  }
  // Returning here also keeps -1 from being cast to an array index.
  if (group < 0) return selectors;
  zarn::engine::Vector4& v = selectors[static_cast<std::size_t>(group)];
  (component == 0 ? v.x : component == 1 ? v.y : component == 2 ? v.z : v.w) = 1.0f;
  return selectors;
}

void ApplyShadingDebugMode(const ShadingDebugSelectors& selectors, bool debugModeToneMapping) {
  using zarn::engine::Shader;
  // The ids are looked up once, on the first call. Their order must match the selector array,
  // since the loop below pairs them by index.
  static const int kSelectorIds[] = {
      Shader::PropertyToID("shadingDebug_ComponentSelector_G0"), Shader::PropertyToID("shadingDebug_ComponentSelector_G1"),
      Shader::PropertyToID("shadingDebug_ComponentSelector_G2"), Shader::PropertyToID("shadingDebug_ComponentSelector_G3"),
      Shader::PropertyToID("shadingDebug_ComponentSelector_G4")};
  static const int kToneMappingSwitch = Shader::PropertyToID("shadingDebug_ToneMappingSwitch");
  // Zero vectors are written too, which clears the component that an earlier mode had set.
  for (std::size_t i = 0; i < selectors.size(); ++i) Shader::SetGlobalVector(kSelectorIds[i], selectors[i]);
  Shader::SetGlobalFloat(kToneMappingSwitch, debugModeToneMapping ? 1.0f : 0.0f);
}

}  // namespace ZarnRender
