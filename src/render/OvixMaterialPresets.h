#pragma once
// The vocabulary of the character material presets: the fifteen presets, the
// lighting classes of the models' shaders, and one bit per shader property
// that a preset copies from its template.
#include <cstddef>
#include <optional>
#include <string_view>

namespace ZarnRender {

enum class OvixMaterialPresets : int {
  Original = 0,
  RimRed = 1,
  RimGreen = 2,
  RimBlue = 3,
  RimPurple = 4,
  RimOrange = 5,
  RimRedFlash = 6,
  RimGreenFlash = 7,
  RimBlueFlash = 8,
  RimPurpleFlash = 9,
  RimOrangeFlash = 10,
  Invisible = 11,
  Petrified = 12,
  Villain = 13,
  Frozen = 14,
};
inline constexpr int kOvixMaterialPresetCount = 15;
inline constexpr std::string_view kOvixMaterialPresetNames[kOvixMaterialPresetCount] = {
    "Original",      "RimRed",         "RimGreen",  "RimBlue",   "RimPurple", "RimOrange", "RimRedFlash", "RimGreenFlash",
    "RimBlueFlash",  "RimPurpleFlash", "RimOrangeFlash", "Invisible", "Petrified", "Villain",   "Frozen"};
// The preset of an integer; nothing outside 0 to 14.
[[nodiscard]] constexpr std::optional<OvixMaterialPresets> OvixMaterialPresetFromInt(int value) noexcept {
  if (value < 0 || value >= kOvixMaterialPresetCount) return std::nullopt;
  return static_cast<OvixMaterialPresets>(value);
}

// 1 to 3 count as legacy lighting; the last two are never assigned.
enum class OvixShaderLightingType : int {
  Unlit = 0,
  LegacyLv1 = 1,
  LegacyLv2 = 2,
  LegacyLv3 = 3,
  PBRFull = 4,
  PBRNonMetal = 5,
  PBRRustyMetal = 6,
};
[[nodiscard]] constexpr bool IsLegacyLighting(OvixShaderLightingType t) noexcept {
  return t == OvixShaderLightingType::LegacyLv1 || t == OvixShaderLightingType::LegacyLv2 ||
         t == OvixShaderLightingType::LegacyLv3;
}

// One bit per shader property; each constant is named after its property.
struct OvixPropertyBitMask {
  static constexpr int None = 0;
  static constexpr int All = -1;
  static constexpr int _TintColor = 1;
  static constexpr int _RimColor = 2;
  static constexpr int _RimRange = 4;
  static constexpr int _EmissionColor = 8;
  static constexpr int _EmissionGain = 16;
  static constexpr int _Amount = 32;
  static constexpr int _StartAmount = 64;
  static constexpr int _DiffuseColorMap = 128;
  static constexpr int _SpecularColorMap = 256;
  static constexpr int _NGMixMap = 512;
  static constexpr int _EmissionMap = 1024;
  static constexpr int _DiffuseColorMapSE = 2048;
  static constexpr int _SpecularColorMapSE = 4096;
  static constexpr int _NGMixMapSE = 8192;
  static constexpr int _SpecialEffect = 16384;
  static constexpr int _MainTex = 32768;
  static constexpr int _BumpMap = 65536;
  static constexpr int _GlossMap = 131072;
  static constexpr int _EffectMap = 262144;
  static constexpr int _UVScale = 524288;
  static constexpr int _TimeSpeed = 1048576;
  static constexpr int _GlossAdjust = 2097152;
};

// The 22 properties in bit order: bit index i is the bit 1 << i.
enum class OvixPropertyKind { Colour, Float, Texture };
struct OvixPropertyEntry {
  std::string_view name;
  OvixPropertyKind kind;
};
inline constexpr std::size_t kOvixPropertyCount = 22;
inline constexpr OvixPropertyEntry kOvixProperties[kOvixPropertyCount] = {
    {"_TintColor", OvixPropertyKind::Colour},         {"_RimColor", OvixPropertyKind::Colour},
    {"_RimRange", OvixPropertyKind::Float},           {"_EmissionColor", OvixPropertyKind::Colour},
    {"_EmissionGain", OvixPropertyKind::Float},       {"_Amount", OvixPropertyKind::Float},
    {"_StartAmount", OvixPropertyKind::Float},        {"_DiffuseColorMap", OvixPropertyKind::Texture},
    {"_SpecularColorMap", OvixPropertyKind::Texture}, {"_NGMixMap", OvixPropertyKind::Texture},
    {"_EmissionMap", OvixPropertyKind::Texture},      {"_DiffuseColorMapSE", OvixPropertyKind::Texture},
    {"_SpecularColorMapSE", OvixPropertyKind::Texture}, {"_NGMixMapSE", OvixPropertyKind::Texture},
    {"_SpecialEffect", OvixPropertyKind::Float},      {"_MainTex", OvixPropertyKind::Texture},
    {"_BumpMap", OvixPropertyKind::Texture},          {"_GlossMap", OvixPropertyKind::Texture},
    {"_EffectMap", OvixPropertyKind::Texture},        {"_UVScale", OvixPropertyKind::Float},
    {"_TimeSpeed", OvixPropertyKind::Float},          {"_GlossAdjust", OvixPropertyKind::Float},
};
// The properties a preset copies from its template and animates, in the
// order they are copied (bit indices).
inline constexpr int kOvixAnimatedProperties[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 18, 19, 20, 21};

}  // namespace ZarnRender
