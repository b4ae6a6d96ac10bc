/*
 * Holds one shared set of battle camera callbacks, which Install replaces whole and Reset empties,
 * so callers test each callback before calling it, as ViewType does with its own.
 */
#include "devtools/BattleCameraLens.h"

#include "shell/SeamRegistry.h"

namespace ZarnAux {

BattleCameraLens& BattleCameraLens::Installed() {
  static BattleCameraLens lens;
  return lens;
}

void BattleCameraLens::Install(BattleCameraLens lens) {
  Installed() = std::move(lens);
  ZarnDaemon::SeamRegistry::Connect(ZarnDaemon::Seam::BattleCameraLens);
}

void BattleCameraLens::Reset() { Installed() = {}; }

int BattleCameraLens::ViewType() const {
  if (viewType) return viewType();
  ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::BattleCameraLens);
  return -1;
}

}  // namespace ZarnAux
