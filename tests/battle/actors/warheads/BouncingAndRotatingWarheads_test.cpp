// The bouncing and rotating warheads, in client and server-driven battles,
// and the end of every kind when its target dies in flight.
#include "WarheadFixture.h"

#include "battle/actors/warheads/WarHeadBaseOnChain.h"
#include "battle/actors/warheads/WarHeadBaseOnCollider.h"
#include "battle/actors/warheads/WarHeadBaseOnDistance.h"
#include "battle/actors/warheads/WarHeadBaseOnEject.h"
#include "battle/actors/warheads/WarHeadBaseOnLink.h"
#include "battle/actors/warheads/WarHeadBaseOnPosition.h"
#include "battle/actors/warheads/WarHeadBaseOnRay.h"
#include "battle/actors/warheads/WarHeadBaseOnRotation.h"
#include "battle/actors/warheads/WarHeadBaseOnSourceChain.h"
#include "battle/actors/warheads/WarHeadBaseOnSpecialFly.h"
#include "battle/actors/warheads/WarHeadBaseOnSpread.h"
#include "battle/actors/warheads/WarHeadBaseOnTime.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  void UntilHits(const WarHeadBaseOnEject& w, int hits, int limit = 500) {
    // An end resets the count: a warhead that ended at its last hit counts too.
    for (int i = 0; i < limit && w.EjectCount() < hits && !w.IsEnded(); ++i) Frames(1);
    ASSERT_TRUE(w.EjectCount() >= hits || w.IsEnded());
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
  // Two actors in range: it bounces between them, A, B, A, each hit sent with its number.
  EXPECT_EQ(Offers(100), (std::vector<int>{target->ActorId, second->ActorId, target->ActorId}));
  EXPECT_EQ(AttackCounts(100), (std::vector<int>{1, 2, 3}));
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

