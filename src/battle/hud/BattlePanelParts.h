#pragma once
// The parts of the battle panel that the HUD's smaller widgets reach: the
// energy balls of the boss-buff bubble and the boss's CKL bar (item
// flights), the members container with its three grids (member lists), and
// the row of the boss's buff icons. The battle panel implements it; the
// start-up library offers the coordinator's panel through HudServices::Panel.
// Without a panel the defaults take no flight, hold no members and show no
// icon.
#include "platform/engine/Vector3.h"

#include <string>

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
  [[nodiscard]] virtual zarn::ui::UIWidget* MembersContainerWidget() const { return nullptr; }
  [[nodiscard]] virtual zarn::engine::SceneObject* MemberGridObject(MemberGrid grid) const { return nullptr; }
  // A buff icon of the boss shown (or its layers updated) on the panel, and
  // every icon of a buff removed; false when there is no panel to take them.
  virtual bool ShowBossBuffIcon(int buffKey, const std::string& path, float time, int attackerId, int layerCount,
                                int iconIndex) {
    return false;
  }
  virtual bool RemoveBossBuffIcon(int buffKey) { return false; }
};

}  // namespace ZarnGameUI
