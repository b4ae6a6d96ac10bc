#include "battle/flow/ClientBattleManagerRunner.h"

namespace ZarnGamePlay {

BattleStates ClientBattleManagerRunner::CurrentState() const {
  const ClientBattleManager* client = client_.Get();
  return client ? client->CurrentState : ClientBattleRunner::CurrentState();
}

BattleStatus ClientBattleManagerRunner::GetBattleStatus() const {
  const ClientBattleManager* client = client_.Get();
  return client ? client->GetBattleStatus() : ClientBattleRunner::GetBattleStatus();
}

void ClientBattleManagerRunner::SetCurrentBattleStatus(BattleStatus status) {
  if (ClientBattleManager* client = client_.Get()) client->SetCurrentBattleStatus(status);
}

void ClientBattleManagerRunner::SetCurrentOperationMode(OperationModes mode) {
  if (ClientBattleManager* client = client_.Get()) client->CurrentOperationMode = mode;
}

void ClientBattleManagerRunner::SetCurrentLevelId(int levelId) {
  if (ClientBattleManager* client = client_.Get()) client->InitMapLevelInfo(levelId);
}

void ClientBattleManagerRunner::AddInterruptCount(const Skill& skill) {
  if (ClientBattleManager* client = client_.Get()) client->AddInterruptCount(skill);
}

void ClientBattleManagerRunner::AddStartSkillCount(const Skill& skill) {
  if (ClientBattleManager* client = client_.Get()) client->AddStartSkillCount(skill);
}

void ClientBattleManagerRunner::EndBattle() {
  if (ClientBattleManager* client = client_.Get()) client->EndBattle();
}

void ClientBattleManagerRunner::ClearBattleData(bool isRePlay) {
  if (ClientBattleManager* client = client_.Get()) client->ClearBattleData(isRePlay);
}

}  // namespace ZarnGamePlay
