#pragma once
// The battle panel as the battle flow drives it. The HUD module implements it
// with its widgets; until then RecordingBattleMainUI stands in and keeps the
// calls it received, in order, so a battle without a HUD can be followed and
// tested.
#include <string>
#include <vector>

namespace ZarnGamePlay {

class BattleMainUI {
public:
  virtual ~BattleMainUI() = default;
  // Redraws the battle stars from BattleManager::CurrentBattleStar.
  virtual void RefreshBattleStar() = 0;
  // Shows or hides the panel's containers for the running battle's kind.
  virtual void RefreshContainerState() = 0;
};

class RecordingBattleMainUI final : public BattleMainUI {
public:
  void RefreshBattleStar() override { Calls.emplace_back("RefreshBattleStar"); }
  void RefreshContainerState() override { Calls.emplace_back("RefreshContainerState"); }

  std::vector<std::string> Calls;
};

}  // namespace ZarnGamePlay
