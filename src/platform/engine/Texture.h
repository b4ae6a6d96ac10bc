#pragma once
// What shaders sample: a decoded picture (Texture2D) or a render target
// (RenderTexture).
#include <memory>
#include <string>

namespace zarn::engine {

class Texture {
public:
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  virtual ~Texture() = default;

  [[nodiscard]] virtual int Width() const noexcept = 0;
  [[nodiscard]] virtual int Height() const noexcept = 0;
  // The name the frame log shows.
  [[nodiscard]] virtual const std::string& TextureName() const noexcept = 0;

  // The engine's 1 x 1 black picture, which shaders read where no texture of
  // their own is given.
  [[nodiscard]] static const std::shared_ptr<Texture>& Black();
};

}  // namespace zarn::engine
