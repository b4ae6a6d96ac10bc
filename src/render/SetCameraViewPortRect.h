#pragma once
// Fits the viewport of the camera on its own object to 16:9: an area no wider
// than 16:9 keeps its width and gets bars above and below, a wider one keeps
// its height and gets bars left and right, centred (top-aligned when the area
// is lower than the screen). The registry's screen size becomes the fitted
// size. Applied when created, when the safe area differs from the last one.
#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"

namespace zarn::engine {
class Camera;
}

class SetCameraViewPortRect : public zarn::engine::Component {
public:
  zarn::engine::Rect lastSafeArea{0, 0, 0, 0};

  [[nodiscard]] static zarn::engine::Rect GetSafeArea() noexcept;
  // Fits the camera's viewport to the area (pixels).
  void ApplySafeArea(const zarn::engine::Rect& area);
  // Whether the area is no wider than 16:9.
  [[nodiscard]] static bool ApplyByWidth(const zarn::engine::Rect& area) noexcept;

protected:
  void OnCreated() override;

private:
  zarn::engine::Handle<zarn::engine::Camera> _camera;
};
