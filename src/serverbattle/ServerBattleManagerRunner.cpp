/*
 * Passes each call of the battle coordinator on to the server battle manager. The engine handle is
 * resolved anew in each call and its result is not kept, so a manager destroyed between two calls
 * is noticed at the next one. The two preparation calls and the enemy list fall back to the base
 * runner when the manager is gone. The other commands are then dropped, and the other queries
 * answer false or an empty optional.
 */
#include "serverbattle/ServerBattleManagerRunner.h"

#include "serverbattle/ServerBattleServices.h"

namespace ZarnServerBattle {

void ServerBattleManagerRunner::PreparePreloadResources(std::function<void()> prepared) {
  // Just one of the two branches runs, so the callback is moved exactly once, either to the
  // manager or to the base runner.
  if (ServerBattleManager* manager = manager_.Get()) manager->PreparePreloadResources(std::move(prepared));
  else ServerBattleRunner::PreparePreloadResources(std::move(prepared));
}

void ServerBattleManagerRunner::SetupBattleField(std::function<void()> avatarsLoaded) {
  if (ServerBattleManager* manager = manager_.Get()) manager->SetupBattleField(std::move(avatarsLoaded));
  else ServerBattleRunner::SetupBattleField(std::move(avatarsLoaded));
}

void ServerBattleManagerRunner::ReadyToPVPBattle() {
  if (ServerBattleManager* manager = manager_.Get()) manager->ReadyToPVPBattle();
}

void ServerBattleManagerRunner::EndBattle() {
  if (ServerBattleManager* manager = manager_.Get()) manager->EndBattle();
}

void ServerBattleManagerRunner::ResetBattleData() {
  if (ServerBattleManager* manager = manager_.Get()) manager->ResetBattleData();
}

void ServerBattleManagerRunner::ReviveActor(int actorId) {
  if (ServerBattleManager* manager = manager_.Get()) manager->ReviveActor(actorId);
}

void ServerBattleManagerRunner::StartBattleImmediate() {
  if (ServerBattleManager* manager = manager_.Get()) manager->StartBattleImmediate();
}

void ServerBattleManagerRunner::CreatBattleUDPClientForAllianceBoss(const zarn::io::Json& data, int battleLevelId) {
  if (ServerBattleManager* manager = manager_.Get()) manager->CreatBattleUDPClientForAllianceBoss(data, battleLevelId);
}

void ServerBattleManagerRunner::MoveTeamInBattleModeB(float angle) {
  if (ServerBattleManager* manager = manager_.Get()) manager->MoveTeamInBattleModeB(angle);
}

void ServerBattleManagerRunner::StopMoveTeamInModeB() {
  if (ServerBattleManager* manager = manager_.Get()) manager->StopMoveTeamInModeB();
}

void ServerBattleManagerRunner::SetJoinAllianceBossBattle(bool joining) {
  // Writes the manager's field directly; without a manager the flag is lost and is not applied to
  // a later one.
  if (ServerBattleManager* manager = manager_.Get()) manager->IsJoinAllianceBossBattle = joining;
}

const ZarnGamePlay::BattleActorList& ServerBattleManagerRunner::Enemies() const {
  const ServerBattleManager* manager = manager_.Get();
  // With a manager, the result refers to the manager's own list, so callers must not keep it
  // beyond the manager's life.
  return manager ? manager->Enemies : ServerBattleRunner::Enemies();
}

void ServerBattleManagerRunner::BattleResumeEnterForeground() {
  if (ServerBattleManager* manager = manager_.Get()) manager->BattleResumeEnterForeground();
}

bool ServerBattleManagerRunner::IsBattleStart() const {
  const ServerBattleManager* manager = manager_.Get();
  return manager && manager->IsBattleStart;
}

std::optional<zarn::engine::Vector3> ServerBattleManagerRunner::LocalAllianceMovingPosition() const {
  const ServerBattleManager* manager = manager_.Get();
  // Three things can be absent: the manager, its moving state, and the own player's entry in it.
  // Each gives an empty optional, so a caller cannot mistake a missing position for the origin.
  if (!manager || !manager->AllianceMovingState) return std::nullopt;
  const auto it = manager->AllianceMovingState->find(manager->Services().PlayerUid());
  if (it == manager->AllianceMovingState->end()) return std::nullopt;
  return it->second.Pos;
}

}  // namespace ZarnServerBattle
