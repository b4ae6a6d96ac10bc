// The team centres and the team circling of multi-team battles around a boss.
#include "serverbattle/ServerUnitActions.h"

#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerTeamSoulActor.h"
#include "shell/CtrlUtilities.h"

#include <cmath>

namespace ZarnServerBattle {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;
using ZarnAux::CtrlUtilities;
using ZarnGamePlay::Actor;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;

namespace {

// Reported speeds smaller than this in magnitude count as standing still, which avoids comparing a
// float with exactly 0.
constexpr float kStillSpeed = 1e-6f;

// Null means that no unit has been filed under the uid; callers treat that as nothing to do.
const std::vector<Actor*>* TeamOf(ServerBattleManager& manager, int uid) {
  const auto team = manager.TeamActors().find(uid);
  return team == manager.TeamActors().end() ? nullptr : &team->second;
}

}  // namespace

void ServerUnitActions::ConfigTeamsCenterPos(const Data::TeamCenterPosData& record) {
  ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  if (!manager) return;
  // Each reported team starts afresh at its centre: everything else zero.
  if (!manager->AllianceMovingState) manager->AllianceMovingState.emplace();
  // Reported teams are overwritten and the others keep their state. The uid list is then rebuilt
  // from the whole map: with team 7 known and only 9 reported, it holds both.
  for (const auto& [uid, state] : record.TeamsCenterStateDic) (*manager->AllianceMovingState)[uid] = state;
  std::vector<int>& uids = manager->AllianceUIDs();
  uids.clear();
  for (const auto& [uid, state] : *manager->AllianceMovingState) uids.push_back(uid);
  const BattleManager* coordinator = BattleManager::Instance.Get();
  // The states above are stored in every module; only the alliance boss module also has the units
  // record their place relative to the centre.
  if (!coordinator || coordinator->CurrentBattleModule() != BattleModules::MPVE_ALLIANCEBOSS) return;
  for (const auto& [uid, state] : record.TeamsCenterStateDic) {
    const std::vector<Actor*>* team = TeamOf(*manager, uid);
    if (!team) continue;
    // Reaches only the units already in the team's list when the record arrives.
    for (Actor* unit : *team) {
      if (unit) unit->RecordPosInfoToCenter(state.Pos);
    }
  }
}

void ServerUnitActions::ActorAroundMove(const Data::ActorAroundMoveData& record, float) {
  ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  BattleManager* coordinator = BattleManager::Instance.Get();
  if (!manager || !coordinator || !manager->AllianceMovingState) return;
  const auto entry = manager->AllianceMovingState->find(record.UserId);
  if (entry == manager->AllianceMovingState->end()) return;
  // The state lives in the map, so every change is there before the calls that follow.
  Data::TeamMoveData& s = entry->second;
  const int uid = record.UserId;
  const bool own = uid == manager->Services().PlayerUid();
  // While the player is dragging, the local movement leads and the server's reports correct it
  // only where noted below.
  const bool dragged = own && s.IsFingerMove;
  // Kept as a lambda because the moment differs by case: a dragged team that stands still in the
  // report takes the server's centre only when it has to snap.
  const auto takeServerCentre = [&] {
    s.ServerPosX = record.TeamCenterPosX;
    s.ServerPosZ = record.TeamCenterPosZ;
  };
  if (record.MoveMode != 0) {
    // A driven move: the own team's turn was started by the player's drag.
    if (own) {
      // RefreshMoveSpeed reads ServerPosX and ServerPosZ, so the centre must be stored first.
      // Flags and MoveMode stay as they are, and no unit is started here.
      takeServerCentre();
      s.Speed = record.Speed;
      RefreshMoveSpeed(*manager, *coordinator, record);
      return;
    }
    s.MoveMode = record.MoveMode;
    s.IsMoving = true;
    s.IsSliding = false;
    // Other teams turn at exactly the reported speed; only the own team's AroundAngle is smoothed.
    s.Speed = s.AroundAngle = record.Speed;
    StartAroundByTeamUID(*manager, uid, s);
    return;
  }
  // A speed of about zero reports a stop at the given centre.
  if (std::fabs(record.Speed) < kStillSpeed) {
    if (!dragged) takeServerCentre();
    const Vector3 v(record.TeamCenterPosX, s.Pos.y, record.TeamCenterPosZ);
    // A gap of 3 degrees leaves the shown centre where it is, while 5 or more moves it to the
    // server's.
    if (CtrlUtilities::AngleForXZ(s.Pos, v) >= kErrorOffsetAroundAngle) {
      if (dragged) takeServerCentre();
      // The new centre must be in the state before the units are adjusted to it.
      s.Pos = v;
      AdjustActorPosition(*manager, uid);
      if (own && coordinator->TeamCenterLocator) {
        zarn::engine::Transform& locator = coordinator->TeamCenterLocator->GetTransform();
        locator.SetPosition(v);
        if (const zarn::engine::SceneObject* boss = coordinator->CurrentBoss())
          locator.SetRotation(CtrlUtilities::LookRotationForXZ(boss->GetTransform().Position(), v));
      }
    }
    // A stop report does not end the player's own drag: flags and units go on as they were, even
    // after a snap.
    if (dragged) return;
    s.MoveMode = 0;
    s.IsMoving = s.IsSliding = false;
    StopAroundByTeamUID(*manager, uid);
    return;
  }
  // A slide around the boss.
  if (own) {
    // During a drag the mode, flags and direction set elsewhere stand, and only the server's
    // centre and the turning speed are refreshed.
    if (!dragged) {
      s.MoveMode = 0;
      s.Speed = record.Speed;
      s.IsMoving = s.IsSliding = true;
      // Set before RefreshMoveSpeed, which reads the direction back: a speed of -3 gives -1, and 3
      // gives 1.
      manager->SetMoveDirection(record.Speed < 0 ? -1 : 1);
    }
    takeServerCentre();
    RefreshMoveSpeed(*manager, *coordinator, record);
    StartAroundByTeamUID(*manager, uid, s);
    return;
  }
  s.Speed = s.AroundAngle = record.Speed;
  s.IsMoving = s.IsSliding = true;
  s.MoveMode = 0;
  takeServerCentre();
  StartAroundByTeamUID(*manager, uid, s);
}

// Chooses a turn per fixed step that brings the shown centre to where the server's will be, then
// keeps it close to the marker's speed. Without a state or a boss AroundAngle keeps its value.
void ServerUnitActions::RefreshMoveSpeed(ServerBattleManager& manager, const BattleManager& coordinator,
                                         const Data::ActorAroundMoveData& record) {
  if (!manager.AllianceMovingState) return;
  const int uid = manager.Services().PlayerUid();
  const auto entry = manager.AllianceMovingState->find(uid);
  const zarn::engine::SceneObject* boss = coordinator.CurrentBoss();
  if (entry == manager.AllianceMovingState->end() || !boss) return;
  Data::TeamMoveData& s = entry->second;
  const float step = zarn::engine::Time::FixedDeltaTime();
  const Vector3 b = boss->GetTransform().Position();
  // Where the server's centre will be after the buffer interval.
  const float steps = kBufferInterval / step;
  Vector3 toServer(s.ServerPosX - b.x, 0, s.ServerPosZ - b.z);
  // A centre practically on the boss has no direction, so the vector is left unnormalized to avoid
  // dividing by almost zero.
  if (toServer.Magnitude() > 1e-6f) toServer = toServer.Normalized();
  const Vector3 p = b + Quaternion::Euler(0, steps * record.Speed, 0) * toServer;
  const float a = CtrlUtilities::AngleForXZ(s.Pos, p);
  const float y = CtrlUtilities::CrossForXZ(s.Pos, p).y;
  const int direction = manager.MoveDirection();
  // Catches up only if the predicted centre lies ahead in the moving direction; 6 degrees at a
  // step of 0.02 give 1.2 per step. If it lies behind, f is 0 and the lower bound below applies.
  float f = (direction == 1 && y >= 0) || (direction == -1 && y <= 0) ? a / kBufferInterval * step : 0.0f;
  const auto soul = manager.TeamSoulActors.find(uid);
  // Without a marker m is 0, both bounds become 0, and so does the turning speed.
  const float m = soul != manager.TeamSoulActors.end() && soul->second ? std::fabs(soul->second->Speed) : 0.0f;
  // With m = 1 the result stays between 0.9 and 1.1: 1.2 becomes 1.1 and 0 becomes 0.9. A team
  // ahead of the server therefore slows down but does not turn back.
  if (f > m * (1 + kAdjustAnglePercent)) f = m * (1 + kAdjustAnglePercent);
  else if (f < m * (1 - kAdjustAnglePercent)) f = m * (1 - kAdjustAnglePercent);
  s.AroundAngle = f * static_cast<float>(direction);
}

void ServerUnitActions::StartAroundByTeamUID(ServerBattleManager& manager, int uid, const Data::TeamMoveData& state) {
  const std::vector<Actor*>* team = TeamOf(manager, uid);
  if (!team) return;
  for (Actor* unit : *team) {
    // Dead units, those without a hero and those whose character cannot move stay out of the
    // circling; the hero is tested before it is dereferenced.
    if (!unit || unit->IsDead() || !unit->GetHero() || !unit->GetHero()->CharacterItem->CanMove) continue;
    if (state.IsSliding) unit->StartSlideMoveAroundTarget(static_cast<float>(state.MoveMode));
    else unit->StartAroundTarget(static_cast<float>(state.MoveMode));
  }
}

void ServerUnitActions::StopAroundByTeamUID(ServerBattleManager& manager, int uid) {
  const std::vector<Actor*>* team = TeamOf(manager, uid);
  if (!team) return;
  for (Actor* unit : *team) {
    auto* server = dynamic_cast<ServerActor*>(unit);
    if (!server) continue;
    // Each unit stops where it stands now, so ending the circling moves no one to a reported
    // place.
    const Vector3 at = server->GetTransform().Position();
    server->StopAroundTarget(at.x, at.z);
  }
}

void ServerUnitActions::AdjustActorPosition(ServerBattleManager& manager, int uid) {
  const std::vector<Actor*>* team = TeamOf(manager, uid);
  if (!team) return;
  for (Actor* unit : *team) {
    if (auto* server = dynamic_cast<ServerActor*>(unit)) server->AdjustActorPosition();
  }
}

}  // namespace ZarnServerBattle
