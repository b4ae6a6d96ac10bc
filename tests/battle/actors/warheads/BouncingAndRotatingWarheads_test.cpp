// The bouncing and rotating warheads, in client and server-driven battles,
// and what every kind does when its target dies in flight.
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
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace actors_test {
namespace {

using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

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
  EXPECT_EQ(pool->DelaysOf("eject"), std::vector<float>{0}) << "back to the pool at once";

  // Nobody in range after the first hit: it ends there.
  Effects(*attacker).offers.clear();
  second->GetTransform().SetPosition({30, 0, 10});
  auto& alone = static_cast<WarHeadBaseOnEject&>(Launch("eject"));
  UntilEnded(alone);
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});
  EXPECT_EQ(pool->DelaysOf("eject"), (std::vector<float>{0, 0}));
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
  EXPECT_EQ(pool->DelaysOf("ring"), std::vector<float>{0}) << "no end animation: back to the pool at once";

  // Three opponents: with four bounces each of them once and then the owner;
  // with two bounces the count sends it back before the third.
  Actor* third = Caster(BattleSide::Player, 6, 10);
  Body(*third);
  const std::pair<int, std::vector<int>> cases[] = {
      {4, {target->ActorId, second->ActorId, third->ActorId, attacker->ActorId}},
      {2, {target->ActorId, second->ActorId, attacker->ActorId}},
  };
  for (const auto& [count, hits] : cases) {
    SCOPED_TRACE(count);
    const std::string name = "ring" + std::to_string(count);
    Template<WarHeadBaseOnEjectEncircle>(name, DamageJudgeTypes::BaseOnCollider_EjectEncircle, [count](AttackBehaviour& b) {
      b.EjectCount = count;
      b.EjectRange = 5;
    });
    Effects(*attacker).offers.clear();
    auto& ring = static_cast<WarHeadBaseOnEjectEncircle&>(Launch(name));
    UntilEnded(ring);
    ASSERT_TRUE(ring.IsEnded());
    EXPECT_EQ(Offers(100), hits);
    EXPECT_EQ(pool->Live(), 0u);
  }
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
  EXPECT_EQ(pool->DelaysOf("eject"), std::vector<float>{0}) << "back to the pool at once";

  // The server's empty list ends a waiting warhead at the next step.
  auto& waiting = static_cast<WarHeadBaseOnEject&>(Launch("eject"));
  UntilHits(waiting, 1);
  ASSERT_FALSE(waiting.IsEnded());
  registry.ChangeBulletTarget(1, {});
  Frames(1);
  EXPECT_TRUE(waiting.IsEnded());
  EXPECT_EQ(pool->Live(), 0u);
  EXPECT_EQ(pool->DelaysOf("eject"), (std::vector<float>{0, 0}));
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
  EXPECT_EQ(pool->DelaysOf("ring"), std::vector<float>{0}) << "after its animation, back to the pool at once";
}

