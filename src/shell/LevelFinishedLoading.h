#pragma once
// Reacts to every scene the engine finishes loading: connects the scene's
// audio, render control and cameras, releases the scene's bundle (not for
// "Startup" and "LoginScene"), and, when the scene is the target of the current
// change, starts what the scene is for: the story camera, the battle, the
// running-hero mini-game, or after a battle the screen of the battle's game
// mode. It reports the scene milestone of the loading bar at once, or through
// the panel manager once the awaited screen has shown.
//
// A scene without "camera_cutscenes" is logged and the dispatch goes on.
#include "platform/engine/Component.h"
#include "platform/engine/SceneManager.h"
#include "shell/SceneFlowSeams.h"

#include <optional>
#include <string>

namespace ZarnDaemon {

// The screen opened after a battle of a game mode.
struct AfterBattleScreen {
  std::string name;
  bool canBeDestroyed = true;
  PanelParams params;
};

class LevelFinishedLoading : public zarn::engine::Component {
public:
  static inline bool IsWaitingPanelLoading = false;
  static inline bool IsShowMainScenePanel = false;
  static inline std::string ShowingPanelName;

  void OnLevelFinishedLoading(const std::string& sceneName);
  static void MakeConnectionWithCurrentScene(const std::string& sceneName);
  static void ShowUIPanelAfterBattle();
  // The screen of a game mode after its battle; none where the mode has none.
  [[nodiscard]] static std::optional<AfterBattleScreen> ScreenAfterBattle(int battleModule, bool hasTeam, bool inGuide,
                                                                          int levelId);

protected:
  void OnActivated() override;
  void OnDeactivated() override;

private:
  zarn::engine::SceneLoadedToken token_;
};

}  // namespace ZarnDaemon
