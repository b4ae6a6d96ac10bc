#include "shell/CtrlUtilities.h"

#include <gtest/gtest.h>

using ZarnAux::CtrlUtilities;
using zarn::engine::Quaternion;
using zarn::engine::Vector3;

namespace {

TEST(CtrlUtilities, DistancesOnTheGroundAreCutDownToOneDecimal) {
  EXPECT_FLOAT_EQ(CtrlUtilities::DistanceForXZ({0, 0, 0}, {3.05f, 7, 0}), 3.0f);
  EXPECT_FLOAT_EQ(CtrlUtilities::DistanceForXZ({1, 0, 1}, {4, -2, 5}), 5.0f);  // heights ignored
  EXPECT_FLOAT_EQ(CtrlUtilities::DistanceForXZ({0, 0, 0}, {3.47f, 0, 0}, 2), 3.47f);
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(2.98f), 2.9f);
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(-0.05f), -0.1f);  // floor, not truncation
  // Decimals past the table of powers are held to its ends instead of reading past it.
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(1.2345678f, 9), CtrlUtilities::FormatFloat(1.2345678f, 6));
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(2.5f, -1), 2.0f);
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(5000.0f, 6), 5000.0f);  // past what an int holds
}

TEST(CtrlUtilities, AnglesAndTurnsOnTheGround) {
  EXPECT_FLOAT_EQ(CtrlUtilities::AngleForXZ({1, 5, 0}, {0, -3, 2}), 90.0f);
  EXPECT_FLOAT_EQ(CtrlUtilities::AngleForXZ({0, 5, 0}, {1, 0, 0}), 0.0f);  // nothing left of the first
  EXPECT_EQ(CtrlUtilities::CrossForXZ({1, 9, 0}, {0, 9, 1}), Vector3(0, -1, 0));
  // From the second point toward the first.
  Quaternion q = CtrlUtilities::LookRotationForXZ({5, 3, 0}, {1, 0, 0});
  EXPECT_TRUE(Vector3::Approximately(q * Vector3::Forward(), Vector3::Right()));
  EXPECT_EQ(CtrlUtilities::LookRotationForXZ({2, 0, 2}, {2, 4, 2}), Quaternion::Identity());  // height only
}

// The effect areas as the skill code tests them, with origin P, its rotation
// R and a candidate T: built from the ground-plane helpers and the rotations.
bool InRectangle(Vector3 p, Quaternion r, float width, float length, float near, float turn, Vector3 t) {
  Quaternion q = Quaternion::AngleAxis(turn, Vector3::Up());
  Vector3 d = r * q * Vector3::Forward();
  Vector3 b = p + d * near;
  Vector3 lc = b + (q * r) * Vector3::Left() * (width / 2);
  Vector3 rc = b + (q * r) * Vector3::Right() * (width / 2);
  Vector3 f = b + d * length;
  return Vector3::Dot(d, t - b) >= 0 && CtrlUtilities::AngleForXZ(t - lc, b - lc) <= 90 &&
         CtrlUtilities::AngleForXZ(t - rc, b - rc) <= 90 && CtrlUtilities::AngleForXZ(t - f, b - f) <= 90;
}

bool InFan(Vector3 p, Quaternion r, float angle, float outer, float inner, Vector3 t) {
  float d = CtrlUtilities::DistanceForXZ(p, t);
  Vector3 axis = r * Vector3::Forward();
  return d >= inner && d <= outer && CtrlUtilities::AngleForXZ(axis, t - p) <= angle / 2;
}

struct AreaCase {
  const char* name;
  Vector3 candidate;
  bool inside;
};

class Rectangle : public ::testing::TestWithParam<AreaCase> {};

TEST_P(Rectangle, WidthTwoLengthSixFromTheCaster) {
  const AreaCase& c = GetParam();
  // Facing +Z...
  EXPECT_EQ(InRectangle({0, 0, 0}, Quaternion::Identity(), 2, 6, 0, 0, c.candidate), c.inside);
  // ...and the same area turned to face +X from (10, 0, 10): (x, z) -> (10 + z, 10 - x).
  Quaternion facingX = CtrlUtilities::LookRotationForXZ({20, 1, 10}, {10, 0, 10});
  Vector3 turned{10 + c.candidate.z, 0, 10 - c.candidate.x};
  EXPECT_EQ(InRectangle({10, 0, 10}, facingX, 2, 6, 0, 0, turned), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Areas, Rectangle,
                         ::testing::Values(AreaCase{"InsideNearTheEdge", {0.9f, 0, 5}, true},
                                           AreaCase{"PastTheSide", {1.1f, 0, 5}, false},
                                           AreaCase{"PastTheFarEnd", {0, 0, 6.5f}, false},
                                           AreaCase{"Behind", {0, 0, -0.5f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fan, NinetyDegreesOutToFive) {
  auto at = [](float degrees) { return Quaternion::AngleAxis(degrees, Vector3::Up()) * Vector3::Forward() * 4; };
  EXPECT_TRUE(InFan({0, 0, 0}, Quaternion::Identity(), 90, 5, 0, at(40)));
  EXPECT_TRUE(InFan({0, 0, 0}, Quaternion::Identity(), 90, 5, 0, at(-40)));
  EXPECT_FALSE(InFan({0, 0, 0}, Quaternion::Identity(), 90, 5, 0, at(50)));
  EXPECT_FALSE(InFan({0, 0, 0}, Quaternion::Identity(), 90, 3, 0, at(0)));
  // Circle of radius 3: 3.05 counts as 3.0 and is inside, 3.2 is not.
  EXPECT_LE(CtrlUtilities::DistanceForXZ({0, 0, 0}, {0, 0, 3.05f}), 3.0f);
  EXPECT_GT(CtrlUtilities::DistanceForXZ({0, 0, 0}, {0, 0, 3.2f}), 3.0f);
}

}  // namespace
