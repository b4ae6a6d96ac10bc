#pragma once
// The coordinator's server battle runner answered by the ServerBattleManager
// component, held through its engine handle: once the component is gone every
// call falls back to the runner's doing-nothing default.
#include "battle/flow/BattleFlowServices.h"
#include "platform/engine/Handle.h"
#include "serverbattle/ServerBattleManager.h"

namespace ZarnServerBattle {

class ServerBattleManagerRunner final : public ZarnGamePlay::ServerBattleRunner {
public:
  explicit ServerBattleManagerRunner(ServerBattleManager* manager) : manager_(manager) {}

  void PreparePreloadResources(std::function<void()> prepared) override;
  void SetupBattleField(std::function<void()> avatarsLoaded) override;
  void ReadyToPVPBattle() override;
  void EndBattle() override;
  void ResetBattleData() override;
  void ReviveActor(int actorId) override;
  void StartBattleImmediate() override;
  void SetJoinAllianceBossBattle(bool joining) override;
  void CreatBattleUDPClientForAllianceBoss(const zarn::io::Json& data, int battleLevelId) override;
  void MoveTeamInBattleModeB(float angle) override;
  void StopMoveTeamInModeB() override;
  [[nodiscard]] const ZarnGamePlay::BattleActorList& Enemies() const override;
  void BattleResumeEnterForeground() override;
  [[nodiscard]] bool IsBattleStart() const override;
  [[nodiscard]] std::optional<zarn::engine::Vector3> LocalAllianceMovingPosition() const override;

private:
  zarn::engine::Handle<ServerBattleManager> manager_;
};

}  // namespace ZarnServerBattle
