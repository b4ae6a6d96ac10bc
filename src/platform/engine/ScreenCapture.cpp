/*
 * Stands in for a real capture by writing an all-black PNG of the screen's size and counting the
 * requests.
 */
#include "platform/engine/ScreenCapture.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <vector>

namespace zarn::engine {
namespace {
std::atomic<int> g_captures{0};
}

bool ScreenCapture::CaptureScreenshot(const std::string& fileName) {
  // Counted before the write, so a capture that fails is included.
  g_captures.fetch_add(1, std::memory_order_relaxed);
  // At least one pixel each way, so a zero-sized screen still gives a valid image.
  const int width = std::max(1, Application::ScreenWidth());
  const int height = std::max(1, Application::ScreenHeight());
  // Three bytes per pixel, widened before multiplying so that large sizes do not overflow int.
  const std::vector<unsigned char> black(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
  const auto path = (std::filesystem::path(Application::PersistentDataPath()) / fileName).string();
  if (stbi_write_png(path.c_str(), width, height, 3, black.data(), width * 3) == 0) {
    Log::Error("screen capture: cannot write \"{}\"", path);
    return false;
  }
  return true;
}

int ScreenCapture::CaptureCount() noexcept { return g_captures.load(std::memory_order_relaxed); }

}  // namespace zarn::engine
