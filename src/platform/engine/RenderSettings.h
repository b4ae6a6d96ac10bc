#pragma once
// The scene's fog and the engine's quality settings of the current engine's
// render device; every change is recorded in its frame log. Without a running
// engine the getters give the defaults and the setters do nothing.
#include "platform/engine/Color.h"

#include <cstdint>

namespace zarn::engine {

enum class FogMode : std::uint8_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct FogSettings {
  bool enabled = false;
  Color color{0.5f, 0.5f, 0.5f, 1.0f};
  FogMode mode = FogMode::ExponentialSquared;
  float startDistance = 0.0f;
  float endDistance = 300.0f;
};

class RenderSettings {
public:
  [[nodiscard]] static FogSettings Fog();
  static void SetFog(const FogSettings& fog);
};

// Real-time shadows the engine draws itself.
enum class ShadowQuality : std::uint8_t { Disable = 0, HardOnly = 1, All = 2 };

class QualitySettings {
public:
  [[nodiscard]] static ShadowQuality Shadows();
  static void SetShadows(ShadowQuality quality);
  // Textures are sampled at 1 / 2^limit of their size (0: full size).
  [[nodiscard]] static int MasterTextureLimit();
  static void SetMasterTextureLimit(int limit);
};

}  // namespace zarn::engine
