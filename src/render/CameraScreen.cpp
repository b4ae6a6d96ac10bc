/*
 * Reports the screen as a rectangle and passes size changes to one process-wide hook.
 */
#include "render/CameraScreen.h"

#include "platform/engine/Application.h"
#include "shell/SeamRegistry.h"

namespace ZarnRender {

namespace {

// Static inside the function, so it is constructed on first use, even if Install runs during
// static initialisation.
std::function<void(float, float)>& Hook() {
  static std::function<void(float, float)> hook;
  return hook;
}

void Tell(float width, float height) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (Hook()) {
    Hook()(width, height);
  } else {
    ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::CameraScreenSize);
  }
}

}  // namespace

zarn::engine::Rect CameraScreen::GetSafeArea() noexcept {
  return {0, 0, static_cast<float>(zarn::engine::Application::ScreenWidth()),
          static_cast<float>(zarn::engine::Application::ScreenHeight())};
}

void CameraScreen::SetGameScreenSize(float width, float height) { Tell(width, height); }
void CameraScreen::SetGameScreenHeight(float height) { Tell(-1, height); }
void CameraScreen::Install(std::function<void(float, float)> hook) { Hook() = std::move(hook); }

}  // namespace ZarnRender
