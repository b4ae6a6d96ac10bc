#pragma once
// The screen the camera helpers fit the 3D view to: the whole screen as the
// safe area, the 16:9 letterbox rule, and the hook through which they tell
// the start-up registry the size the game lays out by (its screen width and
// height). Until the start-up library installs the hook, a size is dropped and
// the seam's default logs once.
#include "platform/engine/Rect.h"

#include <functional>

namespace ZarnRender {

class CameraScreen {
public:
  // 16:9, the widest shape the 3D view is drawn in on narrower screens.
  static constexpr float kAspect = 16.0f / 9.0f;
  static constexpr float kAspectLimit = 1.7777778f;

  // The whole screen, in pixels: (0, 0, width, height).
  [[nodiscard]] static zarn::engine::Rect GetSafeArea() noexcept;
  // The registry's screen size (pixels).
  static void SetGameScreenSize(float width, float height);
  static void SetGameScreenHeight(float height);
  // The start-up library's hook: (width, height) or only the height (width negative).
  static void Install(std::function<void(float width, float height)> hook);
};

}  // namespace ZarnRender
