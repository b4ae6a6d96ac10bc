/*
 * Gives the battle manager a ray source that holds two lookups instead of two camera pointers, so
 * a scene change cannot leave it with an old camera.
 */
#include "startup/SkillTargetRaysConnection.h"

#include "battle/flow/BattleManager.h"
#include "battle/flow/SkillTargetRays.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"

namespace ZarnDaemon {

void ConnectSkillTargetRays(ZarnGamePlay::BattleManager& manager) {
  manager.SetSkillTargetRays(std::make_shared<ZarnGamePlay::CameraSkillTargetRays>(
      [] { return Daemon::MainCameraComponent.Get(); }, [] { return Daemon::WidgetCamera.Get(); }));
  SeamRegistry::Connect(Seam::SkillTargetRays);
}

}  // namespace ZarnDaemon
