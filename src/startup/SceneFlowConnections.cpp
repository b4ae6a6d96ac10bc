/*
 * Adapts the scene flow's interfaces to the audio component, the player data store and the panel
 * manager. The adapters hold no state: they look up their target on each call, so they may be
 * installed before the audio component exists. ConnectSceneFlowSeams installs them, gives the
 * audio code two functions to ask for the battle situation and the language, and marks the seams
 * connected.
 */
#include "startup/SceneFlowConnections.h"

#include "channel/GameChannels.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Audio.h"
#include "shell/CtrlUtilitiesServices.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"
#include "ui/UIManager.h"

#include <memory>

namespace ZarnDaemon {
namespace {

// Without an audio component the action is dropped silently, so callers need no check of their
// own. The component is looked up anew for each action.
template <class Action> void WithAudio(Action action) {
  if (auto* audio = Daemon::Audio.Get()) action(*audio);
}

// The game language the channel chose with the locale.
int GameLanguage() { return static_cast<int>(PellumarChannel::GameChannels::GameLanguageType); }

// Builds a fresh snapshot for every call. The two running flags are derived from the battle seam's
// types: any value other than None counts as running, while the level id is passed on as it
// stands.
ZarnGamePlay::MusicSituation CurrentSituation() {
  const BattleFlowSeam& battle = SceneFlowSeams::Battle();
  ZarnGamePlay::MusicSituation s;
  s.battleRunning = battle.CurrentBattleType != BattleTypes::None;
  s.mapLevelId = battle.CurrentMapLevelItemID;
  s.miniGameRunning = battle.CurrentFunGameType != FunGameTypes::None;
  s.currentScene = zarn::engine::SceneManager::ActiveSceneName();
  return s;
}

}  // namespace

void DaemonAudio::StopBgMusic() { WithAudio([](auto& a) { a.StopBgMusic(); }); }
void DaemonAudio::StopSoundEffect() { WithAudio([](auto& a) { a.StopSoundEffect(); }); }
void DaemonAudio::ClearAudioSource() { WithAudio([](auto& a) { a.ClearAudioSource(); }); }
void DaemonAudio::ClearAudioClipPool() {}  // clips are the asset loader's; unloading the bundles frees them
void DaemonAudio::InitSceneAudio() { WithAudio([](auto& a) { a.InitSceneAudio(); }); }
void DaemonAudio::PlaySceneMusic() {
  WithAudio([](auto& a) {
    a.PlayBgMusic();
    a.PlaySceneAudio();
  });
}

// A key that is missing and a key that holds JSON null both count as no team.
bool StorePlayerData::HasTeamInfo() {
  const auto team = ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey("team&&info");
  return team && !team.IsNull();
}

// Writes JSON null under the key instead of removing it, so a reader of the room data has to treat
// null as no room, as HasTeamInfo does for the team.
void StorePlayerData::ClearRoomInfo() {
  ZarnGamePlay::DataCenterManager::GetInstance().UpdateUserDataByKey("instance_zone&&room_info", zarn::io::Json(nullptr));
}

void ManagerPanels::ShowLoadingScenePanel() {
  using ZarnGameUI::UIManager;
  UIManager::ShowUIPanel(ZarnGameUI::PanelName::LoadingScenePanel, nullptr,
                         AssetBundleManagement::AssetUnloadMode::NeverUnload, {},
                         &PanelManagerSeam::StartLoadingSceneWithoutPanel);
}

void ManagerPanels::ShowUIPanel(const std::string& name, bool canBeDestroyed, const PanelParams& params) {
  ZarnGameUI::PanelParams converted;
  converted.reserve(params.size());
  for (const PanelParam& param : params) {
    // Bool is tested first, and everything else is read as int and widened to 64 bits: {true, 7}
    // becomes true and a 64-bit 7, in the same order. If PanelParam gains another alternative, it
    // needs a branch here, because std::get<int> would throw on it.
    if (const bool* flag = std::get_if<bool>(&param)) converted.emplace_back(*flag);
    else converted.emplace_back(static_cast<std::int64_t>(std::get<int>(param)));
  }
  ZarnGameUI::UIManager::ShowUIPanel(name, canBeDestroyed, std::move(converted));
}

void ManagerPanels::ShowConfirCancelPanel(const std::string& text, std::function<void()> onConfirm) {
  ZarnGameUI::UIManager::ShowConfirCancelPanel({text, ZarnGameUI::PanelAction(std::move(onConfirm))});
}

void ManagerPanels::ClearCameraUI(bool isForceDestroy) { ZarnGameUI::UIManager::ClearCameraUI(isForceDestroy); }

void ConnectSceneFlowSeams() {
  SceneFlowSeams::InstallAudio(std::make_shared<DaemonAudio>());
  SceneFlowSeams::InstallPlayerData(std::make_shared<StorePlayerData>());
  SceneFlowSeams::InstallPanels(std::make_shared<ManagerPanels>());
  ZarnGamePlay::Audio::Situation = &CurrentSituation;
  ZarnGamePlay::Audio::GameLanguageType = &GameLanguage;
  // Assigned once, from what Daemon::MainCamera holds at this moment, so the main camera has to be
  // registered before this runs.
  ZarnGamePlay::Audio::FollowedCamera = Daemon::MainCamera;
  for (Seam seam : {Seam::SceneFlowAudio, Seam::SceneFlowPlayerData, Seam::SceneFlowPanels, Seam::SceneFlowDaemonHooks,
                    Seam::AudioSituation, Seam::AudioGameLanguage, Seam::AudioFollowedCamera}) {
    SeamRegistry::Connect(seam);
  }
}

}  // namespace ZarnDaemon
