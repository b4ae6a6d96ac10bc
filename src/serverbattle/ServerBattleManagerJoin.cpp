// Joining a server battle: the room opened from the game server's push or
// for the alliance boss, the battle scene loaded (or kept, or restarted in
// place for a catch-up), the loading progress told to the room every 0.2 s;
// then the count-down of a fresh join or the immediate start of a catch-up,
// which land the units and hand the battle panel to the coordinator.
#include "serverbattle/ServerBattleManager.h"

#include "battle/actors/Actor.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattleSceneFlow.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/TeamCircling.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "net/push/NetWorkEventsListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "records/maps/MapLevelItem.h"
#include "render/CameraTriggerBehaviour.h"
#include "render/MainCameraController.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBattleRoomLink.h"
#include "serverbattle/ServerBattleServices.h"
#include "shell/CtrlUtilities.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"

#include <exception>
#include <optional>
#include <utility>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::engine::Routine;
using zarn::engine::SceneObject;
using zarn::io::Json;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;
using ZarnGamePlay::MapLevelTypes;

namespace {

constexpr float kLoadingProgressInterval = 0.2f;
// After a count-down the camera moves smoothly into its view for this long, then snaps.
constexpr double kCameraModeDelay = 3;
// These numbers are the contract with the script side: 42 is posted with the progress data as its
// one argument, 41 with no arguments at all. Changing either breaks the matching script listener
// silently.
constexpr int kLoadingProgressEvent = 42;
constexpr int kBattleReadyEvent = 41;

// The defaults matter as much as the fields: an empty ModuleAndType leaves the coordinator's
// module alone but still sets its battle type to MPVE.
struct ModuleAndType {
  std::optional<BattleModules> module;  // none: the module stays as it is
  BattleTypes type = BattleTypes::MPVE;
};

// The battle module and type of a server battle's map level.
ModuleAndType ModuleOf(MapLevelTypes mapType) {
  using M = BattleModules;
  using T = BattleTypes;
  // The type chosen here steers the start of the battle. RPVP, given to the RPVP, MPVP,
  // AlliancePVP and Chaos maps, opens the count-down panel and lands the enemies; MPVE sets up the
  // following camera instead.
  switch (mapType) {
    case MapLevelTypes::Map_Team_Instance: return {M::MPVE_Team_Instance, T::MPVE};
    case MapLevelTypes::Map_Team3p_Instance: return {M::MPVE_Random_Instance, T::MPVE};
    case MapLevelTypes::Map_Secret: return {M::PVE_BIG_SECRET, T::MPVE};
    case MapLevelTypes::Map_RPVP: return {M::PVP_RealTime, T::RPVP};
    case MapLevelTypes::Map_DareArea: return {M::MPVE_Dark_Area, T::MPVE};
    case MapLevelTypes::Map_AllianceTeam: return {M::MPVE_Alliance_Team, T::MPVE};
    case MapLevelTypes::Map_HolyTemple: return {M::MPVE_Holy_Temple, T::MPVE};
    case MapLevelTypes::Map_Festival: return {M::MPVE_Festival_Instance, T::MPVE};
    case MapLevelTypes::Map_MPVP: return {M::MPVP_Ten, T::RPVP};
    case MapLevelTypes::Map_AlliancePVP: return {M::PVP_Alliance, T::RPVP};
    case MapLevelTypes::Map_TalentTemple: return {M::MPVE_Talent_Temple, T::MPVE};
    case MapLevelTypes::Map_XPTemple: return {M::MPVE_XP_Temple, T::MPVE};
    case MapLevelTypes::Map_Bounty: return {M::MPVE_Bounty, T::MPVE};
    case MapLevelTypes::Map_Team5p_Instance: return {M::MPVE_Team5p, T::MPVE};
    case MapLevelTypes::Map_Team5p_Challenge: return {M::MPVE_Team5p_Challenge, T::MPVE};
    case MapLevelTypes::Map_Chaos: return {M::PVP_Chaos, T::RPVP};
    // No case above yields MPVE_ALLIANCEBOSS, so a boss battle keeps that module only by coming
    // through here with its module already set. ReadyToLoadScene depends on it to leave out the
    // progress routine.
    default: return {};
  }
}

// A room description's members, checked: the room id, host, port and code.
struct RoomAddress {
  std::int64_t id = 0;
  std::string host;
  int port = 0;
  std::string code;
};

// Reads all four members or none, so a caller never opens a room on half an address. The id
// member's name is a parameter because the battle push calls it "areaId" and the alliance boss's
// room "roomId".
std::optional<RoomAddress> ReadRoom(const Json& data, const char* idMember, const char* what) {
  const auto id = zarn::io::JsonMemberAs<std::int64_t>(data, idMember);
  const auto host = zarn::io::JsonMemberAs<std::string>(data, "host");
  const auto port = zarn::io::JsonMemberAs<int>(data, "port");
  const auto code = zarn::io::JsonMemberAs<std::string>(data, "secretCode");
  // The presence tests come first, so the port is dereferenced only when it was read. Ports 1 to
  // 65535 pass; 0 or 70000 is refused like a missing member.
  if (id && host && port && code && *port > 0 && *port <= 65535) return RoomAddress{*id, *host, *port, *code};
  Log::Error("server battle: the {} lacks an integer \"{}\", a \"host\", a port or a \"secretCode\"; no room is opened", what,
             idMember);
  return std::nullopt;
}

}  // namespace

