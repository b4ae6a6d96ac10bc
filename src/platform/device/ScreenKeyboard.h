#pragma once
// Stand-in for the device's on-screen keyboard: whether it is up and, on an
// iPhone, the height of its area in pixels (on Android the keyboard's height
// is what the activity's visible frame leaves of the screen, through the Java
// bridge). Tests and the headless runner set it. Main thread only.
namespace zarn::device {

class ScreenKeyboard {
public:
  [[nodiscard]] static bool Visible() noexcept;
  [[nodiscard]] static float AreaHeight() noexcept;
  static void Show(float areaHeight = 0.0f) noexcept;
  static void Hide() noexcept;
};

}  // namespace zarn::device
