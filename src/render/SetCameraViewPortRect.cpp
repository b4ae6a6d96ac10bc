/*
 * Letterboxes the camera on this object. OnCreated finds the camera and the safe area,
 * ApplySafeArea shrinks that area to the target aspect, and the result goes both to the camera as
 * fractions of the screen and to CameraScreen in pixels.
 */
#include "render/SetCameraViewPortRect.h"

#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "render/CameraScreen.h"

using zarn::engine::Application;
using zarn::engine::Rect;
using ZarnRender::CameraScreen;

ZARN_COMPONENT(SetCameraViewPortRect);

namespace {

// Exact float comparison is enough because lastSafeArea is a plain copy of an earlier area.
bool SameRect(const Rect& a, const Rect& b) noexcept {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

Rect SetCameraViewPortRect::GetSafeArea() noexcept { return CameraScreen::GetSafeArea(); }

bool SetCameraViewPortRect::ApplyByWidth(const Rect& area) noexcept {
  // The height test comes first to keep a zero height out of the division.
  return area.height > 0 && area.width / area.height <= CameraScreen::kAspectLimit;
}

void SetCameraViewPortRect::OnCreated() {
  // The camera must be looked up before ApplySafeArea, which writes its rect.
  _camera = Object().GetComponent<zarn::engine::Camera>();
  const Rect area = GetSafeArea();
  if (!SameRect(area, lastSafeArea)) ApplySafeArea(area);
}

void SetCameraViewPortRect::ApplySafeArea(const Rect& area) {
  const auto screenWidth = static_cast<float>(Application::ScreenWidth());
  const auto screenHeight = static_cast<float>(Application::ScreenHeight());
  if (area.width <= 0 || area.height <= 0 || screenWidth <= 0 || screenHeight <= 0) {
    zarn::engine::Log::Error("camera viewport of '{}': the area {}x{} on a {}x{} screen has no size; left as it is",
                             Object().Name(), area.width, area.height, screenWidth, screenHeight);
    return;
  }
  float width = area.width;
  float height = area.height;
  if (ApplyByWidth(area)) {
    // A 1536x2048 area keeps its width and gets a height of 864.
    height = area.width * 9 / 16;
  } else {
    width = area.height * CameraScreen::kAspect;
  }
  // The test uses the area's height, not the fitted one. On a 2048-pixel-high screen with a fitted
  // height of 864, a full-height area gives y = 0.289 (centred) and a lower one 0.578 (top edge at
  // 1).
  const float y = area.height == screenHeight ? (1 - height / screenHeight) / 2 : 1 - height / screenHeight;
  if (zarn::engine::Camera* camera = _camera.Get()) {
    camera->rect = {(1 - width / screenWidth) / 2, y, width / screenWidth, height / screenHeight};
  } else {
    zarn::engine::Log::Error("camera viewport of '{}': no camera on the object", Object().Name());
  }
  // A missing camera only logs, so the fitted size is still recorded; an area without size
  // returned earlier and changes neither value.
  CameraScreen::SetGameScreenSize(width, height);
  lastSafeArea = area;
}