TEST_F(BouncingTest, AServerDrivenEjectFliesToTheQueuedTargetsWaitingOnTheActorItHitMeanwhile) {
  battle->clientBattle = false;
  Body(*target);
  Actor* second = Caster(BattleSide::Player, 3, 10);
  Body(*second);
  Actor* third = Caster(BattleSide::Player, 6, 10);
  Body(*third);
  Template<WarHeadBaseOnEject>("eject", DamageJudgeTypes::BaseOnCollider_Eject, [](AttackBehaviour& b) {
    b.EjectCount = 3;
    b.EjectRange = 5;
  });
  auto& w = static_cast<WarHeadBaseOnEject&>(Launch("eject"));
  ActorWarheads& registry = *Actor::Services().Warheads;
  ASSERT_EQ(registry.ControlledBullet(0), &w);
  // Queued while it flies: it keeps its target and takes the queued one at the hit.
  registry.ChangeBulletTarget(0, {second->ActorId});
  EXPECT_EQ(w.Target.Get(), target);
  UntilHits(w, 1);
  EXPECT_EQ(w.Target.Get(), second);
  EXPECT_EQ(pool->ReturnsOf("boom").size(), 1u);  // the bounce's explosion
  // Nothing queued at the second hit: it waits on the actor it hit and follows it.
  UntilHits(w, 2);
  EXPECT_EQ(w.Target.Get(), nullptr);
  second->GetTransform().SetPosition({3, 0, 12});
  Frames(5);
  EXPECT_FALSE(w.IsEnded());
  EXPECT_EQ(w.GetTransform().Position(), second->GetTransform().Position());
  // A target from the server sends it on at once; the third hit is its last.
  registry.ChangeBulletTarget(0, {third->ActorId});
  EXPECT_EQ(w.Target.Get(), third);
  UntilHits(w, 3);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_TRUE(Offers(100).empty());  // the server decides the damage
  EXPECT_EQ(registry.ControlledCount(), 0u);
  EXPECT_EQ(pool->Live(), 0u);

  // The server's empty list ends a waiting warhead at the next step.
  auto& waiting = static_cast<WarHeadBaseOnEject&>(Launch("eject"));
  UntilHits(waiting, 1);
  ASSERT_FALSE(waiting.IsEnded());
  registry.ChangeBulletTarget(1, {});
  Frames(1);
  EXPECT_TRUE(waiting.IsEnded());
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(BouncingTest, AServerDrivenEncircleTurnsBackAtOnceOnItsOwnersIdAndEndsAfterItsEndAnimation) {
  battle->clientBattle = false;
  Body(*target);
  Body(*attacker);
  Template<WarHeadBaseOnEjectEncircle>("ring", DamageJudgeTypes::BaseOnCollider_EjectEncircle, [](AttackBehaviour& b) {
    b.EjectCount = 2;
    b.EjectRange = 5;
    b.DestroyWarHeadTimePoint = 0.5f;
  });
  auto& w = static_cast<WarHeadBaseOnEjectEncircle&>(Launch("ring"));
  ActorWarheads& registry = *Actor::Services().Warheads;
  Frames(25);  // half way to its target
  ASSERT_EQ(w.EjectCount(), 0);
  registry.ChangeBulletTarget(0, {attacker->ActorId});
  EXPECT_EQ(w.Target.Get(), attacker);
  UntilHits(w, 1);
  EXPECT_EQ(w.EjectCount(), 1);  // its owner, never its target
  EXPECT_FALSE(w.IsEnded());     // waits on its owner for the server
  registry.ChangeBulletTarget(0, {});
  const float ended = UntilEnded(w);
  EXPECT_NEAR(ended, 0.5f, 0.05f);  // the end animation's time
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
  // The flying kinds and the bind chain end with their target (within two
  // steps; the encircling one on its owner, which it has not left yet). The lightning chain, the source chains, the ray and the swing do
  // not follow one target: they end by their own schedule or life (1 s here),
  // and never hit the dead one again.
  struct Case {
    const char* name;
    std::function<void()> make;
    float endsWithin;  // seconds after the death
  };
  auto slow = [](AttackBehaviour& b) {
    b.DestroyWarHeadTimePoint = 20;
    b.DamageTimePoint = 20;
    b.MoveDistance = 50;
    b.EjectCount = 3;
    b.EjectRange = 5;
    b.CastTime = 0;
  };
  auto lived = [slow](AttackBehaviour& b) {
    slow(b);
    b.DestroyWarHeadTimePoint = 1;
    b.ChainCount = 3;
    b.ChainRange = 3;
    b.ChainDelayTime = 0.3f;
    b.BlockRange = 3;
    b.Width = 2;
    b.Length = 20;
    b.AngleSpeed = 180;
  };
  auto returning = [slow](AttackBehaviour& b) {
    slow(b);
    b.DestroyWarHeadTimePoint = 0;  // no end animation at its owner
  };
  const auto none = BallisticCurveType::None;
  const float atOnce = 0.04f, byItsLife = 0.9f;  // the life less the 0.2 s before the death, and a few steps
  const Case cases[] = {
      {"contact", [&] { Template<WarHeadBaseOnCollider>("contact", DamageJudgeTypes::BaseOnCollider, slow, BallisticCurveType::Linear, 1); }, atOnce},
      {"timed", [&] { Template<WarHeadBaseOnTime>("timed", DamageJudgeTypes::BaseOnTime, slow, BallisticCurveType::Linear, 1); }, atOnce},
      {"distance", [&] { Template<WarHeadBaseOnDistance>("distance", DamageJudgeTypes::BaseOnCollider_Distance, slow, BallisticCurveType::Linear, 1); }, atOnce},
      {"eject", [&] { Template<WarHeadBaseOnEject>("eject", DamageJudgeTypes::BaseOnCollider_Eject, slow, BallisticCurveType::Linear, 1); }, atOnce},
      {"rotation", [&] { Template<WarHeadBaseOnRotation>("rotation", DamageJudgeTypes::BaseOnRotation, slow, BallisticCurveType::Linear, 1); }, atOnce},
      {"link", [&] { Template<WarHeadBaseOnLink>("link", DamageJudgeTypes::BaseOnLink, slow, none); }, atOnce},
      {"position", [&] { Template<WarHeadBaseOnPosition>("position", DamageJudgeTypes::BaseOnPosition, slow, BallisticCurveType::Linear, 1); }, atOnce},
      {"chain", [&] { Template<WarHeadBaseOnChain>("chain", DamageJudgeTypes::BaseOnChain, lived, none); }, byItsLife},
      {"spread", [&] { Template<WarHeadBaseOnSpread>("spread", DamageJudgeTypes::BaseOnSpread, slow, BallisticCurveType::Linear, 1); }, atOnce},
      {"source chain", [&] { Template<WarHeadBaseOnSourceChain>("source chain", DamageJudgeTypes::BaseOnSourcesChain, lived, none); }, byItsLife},
      {"ray", [&] { Template<WarHeadBaseOnRay>("ray", DamageJudgeTypes::BaseOnRay, lived, none); }, byItsLife},
      {"encircle", [&] { Template<WarHeadBaseOnEjectEncircle>("encircle", DamageJudgeTypes::BaseOnCollider_EjectEncircle, returning, BallisticCurveType::Linear, 1); }, atOnce},
      {"scatter chain",
       [&] { Template<WarHeadBaseOnSourceScatterChain>("scatter chain", DamageJudgeTypes::BaseOnSourceScatterChain, lived, none); }, byItsLife},
      {"swing", [&] { Template<WarHeadBaseOnSpecialFly>("swing", DamageJudgeTypes::WarHeadBaseOnSpecialFly, lived, none); }, byItsLife},
      {"link passage", [&] { Template<WarHeadBaseOnLinkPassage>("link passage", DamageJudgeTypes::WarHeadBaseOnLinkPassage, slow, none); }, atOnce},
      {"bind chain", [&] { Template<WarHeadBaseOnChainBind>("bind chain", DamageJudgeTypes::WarHeadBaseOnChainBind, lived, none); }, atOnce},
  };
  target->GetTransform().SetPosition({40, 0, 40});  // no next target near the victims
  Body(*attacker);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* victim = Caster(BattleSide::Player, 0, 10);
    target = victim;
    c.make();
    WarHead& w = Launch(c.name);
    Frames(10);
    ASSERT_FALSE(w.IsEnded());
    victim->SetActorToDead();
    auto hitsOnVictim = [&] {
      const std::vector<int> hits = Offers(100);
      return std::count(hits.begin(), hits.end(), victim->ActorId);
    };
    const auto hitsBefore = hitsOnVictim();
    const double died = zarn::engine::Time::Now();
    for (int i = 0; i < 100 && !w.IsEnded(); ++i) Frames(1);
    EXPECT_TRUE(w.IsEnded());
    EXPECT_LE(zarn::engine::Time::Now() - died, c.endsWithin + 1e-3);
    EXPECT_EQ(hitsOnVictim(), hitsBefore);
    EXPECT_EQ(pool->Live(), 0u);
  }
}

}  // namespace
}  // namespace actors_test
