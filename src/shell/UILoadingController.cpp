/*
 * Runs the opening of the login scene as a short timeline driven by one timer. The object is
 * placed at its start position on creation, the first frame arms two one-shot flags and starts the
 * slide, and later frames fire the logo and the network hand-over as the timer passes their
 * delays.
 */
#include "shell/UILoadingController.h"

#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UITweener.h"
#include "shell/LoginHandOver.h"
#include "shell/SceneFlowSeams.h"

namespace ZarnAux {

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnDaemon::SceneFlowSeams;

ZARN_COMPONENT(UILoadingController);

void UILoadingController::OnCreated() {
  GetTransform().SetPosition(Vector3(0.0f, SCENE_START_POS_Y, SCENE_START_POS_Z));
}

void UILoadingController::OnFirstFrame() {
  timer_ = 0.0f;
  canPlayLogAnimation_ = true;
  canSwitchNetwork_ = true;
  PlaySceneAnimation();
}

void UILoadingController::PlaySceneAnimation() {
  tween_ = zarn::ui::TweenPosition::Begin(Object(), 0.8f, Vector3(0.0f, 0.0f, 0.0f), true);
}

void UILoadingController::OnFrame() {
  if (canPlayLogAnimation_ && timer_ >= _logoAnimationDelay) {
    // Cleared before the call, so the logo is tried once, even if loading it fails.
    canPlayLogAnimation_ = false;
    PlayLogoAnimation();
  }
  if (canSwitchNetwork_ && timer_ >= _switchNetworkDelay) {
    canSwitchNetwork_ = false;
    ShowSwitchNetworkPanel();
  }
  timer_ += zarn::engine::Time::DeltaTime();
}

void UILoadingController::PlayLogoAnimation() {
  SceneFlowSeams::TraceStep("UILoadingController: logo");
  auto logo = std::dynamic_pointer_cast<zarn::engine::TemplateAsset>(zarn::engine::Resources::Load(UI_LOGO_URL));
  // Null both when nothing was loaded and when the resource is not a TemplateAsset. The timeline
  // goes on without a logo.
  if (!logo) {
    Log::Error("the logo \"{}\" is not among the built-in resources", UI_LOGO_URL);
    return;
  }
  // The container hook may be unset; the copy is then created with a null parent.
  SceneObject* parent = SceneFlowSeams::Daemon.DestroyableContainer ? SceneFlowSeams::Daemon.DestroyableContainer() : nullptr;
  if (SceneObject* copy = zarn::engine::SceneManager::Instantiate(logo->Value(), parent)) {
    copy->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
    copy->GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
  }
}

void UILoadingController::ShowSwitchNetworkPanel() {
  SceneFlowSeams::TraceStep("UILoadingController: hand-over");
  // The handle can be empty, hence the check. Disabling the tween stops it from moving the object
  // further once the hand-over begins.
  if (auto* tween = tween_.Get()) tween->SetEnabled(false);
  ZarnDaemon::LoginHandOver::Start();
  SceneFlowSeams::Render().EnableGyroscope();
}

void UILoadingController::OnDeactivated() { StopAllRoutines(); }

}  // namespace ZarnAux
