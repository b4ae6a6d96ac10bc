// Server ground positions in scene positions: mirrored in a PVP battle seen
// by the defending side, taken as they are in other battles, and in a bounty
// battle an offset from the team centre in the section's frame, its length
// cut down to one decimal.
#include "serverbattle/BattlePosition.h"

#include <gtest/gtest.h>

namespace {

using ZarnServerBattle::BattlePositionFrame;
using ZarnServerBattle::CalculateBattlePosition;
using zarn::engine::Vector3;

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(BattlePosition, OutsideBountyTheMirrorFlagTurnsX) {
  BattlePositionFrame frame;
  frame.centre = {10, 3, 10};  // not used outside a bounty battle
  EXPECT_EQ(CalculateBattlePosition(frame, 2, 7), Vector3(2, 0, 7));
  frame.mirrorFlag = -1;
  EXPECT_EQ(CalculateBattlePosition(frame, 2, 7), Vector3(-2, 0, 7));
}

TEST(BattlePosition, BountyOffsetsTurnWithTheSection) {
  struct Case {
    float rotation;
    float x, z;
    Vector3 want;
  };
  const Vector3 c(10, 3, 20);
  const Case cases[] = {
      {90, 3, 4, {13, 3, 24}},            // no turn: the offset as it is
      {90, 0.34f, 0, {10.3f, 3, 20}},     // 0.34 cut down to 0.3
      {90, 0.3f, 0, {10.3f, 3, 20}},      // 0.3 stays 0.3
      {90, 0.07f, 0.05f, {10, 3, 20}},    // shorter than 0.1: nothing is left
      {180, 0, 1, {11, 3, 20}},           // forward turned clockwise is right
      {0, 0, 1, {9, 3, 20}},              // and anticlockwise is left
      {180, 1, 0, {10, 3, 19}},           // right turned clockwise is back
      {90, 0, 0, {10, 3, 20}},            // the centre itself
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.rotation) + " " + std::to_string(k.x) + "," + std::to_string(k.z));
    BattlePositionFrame frame{true, c, k.rotation, -1};
    ExpectNear(CalculateBattlePosition(frame, k.x, k.z), k.want);
  }
}

}  // namespace
