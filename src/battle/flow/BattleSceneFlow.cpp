/*
 * Passes the scene flow's battle calls to the battle coordinator, and through its services to the
 * client or server side. Each call fetches the coordinator from the handle anew and tests it,
 * since it can be gone between calls. Without one, setting the level and starting the battle fall
 * back to the base seam; the other calls do nothing or return an empty text.
 */
#include "battle/flow/BattleSceneFlow.h"

#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"

#include <exception>

namespace ZarnGamePlay {

std::string BattleSceneFlow::SetCurrentMapLevel(int levelId) {
  BattleManager* manager = manager_.Get();
  if (!manager) return BattleFlowSeam::SetCurrentMapLevel(levelId);
  try {
    MapLevelItem item = StaticConfigManager::GetInstance().GetMapLevelItemByItemID(levelId);
    // Copied out before the item is moved into the coordinator, after which it may no longer reach
    // the record.
    std::string scene = item->SceneId;
    manager->SetCurrentMapLevelItem(std::move(item));
    return scene;
  } catch (const std::exception& e) {
    // A lookup that throws skips SetCurrentMapLevelItem, so the coordinator keeps the level item
    // it had.
    zarn::engine::Log::Error("map level {}: {}", levelId, e.what());
    return {};
  }
}

std::string BattleSceneFlow::BattleStartRefusal() {
  BattleManager* manager = manager_.Get();
  // Battle types other than PVE skip the team check.
  if (!manager || CurrentBattleType != BattleTypes::PVE) return {};
  return manager->Services().Client->CheckPlayerTeam();
}

void BattleSceneFlow::StartBattle() {
  if (BattleManager* manager = manager_.Get()) manager->StartBattle();
  else BattleFlowSeam::StartBattle();
}

void BattleSceneFlow::AbandonBattleStart(const std::string& reason) {
  if (BattleManager* manager = manager_.Get()) manager->AbandonBattleStart(reason);
}

void BattleSceneFlow::ReadyToBattle() {
  if (BattleManager* manager = manager_.Get()) manager->Services().Client->ReadyToBattle();
}

void BattleSceneFlow::ReadyToPVPBattle() {
  if (BattleManager* manager = manager_.Get()) manager->Services().Server->ReadyToPVPBattle();
}

void BattleSceneFlow::StartBattleImmediate() {
  if (BattleManager* manager = manager_.Get()) manager->Services().Server->StartBattleImmediate();
}

void BattleSceneFlow::RefreshBattleHudContainers() {
  BattleManager* manager = manager_.Get();
  if (!manager) return;
  if (auto panel = manager->BattleUI()) panel->RefreshContainerState();
}

}  // namespace ZarnGamePlay
