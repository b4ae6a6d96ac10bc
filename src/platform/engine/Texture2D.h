#pragma once
// A texture of the headless engine: its format, size, mip and filter settings
// and its pixels, kept as 8-bit RGBA rows whatever the format says (nothing is
// drawn). Textures are tracked like scene objects, so a script's handle to a
// destroyed texture reads as nil.
#include "platform/engine/Handle.h"

#include <cstdint>
#include <vector>

namespace zarn::engine {

enum class TextureFormat { ARGB32, ARGB4444 };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture2D : public detail::Tracked {
public:
  Texture2D(int width, int height, TextureFormat format, bool mipChain);

  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] int Height() const noexcept { return height_; }
  [[nodiscard]] TextureFormat Format() const noexcept { return format_; }
  [[nodiscard]] bool MipChain() const noexcept { return mipChain_; }
  [[nodiscard]] FilterMode Filter() const noexcept { return filter_; }
  void SetFilter(FilterMode filter) noexcept { filter_ = filter; }
  [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const noexcept { return rgba_; }

  // Takes a decoded picture's size and pixels (width x height x 4 bytes); a
  // pixel buffer of the wrong size is refused and nothing changes.
  bool Resize(int width, int height, std::vector<std::uint8_t> rgba);

private:
  int width_;
  int height_;
  TextureFormat format_;
  bool mipChain_;
  FilterMode filter_ = FilterMode::Bilinear;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace zarn::engine
