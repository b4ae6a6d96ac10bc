/*
 * Makes the shared black texture on the first call and hands out that same one afterwards.
 */
#include "platform/engine/Texture.h"

#include "platform/engine/Asset.h"

namespace zarn::engine {

const std::shared_ptr<Texture>& Texture::Black() {
  static const std::shared_ptr<Texture> black =
      std::make_shared<Texture2D>("black", 1, 1, std::vector<std::uint8_t>{0, 0, 0, 255});
  return black;
}

}  // namespace zarn::engine
