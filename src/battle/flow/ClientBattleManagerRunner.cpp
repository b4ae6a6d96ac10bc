/*
 * Passes the battle coordinator's calls on to a live ClientBattleManager, resolving the engine
 * handle anew in each method so that no raw pointer is kept between calls. Queries return the
 * component's value or, when the handle gives null, a fallback: the base class's answer, or a
 * plain 0, null or empty string. Commands without a callback are then dropped, while the three
 * that carry one hand it to the base class. No battle state is kept here, so two calls in a row
 * can be answered from different sources if the component goes away between them.
 */
#include "battle/flow/ClientBattleManagerRunner.h"

#include "platform/engine/SceneObject.h"

namespace ZarnGamePlay {

BattleStates ClientBattleManagerRunner::CurrentState() const {
  const ClientBattleManager* client = client_.Get();
  // The qualified name calls the base version directly; a plain CurrentState() would enter this
  // override again without end.
  return client ? client->CurrentState : ClientBattleRunner::CurrentState();
}

BattleStatus ClientBattleManagerRunner::GetBattleStatus() const {
  const ClientBattleManager* client = client_.Get();
  return client ? client->GetBattleStatus() : ClientBattleRunner::GetBattleStatus();
}

void ClientBattleManagerRunner::SetCurrentBattleStatus(BattleStatus status) {
  if (ClientBattleManager* client = client_.Get()) client->SetCurrentBattleStatus(status);
}

void ClientBattleManagerRunner::MissionAccomplished(bool isEscape) {
  if (ClientBattleManager* client = client_.Get()) client->MissionAccomplished(isEscape);
}

void ClientBattleManagerRunner::BattleTimeOut() {
  if (ClientBattleManager* client = client_.Get()) client->BattleTimeOut();
}

void ClientBattleManagerRunner::ReadyToBattle() {
  if (ClientBattleManager* client = client_.Get()) client->ReadyToBattle();
}

OperationModes ClientBattleManagerRunner::CurrentOperationMode() const {
  const ClientBattleManager* client = client_.Get();
  return client ? client->CurrentOperationMode : ClientBattleRunner::CurrentOperationMode();
}

void ClientBattleManagerRunner::SetCurrentOperationMode(OperationModes mode) {
  // Writes the same component field that CurrentOperationMode() reads, so the next query sees the
  // change. Without a component the mode is not remembered anywhere.
  if (ClientBattleManager* client = client_.Get()) client->CurrentOperationMode = mode;
}

void ClientBattleManagerRunner::SetCurrentLevelId(int levelId) {
  // The id is not stored by the runner; if the component is gone it is lost, not kept for a later
  // one.
  if (ClientBattleManager* client = client_.Get()) client->InitMapLevelInfo(levelId);
}

void ClientBattleManagerRunner::PreparePreloadResources(std::function<void()> prepared) {
  // The component gets a copy of the callback and the base default gets the original by move. One
  // branch runs per call, so nothing is read after being moved from; the two methods below rely on
  // this as well.
  if (ClientBattleManager* client = client_.Get()) client->PreparePreloadResources(prepared);
  else ClientBattleRunner::PreparePreloadResources(std::move(prepared));
}

void ClientBattleManagerRunner::SetupBattleField(std::function<void()> avatarsLoaded) {
  if (ClientBattleManager* client = client_.Get()) client->SetupBattleField(std::move(avatarsLoaded));
  else ClientBattleRunner::SetupBattleField(std::move(avatarsLoaded));
}

void ClientBattleManagerRunner::ResetBattleField(std::function<void()> avatarsLoaded) {
  if (ClientBattleManager* client = client_.Get()) client->ResetBattleField(std::move(avatarsLoaded));
  else ClientBattleRunner::ResetBattleField(std::move(avatarsLoaded));
}

const BattleActorList& ClientBattleManagerRunner::GetCurrentSectionEnemies() const {
  const ClientBattleManager* client = client_.Get();
  return client ? client->GetCurrentSectionEnemies() : ClientBattleRunner::GetCurrentSectionEnemies();
}

const BattleActorList& ClientBattleManagerRunner::HostageTeam() const {
  const ClientBattleManager* client = client_.Get();
  // Hands out a reference, not a copy, so a caller must not hold on to the list beyond the life of
  // the component.
  return client ? client->HostageTeam : ClientBattleRunner::HostageTeam();
}

const BattleActorList& ClientBattleManagerRunner::BossBattleHostageTeam() const {
  const ClientBattleManager* client = client_.Get();
  return client ? client->BossBattleHostageTeam : ClientBattleRunner::BossBattleHostageTeam();
}

void ClientBattleManagerRunner::InsertBattleDamageStatistics(int actorId) {
  if (ClientBattleManager* client = client_.Get()) client->InsertBattleDamageStatistics(actorId);
}

namespace {

// The way points of path `pathIndex` of the client battle; null when it has none.
const ZarnAux::WayPointsBehaviour* PathOf(const ClientBattleManager* client, int pathIndex) {
  return client ? client->BattlePathAt(pathIndex) : nullptr;
}

}  // namespace

int ClientBattleManagerRunner::PatrolWayPointCount(int pathIndex) const {
  const ZarnAux::WayPointsBehaviour* path = PathOf(client_.Get(), pathIndex);
  // Counts list entries, including those whose scene object is gone, so PatrolWayPoint can still
  // return null for an index below this count.
  return path ? static_cast<int>(path->WayPointsList.size()) : 0;
}

zarn::engine::Transform* ClientBattleManagerRunner::PatrolWayPoint(int pathIndex, int index) const {
  const ZarnAux::WayPointsBehaviour* path = PathOf(client_.Get(), pathIndex);
  // The sign is tested before the cast to std::size_t below, where -1 would turn into a huge
  // index. With 3 way points, 0 to 2 pass, and -1 and 3 give null.
  if (!path || index < 0 || index >= static_cast<int>(path->WayPointsList.size())) return nullptr;
  zarn::engine::SceneObject* point = path->WayPointsList[static_cast<std::size_t>(index)].WPGo.Get();
  // The transform belongs to the way point's scene object, so the pointer is good just as long as
  // that object lives.
  return point ? &point->GetTransform() : nullptr;
}

zarn::engine::Transform* ClientBattleManagerRunner::PlayerPositionGuide(int pathIndex, int wayPointIndex, int posIndex,
                                                                       BattleSide side) const {
  const ClientBattleManager* client = client_.Get();
  // Unlike PatrolWayPoint, nothing is range-checked here: the indexes go to the component as they
  // are.
  return client ? client->GetPlayerPositionGuide(pathIndex, wayPointIndex, posIndex, side) : nullptr;
}

void ClientBattleManagerRunner::AddInterruptCount(const Skill& skill) {
  if (ClientBattleManager* client = client_.Get()) client->AddInterruptCount(skill);
}

void ClientBattleManagerRunner::AddStartSkillCount(const Skill& skill) {
  if (ClientBattleManager* client = client_.Get()) client->AddStartSkillCount(skill);
}

void ClientBattleManagerRunner::ReviveActor(Actor& actor) {
  if (ClientBattleManager* client = client_.Get()) client->ReviveActor(actor);
}

void ClientBattleManagerRunner::OnActorDead() {
  if (ClientBattleManager* client = client_.Get()) client->OnActorDead();
}

void ClientBattleManagerRunner::MoveTeamInBattleModeB(float angle) {
  if (ClientBattleManager* client = client_.Get()) client->MoveTeamInBattleModeB(angle);
}

void ClientBattleManagerRunner::StopMoveTeamInModeB() {
  if (ClientBattleManager* client = client_.Get()) client->StopMoveTeamInModeB();
}

std::string ClientBattleManagerRunner::CheckPlayerTeam() const {
  const ClientBattleManager* client = client_.Get();
  return client ? client->CheckPlayerTeam() : std::string();
}

void ClientBattleManagerRunner::EndBattle() {
  if (ClientBattleManager* client = client_.Get()) client->EndBattle();
}

void ClientBattleManagerRunner::ClearBattleData(bool isRePlay) {
  if (ClientBattleManager* client = client_.Get()) client->ClearBattleData(isRePlay);
}

}  // namespace ZarnGamePlay
