#pragma once
// The shading-debug modes: the lit result replaced by one lighting component.
// The shaders read five one-hot selector vectors and a tone-mapping switch.
#include "platform/engine/Vector4.h"

#include <array>

namespace ZarnRender {

enum class OvixShadingDebugMode : int {
  OFF = 0,
  DiffuseColor = 1,
  SpecularColor = 2,
  WorldSpaceNormal = 3,
  Glossiness = 4,
  DirectLight = 5,
  DirectDiffuseLitUp = 6,
  DirectSpecularLitUp = 7,
  DirectLitUp = 8,
  IndirectDiffuseLight = 9,
  IndirectDiffuseLitUp = 10,
  IndirectSpecularLight = 11,
  IndirectSpecularLitUp = 12,
  AllIndirectLight = 13,
  AllIndirectLitUp = 14,
};

// shadingDebugComponentSelector_G0 to _G4 (G1 always zero).
using ShadingDebugSelectors = std::array<zarn::engine::Vector4, 5>;

// The selectors of a mode: exactly one component 1 (none for OFF or a value
// outside the modes).
[[nodiscard]] ShadingDebugSelectors ShadingDebugSelectorsFor(OvixShadingDebugMode mode) noexcept;

// Writes the selectors to "shadingDebug_ComponentSelector_G0" to "_G4" and
// "shadingDebug_ToneMappingSwitch" (1 with tone mapping, else 0).
void ApplyShadingDebugMode(const ShadingDebugSelectors& selectors, bool debugModeToneMapping);

}  // namespace ZarnRender
