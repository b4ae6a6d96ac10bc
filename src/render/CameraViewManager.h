#pragma once
// Letterboxes the 3D view to 16:9 on screens narrower than that: on its first
// frame it takes the safe area (the whole screen), tells the registry the
// screen size, and when the screen's width over height is below 16:9 keeps
// the full width and a 16:9 height, centred with equal bars above and below:
// the registry's screen height becomes that height, the UI root stops fitting
// the UI to the screen width, and the render facade on the main camera has
// the pipeline draw the 3D scene into that part of the screen. A component of
// the start-up object.
#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"

namespace zarn::engine {
class Camera;
}

class CameraViewManager : public zarn::engine::Component {
public:
  zarn::engine::Rect SafeArea;  // pixels
  float SafeAreaOffsetX = 0;
  float SafeAreaOffsetY = 0;

  [[nodiscard]] static zarn::engine::Rect GetSafeArea() noexcept;
  // Decides the letterbox for the screen's size.
  void CheckBattleViewRect();
  // Applies the letterbox when one is needed.
  void ApplyCameraViewPort();

  [[nodiscard]] bool NeedsBattleViewRect() const noexcept { return _needApplyBattleViewRect; }
  [[nodiscard]] const zarn::engine::Rect& BattleViewRect() const noexcept { return _battleViewRect; }

protected:
  void OnFirstFrame() override;

private:
  bool _needApplyBattleViewRect = false;
  zarn::engine::Rect _battleViewRect;  // viewport units
  zarn::engine::Handle<zarn::engine::Camera> _uiCamera;
  zarn::engine::Handle<zarn::engine::Camera> _mainCamera;
};