// A malformed push leaves the manager's mission, players and scene flag as they were, since the
// room is checked before anything is changed.
void ServerBattleManager::CreatBattleUDPClient(const Json& data, bool isPlayAgain) {
  const auto room = ReadRoom(data, "areaId", "battle push");
  if (!room) return;
  room_->Open(room->id, room->host, room->port, room->code, 0);
  const int missionId = zarn::io::JsonMemberAs<int>(data, "missionId").value_or(0);
  // This has to compare before MissionId is overwritten below. With mission 501 loaded, another
  // push for 501 keeps the scene, while one for 502, or a play-again of 501, clears the flag so
  // that DoLoadSceneJob loads afresh.
  if (missionId != MissionId || isPlayAgain) _sceneIsLoaded = false;
  MissionId = missionId;
  CurrentBattlePlayers = data.is_object() ? data.value("players", Json()) : Json();
  ConfigBattleCamp(CurrentBattlePlayers);
}

// Unlike the push, the mission comes from the caller and is also passed to the room, where the
// push passes 0.
void ServerBattleManager::CreatBattleUDPClientForAllianceBoss(const Json& data, int missionId) {
  const auto room = ReadRoom(data, "roomId", "alliance boss's room");
  if (!room) return;
  room_->Open(room->id, room->host, room->port, room->code, missionId);
  MissionId = missionId;
  // The room data is not asked for players here, so a list is built with the same role as the
  // push's "players": one entry, the local player in camp 1.
  CurrentBattlePlayers = Json::array({Json{{"uid", services_->PlayerUid()}, {"camp", 1}}});
  ConfigBattleCamp(CurrentBattlePlayers);
}

// Entry for a fresh join. The stage is set before the load because the progress routine sends only
// while the stage is LoadingStage.
void ServerBattleManager::ReadyToLoadScene() {
  _battleStage = ZarnServerBattle::BattleStage::LoadingStage;
  if (BattleManager* coordinator = Coordinator()) coordinator->SceneFlow()->IsReconnecting = false;
  DoLoadSceneJob(true);
  BattleManager* coordinator = Coordinator();
  if (!coordinator || coordinator->CurrentBattleModule() == BattleModules::MPVE_ALLIANCEBOSS) return;
  // A routine left from an earlier join is stopped first; otherwise two would run and the room
  // would get each progress step twice.
  if (_syncLoadingProgressRoutine) StopRoutine(_syncLoadingProgressRoutine);
  _syncLoadingProgressRoutine = StartRoutine(SyncLoadingProgressWithServer());
}

// Entry for a catch-up. It marks both the manager and the scene flow as reconnecting before
// loading, and starts no progress routine.
void ServerBattleManager::ReconnectToLoadScene() {
  IsReconnecting = true;
  if (BattleManager* coordinator = Coordinator()) coordinator->SceneFlow()->IsReconnecting = true;
  // The start time is in milliseconds and is stored before the load, so that it is in place when
  // StartBattleImmediate plays the battle up to it. Without the member, _battleTime keeps its
  // present value.
  if (const Json* start = zarn::io::JsonMember(_serverBattleReport, "startPlayTime")) {
    try {
      _battleTime = ZarnAux::CtrlUtilities::ConvertJsondataToFloat(*start);
    } catch (const std::exception& e) {
      Log::Error("server battle: the connect reply's \"startPlayTime\" is not a number ({}); the catch-up starts at 0", e.what());
    }
  }
  DoLoadSceneJob(false);
}

