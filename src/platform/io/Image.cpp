#include "platform/io/Image.h"

#include <stb_image.h>

#include <fmt/core.h>

#include <climits>
#include <cstring>

namespace zarn::io {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// stb_image fills a truncated JPEG with grey, so completeness is checked here:
// the end-of-image marker must follow the first start-of-scan segment.
bool JpegIsComplete(ByteView b) {
  std::size_t i = 2;  // after FF D8
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return false;
    std::uint8_t marker = b[i + 1];
    if (marker == 0xFF) { ++i; continue; }  // fill byte
    if (marker == 0xD9) return false;       // end before any scan
    std::size_t length = (std::size_t{b[i + 2]} << 8) | b[i + 3];
    if (length < 2) return false;
    if (marker == 0xDA) {
      for (std::size_t j = i + 2 + length; j + 1 < b.size(); ++j)
        if (b[j] == 0xFF && b[j + 1] == 0xD9) return true;
      return false;
    }
    i += 2 + length;
  }
  return false;
}

// A PNG ends with its IEND chunk; stb_image stops at the last picture data and
// would take a file cut after it as whole.
bool PngIsComplete(ByteView b) {
  std::size_t i = 8;
  while (i + 12 <= b.size()) {
    std::size_t length = (std::size_t{b[i]} << 24) | (std::size_t{b[i + 1]} << 16) | (std::size_t{b[i + 2]} << 8) | b[i + 3];
    if (std::memcmp(&b[i + 4], "IEND", 4) == 0) return true;
    if (length > b.size()) return false;
    i += 12 + length;
  }
  return false;
}

}  // namespace

Result<Image> DecodeImage(ByteView bytes) {
  bool png = bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
  bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
  if (!png && !jpeg) return Error{"not a PNG or JPEG picture", {}};
  if (bytes.size() > INT_MAX) return Error{"picture too large", {}};
  if (png ? !PngIsComplete(bytes) : !JpegIsComplete(bytes)) return Error{"picture is truncated", {}};
  int width = 0, height = 0, channels = 0;
  auto length = static_cast<int>(bytes.size());
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
    return Error{fmt::format("cannot read the picture: {}", stbi_failure_reason()), {}};
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    return Error{fmt::format("picture of {}x{} refused", width, height), {}};
  std::uint8_t* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (!pixels) return Error{fmt::format("cannot decode the picture: {}", stbi_failure_reason()), {}};
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace zarn::io
