#pragma once
// PNG and JPEG bytes to pixels with stb_image. Truncated or non-image bytes are
// an error, never a partly decoded picture.
#include "platform/io/Bytes.h"
#include "platform/io/Result.h"

namespace zarn::io {

struct Image {
  int width = 0;
  int height = 0;
  Bytes rgba;  // width * height * 4 bytes, rows top to bottom
};

// Pictures wider or higher than this are refused before any pixel is decoded.
inline constexpr int kMaxImageSide = 8192;

[[nodiscard]] Result<Image> DecodeImage(ByteView bytes);

}  // namespace zarn::io
