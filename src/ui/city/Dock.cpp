#include "ui/city/Dock.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "render/SlideCamera.h"

namespace ZarnGameUI {

using ZarnRender::SlideCamera;

ZARN_COMPONENT(Dock);

void Dock::OnFirstFrame() {
  zarn::engine::SceneObject* camera = zarn::engine::SceneObject::Find(kCutSceneCamera);
  slideCamera = camera ? camera->GetComponent<SlideCamera>() : nullptr;
  if (!slideCamera.Get()) zarn::engine::Log::Warning("Dock: \"{}\" has no slide camera", kCutSceneCamera);
}

void Dock::OnSwitchSlideMode() {
  SlideCamera* slide = slideCamera.Get();
  if (!slide) return;
  slide->SlideMode = slide->SlideMode == SlideCamera::SlideType::Horizontal ? SlideCamera::SlideType::Rotation
                                                                            : SlideCamera::SlideType::Horizontal;
}

// The shop button has nothing to open yet: its routine waits a frame and ends.
void Dock::OnShopBtnClicked() { c1 = StartRoutine(ShopRoutine()); }

zarn::engine::Routine Dock::ShopRoutine() { co_await zarn::engine::WaitSeconds(0); }

}  // namespace ZarnGameUI
