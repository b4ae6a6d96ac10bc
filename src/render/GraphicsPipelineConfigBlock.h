#pragma once
// The configuration of one quality tier: the scene target's resolution, the
// layers the main camera draws, the bloom's depth, the planar-shadow quality,
// the shading tier and three feature switches. The pipeline holds four, by
// OvixGraphicsQualityTiers.
#include "render/RenderEnums.h"

namespace ZarnRender {

struct GraphicsPipelineConfigBlock {
  int mainRTWidth = 0;
  int mainRTHeight = 0;
  int mainCameraCullingMaskOverride = 0;  // 0: the tier's default mask
  int hdrBloomIteration = 0;              // 0 switches bloom off for the tier
  PlanarShadowQuality planarShadowQuality = PlanarShadowQuality::None;
  OvixShadingTiers shadingTier = OvixShadingTiers::TierBest;
  bool enableHDRRendering = false;
  bool enablePlanarReflection = false;
  bool enableSoftTransparentObject = false;
  friend bool operator==(const GraphicsPipelineConfigBlock&, const GraphicsPipelineConfigBlock&) = default;
};

// The layers each tier's main camera draws when its block does not say
// (LayersID numbers): TierBest and Tier0 the scene layers 0, 1, 4, 11, 12, 13
// and 17 to 20, Tier1 without 19 and 20, Tier2 only 0, 1, 4, 11, 12 and 13.
inline constexpr int kDefaultMainCameraCullingMasks[kQualityTierCount] = {1980435, 1980435, 407571, 14355};

}  // namespace ZarnRender
