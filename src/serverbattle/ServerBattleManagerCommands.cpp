// The player's commands in a server battle: each becomes one room message,
// sent only while the battle runs and a room is open; the results come back
// through later reports. Only the own team's circling also moves at once, so
// that the drag feels immediate.
#include "serverbattle/ServerBattleManager.h"

#include "battle/flow/BattleManager.h"
#include "battle/flow/TeamCircling.h"
#include "serverbattle/ServerBattleRoomLink.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerTeamSoulActor.h"
#include "serverbattle/ServerUnitHandlers.h"

#include <initializer_list>
#include <utility>

namespace ZarnServerBattle {

using zarn::io::Json;
using ZarnGamePlay::BattleManager;

namespace {

constexpr int kMoveAround = 5;
constexpr int kClickActor = 7;
constexpr int kAllianceBossMsg = 9;
constexpr int kReviveActor = 10;
constexpr int kSurrender = 13;
constexpr int kCancelSkill = 14;
constexpr int kPlayAgain = 15;
constexpr int kAutoBattle = 16;

// A message of `act` with its members after "act", in order.
Json Act(int act, std::initializer_list<std::pair<const char*, Json>> members = {}) {
  Json message = Json{{"act", act}};
  for (const auto& [name, value] : members) message[name] = value;
  return message;
}

}  // namespace

void ServerBattleManager::SendCommand(const Json& message) {
  if (IsBattleStart && room_->IsOpen()) room_->Send(message);
}

void ServerBattleManager::MoveTeamInBattleModeB(float angle) {
  if (!IsBattleStart || IsReconnecting || !AllianceMovingState || !room_->IsOpen()) return;
  const int own = services_->PlayerUid();
  const auto entry = AllianceMovingState->find(own);
  if (entry == AllianceMovingState->end()) return;
  const int direction = angle < 0 ? -1 : 1;
  Data::TeamMoveData& state = entry->second;
  if (state.IsFingerMove && _moveDirection == direction) return;  // a continuing drag sends nothing
  _moveDirection = direction;
  BattleManager* coordinator = Coordinator();
  // The room turns the team by the drag's sense, corrected by the reversed
  // controls of a buff and the team's initial move speed.
  const float toward = coordinator ? static_cast<float>(coordinator->Circling().TeamDisturbDirection()) * angle -
                                         coordinator->Circling().InitialMovepeed()
                                   : angle;
  room_->Send(Act(kMoveAround, {{"direction", toward < 0 ? -1 : 1}}));
  const auto soul = TeamSoulActors.find(own);
  const float speed = soul != TeamSoulActors.end() && soul->second ? soul->second->Speed : 0;
  state.MoveMode = _moveDirection;
  state.IsMoving = true;
  state.IsSliding = false;
  state.IsFingerMove = true;
  state.AroundAngle = state.Speed = speed;
  units_->StartTeamAround(own, state);
}

void ServerBattleManager::StopMoveTeamInModeB() {
  if (!IsBattleStart || !AllianceMovingState || !room_->IsOpen()) return;
  const auto entry = AllianceMovingState->find(services_->PlayerUid());
  if (entry == AllianceMovingState->end()) return;
  room_->Send(Act(kMoveAround, {{"direction", 0}}));
  _moveDirection = 0;
  Data::TeamMoveData& state = entry->second;
  state.IsMoving = state.IsSliding = state.IsFingerMove = false;
  state.AroundAngle = state.Speed = 0;
  state.MoveMode = 0;
  PlayerTeamStopAround();
}

void ServerBattleManager::OnClickActorRequest(int actorId) { SendCommand(Act(kClickActor, {{"cid", actorId}})); }

void ServerBattleManager::OnCancelSkillRequest(int actorId, int skillId) {
  SendCommand(Act(kCancelSkill, {{"cid", actorId}, {"skillId", skillId}}));
}

void ServerBattleManager::ChatInAllianceBossBattle(const Json& type) { SendCommand(Act(kAllianceBossMsg, {{"type", type}})); }

void ServerBattleManager::ReviveActor(int cid) { SendCommand(Act(kReviveActor, {{"cid", cid}})); }

void ServerBattleManager::Surrender(const Json& type) { SendCommand(Act(kSurrender, {{"type", type}})); }

void ServerBattleManager::PlayAgain() { SendCommand(Act(kPlayAgain)); }

// The room reads "backgroundHosting" before "act".
void ServerBattleManager::ChangeAutoBattle(bool state) {
  Json message = Json::object();
  message["backgroundHosting"] = state ? 1 : 0;
  message["act"] = kAutoBattle;
  SendCommand(message);
}

}  // namespace ZarnServerBattle
