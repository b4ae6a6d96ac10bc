#pragma once
// The device back key (the engine's Escape key): a first release goes back
// one step through the panel manager and opens a 0.3 s window; a second
// release inside the window asks whether to quit and closes it. The window is
// timed on the unscaled frame clock, so it lasts 0.3 s whatever the frame rate
// and the time scale (a paused game still takes its back key).
//
// On a desktop build the Z and C keys stand in for a horizontal finger drag:
// pressing one begins a drag of finger 0 at (0, 0), releasing it ends it, and
// each frame whose typed text is the key's letter moves it by (-20, 0) for Z
// and (20, 0) for C. The drag goes out as input events, so every gesture
// recogniser hears it on the next frame.
#include "platform/engine/Component.h"

#include <functional>

namespace ZarnGameUI {

class KeyDownTest : public zarn::engine::Component {
public:
  static constexpr float kDoublePressWindow = 0.3f;
  static constexpr float kDragStep = 20.0f;

  // The panel manager's two steps; tests put their own in.
  std::function<void()> closePanelByDevice;
  std::function<void()> exitGameByDevice;

  KeyDownTest();

  void OnAndroidDeviceBackCall();
  void HandelDevicesBackJob();

  [[nodiscard]] bool IsTimingAndroidBack() const noexcept { return _isTimingAndroidBack; }
  [[nodiscard]] float TouchDeviceTimer() const noexcept { return touchDeviceTimer; }

protected:
  void OnFrame() override;

private:
  void SimulateDrag();

  bool _isTimingAndroidBack = false;
  float touchDeviceTimer = 0.0f;
};

}  // namespace ZarnGameUI
