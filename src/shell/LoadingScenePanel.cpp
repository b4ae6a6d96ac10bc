/*
 * Covers a scene change with a panel and a progress bar. Show resets the panel, requests a
 * background and starts ClearScreenAndLoad, which waits for that background, clears the old UI and
 * has the manager load the loading scene. Meanwhile OnFrame copies the manager's progress into the
 * bar, until the close event hides the panel; shown_ gates both.
 */
#include "shell/LoadingScenePanel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIProgressBar.h"
#include "shell/AssetLoader.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"

#include <fmt/format.h>

#include <utility>

namespace ZarnDaemon {

using AssetBundleManagement::AssetLoader;

ZARN_COMPONENT(LoadingScenePanel);

namespace {

// Null when the child or its component is missing; callers then leave the bar alone.
zarn::ui::UIProgressBar* BarOf(const zarn::engine::SceneObject& object) {
  auto* child = object.FindChild("ProgressBar");
  return child ? child->GetComponent<zarn::ui::UIProgressBar>() : nullptr;
}

}  // namespace

void LoadingScenePanel::OnDestroyed() {
  if (!subscribed_) return;
  ZarnNotification::NotificationCenter::GetInstance().RemoveEventHandler(
      ZarnNotification::Events::CLOSE_LOADING_PANEL,
      ZarnNotification::EventHandler::Bind<&LoadingScenePanel::OnCloseLoadingPanel>(this));
}

void LoadingScenePanel::Show() {
  // Subscribed on the first show: the panel is created inactive, and an
  // inactive object's components are not created.
  if (!std::exchange(subscribed_, true)) {
    ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
        ZarnNotification::Events::CLOSE_LOADING_PANEL,
        ZarnNotification::EventHandler::Bind<&LoadingScenePanel::OnCloseLoadingPanel>(this));
  }
  shown_ = true;
  // Cleared before the request below, so an arrival, however early, is not overwritten.
  backgroundArrived_ = false;
  if (SceneFlowSeams::Daemon.Enable60FPSMode) SceneFlowSeams::Daemon.Enable60FPSMode();
  SceneFlowSeams::Render().SetSceneRendering(false);
  Object().SetActive(true);
  if (auto* bar = BarOf(Object())) bar->SetValue(0.0f);
  background_ = fmt::format(fmt::runtime(kBackgroundPath), zarn::engine::Random::Cosmetic().Range(1, 6));
  // The background is cosmetic: a missing one is logged by the loader and the
  // change goes on without it.
  auto* loader = Object().GetComponent<AssetLoader>();
  if (!loader) loader = zarn::engine::SceneObject::FindObjectOfType<AssetLoader>();
  // Only a path the bundle map knows is requested. Otherwise the flag is set by hand, since
  // ClearScreenAndLoad waits for it without a time limit.
  if (loader && AssetLoader::BundleAssetMapper.contains(std::string(AssetLoader::PATH_URL_PREFIX) + background_)) {
    // The load can outlast the panel, so the callback holds a handle and checks it instead of
    // using a bare pointer.
    loader->LoadAssetAsync(background_, [self = zarn::engine::Handle<LoadingScenePanel>(this)](const AssetLoader::AssetPtr&) {
      if (self) self->backgroundArrived_ = true;
    });
  } else {
    backgroundArrived_ = true;
  }
  StartRoutine(ClearScreenAndLoad());
}

zarn::engine::Routine LoadingScenePanel::ClearScreenAndLoad() {
  while (!backgroundArrived_) co_await zarn::engine::WaitFrame();
  co_await zarn::engine::WaitFrame();
  SceneFlowSeams::Panels().ClearCameraUI(IsLogOut);
  auto& scripts = SceneFlowSeams::ScriptHost();
  // The script state goes after the panels are cleared and before the loading scene is requested.
  if (scripts.NeedDisposeLuaState) scripts.DisposetLuaState();
  if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->LoadLoadingScene(IsLogOut);
  // Reset only after both uses above, so one sign-out affects one scene change.
  IsLogOut = false;
}

void LoadingScenePanel::OnFrame() {
  if (!shown_) return;
  auto* manager = AsyncLoadSceneManager::Instance.Get();
  auto* bar = BarOf(Object());
  if (manager && bar) bar->SetValue(manager->CurrentProgress);
}

void LoadingScenePanel::OnCloseLoadingPanel(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // A second close event, or one before the first Show, changes nothing.
  if (!shown_) return;
  shown_ = false;
  auto* manager = AsyncLoadSceneManager::Instance.Get();
  const std::string target = manager ? manager->CurrentAsyncLoadScene : std::string();
  if (target != "LoginScene") SceneFlowSeams::Audio().PlaySceneMusic();
  // For any other target without a battle, rendering stays off as far as this method goes.
  if (target == "LoginScene" || SceneFlowSeams::Battle().CurrentBattleType != BattleTypes::None) {
    SceneFlowSeams::Render().SetSceneRendering(true);
  }
  if (SceneFlowSeams::Daemon.Disable60FPSMode) SceneFlowSeams::Daemon.Disable60FPSMode();
  // Ends a ClearScreenAndLoad that is still waiting, which would otherwise clear the UI after the
  // panel has closed.
  StopAllRoutines();
  Object().SetActive(false);
}

}  // namespace ZarnDaemon
