/*
 * Holds the state of a battle the game server simulates and clears it between battles, restarts
 * and exits. The coordinator is looked up afresh for each use and may be missing, so the methods
 * that use it test it first. Each physics step advances the report clock and, in MPVE, moves the
 * team centres along their circles, using the states that SetTeamLocatorMoveState edits. EndBattle
 * stops the circling first and then calls InitBattleData, which empties those states.
 * ConfigBattleCamp fills the camp lists that InitBattleData empties, so the reset has to come
 * before it.
 */
#include "serverbattle/ServerBattleManager.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattleSceneFlow.h"
#include "battle/flow/ClientBattleManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "serverbattle/ServerBattleRoomLink.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "serverbattle/ServerUnitHandlers.h"
#include "shell/CtrlUtilities.h"
#include "shell/PoolManager.h"

#include <exception>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::io::Json;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;

ServerBattleManager::ServerBattleManager()
    : units_(std::make_shared<ServerUnitHandlers>()),
      services_(std::make_shared<ServerBattleServices>()),
      room_(std::make_shared<ServerBattleRoomLink>()) {}

ServerBattleManager::~ServerBattleManager() = default;

void ServerBattleManager::SetUnits(std::shared_ptr<ServerUnitHandlers> units) {
  // The fallback object keeps units_ from ever being null; Units() and the calls in this class
  // dereference it without a test.
  units_ = units ? std::move(units) : std::make_shared<ServerUnitHandlers>();
}

void ServerBattleManager::SetServices(std::shared_ptr<ServerBattleServices> services) {
  services_ = services ? std::move(services) : std::make_shared<ServerBattleServices>();
}

void ServerBattleManager::SetRoomLink(std::shared_ptr<ServerBattleRoomLink> link) {
  room_ = link ? std::move(link) : std::make_shared<ServerBattleRoomLink>();
}

BattleManager* ServerBattleManager::Coordinator() const { return BattleManager::Instance.Get(); }

SceneObject* ServerBattleManager::TeamCenterLocator() const {
  BattleManager* coordinator = Coordinator();
  return coordinator ? coordinator->TeamCenterLocator : nullptr;
}

void ServerBattleManager::OnDestroyed() {
  // Clears the handle only when it still refers to this component, so destroying an older manager
  // does not unregister a newer one.
  if (Instance.Get() == this) Instance.Reset();
}

// A recorded PVP battle is not driven from here. The clock runs before the circling, so a state
// changed by a report executed in this step already counts for this step's turn.
void ServerBattleManager::OnPhysicsStep() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const BattleTypes type = coordinator->CurrentBattleType();
  if (type != BattleTypes::RPVP && type != BattleTypes::MPVE) return;
  RefreshBattleTickTimer();
  if (type == BattleTypes::MPVE) RefreshCenterLocatorPos();
}

void ServerBattleManager::InitBattleData() {
  IsBattleStart = IsReconnecting = IsInRevivingState = _isMPVEBattleReady = false;
  _battleTime = _serverDelayTime = _leftTimeScaleDuration = _leftTimeScaleBuffer = LastSurrenderTime = 0;
  // The keys go together with BattleReports below, since each key names a batch there.
  _reportKeys.clear();
  StoreSkillEffectsBack();
  // Ids executed in the last battle must not make records of the new one with the same key and id
  // be skipped.
  _handledReportsId.clear();
  _teamActors.clear();
  AllActorsData.clear();
  BattleReports.clear();
  Enemies.clear();
  NeedControlBullets.clear();
  NeedControlEffects.clear();
  AttackCamp.clear();
  DefenseCamp.clear();
  CurrentBattlePlayers = nullptr;
  StartHandleBattleEvents = _isSkipingPVPBattle = _isBattleEndExcuted = false;
  BattleResult = ZarnServerBattle::BattleResult::None;
  if (auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get()) client->CurrentState = ZarnGamePlay::BattleStates::None;
  if (_syncLoadingProgressRoutine) StopRoutine(_syncLoadingProgressRoutine);
  _syncLoadingProgressRoutine = {};
  // TeamSoulActors holds plain pointers, so the souls are put to sleep while the map can still
  // reach them.
  for (const auto& [uid, soul] : TeamSoulActors) {
    if (soul) units_->SleepSoul(*soul);
  }
  TeamSoulActors.clear();
  // Empties the map but leaves the optional engaged; the circling methods treat a disengaged
  // optional as a reason to do nothing.
  if (AllianceMovingState) AllianceMovingState->clear();
  _toldNoLocator = false;
}

