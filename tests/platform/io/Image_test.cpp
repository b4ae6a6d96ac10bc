/*
 * Encodes a small two-coloured picture in memory with stb, then decodes it again and compares. PNG
 * must return the exact pixels, while JPEG is lossy and is checked only by size and by strong
 * colour at two corners. Cut-off copies of the same encodings, and text that is no image, must
 * fail.
 */
#include "platform/io/Image.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>

using namespace zarn::io;

namespace {

// The writer may hand over its output in several pieces, so each is added at the end of the Bytes
// behind context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  auto* bytes = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// A 16x8 picture: red left half, blue right half.
Bytes Pixels() {
  Bytes rgba;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) rgba.insert(rgba.end(), {std::uint8_t(x < 8 ? 255 : 0), 0, std::uint8_t(x < 8 ? 0 : 255), 255});
  return rgba;
}

Bytes Png() {
  Bytes out, pixels = Pixels();
  stbi_write_png_to_func(&Append, &out, 16, 8, 4, pixels.data(), 16 * 4);
  return out;
}

Bytes Jpeg() {
  Bytes out, pixels = Pixels();
  stbi_write_jpg_to_func(&Append, &out, 16, 8, 4, pixels.data(), 95);
  return out;
}

}  // namespace

TEST(DecodeImage, PngAndJpegDecodeToRgba) {
  auto png = DecodeImage(Png());
  ASSERT_TRUE(png) << png.error().message;
  EXPECT_EQ(png->width, 16);
  EXPECT_EQ(png->height, 8);
  EXPECT_EQ(png->rgba, Pixels());

  auto jpeg = DecodeImage(Jpeg());
  ASSERT_TRUE(jpeg) << jpeg.error().message;
  ASSERT_EQ(jpeg->rgba.size(), 16u * 8 * 4);
  EXPECT_GT(jpeg->rgba[0], 200);                  // red, lossy
  // Pixel 127 is the last of 16 x 8; its blue byte is at 127 * 4 + 2 = 510.
  EXPECT_GT(jpeg->rgba[(8 * 16 - 1) * 4 + 2], 200);  // blue at the bottom right
}

TEST(DecodeImage, TruncatedOrForeignBytesFail) {
  for (const auto& whole : {Png(), Jpeg()}) {
    // Even one missing byte at the end must be an error, though the pixel data before it may be
    // complete.
    for (std::size_t keep : {std::size_t{0}, std::size_t{3}, std::size_t{20}, whole.size() / 2, whole.size() - 2, whole.size() - 1}) {
      Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
      EXPECT_FALSE(DecodeImage(cut)) << "kept " << keep << " of " << whole.size();
    }
  }
  std::string text = "GIF89a, or rather not an image at all";
  EXPECT_FALSE(DecodeImage(AsBytes(text)));
}
