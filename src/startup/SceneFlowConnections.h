#pragma once
// The scene flow's seams filled by the modules that exist: the music and sound
// of the start-up object's audio component, the player data store's team and
// room data, and the panel manager's clearing of the UI. The other panel
// operations keep the scene flow's stand-ins until the panels are built.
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

class ManagerPanels final : public PanelManagerSeam {
public:
  void ClearCameraUI(bool isForceDestroy) override;
};

// Installs the three above and connects the audio component's situation, its
// language and its followed camera; each seam marked connected.
void ConnectSceneFlowSeams();

}  // namespace ZarnDaemon
