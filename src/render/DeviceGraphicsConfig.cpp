/*
 * Turns facts about the screen, the GPU and the device into the four quality tier blocks, and
 * notes what it found in a JSON document as it goes. ConfigureDevice leads: an accepted server
 * override fills all tiers alike and ends the work. Otherwise the GPU's score and the pixel count
 * give a rating id, the id finds a row that names one configuration per tier, and correction rows
 * are laid over the result. Blocks are changed in place, so a tier that no table supplies keeps
 * the values the caller put there.
 */
#include "render/DeviceGraphicsConfig.h"

#include "records/device/DeviceRecords.h"

#include "config/TableErrors.h"
#include "platform/engine/GraphicsDeviceType.h"
#include "platform/engine/Log.h"
#include "platform/engine/SystemInfo.h"
#include "platform/io/Json.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace ZarnRender {
namespace {

using zarn::engine::Log;
using zarn::engine::RenderTextureFormat;
using zarn::engine::SystemInfo;
using zarn::io::Json;

// A score and screen that rate 1.0 (a 1920 x 1080 screen and a score of
// 50000); the score of a GPU no row knows.
constexpr std::int64_t kReferenceScore = 50000;
constexpr std::int64_t kReferencePixels = 2073600;
constexpr int kUnknownGPUScore = 68000;
// With these limits clamped / 10 runs from 0 to 29, so rating ids run from 1000001 to 1029030 in
// steps of 1001.
constexpr int kLowestClampedRating = 1;
constexpr int kHighestClampedRating = 290;

bool Renders(RenderTextureFormat f) { return SystemInfo::SupportsRenderTextureFormat(f); }
bool Blends(RenderTextureFormat f) { return SystemInfo::SupportsBlendingOnRenderTextureFormat(f); }

// The block's height for a width: the ratio's share of it, truncated.
int HeightFor(float ratio, int width) { return static_cast<int>(ratio * static_cast<float>(width)); }

// One block from the values of a configuration row or of the override.
struct BlockValues {
  // Both callers fill this struct by position, so a field moved here has to move in their lists
  // too.
  int mainRTWidth;
  int cullingMask;
  int bloomIteration;
  int planarShadow;
  int shadingTier;
  int hdrRendering;
  int planarReflection;
  int softTransparentObj;
};

void Fill(GraphicsPipelineConfigBlock& block, const BlockValues& v, const ScreenFacts& screen) {
  // The height comes from the capped width, which keeps the target ratio: 2560 asked of a
  // 1920-wide screen at 0.5625 becomes 1920 x 1080.
  block.mainRTWidth = std::min(v.mainRTWidth, screen.width);
  block.mainRTHeight = HeightFor(screen.TargetRatio(), block.mainRTWidth);
  block.mainCameraCullingMaskOverride = v.cullingMask;
  block.hdrBloomIteration = v.bloomIteration;
  block.planarShadowQuality = static_cast<PlanarShadowQuality>(v.planarShadow);
  block.shadingTier = static_cast<OvixShadingTiers>(v.shadingTier);
  // Only exactly 1 switches a feature on; 0, 2 or a negative value reads as off.
  block.enableHDRRendering = v.hdrRendering == 1;
  block.enablePlanarReflection = v.planarReflection == 1;
  block.enableSoftTransparentObject = v.softTransparentObj == 1;
}

// The position in both key arrays is the tier number, the same index as in the blocks.
const char* const kTierFoundKeys[kQualityTierCount] = {"gfxConfigIDT0FoundInConfig", "gfxConfigIDT1FoundInConfig",
                                                       "gfxConfigIDT2FoundInConfig", "gfxConfigIDT3FoundInConfig"};
const char* const kTierIdKeys[kQualityTierCount] = {"gfxConfigID_T0", "gfxConfigID_T1", "gfxConfigID_T2",
                                                    "gfxConfigID_T3"};

// A device table that cannot be read counts as empty, with the reason logged.
template <class Read> auto ReadTable(const char* table, Read read) -> decltype(read()) {
  // Only TableError is caught. The default result is an empty list or an empty lookup, so callers
  // handle an unreadable table just like one without a match.
  try {
    return read();
  } catch (const TableError& error) {
    Log::Error("device graphics configuration: table {} cannot be read ({}); it is taken as empty", table,
               error.what());
    return {};
  }
}

void ConfigureManually(ConfigBlocks& blocks, Json& info, const ScreenFacts& screen, std::span<const int> o) {
  // Relies on the caller's length check, since entry 8 is read here without a test. Entry 0 is
  // only the switch, so the values start at 1.
  const BlockValues values{o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8]};
  for (auto& block : blocks) Fill(block, values, screen);
  info["Manually Override"] = true;
  // No table is read on this path, so these flags tell of a table match only when "Manually
  // Override" is false.
  info["gpuDetectedInConfig"] = true;
  info["perfRatingFoundInConfig"] = true;
  for (const char* key : kTierFoundKeys) info[key] = true;
}

