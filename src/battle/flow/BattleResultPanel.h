#pragma once
// The result panel of a client battle: which script panel a game mode opens
// when its battle has ended and the parameters, by position, that the panel's
// script reads. A pure choice from the battle's outcome, so every mode's row
// can be checked without a battle; the client battle opens the chosen panel
// through the panel manager.
#include "battle/flow/BattleEnums.h"
#include "platform/io/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

struct BattleResultFacts {
  BattleModules Module = BattleModules::None;
  BattleStatus Status = BattleStatus::None;
  bool IsEscape = false;
  // The reply kept for the panel (null when there is none).
  zarn::io::Json Result;
  int StarLevel = 0;
  int MissionId = 0;
  int Damage = 0;
  // BattleManager.BattleUsedTime, in seconds.
  float BattleTime = 0;
  int EnemyDeathCount = 0;
  int EnemyTotalCount = 0;
};

struct BattleResultPanel {
  std::string Name;
  std::vector<zarn::io::Json> Parameters;

  // The mode's panel; none for a mode that opens no result panel.
  [[nodiscard]] static std::optional<BattleResultPanel> Choose(const BattleResultFacts& facts);
  // The panel a battle is left with when its result could not be reported.
  [[nodiscard]] static BattleResultPanel Defeat();
  // Element i is 1 when bit i of the star mask is set.
  [[nodiscard]] static std::vector<int> GetBattleStarState(int starLevel);

  friend bool operator==(const BattleResultPanel&, const BattleResultPanel&) = default;
};

}  // namespace ZarnGamePlay
