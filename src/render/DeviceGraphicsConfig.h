#pragma once
// How the four tier blocks are filled for this device: the built-in defaults,
// then either the nine values the game server sends for the player or the
// device tables (the GPU's score gives a performance rating, the rating's row
// names a block per tier, and correction rows for particular devices write
// over them). Each step is described in the feature-information document
// ("gfxFeatureInfo") that the player data store sends to the server.
#include "render/GraphicsPipelineConfigBlock.h"
#include "render/RenderEnums.h"

#include "platform/engine/RenderTextureFormat.h"
#include "platform/io/JsonFwd.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ZarnRender {

using ConfigBlocks = std::array<GraphicsPipelineConfigBlock, kQualityTierCount>;

// The device, read once at set-up.
struct DeviceFacts {
  std::string systemGPUName;
  int systemGraphicsAPIType = 0;  // the engine's number of the graphics interface
  std::string deviceName;
  std::string deviceModel;
  std::string systemVersion;
  int systemMemSize = 0;  // MB
  int gfxMemSize = 0;     // MB

  [[nodiscard]] static DeviceFacts Read();
};

// The screen and the part of it the game renders into.
struct ScreenFacts {
  int width = 0;
  int height = 0;
  float fullScreenHWRatio = 0;
  bool fullScreenArea = true;
  float viewportHWRatio = 0;

  // The height-to-width ratio the scene target follows.
  [[nodiscard]] float TargetRatio() const noexcept { return fullScreenArea ? fullScreenHWRatio : viewportHWRatio; }
};

// What the hardware check found.
struct HardwareCapabilities {
  bool framebufferFetch = false;
  bool argbHalf = false;
  bool argbHalfBlending = false;
  bool rgb111110Float = false;
  bool rgb111110FloatBlending = false;
  bool depthFormat = false;
  zarn::engine::RenderTextureFormat shadowRTFormat = zarn::engine::RenderTextureFormat::ARGB32;
  bool singleChannelShadowMask = false;  // R8 or RHalf, which silhouette shadows need

  [[nodiscard]] static HardwareCapabilities Check();
  // The check's keys of the document.
  void Describe(zarn::io::Json& info) const;
};

// The set-up keys of the document: the screen and the device.
void DescribeDevice(zarn::io::Json& info, const ScreenFacts& screen, const DeviceFacts& device);

// The built-in blocks of a W x H screen.
[[nodiscard]] ConfigBlocks DefaultConfigBlocks(int width, int height);

// "*" matches anything; match mode 0 asks that original contain keyword, any
// other mode that the two be equal (case counts).
[[nodiscard]] bool KeywordMatch(std::string_view original, int matchMode, std::string_view keyword);

// The nine override values: entry 0 is 1 to turn the override on, then the
// width, culling mask, bloom iterations, planar shadow, shading tier and the
// three switches.
inline constexpr std::size_t kOverrideSettingsLength = 9;

// Fills the blocks for this device (starting from them as they are) and
// writes the configuration keys of the document. Returns the recommended tier
// when the configuration names one.
[[nodiscard]] std::optional<OvixGraphicsQualityTiers> ConfigureDevice(ConfigBlocks& blocks, zarn::io::Json& info,
                                                                     const ScreenFacts& screen, const DeviceFacts& device,
                                                                     std::span<const int> overrideSettings);

// The parts of the automatic configuration, for the pipeline's tests.
// The score of the first GPU row that matches the device (68000 for none).
[[nodiscard]] int GPUPerformancePoint(const DeviceFacts& device, zarn::io::Json& info);
// The rating id of a score on a W x H screen.
[[nodiscard]] int PerformanceRatingID(int score, int width, int height, zarn::io::Json& info);

}  // namespace ZarnRender
