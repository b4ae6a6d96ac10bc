#pragma once
// The global shader keywords the pipeline switches. The arrays are one-hot:
// exactly the entry whose index is the chosen value is on.
#include "render/PipelineTypes.h"
#include "render/RenderEnums.h"

#include <array>
#include <cstddef>

namespace ZarnRender {

struct PipelineKeywords {
  std::array<GlobalShaderKeyword, 3> lightsConfigKeywords;  // by LightsConfig
  std::array<GlobalShaderKeyword, 4> shadingTiersKeywords;  // by OvixShadingTiers
  std::array<GlobalShaderKeyword, 5> shaderIOModeKeywords;  // by ShaderIOMode
  GlobalShaderKeyword forcePlanarReflectionOff;
  GlobalShaderKeyword forceHDRBloomOutputOff;
  GlobalShaderKeyword forceSoftParticlesOff;
  GlobalShaderKeyword applyOSDUIAmbientColor;

  // Names every keyword, each switched off.
  void Create();
};

// Switches the entry of that index on and every other entry off (all off for
// an index outside the array).
template <std::size_t N> void SwitchOneHot(const std::array<GlobalShaderKeyword, N>& keywords, int index) {
  for (std::size_t i = 0; i < N; ++i) keywords[i].SwitchBy(static_cast<int>(i) == index);
}

// Keywords the pipeline switches that are not among its own.
inline constexpr const char* kForceSimpleShadingKeyword = "_GForceSimpleShading";
inline constexpr const char* kHDRBloomOutputKeyword = "_GHDRBloomOutput";  // on the skybox material

}  // namespace ZarnRender
