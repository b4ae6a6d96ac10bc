/*
 * Turns each scene-loaded signal into the next step of the game flow. While the component is
 * active, its subscription feeds OnLevelFinishedLoading, which wires up the scene, compares its
 * name with the manager's target and lets the battle type choose between starting a battle and
 * opening a screen. On the way back from a battle, ShowUIPanelAfterBattle gets the screen from the
 * state-free ScreenAfterBattle, and the static flags record whether a panel is still awaited. The
 * battle type and module must be set before the target scene finishes loading, because they are
 * read at that moment.
 */
#include "shell/LevelFinishedLoading.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/AssetLoader.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <utility>

namespace ZarnDaemon {

using zarn::engine::Log;
using zarn::engine::SceneObject;

ZARN_COMPONENT(LevelFinishedLoading);

namespace {

constexpr const char* kCutScenesCamera = "camera_cutscenes";

// Fixes canBeDestroyed to false, and Destroyable below fixes it to true, so that each row of
// ScreenAfterBattle shows the choice by name.
AfterBattleScreen Resident(std::string name, PanelParams params = {}) { return {std::move(name), false, std::move(params)}; }
AfterBattleScreen Destroyable(std::string name, PanelParams params = {}) { return {std::move(name), true, std::move(params)}; }

}  // namespace

void LevelFinishedLoading::OnActivated() {
  // The callback holds a bare this, so OnDeactivated must give the token back; a subscription left
  // behind could call into a component that is gone.
  token_ = zarn::engine::SceneManager::SubscribeSceneLoaded([this](const std::string& name) { OnLevelFinishedLoading(name); });
}

void LevelFinishedLoading::OnDeactivated() {
  zarn::engine::SceneManager::UnsubscribeSceneLoaded(token_);
  token_ = {};
}

void LevelFinishedLoading::OnLevelFinishedLoading(const std::string& sceneName) {
  SceneFlowSeams::Audio().InitSceneAudio();
  MakeConnectionWithCurrentScene(sceneName);
  if (SceneFlowSeams::Daemon.ActivateMainCamera) SceneFlowSeams::Daemon.ActivateMainCamera();
  // Runs before the target check, so a scene passed through on the way gives up its bundle just as
  // the target does.
  if (sceneName != "Startup" && sceneName != "LoginScene") AssetBundleManagement::AssetLoader::UnloadSceneBundle(sceneName);

  auto* manager = AsyncLoadSceneManager::Instance.Get();
  // Without a manager, or for a scene other than the target, nothing below runs: no battle starts
  // and no milestone is reported.
  if (!manager || sceneName != manager->CurrentAsyncLoadScene) return;
  SceneFlowSeams::TraceStep("LevelFinishedLoading " + sceneName);

  auto& battle = SceneFlowSeams::Battle();
  switch (battle.CurrentBattleType) {
    case BattleTypes::PLOT:
      // A plot battle is fought by the client like a PVE one, its plots on top.
      SceneFlowSeams::Render().SetPlotCameraState();
      manager->EndingSceneLoaded();
      battle.StartBattle();
      break;
    case BattleTypes::PVE:
    case BattleTypes::MPVE:
    case BattleTypes::PVP:
    case BattleTypes::RPVP:
      manager->EndingSceneLoaded();
      battle.StartBattle();
      break;
    case BattleTypes::None:
      // With no battle type set, the scene is either the mini-game, whose milestone is reported at
      // once, or goes to ShowUIPanelAfterBattle, which settles when to report it.
      if (battle.CurrentFunGameType == FunGameTypes::RunningHero) {
        manager->EndingSceneLoaded();
        SceneFlowSeams::Panels().ShowUIPanel("RunningHeroBattleUI", true, {});
      } else {
        ShowUIPanelAfterBattle();
      }
      break;
  }
}

void LevelFinishedLoading::MakeConnectionWithCurrentScene(const std::string& sceneName) {
  SceneFlowSeams::Render().ConnectWithScene();
  SceneObject* cutScenes = SceneObject::Find(kCutScenesCamera);
  // Just these two scenes are expected to carry the camera; elsewhere its absence is not logged
  // and the main camera is not switched.
  if (!cutScenes && (sceneName == "MainScene" || sceneName == "LoginScene")) {
    Log::Error("scene \"{}\" has no \"{}\": the main camera keeps its view", sceneName, kCutScenesCamera);
  }
  if (cutScenes && (sceneName == "MainScene" || sceneName == "LoginScene")) {
    SceneFlowSeams::Render().SwitchMainCameraToStatic(*cutScenes);
  }
  // Called with null too, so the receiver hears that this scene has no such camera instead of
  // hearing nothing.
  if (SceneFlowSeams::Daemon.SetCutSceneCamera) SceneFlowSeams::Daemon.SetCutSceneCamera(cutScenes);
}

void LevelFinishedLoading::ShowUIPanelAfterBattle() {
  auto& battle = SceneFlowSeams::Battle();
  // Set before a panel is asked for, so code running inside ShowUIPanel already sees the wait; the
  // branch that finds no screen takes it back.
  IsWaitingPanelLoading = true;
  IsShowMainScenePanel = false;
  battle.CurrentBattleType = BattleTypes::None;

  if (!ShowingPanelName.empty()) {
    // Emptied before the call, so the name serves one return, and a name set while the panel opens
    // is not wiped.
    const std::string name = std::exchange(ShowingPanelName, std::string());
    SceneFlowSeams::Panels().ShowUIPanel(name, true, {});
  } else {
    // The scripts are asked only for modules 1, 6 and 11, the ones whose rows in ScreenAfterBattle
    // read the guide flag.
    const bool inGuide = battle.CurrentBattleModule == 1 || battle.CurrentBattleModule == 6 || battle.CurrentBattleModule == 11
                             ? SceneFlowSeams::ScriptHost().IsInConstraintGuide()
                             : false;
    const bool hasTeam = SceneFlowSeams::PlayerData().HasTeamInfo();
    if (auto screen = ScreenAfterBattle(battle.CurrentBattleModule, hasTeam, inGuide, battle.CurrentMapLevelItemID)) {
      SceneFlowSeams::Panels().ShowUIPanel(screen->name, screen->canBeDestroyed, screen->params);
    } else {
      IsWaitingPanelLoading = false;
    }
  }
  // Reset only now because the lookup above needs it.
  battle.CurrentBattleModule = BattleModules::None;

  // With no panel to wait for, the milestone is reported here. Module 18, for example, has no row,
  // so unless ShowingPanelName was set the flag is false by now and EndingSceneLoaded runs at
  // once.
  if (!IsWaitingPanelLoading) {
    if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->EndingSceneLoaded();
    IsShowMainScenePanel = true;
  }
  ZarnNotification::NotificationCenter::GetInstance().PostNotificationToLUA(
      ZarnNotification::Events::LUA_EVENT_AFTER_BATTLE_TO_MAINSCENE, nullptr);
  // Comes last, so the panel call and the script event still run with the room info in place.
  SceneFlowSeams::PlayerData().ClearRoomInfo();
}

// Depends on its arguments alone. Module 11 at level 205 outside the guide gives
// BossChallengePanel with the params 205 and 1; inside the guide it gives nullopt.
std::optional<AfterBattleScreen> LevelFinishedLoading::ScreenAfterBattle(int module, bool team, bool guide, int level) {
  switch (module) {
    case 1: return guide ? std::nullopt : std::optional(Resident("LevelMapPanel"));
    case 2:
    case 3: return Destroyable("CrusadeMainPanel", {false});
    case 4: return Destroyable("TrainingPanel", {false});
    // Modules 5, 6, 19 and 20 share this panel and differ in its param: 1, 2, 3 and 4.
    case 5: return Destroyable("MapResourcesPanel", {1});
    case 6: return guide ? std::nullopt : std::optional(Destroyable("MapResourcesPanel", {2}));
    case 7:
    case 8: return Destroyable(team ? "InstanceZoneTeamPanel" : "InstanceZoneRaidPanel");
    case 9: return Resident("BigSecretMissionMapPanel");
    case 10: return Destroyable("EndlessChallengePanel");
    case 11: return guide ? std::nullopt : std::optional(Destroyable("BossChallengePanel", {level, 1}));
    case 12: return Destroyable("AllianceBossPanel", {-1});
    case 13:
    case 29: return Destroyable("ArenaMainPanel");
    case 14: return Destroyable("RankGameMainPanel");
    case 15: return Destroyable("UltimateChallengePanel", {true});
    case 16: return Destroyable("ProfessionChallengeMainPanel");
    case 17: return Resident("LevelMapPanel", {-1, 1});
    case 19: return Destroyable("MapResourcesPanel", {3});
    case 20: return Destroyable("MapResourcesPanel", {4});
    case 21: return Destroyable("WorldBossPanel");
    case 22: return Destroyable("UltimateTestPanel");
    // Without a team this module has no screen, like 25, 30, 31 and 44, whereas 7, 8, 40 and 43
    // fall back to another panel.
    case 23: return team ? std::optional(Destroyable("DarkAreaPanel")) : std::nullopt;
    case 24: return Destroyable("RaceChallengeMainPanel", {false});
    case 25:
    case 44: return team ? std::optional(Destroyable("AllianceInstanceZonePreparePanel")) : std::nullopt;
    case 26:
    case 35:
    case 36: return Destroyable("HolyTempleMainPanel", {level});
    case 27:
    case 37:
    case 38: return team ? Destroyable("InstanceZoneTeamPanel") : Destroyable("HolyTempleMainPanel", {level});
    case 28: return Destroyable("SimulatorPvpBattlePanel");
    case 30: return team ? std::optional(Destroyable("MapFestivalTeamPanel")) : std::nullopt;
    case 31: return team ? std::optional(Destroyable("MPVPPreparePanel")) : std::nullopt;
    case 33: return Destroyable("DuelMainPanel");
    case 34: return Resident("CampsitePanel", {1});
    case 39: return Destroyable("EndlessTowerPanel", {level});
    case 40: return Destroyable(team ? "InstanceZoneTeamPanel" : "BountyMainPanel");
    case 41: return Destroyable("DailyActivityPanel");
    case 42: return Destroyable("AllianceBattleMainPanel", {level});
    case 43: return Destroyable(team ? "InstanceZoneTeamPanel" : "Team5pMainPanel");
    case 45: return Destroyable("ChaosBattlePanel");
    default: return std::nullopt;  // 0 None, 18 PVE_Guide, 32 PVP_Alliance and any other
  }
}

}  // namespace ZarnDaemon
