// The bouncing and rotating warheads, and the end of every built kind when
// its target dies in flight.
#include "WarheadFixture.h"

#include "battle/actors/warheads/WarHeadBaseOnCollider.h"
#include "battle/actors/warheads/WarHeadBaseOnDistance.h"
#include "battle/actors/warheads/WarHeadBaseOnEject.h"
#include "battle/actors/warheads/WarHeadBaseOnLink.h"
#include "battle/actors/warheads/WarHeadBaseOnPosition.h"
#include "battle/actors/warheads/WarHeadBaseOnRotation.h"
#include "battle/actors/warheads/WarHeadBaseOnSpread.h"
#include "battle/actors/warheads/WarHeadBaseOnTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace actors_test {
namespace {

class BouncingTest : public WarheadTest {
protected:
  float UntilEnded(WarHead& w, int limit = 500) {
    const double start = zarn::engine::Time::Now();
    for (int i = 0; i < limit && !w.IsEnded(); ++i) Frames(1);
    return static_cast<float>(zarn::engine::Time::Now() - start);
  }
};

TEST_F(BouncingTest, AnEjectWarheadHitsItsCountOfTimesBouncingBetweenTargetsInRange) {
  Body(*target);
  Actor* second = Caster(BattleSide::Player, 3, 10);
  Body(*second);
  Template<WarHeadBaseOnEject>("eject", DamageJudgeTypes::BaseOnCollider_Eject, [](AttackBehaviour& b) {
    b.EjectCount = 3;
    b.EjectRange = 5;
  });
  auto& w = static_cast<WarHeadBaseOnEject&>(Launch("eject"));
  EXPECT_EQ(w.TotalEjectCount, 3);
  UntilEnded(w);
  ASSERT_TRUE(w.IsEnded());
  // Two actors in range: it bounces between them, A, B, A.
  EXPECT_EQ(Offers(100), (std::vector<int>{target->ActorId, second->ActorId, target->ActorId}));
  EXPECT_EQ(pool->ReturnsOf("boom").size(), 3u);  // two bounces and the end
  EXPECT_EQ(pool->Live(), 0u);

  // Nobody in range after the first hit: it ends there.
  Effects(*attacker).offers.clear();
  second->GetTransform().SetPosition({30, 0, 10});
  auto& alone = static_cast<WarHeadBaseOnEject&>(Launch("eject"));
  UntilEnded(alone);
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});
}

