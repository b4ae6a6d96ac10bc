// Golden values of the rotation helpers the battle relies on, worked out by
// hand (half-angle sines and cosines) rather than by the code under test.
#include "platform/engine/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zarn::engine;

namespace {

constexpr float kS45 = 0.38268343f;   // sin 22.5 degrees
constexpr float kC45 = 0.92387953f;   // cos 22.5 degrees
constexpr float kR2 = 0.70710678f;    // sin 45 = cos 45

::testing::AssertionResult Is(const Quaternion& q, Quaternion expected) {
  if (Quaternion::Approximately(q, expected, 1e-5f)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

TEST(Rotations, LookRotationGoldens) {
  EXPECT_TRUE(Is(Quaternion::LookRotation({1, 0, 1}), {0, kS45, 0, kC45}));       // 45 degrees right
  EXPECT_TRUE(Is(Quaternion::LookRotation({-3, 0, 0}), {0, -kR2, 0, kR2}));      // left, any length
  EXPECT_TRUE(Is(Quaternion::LookRotation({0, 0, -1}), {0, 1, 0, 0}));           // behind
  EXPECT_TRUE(Is(Quaternion::LookRotation({0, -1, 1}), {kS45, 0, 0, kC45}));      // 45 degrees down
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(Rotations, AngleAxisLerpAndAngleGoldens) {
  EXPECT_TRUE(Is(Quaternion::AngleAxis(90, Vector3::Up()), {0, kR2, 0, kR2}));
  EXPECT_TRUE(Is(Quaternion::AngleAxis(45, {0, 5, 0}), {0, kS45, 0, kC45}));  // the axis is normalised
  EXPECT_TRUE(Is(Quaternion::AngleAxis(-90, Vector3::Right()), {-kR2, 0, 0, kR2}));
  // Lerp halfway from identity to a quarter turn: (0, r2/2, 0, (1 + r2)/2), normalised.
  Quaternion half = Quaternion::Lerp(Quaternion::Identity(), Quaternion::AngleAxis(90, Vector3::Up()), 0.5f);
  EXPECT_TRUE(Is(half, {0, kS45, 0, kC45}));
  EXPECT_NEAR(Quaternion::Dot(half, half), 1.0f, 1e-6f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), {0, kS45, 0, kC45}), 45.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle({0, kR2, 0, kR2}, {0, -kR2, 0, kR2}), 180.0f, 1e-3f);
  // q and -q are the same turn.
  EXPECT_NEAR(Quaternion::Angle({0, kR2, 0, kR2}, {0, -kR2, 0, -kR2}), 0.0f, 1e-3f);
}

TEST(Rotations, YawOnlyKeepsTheTurnAboutTheVertical) {
  // A 90 degree yaw with a pitch added: only the yaw part stays.
  Quaternion pitched = Quaternion::Euler(30, 90, 0);
  Quaternion yaw = Quaternion::YawOnly(pitched);
  EXPECT_EQ(yaw.x, 0.0f);
  EXPECT_EQ(yaw.z, 0.0f);
  EXPECT_NEAR(Quaternion::Dot(yaw, yaw), 1.0f, 1e-6f);
  EXPECT_GT(yaw.y, 0.0f);
  EXPECT_TRUE(Is(Quaternion::YawOnly({0, kR2, 0, kR2}), {0, kR2, 0, kR2}));
  // A half turn about a level axis leaves nothing: the identity.
  EXPECT_EQ(Quaternion::YawOnly({1, 0, 0, 0}), Quaternion::Identity());
}

}  // namespace
