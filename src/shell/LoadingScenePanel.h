#pragma once
// The standard loading panel: the object "LoadingScenePanel" under the
// resident UI container, with a progress bar child "ProgressBar". When shown
// it switches to the 60 frames-per-second mode and scene rendering off, loads
// one of the loading backgrounds, and once that has arrived (or is known
// missing) waits a frame, clears the UI, disposes the script state when a
// repair asked for it and starts the loading scene. Each frame it shows the
// bar's value; on "close_loading_panel" it hides again.
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "shell/EventHandler.h"

#include <any>
#include <string>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnDaemon {

class LoadingScenePanel : public zarn::engine::Component {
public:
  static constexpr const char* kObjectName = "LoadingScenePanel";
  static constexpr const char* kBackgroundPath = "Atlas/LoadingScenePanel/loading_scene_bg_{0}.png";
  // Set by the log-out: the UI is cleared with it and the bundles are
  // unloaded as for an online update. Cleared once the loading scene starts.
  static inline bool IsLogOut = false;

  void Show();
  [[nodiscard]] bool IsShown() const noexcept { return shown_; }
  // The background chosen by the last Show ("" before the first).
  [[nodiscard]] const std::string& BackgroundPath() const noexcept { return background_; }

  void OnCloseLoadingPanel(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

protected:
  void OnFrame() override;
  void OnDestroyed() override;

private:
  zarn::engine::Routine ClearScreenAndLoad();
  bool subscribed_ = false;
  bool shown_ = false;
  bool backgroundArrived_ = false;
  std::string background_;
};

}  // namespace ZarnDaemon
