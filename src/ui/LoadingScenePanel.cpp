/*
 * Covers a scene change with a loading panel and starts that change once the panel's background is
 * ready. OnShowCompleted switches the game into its loading state and requests a random
 * background; OnTextureLoaded activates the panel and starts WaitForClearCameraUI, which clears
 * the old UI and asks the scene manager for the loading scene. OnFrame copies the manager's
 * progress to the bar. The CLOSE_LOADING_PANEL event ends it through ClosePanel, which undoes the
 * loading state according to the scene being entered.
 */
#include "ui/LoadingScenePanel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "shell/AssetLoader.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"
#include "ui/HostBindLua.h"
#include "ui/PanelWidgets.h"
#include "ui/UIManager.h"
#include "ui/UIManagerServices.h"

#include <fmt/format.h>

namespace ZarnGameUI {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Handle;
using zarn::engine::Vector3;
using ZarnDaemon::SceneFlowSeams;
using ZarnNotification::EventHandler;
using ZarnNotification::NotificationCenter;

ZARN_COMPONENT(LoadingScenePanel);

namespace {
constexpr std::string_view kLoginScene = "LoginScene";
}

// Only the widget paths are read here; BindWidgets resolves them later against the panel's own
// object.
void LoadingScenePanel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "LoadingScenePanel");
  f.Read("TipsLabel", paths_.tips);
  f.Read("ProgressBar", paths_.bar);
  f.Read("BGTexture", paths_.background);
  f.Read("LogoIcon", paths_.logo);
}

void LoadingScenePanel::OnCreated() { BindWidgets(); }

void LoadingScenePanel::BindWidgets() {
  zarn::engine::SceneObject& self = Object();
  BindWidget(self, paths_.tips, TipsLabel);
  BindWidget(self, paths_.bar, ProgressBar);
  BindWidget(self, paths_.background, BGTexture);
  BindWidget(self, paths_.logo, LogoIcon);
}

void LoadingScenePanel::OnActivated() {
  // The flag keeps one subscription however often activation is reported, and OnDeactivated
  // removes it only if it was made.
  if (std::exchange(subscribed_, true)) return;
  NotificationCenter::GetInstance().AddEventHandler(ZarnNotification::Events::CLOSE_LOADING_PANEL,
                                                    EventHandler::Bind<&LoadingScenePanel::OnCloseLoadingPanel>(this));
}

void LoadingScenePanel::OnDeactivated() {
  if (!std::exchange(subscribed_, false)) return;
  NotificationCenter::GetInstance().RemoveEventHandler(ZarnNotification::Events::CLOSE_LOADING_PANEL,
                                                       EventHandler::Bind<&LoadingScenePanel::OnCloseLoadingPanel>(this));
}

void LoadingScenePanel::OnFirstFrame() {
  _asyncLoadManager = ZarnDaemon::AsyncLoadSceneManager::Instance.Get();
  if (!LogoIcon) return;
  // The logo is shown for English only; other languages hide its object and skip the layout.
  if (!UIManager::Services().IsEnglishLanguage()) {
    LogoIcon->Object().SetActive(false);
    return;
  }
  LogoIcon->SetHeight(static_cast<int>(kLogoHeight));
  auto& transform = LogoIcon->Object().GetTransform();
  transform.SetLocalPosition(Vector3(transform.LocalPosition().x, kLogoY, 0.0f));
}

void LoadingScenePanel::OnFrame() {
  // The manager may not exist yet on the first frame, so the lookup is repeated until it succeeds.
  if (!_asyncLoadManager) _asyncLoadManager = ZarnDaemon::AsyncLoadSceneManager::Instance.Get();
  if (ProgressBar && _asyncLoadManager) ProgressBar->SetValue(_asyncLoadManager->CurrentProgress);
}

