/*
 * Adapts the runner interface that the battle coordinator talks to onto a component living in the
 * scene. The coordinator can hold this object as a ClientBattleRunner, and the overrides turn its
 * virtual calls into method calls or field accesses on the component.
 */
#pragma once
// The coordinator's client battle runner answered by the ClientBattleManager
// component, held through its engine handle: once the component is gone every
// call falls back to the runner's doing-nothing default.
#include "battle/flow/BattleFlowServices.h"
#include "battle/flow/ClientBattleManager.h"
#include "platform/engine/Handle.h"

namespace ZarnGamePlay {

class ClientBattleManagerRunner final : public ClientBattleRunner {
public:
  // Turns the raw pointer into a handle at once. The runner does not own the component and does
  // not destroy it.
  explicit ClientBattleManagerRunner(ClientBattleManager* client) : client_(client) {}

  [[nodiscard]] BattleStates CurrentState() const override;
  [[nodiscard]] BattleStatus GetBattleStatus() const override;
  void SetCurrentBattleStatus(BattleStatus status) override;
  void MissionAccomplished(bool isEscape) override;
  void BattleTimeOut() override;
  void ReadyToBattle() override;
  [[nodiscard]] std::string CheckPlayerTeam() const override;
  [[nodiscard]] OperationModes CurrentOperationMode() const override;
  void SetCurrentOperationMode(OperationModes mode) override;
  void SetCurrentLevelId(int levelId) override;
  // The callbacks here and in the two methods below are taken by value, so the runner has its own
  // copy to pass on, whichever side ends up answering.
  void PreparePreloadResources(std::function<void()> prepared) override;
  void SetupBattleField(std::function<void()> avatarsLoaded) override;
  void ResetBattleField(std::function<void()> avatarsLoaded) override;
  void EndBattle() override;
  void ClearBattleData(bool isRePlay) override;
  [[nodiscard]] const BattleActorList& GetCurrentSectionEnemies() const override;
  [[nodiscard]] const BattleActorList& HostageTeam() const override;
  [[nodiscard]] const BattleActorList& BossBattleHostageTeam() const override;
  void InsertBattleDamageStatistics(int actorId) override;
  [[nodiscard]] int PatrolWayPointCount(int pathIndex) const override;
  [[nodiscard]] zarn::engine::Transform* PatrolWayPoint(int pathIndex, int index) const override;
  [[nodiscard]] zarn::engine::Transform* PlayerPositionGuide(int pathIndex, int wayPointIndex, int posIndex,
                                                             BattleSide side) const override;
  void AddInterruptCount(const Skill& skill) override;
  void AddStartSkillCount(const Skill& skill) override;
  void ReviveActor(Actor& actor) override;
  void OnActorDead() override;
  void MoveTeamInBattleModeB(float angle) override;
  void StopMoveTeamInModeB() override;

private:
  // The runner's whole state. Call Get() and test for null at each use, and do not keep the
  // result, since the component can be destroyed between two calls.
  zarn::engine::Handle<ClientBattleManager> client_;
};

}  // namespace ZarnGamePlay
