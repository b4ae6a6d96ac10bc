#pragma once
// The parts of the battle panel that the HUD's smaller widgets reach: the
// energy balls of the boss-buff bubble and the boss's CKL bar (item
// flights), and the members container with its three grids (member lists).
// The battle panel implements it and offers it through HudServices::Panel;
// without a panel the defaults take no flight and hold no members.
#include "platform/engine/Vector3.h"

namespace zarn::engine {
class SceneObject;
}
namespace zarn::ui {
class UIWidget;
}

namespace ZarnGameUI {

class BattlePanelParts {
public:
  enum class MemberGrid { Grid2, Grid5, Grid15 };

  virtual ~BattlePanelParts() = default;
  // A flying ball can be taken now; the energy gained (returns the index of
  // its ball); the place of the next ball; a ball that has arrived.
  [[nodiscard]] virtual bool CanFlyToCollectEnergy() const { return false; }
  virtual int AddEnergy() { return 0; }
  [[nodiscard]] virtual zarn::engine::Vector3 GetCurrentEnergyBallPosition() const { return {}; }
  virtual void AddEnergyShownCount(int index) {}
  // The world position of the CKL progress bar object.
  [[nodiscard]] virtual zarn::engine::Vector3 CKLProgressBarPosition() const { return {}; }
  // The container of the member lists, and the grid of each layout.
  [[nodiscard]] virtual zarn::ui::UIWidget* MembersContainer() const { return nullptr; }
  [[nodiscard]] virtual zarn::engine::SceneObject* MemberGridObject(MemberGrid grid) const { return nullptr; }
};

}  // namespace ZarnGameUI
