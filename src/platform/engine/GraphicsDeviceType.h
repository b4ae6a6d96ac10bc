#pragma once
// The graphics interfaces the engine can run on, by their fixed numbers, and
// their names. The headless engine itself reports Null.
#include <optional>
#include <string_view>

namespace zarn::engine {

enum class GraphicsDeviceType { Null = 4, OpenGLES2 = 8, OpenGLES3 = 11, Vulkan = 21 };

// The name of the member with that number; none when no member has it.
[[nodiscard]] constexpr std::optional<std::string_view> GraphicsDeviceTypeName(int value) noexcept {
  switch (static_cast<GraphicsDeviceType>(value)) {
    case GraphicsDeviceType::Null: return "Null";
    case GraphicsDeviceType::OpenGLES2: return "OpenGLES2";
    case GraphicsDeviceType::OpenGLES3: return "OpenGLES3";
    case GraphicsDeviceType::Vulkan: return "Vulkan";
  }
  return std::nullopt;
}

}  // namespace zarn::engine