TEST_F(BouncingTest, ABouncingWarheadWhoseTargetLeavesTheFieldInFlightFliesOnOnlyWhileItHasHitsToGive) {
  // A client battle's warhead turns to a next target near the one that left
  // (the encircling kind, with none or no hit left, to its owner); the server
  // picks a server-driven warhead's targets, so that one ends there.
  target->GetTransform().SetPosition({40, 0, 40});  // out of every range
  Body(*attacker);
  Actor* second = Caster(BattleSide::Player, 3, 10);
  Body(*second);
  const int owner = attacker->ActorId, other = second->ActorId;
  struct Case {
    const char* name;
    bool encircle, server;
    int count;
    std::vector<int> hits;
    bool endsThere;
  };
  const Case cases[] = {
      {"eject with hits to give flies on to the next near", false, false, 3, {other}, false},
      {"eject with no hit to give ends", false, false, 0, {}, true},
      {"server-driven eject ends", false, true, 3, {}, true},
      {"encircle with hits to give flies on, then home", true, false, 3, {other, owner}, false},
      {"encircle with no hit to give flies home", true, false, 0, {owner}, false},
      {"server-driven encircle ends", true, true, 3, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle->clientBattle = !c.server;
    Effects(*attacker).offers.clear();
    const std::string name = c.name;
    auto configure = [count = c.count](AttackBehaviour& b) {
      b.EjectCount = count;
      b.EjectRange = 5;
    };
    if (c.encircle) Template<WarHeadBaseOnEjectEncircle>(name, DamageJudgeTypes::BaseOnCollider_EjectEncircle, configure);
    else Template<WarHeadBaseOnEject>(name, DamageJudgeTypes::BaseOnCollider_Eject, configure);
    // The victim has no avatar: its body leaves the field as it dies.
    Actor* victim = Caster(BattleSide::Player, 0, 10);
    target = victim;
    WarHead& w = Launch(name);
    Frames(10);
    ASSERT_FALSE(w.IsEnded());
    victim->SetActorToDead();
    Frames(2);
    if (c.endsThere) {
      EXPECT_TRUE(w.IsEnded()) << "it ends where its target left";
    }
    UntilEnded(w);
    EXPECT_TRUE(w.IsEnded());
    EXPECT_EQ(Offers(100), c.hits);
    EXPECT_EQ(pool->DelaysOf(name), std::vector<float>{0});
    EXPECT_EQ(pool->Live(), 0u);
  }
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

TEST_F(BouncingTest, EachKindEndsByItsOwnRulesWhenItsTargetDiesInFlightAndThePoolIsBackToItsBaseline) {
  // The victim has no avatar, so its body leaves the field as it dies. The
  // kinds that end only by touching it end at once (the contact kind with its
  // disappear effects, the bouncing ones with no next target near; the
  // encircling one on its owner, which it has not left yet). The link and
  // the bind chain end by their own death rule, the link passage without
  // disappear effects. Every other kind keeps its own end: the timed and the
  // rotating ones their life, the distance one its flight, the position one
  // its travel time, the chains, the ray and the swing their schedule or
  // life, and the spread one only the battle events. Nobody hits the dead.
  struct Case {
    const char* name;
    std::function<void()> make;
    float from, to;     // the end, in seconds after the death
    int disappear = -1;  // disappear effects sent at the end; -1: not counted
  };
  auto slow = [](AttackBehaviour& b) {
    b.DestroyWarHeadTimePoint = 20;
    b.DamageTimePoint = 20;
    b.MoveDistance = 50;
    b.EjectCount = 3;
    b.EjectRange = 5;
    b.CastTime = 0;
  };
  auto ownLife = [slow](AttackBehaviour& b) {
    slow(b);
    b.DestroyWarHeadTimePoint = 1.5f;
  };
  auto shortFlight = [slow](AttackBehaviour& b) {
    slow(b);
    b.MoveDistance = 15;  // 1.5 s at 10 a second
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
  const auto linear = BallisticCurveType::Linear;
  const float never = 1e9f;
  // The death comes 0.2 s after the launch; a life of 1.5 s ends 1.3 s after it.
  const Case cases[] = {
      {"contact", [&] { Template<WarHeadBaseOnCollider>("contact", DamageJudgeTypes::BaseOnCollider, slow, linear, 1); }, 0, 0.04f, 1},
      {"timed", [&] { Template<WarHeadBaseOnTime>("timed", DamageJudgeTypes::BaseOnTime, ownLife, linear, 1); }, 1.27f, 1.33f, 1},
      {"distance",
       [&] { Template<WarHeadBaseOnDistance>("distance", DamageJudgeTypes::BaseOnCollider_Distance, shortFlight, linear, 10); }, 1.27f,
       1.33f, 1},
      {"eject", [&] { Template<WarHeadBaseOnEject>("eject", DamageJudgeTypes::BaseOnCollider_Eject, slow, linear, 1); }, 0, 0.04f, 1},
      {"rotation", [&] { Template<WarHeadBaseOnRotation>("rotation", DamageJudgeTypes::BaseOnRotation, ownLife, linear, 1); }, 1.27f,
       1.33f, 1},
      {"link", [&] { Template<WarHeadBaseOnLink>("link", DamageJudgeTypes::BaseOnLink, slow, none); }, 0, 0.04f, 1},
      // Ten units at 10 a second.
      {"position", [&] { Template<WarHeadBaseOnPosition>("position", DamageJudgeTypes::BaseOnPosition, slow, linear, 10); }, 0.77f,
       0.83f, 1},
      {"chain", [&] { Template<WarHeadBaseOnChain>("chain", DamageJudgeTypes::BaseOnChain, lived, none); }, 0, 0.9f},
      {"spread", [&] { Template<WarHeadBaseOnSpread>("spread", DamageJudgeTypes::BaseOnSpread, slow, linear, 1); }, never, never, 0},
      {"source chain", [&] { Template<WarHeadBaseOnSourceChain>("source chain", DamageJudgeTypes::BaseOnSourcesChain, lived, none); }, 0,
       0.9f},
      {"ray", [&] { Template<WarHeadBaseOnRay>("ray", DamageJudgeTypes::BaseOnRay, lived, none); }, 0, 0.9f},
      {"encircle",
       [&] { Template<WarHeadBaseOnEjectEncircle>("encircle", DamageJudgeTypes::BaseOnCollider_EjectEncircle, returning, linear, 1); },
       0, 0.04f, 1},
      {"scatter chain",
       [&] { Template<WarHeadBaseOnSourceScatterChain>("scatter chain", DamageJudgeTypes::BaseOnSourceScatterChain, lived, none); }, 0,
       0.9f},
      {"swing", [&] { Template<WarHeadBaseOnSpecialFly>("swing", DamageJudgeTypes::WarHeadBaseOnSpecialFly, lived, none); }, 0, 0.9f},
      {"link passage",
       [&] { Template<WarHeadBaseOnLinkPassage>("link passage", DamageJudgeTypes::WarHeadBaseOnLinkPassage, slow, none); }, 0, 0.04f, 0},
      {"bind chain", [&] { Template<WarHeadBaseOnChainBind>("bind chain", DamageJudgeTypes::WarHeadBaseOnChainBind, lived, none); }, 0,
       0.04f},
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
    const std::size_t disappearBefore = Offers(101).size();
    const double died = zarn::engine::Time::Now();
    for (int i = 0; i < 150 && !w.IsEnded(); ++i) Frames(1);
    if (c.from == never) {
      EXPECT_FALSE(w.IsEnded()) << "it has no end of its own";
      NotificationCenter::GetInstance().PostNotification(Events::PLAY_AGAIN);
    }
    EXPECT_TRUE(w.IsEnded());
    if (c.from != never) {
      const double after = zarn::engine::Time::Now() - died;
      EXPECT_GE(after, c.from);
      EXPECT_LE(after, c.to);
    }
    if (c.disappear >= 0) {
      EXPECT_EQ(Offers(101).size() - disappearBefore, static_cast<std::size_t>(c.disappear));
    }
    EXPECT_EQ(hitsOnVictim(), hitsBefore);
    EXPECT_EQ(pool->Live(), 0u);
  }
}

TEST_F(BouncingTest, AContactOrEjectWarheadFliesOnToADyingTargetWhoseBodyIsStillThereAndHitsIt) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  auto once = [](AttackBehaviour& b) {
    b.EjectCount = 1;
    b.EjectRange = 5;
  };
  const Case cases[] = {
      {"contact", [&] { Template<WarHeadBaseOnCollider>("contact", DamageJudgeTypes::BaseOnCollider, once, BallisticCurveType::Linear, 10); }},
      {"eject", [&] { Template<WarHeadBaseOnEject>("eject", DamageJudgeTypes::BaseOnCollider_Eject, once, BallisticCurveType::Linear, 10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An enemy unit (not a player hero, whose body goes at once) with a body
    // that stays while it dies.
    Actor* victim = Caster(BattleSide::Enemy, 0, 10);
    victim->BindOwnAvatar();
    Body(*victim);
    target = victim;
    c.make();
    WarHead& w = Launch(c.name);
    Frames(10);
    victim->SetActorToDead();
    const std::size_t disappearBefore = Offers(101).size();
    const float flown = UntilEnded(w);
    EXPECT_TRUE(w.IsEnded());
    EXPECT_GT(flown, 0.6f) << "it ends on reaching the body, 8 units away";
    EXPECT_LT(flown, 1.0f);
    EXPECT_EQ(Offers(101).size() - disappearBefore, 1u);
  }
}

}  // namespace
}  // namespace actors_test