TEST_F(BouncingTest, AnEncirclingWarheadNeverHitsTwiceAndEndsBackAtItsOwner) {
  Body(*target);
  Body(*attacker);
  Actor* second = Caster(BattleSide::Player, 3, 10);
  Body(*second);
  Template<WarHeadBaseOnEjectEncircle>("ring", DamageJudgeTypes::BaseOnCollider_EjectEncircle, [](AttackBehaviour& b) {
    b.EjectCount = 3;
    b.EjectRange = 5;
  });
  auto& w = static_cast<WarHeadBaseOnEjectEncircle&>(Launch("ring"));
  UntilEnded(w);
  ASSERT_TRUE(w.IsEnded());
  // Both opponents once, then the owner: the return hit sends with the owner as locked target.
  EXPECT_EQ(Offers(100), (std::vector<int>{target->ActorId, second->ActorId, attacker->ActorId}));
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(BouncingTest, ARotatingWarheadSpinsAndCirclesItsTargetAfterItsEffect) {
  // A client battle (PVE or PLOT) turns by the local rule and never by the
  // server's factors, which nobody set there (0 here); a server-driven one
  // multiplies by them.
  struct Case {
    const char* name;
    bool server;
    RotationTypes self, revolution;
    float selfSpeed, revolutionSpeed;
    float yawPerStep, anglePerStep;
  };
  const Case cases[] = {
      {"a clockwise spin of 360: 7.2 degrees a step", false, RotationTypes::Clockwise, RotationTypes::None, 360, 0, 7.2f, 0},
      {"an anticlockwise revolution of 100: -2 degrees a step", false, RotationTypes::None, RotationTypes::Anticlockwise, 0, 100, 0, -2},
      {"a server factor of -1 turns a spin of 360 the other way", true, RotationTypes::Clockwise, RotationTypes::None, 360, 0, -7.2f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle->clientBattle = !c.server;
    Template<WarHeadBaseOnRotation>(c.name, DamageJudgeTypes::BaseOnRotation, [c](AttackBehaviour& b) {
      b.RotateValueInServer = c.server ? -1 : 0;
      b.DamageTimePoint = 0.1f;
      b.DestroyWarHeadTimePoint = 3;
      b.SelfRotateType = c.self;
      b.SelfRotateSpeed = c.selfSpeed;
      b.RevolutionRotateType = c.revolution;
      b.RevolutionRotateSpeed = c.revolutionSpeed;
    }, BallisticCurveType::None);
    // It stands 3.25 units east of the target (no flight: a jump onto it is
    // not wanted, so it aims at where it stands).
    auto& w = static_cast<WarHeadBaseOnRotation&>(Launch(c.name, false));
    w.GetTransform().SetPosition({3.25f, 0, 10});
    w.Guidance()->ResetData();
    Frames(4);
    EXPECT_FALSE(w.IsSelfRotating() || w.IsRevolving());
    Frames(4);  // past 0.1 s: the effect, and a frame later the turning
    EXPECT_EQ(Offers(100).size(), c.server ? 0u : 1u);
    EXPECT_TRUE(w.IsSelfRotating() || w.IsRevolving());
    const float yaw = w.GetTransform().Rotation().EulerAngles().y;
    const Vector3 at = w.GetTransform().Position() - target->GetTransform().Position();
    Frames(1);
    const float turned = std::remainder(w.GetTransform().Rotation().EulerAngles().y - yaw, 360.0f);
    EXPECT_NEAR(turned, c.yawPerStep, 1e-3f);
    if (c.revolution != RotationTypes::None) {
      EXPECT_FLOAT_EQ(w.Radius(), 3.2f);  // cut down to one decimal
      const Vector3 now = w.GetTransform().Position() - target->GetTransform().Position();
      const float angle = Vector3::SignedAngle(at, now, Vector3::Up());
      EXPECT_NEAR(angle, c.anglePerStep, 1e-2f);
    }
    Effects(*attacker).offers.clear();
    w.DestoryWarHead({}, false, 0);
  }
}

TEST_F(BouncingTest, ARevolvingWarheadWhoseTargetIsGoneStopsAndEnds) {
  Template<WarHeadBaseOnRotation>("orb", DamageJudgeTypes::BaseOnRotation, [](AttackBehaviour& b) {
    b.DestroyWarHeadTimePoint = 10;
    b.RevolutionRotateType = RotationTypes::Clockwise;
    b.RevolutionRotateSpeed = 100;
  }, BallisticCurveType::None);
  auto& w = static_cast<WarHeadBaseOnRotation&>(Launch("orb", false));
  Frames(3);
  ASSERT_TRUE(w.IsRevolving());
  zarn::engine::SceneObject::Destroy(&target->Object());
  Frames(2);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_FALSE(w.IsRevolving());
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(BouncingTest, EveryKindEndsWhenItsTargetDiesInFlightAndThePoolIsBackToItsBaseline) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  auto slow = [](AttackBehaviour& b) {
    b.DestroyWarHeadTimePoint = 20;
    b.DamageTimePoint = 20;
    b.MoveDistance = 50;
    b.EjectCount = 3;
    b.EjectRange = 5;
    b.CastTime = 0;
  };
  const Case cases[] = {
      {"contact", [&] { Template<WarHeadBaseOnCollider>("contact", DamageJudgeTypes::BaseOnCollider, slow, BallisticCurveType::Linear, 1); }},
      {"timed", [&] { Template<WarHeadBaseOnTime>("timed", DamageJudgeTypes::BaseOnTime, slow, BallisticCurveType::Linear, 1); }},
      {"distance", [&] { Template<WarHeadBaseOnDistance>("distance", DamageJudgeTypes::BaseOnCollider_Distance, slow, BallisticCurveType::Linear, 1); }},
      {"eject", [&] { Template<WarHeadBaseOnEject>("eject", DamageJudgeTypes::BaseOnCollider_Eject, slow, BallisticCurveType::Linear, 1); }},
      {"rotation", [&] { Template<WarHeadBaseOnRotation>("rotation", DamageJudgeTypes::BaseOnRotation, slow, BallisticCurveType::Linear, 1); }},
      {"position", [&] { Template<WarHeadBaseOnPosition>("position", DamageJudgeTypes::BaseOnPosition, slow, BallisticCurveType::Linear, 1); }},
      {"spread", [&] { Template<WarHeadBaseOnSpread>("spread", DamageJudgeTypes::BaseOnSpread, slow, BallisticCurveType::Linear, 1); }},
      {"link", [&] { Template<WarHeadBaseOnLink>("link", DamageJudgeTypes::BaseOnLink, slow, BallisticCurveType::None); }},
      {"link passage",
       [&] { Template<WarHeadBaseOnLinkPassage>("passage", DamageJudgeTypes::WarHeadBaseOnLinkPassage, slow, BallisticCurveType::None); }},
  };
  const char* names[] = {"contact", "timed", "distance", "eject", "rotation", "position", "spread", "link", "passage"};
  target->GetTransform().SetPosition({40, 0, 40});  // no next target near the victims
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    Actor* victim = Caster(BattleSide::Player, 0, 10);
    target = victim;
    c.make();
    WarHead& w = Launch(names[k]);
    Frames(10);
    ASSERT_FALSE(w.IsEnded());
    victim->SetActorToDead();
    Frames(2);
    EXPECT_TRUE(w.IsEnded());
    EXPECT_EQ(pool->Live(), 0u);
  }
}

}  // namespace
}  // namespace actors_test
