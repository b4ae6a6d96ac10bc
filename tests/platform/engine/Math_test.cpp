/*
 * Fixes the conventions that the vector, quaternion, scalar and shape code must share: axes, the
 * sense of a positive turn, Euler order, and results at edges and for degenerate input. Turns are
 * checked by rotating unit vectors and comparing where they land, so a flipped sign or a swapped
 * order shows up as a wrong direction. Computed vectors go through Near, which allows for
 * rounding.
 */
#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"

#include <gtest/gtest.h>

using namespace zarn::engine;

namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected) {
  // Returning an AssertionResult instead of a bool lets a failed EXPECT_TRUE print both vectors.
  if (Vector3::Approximately(actual, expected, 1e-4f)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST(Vector3, IsLeftHandedWithYUpAndZForward) {
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f);
  // The lengths differ on purpose: the angle must depend on direction alone.
  EXPECT_FLOAT_EQ(Vector3::Angle({1, 0, 0}, {0, 0, -3}), 90.0f);
  // A zero vector has no direction; dividing by its length would give NaN.
  EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
  // The step of 3 is longer than the distance of 1, so the move must stop at the target.
  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0}));
}

struct TurnCase {
  // Becomes part of the GoogleTest test name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  Quaternion rotation;
  Vector3 input;
  Vector3 expected;
};

class Turns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Turns, MoveVectorsAsTheEngineDoes) {
  EXPECT_TRUE(Near(GetParam().rotation * GetParam().input, GetParam().expected));
}

// Order example, ZBeforeX: the roll about Z takes right to up, then the pitch about X takes up to
// forward. With X first, right would stay put and the roll would end at up.
INSTANTIATE_TEST_SUITE_P(
    Conventions, Turns,
    ::testing::Values(
        // A positive turn about Y takes forward to the right (left-hand rule).
        TurnCase{"YawRight", Quaternion::Euler(0, 90, 0), Vector3::Forward(), Vector3::Right()},
        TurnCase{"PitchDown", Quaternion::Euler(90, 0, 0), Vector3::Forward(), Vector3::Down()},
        TurnCase{"RollLeft", Quaternion::Euler(0, 0, 90), Vector3::Right(), Vector3::Up()},
        // Euler order Z, X, Y: X acts before Y on forward...
        TurnCase{"XBeforeY", Quaternion::Euler(90, 90, 0), Vector3::Forward(), Vector3::Down()},
        // ...and Z before Y on right.
        TurnCase{"ZBeforeY", Quaternion::Euler(0, 90, 90), Vector3::Right(), Vector3::Up()},
        TurnCase{"ZBeforeX", Quaternion::Euler(90, 0, 90), Vector3::Right(), Vector3::Forward()},
        TurnCase{"AngleAxis", Quaternion::AngleAxis(-90, Vector3::Up()), Vector3::Forward(), Vector3::Left()},
        TurnCase{"ZeroAxisIsIdentity", Quaternion::AngleAxis(45, Vector3::Zero()), Vector3::Forward(),
                 Vector3::Forward()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quaternion, EulerAnglesRoundTripInZeroTo360) {
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{350, 270, 5}, Vector3{80, 10, 200}, Vector3{0, 180, 0}}) {
    // Compares rotations, not angles, since different Euler triples can describe the same turn.
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::Euler(Quaternion::Euler(e).EulerAngles()), Quaternion::Euler(e)));
  }
  EXPECT_TRUE(Near(Quaternion::Euler(-10, 0, 0).EulerAngles(), {350, 0, 0}));
  EXPECT_TRUE(Near(Quaternion::Euler(10, 20, 30).EulerAngles(), {10, 20, 30}));
  // Looking straight down: the turn about the vertical lands in Y.
  EXPECT_TRUE(Near(Quaternion::Euler(90, 30, 0).EulerAngles(), {90, 30, 0}));
}

TEST(Quaternion, LookRotationTurnsForwardOntoTheDirection) {
  Vector3 dir = Vector3{1, 1, 1}.Normalized();
  Quaternion q = Quaternion::LookRotation(dir);
  EXPECT_TRUE(Near(q * Vector3::Forward(), dir));
  // Forward alone would also fit an upside-down result; this rules that out.
  EXPECT_GT(Vector3::Dot(q * Vector3::Up(), Vector3::Up()), 0.0f);
  EXPECT_NEAR(Vector3::Dot(q * Vector3::Right(), Vector3::Up()), 0.0f, 1e-5f);  // no roll
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::LookRotation(Vector3::Back()), Quaternion::Euler(0, 180, 0)));
  // Degenerate inputs stay finite.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  // Here the direction is parallel to the usual up vector, so their cross product is zero and
  // gives no right axis. Only forward is checked, as the roll is arbitrary.
  EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up()));
}

TEST(Quaternion, SlerpTakesTheShortWayAndClamps) {
  Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  // Without clamping, t = 2 would run on to 180 degrees.
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::Slerp(a, b, 2.0f), b));
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::Slerp(a, b, -1.0f), a));
  // 350 to 10 degrees passes through 0, not 180.
  Quaternion mid = Quaternion::Slerp(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 0.5f);
  // The half angles are 175 and 5 degrees, so the quaternions' dot product is cos 170, about
  // -0.98. Blending them without flipping one sign would go the long way round.
  EXPECT_TRUE(Quaternion::Approximately(mid, Quaternion::Identity()));
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  // The last argument is a step in degrees, not a fraction: 30 of the 90.
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
}

TEST(Mathf, RoundsHalvesToEvenAndWrapsAngles) {
  // This value tells the rule apart: rounding halves up or away from zero would give 3, while 3.5
  // gives 4 either way.
  EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
  EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
  EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
  // 10 - 350 is -340; adding a full turn gives the shorter way, 20.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  // A plain fmod would keep the sign and return -1.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
  // Equal ends leave a range of zero to divide by; the result is defined as 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 5), 0);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
  // Climbs from 0 to 2, then comes back by the remaining 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
}

TEST(Shapes, RectsBoundsAndColours) {
  Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains({0, 0}));
  // The far edges are outside, so rects that share just an edge, as at x = 10 below, do not
  // overlap.
  EXPECT_FALSE(r.Contains({10, 5}));
  EXPECT_TRUE(r.Overlaps(Rect(9, 4, 3, 3)));
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 3, 3)));
  // Takes centre and full size, so this box spans -1 to 1; unlike the rect, it contains its far
  // corner.
  Bounds b({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(b.Contains({1, 1, 1}));
  // Only the maximum X has to grow, from 1 to 3; the other faces stay.
  b.Encapsulate(Vector3{3, 0, 0});
  EXPECT_TRUE(Near(b.Min(), {-1, -1, -1}));
  EXPECT_TRUE(Near(b.Max(), {3, 1, 1}));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(Color::FromBytes(255, 0, 0), Color::Red());
}

}  // namespace