// The effects on show go back to the pool with their entries, so none of the
// last battle's is left standing in the next.
void ServerBattleManager::StoreSkillEffectsBack() {
  for (const auto& [instanceId, effect] : _showingSkillEffects) {
    // The handle gives null when the effect's object is already gone; such an entry is simply
    // dropped.
    if (SceneObject* object = effect.Get()) StoreEffect(*object);
  }
  _showingSkillEffects.clear();
}

void ServerBattleManager::StoreEffect(SceneObject& effect) {
  if (ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get()) pool->Store(&effect, 0);
  else SceneObject::Destroy(&effect);
}

// Narrower than InitBattleData: the camps, the actor lists and the battle time stay as they are,
// while the stage and the stored server report, which InitBattleData keeps, are cleared here.
void ServerBattleManager::ResetBattleData() {
  if (IsActiveAndEnabled()) StopAllRoutines();
  // The handles are emptied even when the component is inactive and StopAllRoutines was not
  // called.
  _pvpRoutine = _syncLoadingProgressRoutine = {};
  IsBattleStart = false;
  _battleStage = ZarnServerBattle::BattleStage::None;
  StartHandleBattleEvents = _isMPVEBattleReady = false;
  BattleReports.clear();
  // The restart makes every unit again from the reports: none of them counts
  // as executed.
  _handledReportsId.clear();
  _serverBattleReport = nullptr;
}

void ServerBattleManager::EndBattle() {
  ++_battlesEnded;
  const int own = services_->PlayerUid();
  // Has to precede InitBattleData, which empties the map and would leave no state to stop. Speed 0
  // also sets the turn per step to 0.
  if (AllianceMovingState && AllianceMovingState->contains(own)) SetTeamLocatorMoveState(own, false, 0);
  PlayerTeamStopAround();
  EndReconnectingJob();
  InitBattleData();
  // InitBattleData leaves these loading flags alone, so they are lowered here; otherwise the next
  // battle would start with the scene and report of this one marked as present.
  _sceneIsLoaded = _hasGotReport = _prepareBattleLoadDataCompleted = false;
  _battleStage = ZarnServerBattle::BattleStage::None;
  if (IsActiveAndEnabled()) StopAllRoutines();
  _pvpRoutine = _syncLoadingProgressRoutine = {};
  _serverBattleReport = nullptr;
  if (BattleManager* coordinator = Coordinator()) {
    coordinator->StopBattleTiming();
    coordinator->SceneFlow()->IsReconnecting = false;
  }
  ServerBattleUDPClient::Instance().DisableUDPSignalCheck();
}

// The camps are appended to, not replaced, so a second call without InitBattleData in between
// lists the players twice. TeamNumberDic is rebuilt on each call.
void ServerBattleManager::ConfigBattleCamp(const Json& players) {
  TeamNumberDic.clear();
  if (!players.is_array()) {
    Log::Error("server battle: the battle's players are not an array; no camps are set");
    return;
  }
  const int own = services_->PlayerUid();
  for (std::size_t i = 0; i < players.size(); ++i) {
    const auto uid = zarn::io::JsonMemberAs<int>(players[i], "uid");
    const auto camp = zarn::io::JsonMemberAs<int>(players[i], "camp");
    if (!players[i].is_object() || !uid || !camp) {
      Log::Error("server battle: player {} of the battle has no integer \"uid\" and \"camp\"; it is left out", i);
      continue;
    }
    // A camp other than 1 or 2 enters neither list, so GetCampByUid gives 0 for that player, yet
    // the player still gets a team number.
    if (*camp == 2) DefenseCamp.push_back({*uid, *camp});
    else if (*camp == 1) AttackCamp.push_back({*uid, *camp});
    if (*uid == own) {
      MyCamp = *camp;
      AODFlag = *camp == 1 ? 1 : 0;
    }
    // The number is the place in the array counted from 1, and a skipped entry leaves a gap: with
    // three players and the second malformed, the others get 1 and 3.
    TeamNumberDic[*uid] = static_cast<int>(i) + 1;
  }
}

int ServerBattleManager::GetCampByUid(int uid) const {
  for (const auto* camp : {&AttackCamp, &DefenseCamp}) {
    for (const MemberCamp& member : *camp) {
      if (member.UID == uid) return member.Camp;
    }
  }
  return 0;
}

int ServerBattleManager::GetTeamNumberByUID(int uid) const {
  const auto it = TeamNumberDic.find(uid);
  return it == TeamNumberDic.end() ? 0 : it->second;
}