// The correction rows for particular devices, in table order; a later row
// writes over an earlier one.
void ApplyAutomaticOverride(ConfigBlocks& blocks, Json& info, const ScreenFacts& screen, const DeviceFacts& device) {
  const auto rows = ReadTable("gfx_config_sets_override_android", [] { return ZarnGamePlay::ReadGfxConfigSetsOverrideAndroid(); });
  bool changed[8] = {};
  Json applied = Json::array();
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto& row = *rows[index];
    // All three patterns must match; a column holding "*" takes its fact out of the test.
    if (!KeywordMatch(device.systemGPUName, row.GpuNameMatchMode, row.GpuName) ||
        !KeywordMatch(device.deviceModel, row.DeviceModelMatchMode, row.DeviceModel) ||
        !KeywordMatch(device.systemVersion, row.SystemVersionMatchMode, row.SystemVersion)) {
      continue;
    }
    applied.push_back(static_cast<int>(index));
    const int values[8] = {row.MainRTWidth,   row.MainCamCullingMask, row.HdrBloomIteration, row.PlanarShadow,
                           row.ShadingTier,   row.HdrRendering,       row.PlanarReflection,  row.SoftTransparentObj};
    for (auto& block : blocks) {
      // A negative value leaves the field alone, while 0 is a real value and can switch a feature
      // off. Matching rows therefore combine: bloom 5 then -1, with shadow -1 then 0, ends as
      // bloom 5 and shadow 0.
      if (values[0] >= 0) {
        block.mainRTWidth = std::min(values[0], screen.width);
        block.mainRTHeight = HeightFor(screen.fullScreenHWRatio, block.mainRTWidth);
      }
      if (values[1] >= 0) block.mainCameraCullingMaskOverride = values[1];
      if (values[2] >= 0) block.hdrBloomIteration = values[2];
      if (values[3] >= 0) block.planarShadowQuality = static_cast<PlanarShadowQuality>(values[3]);
      if (values[4] >= 0) block.shadingTier = static_cast<OvixShadingTiers>(values[4]);
      if (values[5] >= 0) block.enableHDRRendering = values[5] == 1;
      if (values[6] >= 0) block.enablePlanarReflection = values[6] == 1;
      if (values[7] >= 0) block.enableSoftTransparentObject = values[7] == 1;
    }
    // Gathered over all matching rows, so a key is true once one of them set that field. Without a
    // match all eight are false and the index list is an empty array.
    for (int k = 0; k < 8; ++k) changed[k] = changed[k] || values[k] >= 0;
  }
  const char* const keys[8] = {"gfxConfigOverrideMainRTWidth",      "gfxConfigOverrideCullingMask",
                               "gfxConfigOverrideBloomIteration",   "gfxConfigOverridePlanarShadow",
                               "gfxConfigOverrideShadingTier",      "gfxConfigOverrideHDRRendering",
                               "gfxConfigOverridePlanarReflection", "gfxConfigOverrideSoftTransparentObj"};
  for (int k = 0; k < 8; ++k) info[keys[k]] = changed[k];
  info["gfxConfigOverrideItemIndexInConfig"] = std::move(applied);
}

}  // namespace

DeviceFacts DeviceFacts::Read() {
  return {SystemInfo::GraphicsDeviceName(), SystemInfo::GraphicsDeviceType(), SystemInfo::DeviceName(),
          SystemInfo::DeviceModel(),        SystemInfo::OperatingSystem(),    SystemInfo::SystemMemorySize(),
          SystemInfo::GraphicsMemorySize()};
}

HardwareCapabilities HardwareCapabilities::Check() {
  HardwareCapabilities c;
  c.framebufferFetch = SystemInfo::SupportsFramebufferFetch();
  c.argbHalf = Renders(RenderTextureFormat::ARGBHalf);
  c.argbHalfBlending = Blends(RenderTextureFormat::ARGBHalf);
  c.rgb111110Float = Renders(RenderTextureFormat::RGB111110Float);
  c.rgb111110FloatBlending = Blends(RenderTextureFormat::RGB111110Float);
  c.depthFormat = Renders(RenderTextureFormat::Depth);
  // R8 is preferred to RHalf, and a format counts only if it can be both rendered to and blended.
  // If neither passes, the shadow format stays ARGB32 and the single-channel flag stays false.
  for (RenderTextureFormat f : {RenderTextureFormat::R8, RenderTextureFormat::RHalf}) {
    if (Renders(f) && Blends(f)) {
      c.shadowRTFormat = f;
      c.singleChannelShadowMask = true;
      break;
    }
  }
  return c;
}

