#pragma once
// The scene flow's battle seam answered by the coordinator: it holds the
// battle type, module and mini-game kind that the scene change and the
// coordinator share, and forwards the scene flow's calls to the coordinator
// while it lives (a handle, so a destroyed coordinator is never reached).
#include "platform/engine/Handle.h"
#include "shell/SceneFlowSeams.h"

namespace ZarnGamePlay {

class BattleManager;

class BattleSceneFlow final : public ZarnDaemon::BattleFlowSeam {
public:
  explicit BattleSceneFlow(zarn::engine::Handle<BattleManager> manager) : manager_(std::move(manager)) {}

  // Stores the level's map record on the coordinator and returns its scene.
  std::string SetCurrentMapLevel(int levelId) override;
  // A client battle (PVE) whose team cannot fight is refused.
  [[nodiscard]] std::string BattleStartRefusal() override;
  void StartBattle() override;
  void AbandonBattleStart(const std::string& reason) override;
  void ReadyToBattle() override;
  void ReadyToPVPBattle() override;
  void StartBattleImmediate() override;
  void RefreshBattleHudContainers() override;

private:
  zarn::engine::Handle<BattleManager> manager_;
};

}  // namespace ZarnGamePlay
