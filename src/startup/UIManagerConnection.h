#pragma once
// The panel manager in the running client: its neighbours from the start-up
// registry (the low-memory mark, the audio component, the main scene that
// shows the header), the battle panel's back key and the map level's
// loading backgrounds and tips from the battle coordinator, the build's
// language from the connection's locale, the channel's floating menu and the
// main city's environment. The device bridge's back key, tips, panels
// and confirm dialog go to the panel manager too (UIManagerDevicePanels).
#include "channel/DevicePanels.h"
#include "ui/UIManagerServices.h"

namespace ZarnDaemon {

class ClientUIManagerServices final : public ZarnGameUI::UIManagerServices {
public:
  [[nodiscard]] bool IsLowMemoryDevice() override;
  void PlayAudio(int audioId) override;
  void ResumeAudio() override;
  [[nodiscard]] bool HasMainCity() override;
  void SetMainCityEnvironment(bool on) override;
  bool BackKeyToBattlePanel() override;
  [[nodiscard]] std::vector<int> LoadingBackgrounds() override;
  [[nodiscard]] std::string LoadingTip() override;
  void ToggleFloatingMenu(bool show) override;
  [[nodiscard]] bool IsEnglishLanguage() override;
};

class UIManagerDevicePanels final : public ZarnAux::DevicePanels {
public:
  void ClosePanelByDevice() override;
  void ExitGameByDevice() override;
  void ShowTipPanel(const std::string& name, const std::string& text) override;
  void CloseUIPanelByName(const std::string& name) override;
  void ShowUIPanel(const std::string& name, bool canBeDestroyed, const std::vector<std::string>& parameters) override;
  void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) override;
};

void ConnectUIManager();
void DisconnectUIManager();

}  // namespace ZarnDaemon
