/*
 * Lists the shaders the pipeline looks up, as rows a set-up loop can walk without knowing the
 * single shaders. A row ties a name to the member that keeps the shader and to the feature
 * condition its absence clears. The stencil-test variants have no rows; their names are put
 * together from family and area.
 */
#include "render/PipelineShaders.h"

namespace ZarnRender {

std::span<const PipelineShaderLookup> PipelineShaderLookups() {
  using Names = PipelineShaderNames;
  using S = PipelineShaders;
  using P = PipelineState;
  // Static because the returned span points into it. Bloom and TAA share one condition, so losing
  // either shader switches bloom off; a null condition means there is no flag to clear.
  static constexpr PipelineShaderLookup kLookups[] = {
      {Names::blurShaderName, &S::blur, nullptr, "blurring is off"},
      {Names::postEffectHDRBloomShaderName, &S::postEffectHDRBloom, &P::hdrBloom, "bloom is off"},
      {Names::postEffectHDRBloomExtraShaderName, &S::postEffectHDRBloomExtra, nullptr, "the bloom's extra pass is off"},
      {Names::TAAShaderName, &S::TAA, &P::hdrBloom, "bloom is off"},
      {Names::finalComposeShaderName, &S::finalCompose, nullptr,
       "the scene renders straight to the screen, without a target of its own"},
      {Names::softSilhouetteShaderName, &S::softSilhouette, nullptr, "soft silhouettes are off"},
      {Names::softSilhouetteCombineShaderName, &S::softSilhouetteCombine, nullptr, "soft silhouettes are off"},
      {Names::occludeeShaderName, &S::occludee, nullptr, "occludees are off"},
      {Names::planarShadowShaderName, &S::planarShadow, &P::dynamicSilhouetteShadow, "silhouette shadows are off"},
      {Names::blobShadowShaderName, &S::blobShadow, nullptr, "blob shadows are off"},
      {Names::depthMapShaderName, &S::depthMap, &P::depthMap, "the depth map is off"},
      {Names::depthMapForSoftSilhouetteShaderName, &S::depthMapForSoftSilhouette, nullptr, "soft silhouettes are off"},
      {Names::stencilBufferPainterShaderName, &S::stencilBufferPainter, nullptr, "stencil-test areas are off"},
  };
  return kLookups;
}

std::string StencilTestShaderName(std::string_view family, int area) {
  // Area 3 of "PELLUMAR/Sprites/Default" gives "PELLUMAR/Sprites/Default_ST3".
  return std::string(family) + "_ST" + std::to_string(area);
}

std::vector<std::string> AllPipelineShaderNames() {
  std::vector<std::string> names;
  for (const PipelineShaderLookup& lookup : PipelineShaderLookups()) names.emplace_back(lookup.name);
  // Two families of eight areas add 16 names to the table's 13, 29 in all.
  for (int area = 0; area < kStencilTestAreaMaxCapacity; ++area) {
    names.push_back(StencilTestShaderName(PipelineShaderNames::transparentUnlitCommonShaderName, area));
    names.push_back(StencilTestShaderName(PipelineShaderNames::spritesDefaultShaderName, area));
  }
  return names;
}

}  // namespace ZarnRender
