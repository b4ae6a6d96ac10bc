/*
 * Connects the panel manager with the rest of the client in both directions.
 * ClientUIManagerServices answers what the manager asks, reading the Daemon handles, the battle
 * manager and the current main scene at call time and falling back to false, empty or no action
 * when they are absent. UIManagerDevicePanels carries the device monitor's requests to the
 * manager's static functions. ConnectUIManager installs both and then connects the main city;
 * DisconnectUIManager takes them out again.
 */
#include "startup/UIManagerConnection.h"

#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "channel/ChannelManager.h"
#include "channel/DeviceStatusMonitor.h"
#include "platform/engine/SceneObject.h"
#include "shell/Audio.h"
#include "shell/CtrlUtilitiesServices.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/Daemon.h"
#include "startup/MainCityConnection.h"
#include "ui/UIManager.h"
#include "ui/city/MainSceneUI.h"

#include <memory>

namespace ZarnDaemon {

using ZarnGamePlay::BattleManager;

// Read on each call, so a mark set after connecting still counts.
bool ClientUIManagerServices::IsLowMemoryDevice() { return Daemon::IsLowMemoryDevice; }

void ClientUIManagerServices::PlayAudio(int audioId) {
  if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PlayAudioById(audioId, false, 1.0f, false);
}

void ClientUIManagerServices::ResumeAudio() {
  if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) {
    audio->ResumeBgMusic();
    audio->ResumeSoundEffect();
  }
}

// Tests the main scene handle, whereas SetMainCityEnvironment goes through MainSceneUI::Current();
// the two are separate lookups, and one may be empty while the other is not.
bool ClientUIManagerServices::HasMainCity() { return Daemon::MainScene.Get() != nullptr; }

void ClientUIManagerServices::SetMainCityEnvironment(bool on) {
  if (ZarnGameUI::MainSceneUI* city = ZarnGameUI::MainSceneUI::Current()) city->SetEnvironmentState(on);
}

// The result tells the caller whether the battle panel took the key. A panel that exists but is
// hidden, itself or through a parent, does not count, so the key stays free for other panels.
bool ClientUIManagerServices::BackKeyToBattlePanel() {
  BattleManager* manager = BattleManager::Instance.Get();
  ZarnGameUI::BattleMainUI* panel = manager ? ZarnGameUI::BattlePanelLink::PanelOf(*manager) : nullptr;
  if (!panel || !panel->Object().ActiveInHierarchy()) return false;
  panel->OnClosePanelByDevice();
  return true;
}

std::vector<int> ClientUIManagerServices::LoadingBackgrounds() {
  const BattleManager* manager = BattleManager::Instance.Get();
  // No battle manager, as outside a battle, gives an empty list.
  return manager ? manager->CurrentMapLevelItem()->LoadingBGs : std::vector<int>{};
}

std::string ClientUIManagerServices::LoadingTip() {
  BattleManager* manager = BattleManager::Instance.Get();
  return manager ? manager->GetBattleLoadingTips() : std::string();
}

void ClientUIManagerServices::ToggleFloatingMenu(bool show) { PellumarChannel::ChannelManager::GetInstance().ToggleFloatingMenu(show); }

bool ClientUIManagerServices::IsEnglishLanguage() {
  // GameLanguageType is a callable that may be unset; the test before the call prevents calling an
  // empty one, and an unknown language counts as not English.
  const auto& language = ZarnGamePlay::Audio::GameLanguageType;
  return language && language() == static_cast<int>(ZarnAux::LanguageType::EN_US);
}

void UIManagerDevicePanels::ClosePanelByDevice() { ZarnGameUI::UIManager::ClosePanelByDevice(); }

void UIManagerDevicePanels::ExitGameByDevice() { ZarnGameUI::UIManager::ExitGameByDevice(); }

void UIManagerDevicePanels::ShowTipPanel(const std::string& name, const std::string& text) {
  // The braces wrap the single text into the parameter list the manager takes.
  ZarnGameUI::UIManager::ShowTipPanel(name, {text});
}

void UIManagerDevicePanels::CloseUIPanelByName(const std::string& name) {
  ZarnGameUI::UIManager::CloseUIPanelByName(name, false, false);
}

void UIManagerDevicePanels::ShowUIPanel(const std::string& name, bool canBeDestroyed, const std::vector<std::string>& parameters) {
  // Each string becomes one panel parameter, in the same order, so the panel reads them by the
  // positions the caller gave.
  ZarnGameUI::UIManager::ShowUIPanel(name, canBeDestroyed, ZarnGameUI::PanelParams(parameters.begin(), parameters.end()));
}

void UIManagerDevicePanels::ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) {
  ZarnGameUI::UIManager::ShowConfirCancelPanel(ConfirmParams(std::move(dialog)));
}

void ConnectUIManager() {
  ZarnGameUI::UIManager::SetServices(std::make_shared<ClientUIManagerServices>());
  SeamRegistry::Connect(Seam::UIManagerServices);
  ZarnAux::DeviceStatusMonitor::SetPanels(std::make_shared<UIManagerDevicePanels>());
  SeamRegistry::Connect(Seam::DevicePanels);
  ConnectMainCity();
}

void DisconnectUIManager() {
  // Reset runs while the client services are still installed; after the next line the manager no
  // longer has them.
  ZarnGameUI::UIManager::Reset();
  ZarnGameUI::UIManager::SetServices(nullptr);
  ZarnAux::DeviceStatusMonitor::SetPanels(nullptr);
  DisconnectMainCity();
}

}  // namespace ZarnDaemon
