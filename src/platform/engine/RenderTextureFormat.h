#pragma once
// The formats, tile-memory modes and filters of render targets, and a set of
// formats (what a device can render into or blend on).
#include <cstdint>
#include <string_view>

namespace zarn::engine {

enum class RenderTextureFormat : std::uint8_t {
  ARGB32,          // 8 bits a channel
  Depth,           // depth only
  ARGBHalf,        // 16-bit float a channel
  RGB111110Float,  // packed 11-11-10 float, no alpha
  R8,              // one 8-bit channel
  RHalf,           // one 16-bit float channel
  RFloat,          // one 32-bit float channel
};
inline constexpr int kRenderTextureFormatCount = 7;

[[nodiscard]] constexpr std::string_view RenderTextureFormatName(RenderTextureFormat format) noexcept {
  switch (format) {
    case RenderTextureFormat::ARGB32: return "ARGB32";
    case RenderTextureFormat::Depth: return "Depth";
    case RenderTextureFormat::ARGBHalf: return "ARGBHalf";
    case RenderTextureFormat::RGB111110Float: return "RGB111110Float";
    case RenderTextureFormat::R8: return "R8";
    case RenderTextureFormat::RHalf: return "RHalf";
    case RenderTextureFormat::RFloat: return "RFloat";
  }
  return "?";
}

// Which buffers of a target live in tile memory only (never written back to
// main memory); bits.
enum class RenderTextureMemoryless : std::uint8_t { None = 0, Color = 1, Depth = 2, MSAA = 4 };

[[nodiscard]] constexpr std::string_view RenderTextureMemorylessName(RenderTextureMemoryless mode) noexcept {
  switch (static_cast<int>(mode)) {
    case 0: return "None";
    case 1: return "Color";
    case 2: return "Depth";
    case 3: return "Color+Depth";
    default: return "MSAA";
  }
}

enum class FilterMode : std::uint8_t { Point, Bilinear, Trilinear };

[[nodiscard]] constexpr std::string_view FilterModeName(FilterMode mode) noexcept {
  switch (mode) {
    case FilterMode::Point: return "Point";
    case FilterMode::Bilinear: return "Bilinear";
    case FilterMode::Trilinear: return "Trilinear";
  }
  return "?";
}

class RenderTextureFormatSet {
public:
  constexpr RenderTextureFormatSet() noexcept = default;
  [[nodiscard]] static constexpr RenderTextureFormatSet All() noexcept {
    return RenderTextureFormatSet((1u << kRenderTextureFormatCount) - 1);
  }
  [[nodiscard]] constexpr bool Has(RenderTextureFormat f) const noexcept { return (bits_ & Bit(f)) != 0; }
  [[nodiscard]] constexpr RenderTextureFormatSet With(RenderTextureFormat f) const noexcept {
    return RenderTextureFormatSet(bits_ | Bit(f));
  }
  [[nodiscard]] constexpr RenderTextureFormatSet Without(RenderTextureFormat f) const noexcept {
    return RenderTextureFormatSet(bits_ & ~Bit(f));
  }
  friend constexpr bool operator==(RenderTextureFormatSet, RenderTextureFormatSet) noexcept = default;

private:
  explicit constexpr RenderTextureFormatSet(unsigned bits) noexcept : bits_(bits) {}
  [[nodiscard]] static constexpr unsigned Bit(RenderTextureFormat f) noexcept { return 1u << static_cast<unsigned>(f); }
  unsigned bits_ = 0;
};

}  // namespace zarn::engine