// Has three outcomes once the map level is known: a scene not yet loaded is loaded, a loaded one
// is kept on a first join, and a loaded one is restarted in place on a catch-up.
void ServerBattleManager::DoLoadSceneJob(bool isFirstLoadScene) {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  ModuleAndType kind;
  try {
    // The lookup runs before the coordinator is touched, so a mission that makes it throw leaves
    // module, type and level id unchanged.
    kind = ModuleOf(ZarnGamePlay::StaticConfigManager::GetInstance().GetMapLevelItemByItemID(MissionId)->MapType);
  } catch (const std::exception& e) {
    Log::Error("server battle: map level {}: {}; the battle cannot be loaded", MissionId, e.what());
    return;
  }
  // Module, type and level id are set ahead of the scene test, so a kept or restarted scene gets
  // them too.
  if (kind.module) coordinator->SetCurrentBattleModule(*kind.module);
  coordinator->SetCurrentBattleType(kind.type);
  if (auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get()) client->CurrentLevelId = MissionId;
  if (_sceneIsLoaded) {
    if (isFirstLoadScene) return;
    // Set before the call so that whatever RestartBattle runs can already tell a restart from a
    // fresh load.
    _isRestarted = true;
    coordinator->RestartBattle();
    return;
  }
  _isRestarted = false;
  coordinator->Services().Environment->LoadLevelScene(MissionId);
}

// The first message goes out 0.2 s after the start; the routine ends with
// the landing or a reset.
Routine ServerBattleManager::SyncLoadingProgressWithServer() {
  for (;;) {
    // Unscaled time keeps the reports coming at the same pace even when the game's time scale is
    // changed or zero.
    co_await zarn::engine::WaitUnscaledSeconds(kLoadingProgressInterval);
    // Leaving LoadingStage only mutes the routine; the loop goes on until StopRoutine ends it.
    if (_battleStage != ZarnServerBattle::BattleStage::LoadingStage) continue;
    Json message = Json::object();
    message["act"] = 2;
    // The fraction becomes a whole percentage, cut rather than rounded: 0.5 gives 50 and 0.999
    // gives 99.
    message["progress"] = static_cast<int>(room_->LoadingProgress() * 100);
    room_->Send(message);
  }
}

void ServerBattleManager::RefreshMultiPlayersLoadingProgress(const Json& data) {
  ZarnNotification::ScriptArgs args;
  args.elements.emplace_back(data);
  ZarnNotification::NotificationCenter::GetInstance().PostNotificationToLUA(kLoadingProgressEvent, &args);
}

// --- the count-down and the start

void ServerBattleManager::StartBattleCountDown() {
  // From here on the progress routine sends nothing, even before ReadyToMPVEBattle stops it.
  _battleStage = ZarnServerBattle::BattleStage::BattlingStage;
  ReadyToMPVEBattle();
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const BattleTypes type = coordinator->CurrentBattleType();
  if (type == BattleTypes::RPVP) {
    coordinator->Services().End->ShowUIPanel("CountDownPanel", false, {});
  } else {
    if (type == BattleTypes::MPVE) SetMPVECameraState();
    if (auto panel = coordinator->BattleUI()) panel->PlayNemesisIncomingEffect(nullptr);
  }
  // Started for RPVP battles too, although their camera is not set up here. An inactive manager
  // starts no routine, so the camera's mode then stays as it is.
  if (IsActiveAndEnabled()) StartRoutine(WatiForChangeCameraMode());
}

// Start of a catch-up: the same preparation as after a count-down, but with event handling
// switched on at once and the elapsed battle time played through.
void ServerBattleManager::StartBattleImmediate() {
  StartHandleBattleEvents = true;
  _battleStage = ZarnServerBattle::BattleStage::BattlingStage;
  ReadyToMPVEBattle();
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  if (coordinator->CurrentBattleType() == BattleTypes::MPVE) {
    SetMPVECameraState();
    // Comes after SetMPVECameraState because that hands the trigger's own update mode to the
    // controller. The camera snaps to its view without the three smooth seconds of a fresh join.
    if (ZarnRender::MainCameraController* controller = services_->CameraController()) {
      controller->UpdateMode = ZarnRender::CameraUpdateMode::Immediate;
    }
  }
  // The coordinator counts in seconds and the report events in milliseconds: a _battleTime of
  // 45000 sets 45 here and is passed on as 45000 below.
  coordinator->BattleUsedTime = _battleTime / 1000;
  HandleBattleInfoEvents(_battleTime);
  AdjustReconnectingTimeScale();
}

