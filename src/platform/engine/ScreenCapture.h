#pragma once
// The engine's screen capture. The headless engine draws nothing, so a
// capture is a black PNG picture of the screen's size, written into the
// persistent data folder under the file name given; the captures asked for
// are counted. Main thread.
#include <string>

namespace zarn::engine {

class ScreenCapture {
public:
  // False (logged) when the file could not be written.
  static bool CaptureScreenshot(const std::string& fileName);
  [[nodiscard]] static int CaptureCount() noexcept;
};

}  // namespace zarn::engine
