/*
 * Works out on the first frame whether the screen is too narrow for the 3D view and, if so, hands
 * a centred 16:9 strip to the screen registry, the UI root and the render pipeline. The check
 * leaves its result in two fields that the apply step reads, so the check has to run first. The
 * full screen size is registered before both, because the apply step then replaces the registered
 * height.
 */
#include "render/CameraViewManager.h"

#include "config/GlobalConstants.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIRoot.h"
#include "render/CameraScreen.h"
#include "render/PellumarRenderMasterControlAgent.h"

using zarn::engine::Application;
using zarn::engine::Camera;
using zarn::engine::SceneObject;
using ZarnAux::GlobalConstants;
using ZarnRender::CameraScreen;

ZARN_COMPONENT(CameraViewManager);

namespace {

constexpr const char* kWidgetCameraPath = "camera_ui/Camera";

}  // namespace

zarn::engine::Rect CameraViewManager::GetSafeArea() noexcept { return CameraScreen::GetSafeArea(); }

void CameraViewManager::OnFirstFrame() {
  const auto width = static_cast<float>(Application::ScreenWidth());
  const auto height = static_cast<float>(Application::ScreenHeight());
  SafeArea = GetSafeArea();
  SafeAreaOffsetX = width - SafeArea.width;
  SafeAreaOffsetY = height - SafeArea.height;
  CameraScreen::SetGameScreenSize(width, height);
  SceneObject* widgets = SceneObject::FindByPath(kWidgetCameraPath);
  _uiCamera = widgets ? widgets->GetComponent<Camera>() : nullptr;
  SceneObject* main = SceneObject::Find(GlobalConstants::MainCameraObjectName);
  _mainCamera = main ? main->GetComponent<Camera>() : nullptr;
  CheckBattleViewRect();
  ApplyCameraViewPort();
}

void CameraViewManager::CheckBattleViewRect() {
  const auto width = static_cast<float>(Application::ScreenWidth());
  const auto height = static_cast<float>(Application::ScreenHeight());
  // The height is tested first so that zero never reaches the division; such a screen gets no
  // letterbox.
  if (height <= 0 || width / height >= CameraScreen::kAspectLimit) {
    _needApplyBattleViewRect = false;
    return;
  }
  _needApplyBattleViewRect = true;
  // The strip as a share of the screen: 1200 x 900 gives 675 / 900 = 0.75, so y is 0.125.
  const float h = (width * 9 / 16) / height;
  _battleViewRect = {0, (1 - h) / 2, 1, h};
}

void CameraViewManager::ApplyCameraViewPort() {
  if (!_needApplyBattleViewRect) return;
  CameraScreen::SetGameScreenHeight(_battleViewRect.height * static_cast<float>(Application::ScreenHeight()));
  SceneObject* ui = SceneObject::Find(GlobalConstants::UICameraObjectName);
  if (auto* root = ui ? ui->GetComponent<zarn::ui::UIRoot>() : nullptr) root->fitWidth = false;
  SceneObject* main = SceneObject::Find(GlobalConstants::MainCameraObjectName);
  auto* facade = main ? main->GetComponent<ZarnRender::PellumarRenderMasterControlAgent>() : nullptr;
  // The registry height and the UI fit have already changed by now; only the 3D strip is lost.
  if (!facade || !facade->Pipeline()) {
    zarn::engine::Log::Error("camera view: no render pipeline on the main camera; the 3D view is not letterboxed");
    return;
  }
  facade->SetupViewport(_battleViewRect);
}
