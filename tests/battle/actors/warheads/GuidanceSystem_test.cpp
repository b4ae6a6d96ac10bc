// Flights: the guidance step over the curves, the curves' own shapes, jumps
// and progress past the target.
#include "../ActorFixture.h"

#include "battle/actors/warheads/BallisticCurves.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "battle/actors/warheads/WarHead.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

using OvixAI::BallisticCurve;

class FlightTest : public ActorTest {
protected:
  // A projectile at the origin with a curve of type C, not homing, aimed at `aim`.
  template <class C>
  GuidanceSystem& Projectile(BallisticCurveType type, const Vector3& aim, float speed = 5) {
    SceneObject& o = SceneObject::Create("shot");
    o.SetActive(false);
    o.AddComponent<C>();
    o.AddComponent<WarHead>();
    auto* g = o.AddComponent<GuidanceSystem>();
    o.SetActive(true);
    g->BallisticType = type;
    g->Speed = speed;
    g->IsGuidance = false;
    g->OldTargetPostion = aim;
    g->SetLaunchPosition(Vector3());
    g->Launch(nullptr, nullptr, GuidanceSystem::kDefaultShowPosition);
    return *g;
  }
  template <class C>
  C& Curve(float range) {
    SceneObject& o = SceneObject::Create("curve");
    o.SetActive(false);
    auto* c = o.AddComponent<C>();
    o.SetActive(true);
    c->Range = range;
    c->ResetData();
    return *c;
  }
};

TEST_F(FlightTest, ALinearFlightIsHalfwayAtHalfItsTimeAndCarriesOnPastTheTarget) {
  GuidanceSystem& g = Projectile<OvixAI::Linear>(BallisticCurveType::Linear, {0, 0, 20});
  Steps(100);  // 2 s
  EXPECT_FLOAT_EQ(g.TotalCruiseTime(), 4);
  EXPECT_TRUE(Vector3::Approximately(g.GetTransform().Position(), {0, 0, 10}, 1e-3f));
  EXPECT_TRUE(Vector3::Approximately(g.GetTransform().Forward(), {0, 0, 1}));
  Steps(150);  // 5 s: a quarter past the target, still flying
  EXPECT_TRUE(g.IsLaunched());
  EXPECT_TRUE(Vector3::Approximately(g.GetTransform().Position(), {0, 0, 25}, 1e-3f));
}

TEST_F(FlightTest, AFlightWithoutLaunchNodeStartsWhereTheProjectileStandsNotWhereItsLastFlightDid) {
  GuidanceSystem& g = Projectile<OvixAI::Linear>(BallisticCurveType::Linear, {0, 0, 20});
  Steps(50);
  g.ResetData();
  // Taken again from the pool and placed elsewhere: the second flight starts there.
  g.GetTransform().SetPosition({10, 0, 0});
  g.OldTargetPostion = {10, 0, 10};
  g.Launch(nullptr, nullptr, GuidanceSystem::kDefaultShowPosition);
  Steps(25);  // 0.5 s at 5 units a second
  EXPECT_EQ(g.LaunchPosition(), Vector3(10, 0, 0));
  EXPECT_TRUE(Vector3::Approximately(g.GetTransform().Position(), {10, 0, 2.5f}, 1e-3f));
}