void LoadingScenePanel::OnShowCompleted(const PanelParams& /*param*/) {
  // Bound again on each show, before the bar and the tip label are used below.
  BindWidgets();
  shown_ = true;
  UIManagerServices& services = UIManager::Services();
  // From here to the frame rate hook the loading state is entered; ClosePanel is its counterpart,
  // so a change to one needs a look at the other.
  services.ToggleFloatingMenu(false);
  UIManager::IsInLoadingPanel = true;
  SceneFlowSeams::Render().SetSceneRendering(false);
  if (SceneFlowSeams::Daemon.Enable60FPSMode) SceneFlowSeams::Daemon.Enable60FPSMode();

  const std::vector<int> backgrounds = services.LoadingBackgrounds();
  auto& random = zarn::engine::Random::Cosmetic();
  // The upper bound is exclusive: three configured backgrounds give indices 0 to 2, and with none
  // configured the number runs from 1 to MAX_BG_COUNT.
  const int number = backgrounds.empty() ? random.Range(1, MAX_BG_COUNT + 1)
                                         : backgrounds[static_cast<std::size_t>(random.Range(0, static_cast<int>(backgrounds.size())))];
  _bgTexturePath = fmt::format(fmt::runtime(LOADING_BG_PATH), number);
  // The background is cosmetic: one that cannot be loaded (the loader logs
  // it) lets the change go on without it. Only the last show's arrival counts.
  StopAllRoutines();
  // Each request carries its show's number: if a second show raises the count to 2 before the
  // first background arrives, the callback holding 1 does nothing. The handle likewise covers a
  // panel that is gone by then.
  const int show = ++showCount_;
  try {
    AssetLoader::Instance().LoadAssetAsync(
        _bgTexturePath,
        [self = Handle<LoadingScenePanel>(this), show](const AssetLoader::AssetPtr&) {
          if (LoadingScenePanel* panel = self.Get(); panel && panel->showCount_ == show) panel->OnTextureLoaded();
        },
        AssetUnloadMode::NeverUnload);
  } catch (const std::exception& e) {
    zarn::engine::Log::Error("loading panel: the background cannot be loaded: {}", e.what());
    // The scene change starts only from OnTextureLoaded, so it must run here too or loading would
    // never begin.
    OnTextureLoaded();
  }
  if (CurrentPanel() && ProgressBar) ProgressBar->SetValue(0.0f);
  if (TipsLabel) TipsLabel->SetText(services.LoadingTip());
}

void LoadingScenePanel::OnTextureLoaded() {
  if (BGTexture) BGTexture->texture = _bgTexturePath;
  zarn::engine::SceneObject* panel = CurrentPanel();
  // Without a current panel the routine is not started, and so no scene load is requested from
  // here.
  if (!panel) return;
  panel->SetActive(true);
  StartRoutine(WaitForClearCameraUI());
}

zarn::engine::Routine LoadingScenePanel::WaitForClearCameraUI() {
  co_await zarn::engine::WaitFrame();
  HostBindLua& host = HostBindLua::GetInstance();
  // Both flags are read before ClearCameraUI, so the steps below act on the values held when the
  // routine resumed, whatever that call changes.
  const bool dispose = host.NeedDisposeLuaState;
  const bool logOut = IsLogOut();
  UIManager::ClearCameraUI(logOut);
  // The script state is disposed of after the UI is cleared and before the loading scene is
  // requested.
  if (dispose) host.DisposetLuaState();
  if (auto* manager = ZarnDaemon::AsyncLoadSceneManager::Instance.Get()) manager->LoadLoadingScene(logOut);
  // The log-out request is used up here, after both calls have received it, so the next scene
  // change is an ordinary one unless it is set again.
  IsLogOut() = false;
}

void LoadingScenePanel::OnCloseLoadingPanel(const std::any*, ZarnNotification::ZarnEventArgs*) { ClosePanel(); }

void LoadingScenePanel::ClosePanel() {
  shown_ = false;
  Close(false);
  UIManager::IsInLoadingPanel = false;
  auto* manager = ZarnDaemon::AsyncLoadSceneManager::Instance.Get();
  // Copied while the manager is at hand, since the target decides both the music and the rendering
  // below.
  const std::string target = manager ? manager->CurrentAsyncLoadScene : std::string();
  if (target != kLoginScene) SceneFlowSeams::Audio().PlaySceneMusic();
  const auto& battle = SceneFlowSeams::Battle();
  // Scene rendering, turned off on show, comes back only for a battle, a fun game or the login
  // scene. With both types None and another target, it is left as it is and the floating menu
  // returns instead.
  if (battle.CurrentBattleType != ZarnDaemon::BattleTypes::None || battle.CurrentFunGameType != ZarnDaemon::FunGameTypes::None ||
      target == kLoginScene) {
    SceneFlowSeams::Render().SetSceneRendering(true);
  } else {
    UIManager::Services().ToggleFloatingMenu(true);
  }
  if (SceneFlowSeams::Daemon.Disable60FPSMode) SceneFlowSeams::Daemon.Disable60FPSMode();
  // Drops the path that OnTextureLoaded set, so the closed panel no longer names a background.
  if (BGTexture) BGTexture->texture.clear();
}

}  // namespace ZarnGameUI
