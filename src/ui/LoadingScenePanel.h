#pragma once
// The scene-loading panel, opened by the scene loader as the template panel
// LoadingScenePanel (resident, never unloaded) for every scene change that
// does not use a Lua loading panel. When shown it hides the channel's
// floating menu, marks UIManager::IsInLoadingPanel, stops drawing the 3D
// scene, switches to the 60 frames-per-second mode, puts up the tip of the
// map level and loads a background: one of the level's LoadingBGs, or one
// of the five generic ones. Once the background is in (or known missing: it
// is cosmetic) it shows itself, waits a frame, clears the UI (destroying
// every panel on a sign-out, IsLogOut), drops the script modules when a
// reload is due, and starts the loading scene. Each frame it shows the
// loader's progress; "close_loading_panel" closes it.
//
// Its fields name the widgets by path below the panel: "TipsLabel",
// "ProgressBar", "BGTexture" and "LogoIcon". Main thread.
#include "platform/engine/Routine.h"
#include "shell/LoadingScenePanel.h"
#include "ui/TemplatePanel.h"

#include <any>
#include <string>

namespace zarn::ui {
class UILabel;
class UIProgressBar;
class UITexture;
}  // namespace zarn::ui
namespace ZarnDaemon {
class AsyncLoadSceneManager;
}
namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGameUI {

class LoadingScenePanel : public TemplatePanel {
public:
  static constexpr int MAX_BG_COUNT = 5;
  static constexpr const char* LOADING_BG_PATH = "Atlas/LoadingScenePanel/loading_scene_bg_{0}.png";
  static constexpr float kLogoHeight = 225.0f;
  static constexpr float kLogoY = 410.0f;

  zarn::ui::UILabel* TipsLabel = nullptr;
  zarn::ui::UIProgressBar* ProgressBar = nullptr;
  zarn::ui::UITexture* BGTexture = nullptr;
  zarn::ui::UITexture* LogoIcon = nullptr;

  // The coming scene change is a sign-out (kept where the server connection,
  // below this module, can set it).
  static bool& IsLogOut() noexcept { return ZarnDaemon::LoadingScenePanel::IsLogOut; }

  void OnShowCompleted(const PanelParams& param) override;
  void OnCloseLoadingPanel(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void ClosePanel();

  // The background of the last show ("" before the first).
  [[nodiscard]] const std::string& BackgroundPath() const noexcept { return _bgTexturePath; }
  // Between a show and the close.
  [[nodiscard]] bool IsShown() const noexcept { return shown_; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  void BindWidgets();
  void OnTextureLoaded();
  zarn::engine::Routine WaitForClearCameraUI();

  ZarnDaemon::AsyncLoadSceneManager* _asyncLoadManager = nullptr;
  std::string _bgTexturePath;
  bool subscribed_ = false;
  bool shown_ = false;
  int showCount_ = 0;
  struct Paths {
    std::string tips, bar, background, logo;
  } paths_;
};

}  // namespace ZarnGameUI
