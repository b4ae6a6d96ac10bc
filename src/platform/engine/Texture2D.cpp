/*
 * Creates and replaces a texture's pixels, keeping four bytes for each pixel of the current size.
 */
#include "platform/engine/Texture2D.h"

#include <utility>

namespace zarn::engine {

// The buffer is sized from the clamped members, declared before rgba_: -5 x 2 becomes 1 x 2, 8
// zero bytes.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), format_(format), mipChain_(mipChain),
      rgba_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

bool Texture2D::Resize(int width, int height, std::vector<std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return false;
  width_ = width;
  height_ = height;
  rgba_ = std::move(rgba);
  return true;
}

}  // namespace zarn::engine