void HardwareCapabilities::Describe(Json& info) const {
  info["supportsFramebufferFetch"] = framebufferFetch;
  info["supportsARGBHalf"] = argbHalf;
  info["supportsARGBHalfBlending"] = argbHalfBlending;
  info["supportsRGB111110Float"] = rgb111110Float;
  info["supportsRGB111110FloatBlending"] = rgb111110FloatBlending;
  info["depthMapRTFormat"] = depthFormat ? "Depth" : "Unsupport";
  info["shadowRTFormat"] = std::string(zarn::engine::RenderTextureFormatName(shadowRTFormat));
}

void DescribeDevice(Json& info, const ScreenFacts& screen, const DeviceFacts& device) {
  info["screenWidth"] = screen.width;
  info["screenHeight"] = screen.height;
  info["fullScreenHWRatio"] = screen.fullScreenHWRatio;
  info["systemGPUName"] = device.systemGPUName;
  const auto api = zarn::engine::GraphicsDeviceTypeName(device.systemGraphicsAPIType);
  // An interface number without a known name is written as its digits, so the key holds a string
  // either way.
  info["systemGraphicsAPIType"] = api ? std::string(*api) : std::to_string(device.systemGraphicsAPIType);
  info["deviceName"] = device.deviceName;
  info["deviceModel"] = device.deviceModel;
  info["systemVersion"] = device.systemVersion;
  info["systemMemSize"] = device.systemMemSize;
  info["gfxMemSize"] = device.gfxMemSize;
}

ConfigBlocks DefaultConfigBlocks(int width, int height) {
  // A zero width gives ratio 0 instead of a division by zero.
  const float ratio = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
  // The share is raised to the least width first and capped at the screen last, so the cap wins on
  // small screens. At 1920 x 1080 the share 0.8 gives 1536, raised to 1600 x 900, and 0.5 gives
  // 960, raised to 1280 x 720; at width 1200 both become 1200.
  const auto scaled = [&](float share, int least) {
    const int w = std::min(width, std::max(static_cast<int>(share * static_cast<float>(width)), least));
    return std::pair{w, HeightFor(ratio, w)};
  };
  using Q = PlanarShadowQuality;
  using S = OvixShadingTiers;
  const auto [w1, h1] = scaled(0.8f, 1600);
  const auto [w2, h2] = scaled(0.5f, 1280);
  // The array index is the tier; the first two entries differ only in their shading tier.
  return {{
      {width, height, 0, 7, Q::Silhouette, S::TierBest, true, true, true},
      {width, height, 0, 7, Q::Silhouette, S::Tier0, true, true, true},
      {w1, h1, 0, 6, Q::Silhouette, S::Tier0, true, true, true},
      {w2, h2, 0, 0, Q::Blob, S::Tier1, false, true, false},
  }};
}

bool KeywordMatch(std::string_view original, int matchMode, std::string_view keyword) {
  if (keyword == "*") return true;
  // An empty keyword is contained in any text, so it matches everything in mode 0 but only an
  // empty text in the other modes.
  return matchMode == 0 ? original.find(keyword) != std::string_view::npos : original == keyword;
}

// The first matching row wins, so a row for one particular model has to stand above a broader row
// that would match it too.
int GPUPerformancePoint(const DeviceFacts& device, Json& info) {
  const auto rows = ReadTable("gpu_list_android", [] { return ZarnGamePlay::ReadGpuListAndroid(); });
  const std::string_view gpu = device.systemGPUName;
  for (const auto& item : rows) {
    const auto& row = *item;
    if (gpu.find(row.GpuName) == std::string_view::npos) continue;  // an empty name is in every name
    const bool first = KeywordMatch(gpu, row.MatchMode1, row.ModelKeyword1);
    // Op 1 asks for both keywords, any other value for at least one.
    const bool models = row.Op == 1 ? first && KeywordMatch(gpu, row.MatchMode2, row.ModelKeyword2)
                                    : first || KeywordMatch(gpu, row.MatchMode2, row.ModelKeyword2);
    // A row for another graphics interface is passed over and the search goes on, so one GPU can
    // have a different score per interface.
    if (!models || row.ApiType != device.systemGraphicsAPIType) continue;
    info["gpuDetectedInConfig"] = true;
    return row.Score1;
  }
  // The flag tells this fallback from a listed score; on a 1920 x 1080 screen 68000 rates 1.36.
  info["gpuDetectedInConfig"] = false;
  return kUnknownGPUScore;
}