TEST_F(FlightTest, WithoutCurveKindOrPositiveSpeedAFlightJumpsToItsPointInOneStep) {
  struct Case {
    const char* name;
    BallisticCurveType type;
    float speed;
  };
  const Case cases[] = {{"no curve kind", BallisticCurveType::None, 5}, {"speed 0", BallisticCurveType::Linear, 0},
                        {"negative speed", BallisticCurveType::Linear, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuidanceSystem& g = Projectile<OvixAI::Linear>(c.type, {3, 0, 4}, c.speed);
    Steps(1);
    EXPECT_EQ(g.GetTransform().Position(), Vector3(3, 0, 4));
    EXPECT_FALSE(g.IsLaunched());
  }
}

TEST_F(FlightTest, AJumpTowardAMovingHomingTargetLandsOnItThatStepAndStays) {
  Actor* target = Make(BattleSide::Player, 8, 2);
  GuidanceSystem& g = Projectile<OvixAI::Linear>(BallisticCurveType::None, {});
  g.IsGuidance = true;
  g.Launch(nullptr, target, 5);
  target->GetTransform().SetPosition({9, 0, 2});
  Steps(1);
  EXPECT_EQ(g.GetTransform().Position(), Vector3(9, 0, 2));
  target->GetTransform().SetPosition({12, 0, 2});
  Steps(3);
  EXPECT_EQ(g.GetTransform().Position(), Vector3(9, 0, 2));
}

TEST_F(FlightTest, TheParabolicPeakFollowsTheDistanceWithinItsLimits) {
  struct Case {
    float distance, peak;
  };
  for (const Case& c : {Case{2.4f, 3}, Case{12, 8}, Case{6, 5}, Case{30, 8}}) {
    SCOPED_TRACE(c.distance);
    auto& curve = Curve<OvixAI::Parabolic>(c.distance);
    const Vector3 top = curve.PointAt(0.5f);
    EXPECT_FLOAT_EQ(curve.HeightPeak(), c.peak);
    EXPECT_NEAR(top.y, 0.3f * c.peak, 1e-5f);
    EXPECT_NEAR(top.z, c.distance / 2, 1e-5f);
    EXPECT_NEAR(curve.PointAt(1).y, 0, 1e-5f);
  }
  // The height is taken once per flight: a nearer target later in the same
  // flight keeps it.
  auto& curve = Curve<OvixAI::Parabolic>(12);
  curve.PointAt(0.1f);
  curve.Range = 2.4f;
  curve.PointAt(0.2f);
  EXPECT_FLOAT_EQ(curve.HeightPeak(), 8);
}

TEST_F(FlightTest, CubicBezierControlsTurnByTheExplosionIndex) {
  struct Case {
    int explosion;
    float rotate;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 80}, Case{2, 250}, Case{3, 240}}) {
    SCOPED_TRACE(c.explosion);
    SceneObject& o = SceneObject::Create("shot");
    o.SetActive(false);
    o.AddComponent<WarHead>()->ExplosionFlag = c.explosion;
    auto* curve = o.AddComponent<OvixAI::BezierPower3>();
    o.SetActive(true);
    curve->Range = 10;
    curve->PointAt(0.3f);
    EXPECT_FLOAT_EQ(curve->Rotate(), c.rotate);
  }
}

TEST_F(FlightTest, CurvesStartAtTheOriginEndOnTheTargetAndOnlyBezierCurvesHoldThere) {
  struct Case {
    const char* name;
    BallisticCurve* curve;
    bool holds;
  };
  const Case cases[] = {
      {"linear", &Curve<OvixAI::Linear>(10), false},
      {"parabolic", &Curve<OvixAI::Parabolic>(10), false},
      {"arc", &Curve<OvixAI::Arc>(10), false},
      {"bezier", &Curve<OvixAI::Bezier>(10), true},
      {"cubic bezier", &Curve<OvixAI::BezierPower3>(10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Vector3::Approximately(c.curve->PointAt(0), {}, 1e-4f));
    EXPECT_TRUE(Vector3::Approximately(c.curve->PointAt(1), {0, 0, 10}, 1e-4f));
    EXPECT_EQ(Vector3::Approximately(c.curve->PointAt(1.5f), {0, 0, 10}, 1e-4f), c.holds);
  }
  // The snake's waves end damped on the line; the spiral likewise.
  auto& snake = Curve<OvixAI::Snake>(10);
  EXPECT_TRUE(Vector3::Approximately(snake.PointAt(1), {0, 0, 10}, 1e-4f));
  EXPECT_NEAR(snake.PointAt(0.25f * 2 / 30).x, 2, 1e-4f);  // the top of the first wave: Radius
}

TEST_F(FlightTest, SnakeAndSpiralWavesShrinkLinearlyToTheLineFromTheirDampingStart) {
  // Radius 2, a wave every 2 of the template's 30, damping from half the flight:
  // the swing is multiplied by (1 - p) / (1 - 0.5) once p reaches 0.5.
  auto& snake = Curve<OvixAI::Snake>(10);
  auto& spiral = Curve<OvixAI::Spiral>(10);
  const struct {
    float p;
    Vector3 snake, spiral;
  } cases[] = {
      {7.25f / 15, {2, 0, 10 * 7.25f / 15}, {2, 0, 10 * 7.25f / 15}},    // a wave top before the damping
      {0.5f, {0, 0, 5}, {0, -2, 5}},                                     // the damping starts at full size
      {8.25f / 15, {1.8f, 0, 5.5f}, {1.8f, 0, 5.5f}},                    // × 0.9
      {11.25f / 15, {1, 0, 7.5f}, {1, 0, 7.5f}},                         // × 0.5
      {0.8f, {0, 0, 8}, {0, 0.8f, 8}},                                   // × 0.4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    const Vector3 s = snake.PointAt(c.p), r = spiral.PointAt(c.p);
    EXPECT_NEAR(s.x, c.snake.x, 1e-3f);
    EXPECT_NEAR(s.z, c.snake.z, 1e-3f);
    EXPECT_NEAR(r.x, c.spiral.x, 1e-3f);
    EXPECT_NEAR(r.y, c.spiral.y, 1e-3f);
    EXPECT_NEAR(r.z, c.spiral.z, 1e-3f);
  }
}

}  // namespace
}  // namespace actors_test
