/*
 * Checks that a screenshot ends up as a decodable image in the configured persistent folder, and
 * that a failed write is reported by the return value and the log. CaptureScreenshot is static, so
 * an Engine with the wanted config has to be alive before the call.
 */
#include "platform/engine/ScreenCapture.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zarn::engine {
namespace {

std::filesystem::path FreshFolder() {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string that ends in
  // them.
  std::string pattern = (std::filesystem::temp_directory_path() / "zarn-capture-XXXXXX").string();
  return mkdtemp(pattern.data());
}

TEST(ScreenCapture, WritesABlackPictureOfTheScreensSizeIntoThePersistentFolder) {
  const auto folder = FreshFolder();
  EngineConfig config;
  config.application.persistentDataPath = folder.string();
  config.application.screenWidth = 64;
  config.application.screenHeight = 36;
  Engine engine(config);
  ASSERT_TRUE(ScreenCapture::CaptureScreenshot("shot.png"));
  std::ifstream in(folder / "shot.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto image = io::DecodeImage(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 36);
  EXPECT_EQ(image->rgba[0], 0);
  std::filesystem::remove_all(folder);
}

TEST(ScreenCapture, AFolderThatCannotBeWrittenIsAnErrorInTheLog) {
  EngineConfig config;
  config.application.persistentDataPath = "/nonexistent-zarn-folder/persistent";
  Engine engine(config);
  LogCapture log;
  // Compared with the value before, so earlier captures do not matter. A failed capture counts
  // too.
  const int before = ScreenCapture::CaptureCount();
  EXPECT_FALSE(ScreenCapture::CaptureScreenshot("shot.png"));
  EXPECT_EQ(ScreenCapture::CaptureCount(), before + 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "screen capture: cannot write"));
}

}  // namespace
}  // namespace zarn::engine
