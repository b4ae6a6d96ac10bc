#include "ui/city/Dock.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "render/SlideCamera.h"

namespace ZarnGameUI {

using ZarnRender::SlideCamera;

ZARN_COMPONENT(Dock);

namespace {
SlideCamera* CutSceneSlideCamera() {
  zarn::engine::SceneObject* camera = zarn::engine::SceneObject::Find(Dock::kCutSceneCamera);
  return camera ? camera->GetComponent<SlideCamera>() : nullptr;
}
}  // namespace

void Dock::OnFirstFrame() { slideCamera = CutSceneSlideCamera(); }

void Dock::OnSwitchSlideMode() {
  // The cut-scene camera may have been switched off on the dock's first frame.
  if (!slideCamera.Get()) slideCamera = CutSceneSlideCamera();
  SlideCamera* slide = slideCamera.Get();
  if (!slide) {
    zarn::engine::Log::Warning("Dock: no active \"{}\" with a slide camera", kCutSceneCamera);
    return;
  }
  slide->SlideMode = slide->SlideMode == SlideCamera::SlideType::Horizontal ? SlideCamera::SlideType::Rotation
                                                                            : SlideCamera::SlideType::Horizontal;
}

// The shop button has nothing to open yet: its routine waits a frame and ends.
void Dock::OnShopBtnClicked() { c1 = StartRoutine(ShopRoutine()); }

zarn::engine::Routine Dock::ShopRoutine() { co_await zarn::engine::WaitSeconds(0); }

}  // namespace ZarnGameUI