// Shared by both starts and guarded by a flag, so a second call in the same battle does not land
// the units or post the ready event again.
void ServerBattleManager::ReadyToMPVEBattle() {
  if (_isMPVEBattleReady) return;
  _isMPVEBattleReady = true;
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const BattleTypes type = coordinator->CurrentBattleType();
  ZarnGamePlay::ActorLanding& landing = coordinator->Landing();
  landing.ActorsStartLanding(coordinator->PlayerTeam, nullptr, true);
  landing.ActorsStartLanding(coordinator->AllianceTeam, nullptr, false);
  if (type == BattleTypes::RPVP) landing.ActorsStartLanding(Enemies, nullptr, false);
  // Loading is over, so the room needs no more progress. Clearing the handle afterwards keeps a
  // later join from stopping a routine that has already ended.
  if (_syncLoadingProgressRoutine) StopRoutine(_syncLoadingProgressRoutine);
  _syncLoadingProgressRoutine = {};
  ZarnGamePlay::NetWorkEventsListener::ExcuteDelayListener();
  coordinator->Services().End->CloseUIPanelByName("QuitServerBattlePanel");
  ZarnNotification::NotificationCenter::GetInstance().PostNotificationToLUA(kBattleReadyEvent, nullptr);
  if (auto panel = coordinator->BattleUI()) panel->RefreshBattleMainUI(type, ZarnGamePlay::BattleStates::None, false);
  if (ZarnGameUI::BattleMainUI* hud = ZarnGameUI::BattlePanelLink::PanelOf(*coordinator)) hud->SetSkillButtonsStatus(0);
  coordinator->ConfigBattleCampTargetsBySide();
  // The team-centre locator is placed here, before the callers go on to SetMPVECameraState, which
  // makes the camera follow it. RPVP and bounty battles use neither the locator nor the recorded
  // offsets.
  if (type == BattleTypes::MPVE && coordinator->CurrentBattleModule() != BattleModules::MPVE_Bounty) {
    coordinator->Circling().CaculateTeamCenterLocatorPos();
    RecordAllActorsPosInfo();
  }
}

// The battle camera follows the team centre rigidly with the view of the
// scene's first camera trigger and its smoothing; a bounty battle keeps its
// section's camera.
void ServerBattleManager::SetMPVECameraState() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator || coordinator->CurrentBattleModule() == BattleModules::MPVE_Bounty) return;
  ZarnRender::MainCameraController* controller = services_->CameraController();
  if (!controller) {
    Log::Error("server battle: the main camera has no camera controller; the camera stays as it is");
    return;
  }
  // The follow target is created once and then reused by later battles with the same controller.
  if (!controller->CameraFollowTarget) controller->CameraFollowTarget = &SceneObject::Create("CameraFollowTarget");
  controller->Spring = true;
  SceneObject* marker = SceneObject::Find("camera_trigger_1");
  SceneObject* locator = TeamCenterLocator();
  if (!marker || !locator) {
    Log::Error("server battle: the scene lacks \"camera_trigger_1\" or the team-centre locator; the camera stays as it is");
    return;
  }
  const CameraTrigger camera = CameraTriggerOf(*marker);
  if (!camera) return;
  controller->FollowingPosSmoothFactor = camera.trigger->FollowingPosSmoothFactor;
  controller->FollowingRotSmoothFactor = camera.trigger->FollowingRotSmoothFactor;
  // The view, offset and update mode come from the trigger, but the followed transform is the
  // team-centre locator, so the camera tracks the group and no single unit.
  controller->OnCameraTriggerEntered(nullptr, camera.trigger->ViewType, camera.trigger->Following,
                                     &locator->GetTransform(), camera.trigger->UpdateMode, nullptr);
}

Routine ServerBattleManager::WatiForChangeCameraMode() {
  co_await zarn::engine::WaitSeconds(kCameraModeDelay);
  // The controller is looked up after the wait, since it may have gone or been replaced in those
  // three seconds.
  if (ZarnRender::MainCameraController* controller = services_->CameraController()) {
    controller->UpdateMode = ZarnRender::CameraUpdateMode::Immediate;
  }
}

// Each unit of the player's and the allied teams keeps its offset to its
// owner's team centre.
void ServerBattleManager::RecordAllActorsPosInfo() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator || !AllianceMovingState) return;
  for (const std::vector<Actor*>* team : {&coordinator->PlayerTeam, &coordinator->AllianceTeam}) {
    for (Actor* actor : *team) {
      // Null entries and units that are not server units have no owner uid to look up, so they are
      // passed over.
      const auto* server = actor ? dynamic_cast<const ServerActor*>(actor) : nullptr;
      if (!server) continue;
      // The centre is found by owner, so units of one player share a centre. An owner without an
      // entry leaves the unit's recorded offset untouched.
      const auto state = AllianceMovingState->find(server->OwnerUID());
      if (state != AllianceMovingState->end()) actor->RecordPosInfoToCenter(state->second.Pos);
    }
  }
}

}  // namespace ZarnServerBattle
