#pragma once
// Server ground positions turned into scene positions, and what the report
// records need to read theirs.
//
// In a bounty battle the server's (x, z) is an offset from the team-centre
// locator c, seen in the section's frame: its ground length is cut down to one
// decimal, its direction turned about the vertical axis by the section's yaw
// less 90 degrees (positive turns clockwise seen from above; y up, x right,
// z forward), and the result is c plus that offset at c's height (c itself for
// a zero offset). In every other battle it is (mirror x, 0, z), the mirror
// being -1 when a defending player sees a PVP battle.
#include "platform/engine/Vector3.h"

namespace ZarnServerBattle {

struct BattlePositionFrame {
  bool bounty = false;
  zarn::engine::Vector3 centre;  // the team-centre locator's position
  float subStageRotation = 0;    // degrees
  int mirrorFlag = 1;
};

[[nodiscard]] zarn::engine::Vector3 CalculateBattlePosition(const BattlePositionFrame& frame, float posX, float posZ) noexcept;

// What a record's parse reads its positions with: the conversion, and the
// height that 3-component positions take (the team-centre locator's).
struct ReportPositions {
  BattlePositionFrame frame;
  float locatorHeight = 0;
};

}  // namespace ZarnServerBattle
