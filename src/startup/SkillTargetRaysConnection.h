#pragma once
// The rays of the coordinator's skill-target tap test, cast through the run's
// main camera and widget camera (asked at every tap, as scenes change them).
namespace ZarnGamePlay {
class BattleManager;
}

namespace ZarnDaemon {

void ConnectSkillTargetRays(ZarnGamePlay::BattleManager& manager);

}  // namespace ZarnDaemon
