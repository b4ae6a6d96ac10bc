#pragma once
// The shaders the pipeline finds by name when it is set up. A shader the
// device does not know is left null; the pipeline then switches off the
// feature that needs it (with a warning) instead of using it.
#include "render/PipelineState.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class Shader;
}

namespace ZarnRender {

struct PipelineShaderNames {
  static constexpr std::string_view blurShaderName = "Hidden/PELLUMAR/Miscellaneous/PostEffect_Blur";
  static constexpr std::string_view postEffectHDRBloomShaderName = "Hidden/PELLUMAR/Miscellaneous/PostEffect_Bloom";
  static constexpr std::string_view postEffectHDRBloomExtraShaderName =
      "Hidden/PELLUMAR/Miscellaneous/Replacement_BloomExtra";
  static constexpr std::string_view TAAShaderName = "Hidden/PELLUMAR/Miscellaneous/PostEffect_TAA";
  static constexpr std::string_view finalComposeShaderName = "Hidden/PELLUMAR/Miscellaneous/PostEffect_FinalCompose";
  static constexpr std::string_view softSilhouetteShaderName = "Hidden/PELLUMAR/Miscellaneous/Replacement_Silhouette";
  static constexpr std::string_view softSilhouetteCombineShaderName = "Hidden/PELLUMAR/Miscellaneous/PostEffect_CSC";
  static constexpr std::string_view occludeeShaderName =
      "Hidden/PELLUMAR/Miscellaneous/Replacement_SilhouetteExtrusive";
  static constexpr std::string_view planarShadowShaderName = "PELLUMAR/Miscellaneous/PlanarShadow";
  static constexpr std::string_view blobShadowShaderName = "Hidden/PELLUMAR/Miscellaneous/AOShadow_Simple";
  static constexpr std::string_view depthMapShaderName = "Hidden/PELLUMAR/Miscellaneous/Replacement_Depth";
  static constexpr std::string_view depthMapForSoftSilhouetteShaderName =
      "Hidden/PELLUMAR/Miscellaneous/Replacement_DepthSS";
  static constexpr std::string_view stencilBufferPainterShaderName =
      "Hidden/PELLUMAR/Miscellaneous/UI_StencilBufferPainter";
  // Each with eight stencil-test variants, the name followed by "_ST0" to "_ST7".
  static constexpr std::string_view transparentUnlitCommonShaderName = "PELLUMAR/Transparent/UnlitCommon";
  static constexpr std::string_view spritesDefaultShaderName = "PELLUMAR/Sprites/Default";
};

inline constexpr int kStencilTestAreaMaxCapacity = 8;

struct PipelineShaders {
  using ShaderRef = std::shared_ptr<zarn::engine::Shader>;
  ShaderRef blur;
  ShaderRef postEffectHDRBloom;
  ShaderRef postEffectHDRBloomExtra;
  ShaderRef TAA;
  ShaderRef finalCompose;
  ShaderRef softSilhouette;
  ShaderRef softSilhouetteCombine;
  ShaderRef occludee;
  ShaderRef planarShadow;
  ShaderRef blobShadow;
  ShaderRef depthMap;
  ShaderRef depthMapForSoftSilhouette;
  ShaderRef stencilBufferPainter;
  std::array<ShaderRef, kStencilTestAreaMaxCapacity> transparentUnlitCommonST;
  std::array<ShaderRef, kStencilTestAreaMaxCapacity> spritesDefaultST;
};

// One shader the pipeline finds at set-up: its name, where it is kept, the
// feature condition its absence clears (if any) and what its absence means.
struct PipelineShaderLookup {
  std::string_view name;
  PipelineShaders::ShaderRef PipelineShaders::*shader;
  Gfx_FeatureCondition PipelineState::*condition;
  const char* withoutIt;
};
[[nodiscard]] std::span<const PipelineShaderLookup> PipelineShaderLookups();

// A stencil-test variant's name: the family's name followed by "_ST" and the area.
[[nodiscard]] std::string StencilTestShaderName(std::string_view family, int area);
// Every shader name the pipeline looks up, the variants last.
[[nodiscard]] std::vector<std::string> AllPipelineShaderNames();

}  // namespace ZarnRender