void ServerBattleManager::SyncServerDelayTime(const Json& data) {
  const Json* delay = zarn::io::JsonMember(data, "delay");
  if (!delay) {
    Log::Error("server battle: the delay push has no \"delay\"");
    return;
  }
  // A value that cannot be converted leaves the last delay in force.
  try {
    const float value = ZarnAux::CtrlUtilities::ConvertJsondataToFloat(*delay);
    if (value != _serverDelayTime) _serverDelayTime = value;
  } catch (const std::exception& e) {
    Log::Error("server battle: the delay push's \"delay\" is not a number: {}", e.what());
  }
}

ReportPositions ServerBattleManager::CurrentReportPositions() {
  ReportPositions positions;
  BattleManager* coordinator = Coordinator();
  positions.frame.bounty = coordinator && coordinator->CurrentBattleModule() == BattleModules::MPVE_Bounty;
  positions.frame.subStageRotation = SubStageRotation;
  positions.frame.mirrorFlag = MirrorFlag;
  if (SceneObject* locator = TeamCenterLocator()) {
    positions.frame.centre = locator->GetTransform().Position();
    positions.locatorHeight = positions.frame.centre.y;
  } else if (!_toldNoLocator) {
    // The positions then stand on the ground and around the scene's origin.
    _toldNoLocator = true;
    Log::Warning("server battle: the scene has no team-centre locator; report positions take the ground's height");
  }
  // Without a locator the frame's centre and locatorHeight keep their defaults. The warning comes
  // once until InitBattleData lowers _toldNoLocator.
  return positions;
}

Vector3 ServerBattleManager::CalculateBattlePosition(float posX, float posZ) {
  // The namespace must be spelled out, because inside the class the plain name finds this member
  // and not the free function.
  return ZarnServerBattle::CalculateBattlePosition(CurrentReportPositions().frame, posX, posZ);
}

// Changes an existing state only; an unknown UID is ignored and no entry is made for it. The speed
// is also stored as AroundAngle, the angle RefreshCenterLocatorPos turns the team by in each
// physics step.
void ServerBattleManager::SetTeamLocatorMoveState(int uid, bool isMoving, float speed) {
  if (!AllianceMovingState) return;
  const auto it = AllianceMovingState->find(uid);
  if (it == AllianceMovingState->end()) return;
  Data::TeamMoveData& state = it->second;
  state.IsMoving = isMoving;
  state.IsSliding = false;
  state.AroundAngle = speed;
  state.MoveMode = _moveDirection;
  state.Speed = speed;
}

void ServerBattleManager::PlayerTeamStopAround() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator || coordinator->CurrentBattleType() != BattleTypes::MPVE) return;
  // A copy, so the loop stays valid even if stopping a unit changes the coordinator's PlayerTeam.
  const std::vector<Actor*> team = coordinator->PlayerTeam;
  for (Actor* actor : team) {
    if (!actor || actor->IsDead()) continue;
    const Vector3 at = actor->GetTransform().Position();
    units_->StopAroundTarget(*actor, at.x, at.z);
  }
}

void ServerBattleManager::RefreshCenterLocatorPos() {
  BattleManager* coordinator = Coordinator();
  if (!IsBattleStart || !coordinator || !coordinator->CurrentBoss() || !AllianceMovingState) return;
  const Vector3 boss = coordinator->CurrentBoss()->GetTransform().Position();
  const int own = services_->PlayerUid();
  // Every team that has a circling state: the teams of the last team-centre report.
  for (auto& [uid, state] : *AllianceMovingState) {
    if (!state.IsMoving) continue;
    const Quaternion look = ZarnAux::CtrlUtilities::LookRotationForXZ(state.Pos, boss);
    const Quaternion turned = Quaternion::Euler(0, state.AroundAngle, 0) * look;
    // The place is rebuilt from the boss each step, so the circle follows a moving boss and its
    // radius cannot drift. With the boss at x 10, z 5, a radius of 8 and a turned forward of (1,
    // 0, 0), the team centre lands at x 18, z 5.
    const Vector3 p = boss + (turned * Vector3::Forward()) * coordinator->AroundRadius;
    state.Pos = {p.x, state.Pos.y, p.z};
    // Other teams exist here only as positions in their states; the scene's single locator follows
    // the own team, keeps its own height and is turned using the boss's position.
    if (uid != own) continue;
    if (SceneObject* locator = TeamCenterLocator()) {
      zarn::engine::Transform& transform = locator->GetTransform();
      const Vector3 at(p.x, transform.Position().y, p.z);
      transform.SetPosition(at);
      transform.SetRotation(ZarnAux::CtrlUtilities::LookRotationForXZ(boss, at));
    }
  }
}

}  // namespace ZarnServerBattle
