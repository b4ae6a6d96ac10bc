/*
 * Holds the one installed provider of battle answers and the defaults used without it. Callers go
 * through Get, which picks the installed object or a static fallback; the base class methods
 * report the unconnected seam and return a neutral value.
 */
#include "render/CameraBattleFacts.h"

#include "shell/SeamRegistry.h"

namespace ZarnRender {

namespace {

void Unconnected() { ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::CameraBattleFacts); }

// A function-local static is built on first use, so Set works even during static initialization.
std::shared_ptr<CameraBattleFacts>& Installed() {
  static std::shared_ptr<CameraBattleFacts> facts;
  return facts;
}

}  // namespace

int CameraBattleFacts::CurrentBattleType() const {
  Unconnected();
  return 0;
}
bool CameraBattleFacts::IsPatrolling() const {
  Unconnected();
  return false;
}
zarn::engine::Transform* CameraBattleFacts::FirstLivingHero() const {
  Unconnected();
  return nullptr;
}
zarn::engine::Vector3 CameraBattleFacts::BattleTeamCenterPosition() const {
  Unconnected();
  return {};
}
zarn::engine::Vector3 CameraBattleFacts::PlayerTeamCenterPosition() const {
  Unconnected();
  return {};
}
bool CameraBattleFacts::NeedBossIntroduce() const {
  Unconnected();
  return false;
}
bool CameraBattleFacts::IsPlayAgain() const {
  Unconnected();
  return false;
}
zarn::engine::SceneObject* CameraBattleFacts::PlotAvatar(int) const {
  Unconnected();
  return nullptr;
}

// Fetch it anew for each use: a later Set can destroy the object behind an earlier reference.
CameraBattleFacts& CameraBattleFacts::Get() {
  static CameraBattleFacts fallback;
  return Installed() ? *Installed() : fallback;
}

void CameraBattleFacts::Set(std::shared_ptr<CameraBattleFacts> facts) { Installed() = std::move(facts); }

}  // namespace ZarnRender
