#pragma once
// The scene flow's seams filled by the modules that exist: the music and sound
// of the start-up object's audio component, the player data store's team and
// room data, and the panel manager.
#include "shell/SceneFlowSeams.h"

namespace ZarnDaemon {

class DaemonAudio final : public AudioSeam {
public:
  void StopBgMusic() override;
  void StopSoundEffect() override;
  void ClearAudioSource() override;
  void ClearAudioClipPool() override;
  void InitSceneAudio() override;
  void PlaySceneMusic() override;
};

class StorePlayerData final : public PlayerDataSeam {
public:
  [[nodiscard]] bool HasTeamInfo() override;
  void ClearRoomInfo() override;
};

// The scene flow's panels through the panel manager: the loading panel (the
// template panel LoadingScenePanel; when it cannot be made the scene change
// goes on without it), screens by name, the confirm dialog and the clearing.
class ManagerPanels final : public PanelManagerSeam {
public:
  void ShowLoadingScenePanel() override;
  void ShowUIPanel(const std::string& name, bool canBeDestroyed, const PanelParams& params) override;
  void ShowConfirCancelPanel(const std::string& text, std::function<void()> onConfirm) override;
  void ClearCameraUI(bool isForceDestroy) override;
};

// Installs the three above and connects the audio component's situation, its
// language and its followed camera; each seam marked connected.
void ConnectSceneFlowSeams();

}  // namespace ZarnDaemon
