#pragma once
// The enumerations of the render pipeline (all ints): quality and shading
// tiers, shader input/output modes, light configurations, planar-shadow modes
// and qualities, camera-space light rigs, the aux-layer effect and the blur's
// channels.
namespace ZarnRender {

enum class OvixGraphicsQualityTiers : int { TierBest = 0, Tier0 = 1, Tier1 = 2, Tier2 = 3 };
enum class OvixShadingTiers : int { TierBest = 0, Tier0 = 1, Tier1 = 2, Tier2 = 3 };
enum class ShaderIOMode : int {
  LinearInputLinearOutput = 0,
  LinearInputLinearOutputWithDepth = 1,
  LinearInputGammaOutput = 2,
  GammaInputGammaOutput = 3,
  ShadingDebug = 4,
};
enum class LightsConfig : int {
  PrimaryDirSpec = 0,
  PrimaryDirSpecSecondaryPointSpec = 1,
  PrimaryDirSpecSecondaryDirSpec = 2,
};
enum class PlanarShadowMode : int { Off = 0, Auto = 1, ForceBlob = 2, ForceSilhouette = 3 };
enum class PlanarShadowQuality : int { None = 0, Blob = 1, Silhouette = 2 };
enum class CameraSpaceLightingSetupFlags : int { None = 0, OSDLeft = 1, OSDRight = 2, UICamera = 3 };
enum class Aux1LayerMaskEffect : int { ExcludeDarken = 0, IncludeDarken = 1, None = 999 };
enum class ShaderProcessingChannel : int { RGBA = 0, RGB = 1, RG = 2, R = 3, G = 4, B = 5, A = 6 };

inline constexpr int kQualityTierCount = 4;

}  // namespace ZarnRender