int PerformanceRatingID(int score, int width, int height, Json& info) {
  // Widened before multiplying, so the product is formed in 64 bits.
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const double horsePower = static_cast<double>(score) / kReferenceScore;
  const double resolution = static_cast<double>(pixels) / kReferencePixels;
  info["systemGPUScore"] = score;
  info["normalizedHorsePowerRating"] = horsePower;
  info["normalizedResolutionRating"] = resolution;
  info["gpuPerformanceRating"] = horsePower / resolution;
  // The rating in hundredths, truncated, computed in whole numbers so that a
  // rating such as 1.14 is not read as 1.1399... and cut to 113.
  const std::int64_t denominator = kReferenceScore * pixels;
  // A score of 57000 gives 114 at 1920 x 1080 and, with four times the pixels, 28.5 cut to 28. A
  // zero pixel count takes the highest rating instead of dividing.
  const std::int64_t hundredths =
      denominator > 0 ? static_cast<std::int64_t>(score) * kReferencePixels * 100 / denominator : kHighestClampedRating;
  const int clamped = static_cast<int>(std::clamp<std::int64_t>(hundredths, kLowestClampedRating, kHighestClampedRating));
  // Whole division groups ratings by tens: 110 to 119 all give 11, and so the id 1000001 + 11011 =
  // 1011012.
  const int ratingID = 1000001 + 1001 * (clamped / 10);
  info["clampedRating"] = clamped;
  info["ratingID"] = ratingID;
  return ratingID;
}

std::optional<OvixGraphicsQualityTiers> ConfigureDevice(ConfigBlocks& blocks, Json& info, const ScreenFacts& screen,
                                                       const DeviceFacts& device, std::span<const int> overrideSettings) {
  if (!overrideSettings.empty() && overrideSettings.size() != kOverrideSettingsLength) {
    // A short array would be read past its end.
    Log::Warning("device graphics configuration: the server's override holds {} values instead of {}; the "
                 "configuration is automatic",
                 overrideSettings.size(), kOverrideSettingsLength);
  } else if (!overrideSettings.empty() && overrideSettings[0] == 1) {
    // Returning from here skips the correction rows too, so they cannot alter the server's values.
    // An empty array, or one whose entry 0 is not 1, goes on to the automatic path without a
    // warning.
    ConfigureManually(blocks, info, screen, overrideSettings);
    return OvixGraphicsQualityTiers::Tier0;
  }

  info["Manually Override"] = false;
  const int score = GPUPerformancePoint(device, info);
  const int ratingID = PerformanceRatingID(score, screen.width, screen.height, info);
  std::optional<OvixGraphicsQualityTiers> recommended;
  const auto rating = ReadTable("devices_list_android", [&] { return ZarnGamePlay::FindDevicesListAndroidItem(ratingID); });
  info["perfRatingFoundInConfig"] = rating.has_value();
  // Without a rating row no tier is recommended and the blocks stay as they came, but the
  // correction rows below still run.
  if (rating) {
    recommended = static_cast<OvixGraphicsQualityTiers>((*rating)->RecommendedTier);
    int ids[kQualityTierCount];
    for (int tier = 0; tier < kQualityTierCount; ++tier) {
      const int id = (*rating)->GfxConfigIDs[static_cast<std::size_t>(tier)];
      // An id below 1 is replaced by one derived from the rating: rating 1011012 and tier 2 give
      // 101101220.
      ids[tier] = id < 1 ? ratingID * 100 + 10 * tier : id;
      info[kTierIdKeys[tier]] = ids[tier];
    }
    for (int tier = 0; tier < kQualityTierCount; ++tier) {
      const auto config =
          ReadTable("gfx_config_sets_android", [&] { return ZarnGamePlay::FindGfxConfigSetsAndroidItem(ids[tier]); });
      info[kTierFoundKeys[tier]] = config.has_value();
      // A missing configuration affects only its own tier, whose block keeps its earlier values.
      if (!config) continue;
      const auto& c = **config;
      Fill(blocks[static_cast<std::size_t>(tier)],
           {c.MainRTWidth, c.MainCamCullingMask, c.HdrBloomIteration, c.PlanarShadow, c.ShadingTier, c.HdrRendering,
            c.PlanarReflection, c.SoftTransparentObj},
           screen);
    }
  }
  // Has to follow the loop above, because Fill writes every field a correction row can set and
  // would undo the corrections.
  ApplyAutomaticOverride(blocks, info, screen, device);
  return recommended;
}

}  // namespace ZarnRender
