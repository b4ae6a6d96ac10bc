// The ray's beam against the nearest actor in it and its commanded turn, and
// the swing's effect window and drop.
#include "WarheadFixture.h"

#include "battle/actors/warheads/WarHeadBaseOnRay.h"
#include "battle/actors/warheads/WarHeadBaseOnSpecialFly.h"
#include "platform/engine/Animator.h"
#include "platform/engine/LineDrawer.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace actors_test {
namespace {

using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

class RayAndSwingTest : public WarheadTest {
protected:
  // The same stop event as for the links: the attacker's id with the configuration id 1. It is
  // handled inside the post, so its outcome can be checked at once.
  void StopSkill() {
    ZarnEventArgs args;
    args.Data().Add(ArgKeys::actorId, attacker->ActorId);
    args.Data().Add(ArgKeys::skillId, 1);
    NotificationCenter::GetInstance().PostNotification(Events::STOP_SKILL_ATTACK, nullptr, &args);
  }
};

TEST_F(RayAndSwingTest, ARayStopsAtTheNearestActorInItsBeamAndTurnsWithItsCasterOnCommand) {
  // A width of 2 reaches 1 to either side of the centre line, so the actor placed at x = 0.8 below
  // is still in the beam.
  Template<WarHeadBaseOnRay>("ray", DamageJudgeTypes::BaseOnRay, [](AttackBehaviour& b) {
    b.Width = 2;
    b.Length = 20;
    b.DestroyWarHeadTimePoint = 5;
  }, BallisticCurveType::None);
  auto& w = static_cast<WarHeadBaseOnRay&>(Launch("ray"));
  EXPECT_TRUE(Vector3::Approximately(w.BeamEnd(), {0, 0, 10}));
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});
  // One standing to the side of the centre line but nearer: the beam stops at its distance.
  Actor* side = Caster(BattleSide::Player, 0.8f, 6);
  Frames(6);
  // The end stays on the centre line at the side actor's depth of 6. The slant distance to that
  // actor, about 6.05, would miss the tolerance.
  EXPECT_TRUE(Vector3::Approximately(w.BeamEnd(), {0, 0, 6}, 1e-3f));
  EXPECT_EQ(Offers(100).back(), side->ActorId);

  // A commanded turn of 90 degrees over 0.5 s turns the beam and its caster.
  ZarnEventArgs turn;
  // The turn names the caster, not the warhead. Half a second is 25 frames, so the 30 stepped
  // below leave a few to spare, and 90 degrees carries forward from +z to +x.
  turn.Data().Add(ArgKeys::actorId, attacker->ActorId);
  turn.Data().Add(ArgKeys::angle, 90.0f);
  turn.Data().Add(ArgKeys::duration, 0.5f);
  NotificationCenter::GetInstance().PostNotification(Events::ROTATE_BULLET_BASE_ANGLE, nullptr, &turn);
  Frames(30);
  EXPECT_TRUE(Vector3::Approximately(w.GetTransform().Forward(), {1, 0, 0}, 1e-3f));
  EXPECT_TRUE(Vector3::Approximately(attacker->GetTransform().Forward(), {1, 0, 0}, 1e-3f));
  // The length is measured again after the turn. Both actors stand along z, so the beam toward +x
  // meets nobody and gets its full 20.
  Frames(6);
  EXPECT_TRUE(Vector3::Approximately(w.BeamEnd(), Vector3(20, 0, 0), 1e-3f));  // nobody that way: full length
  StopSkill();
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(RayAndSwingTest, ASwingStoppedInsideItsWindowSendsItsEffectAndOutsideItDoesNot) {
  struct Case {
    const char* name;
    int frames;
    float angle;
    bool sent;
  };
  // At 180 degrees a second a turn takes 2 s. In the last case 2.1 s gives 378 degrees, which
  // starts over at 18 and is compared with the window of 90 to 135 as 18.
  const Case cases[] = {{"0.6 s: 108 degrees, inside", 30, 108, true}, {"0.9 s: 162 degrees, outside", 45, 162, false},
                        {"2.1 s: started over, 18 degrees", 105, 18, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The offers are kept on the attacker across cases, so the count after the stop must begin
    // from nothing.
    Effects(*attacker).offers.clear();
    Template<WarHeadBaseOnSpecialFly>(c.name, DamageJudgeTypes::WarHeadBaseOnSpecialFly, [](AttackBehaviour& b) {
      b.AngleSpeed = 180;
      b.EffectMinAngle = 90;
      b.EffectMaxAngle = 135;
      b.DestroyWarHeadTimePoint = 10;
    }, BallisticCurveType::None);
    auto& w = static_cast<WarHeadBaseOnSpecialFly&>(Launch(c.name));
    Frames(c.frames);
    // One frame turns the swing by 3.6 degrees, so a tolerance of half a degree also fixes the
    // number of frames that moved it.
    EXPECT_NEAR(w.CurrentAngle(), c.angle, 0.5f);
    StopSkill();
    EXPECT_EQ(Offers(100).size(), c.sent ? 1u : 0u);
    EXPECT_TRUE(w.IsEnded());  // no drop: it ends at the stop, without explosion
    EXPECT_TRUE(pool->ReturnsOf("boom").empty());
  }
}

TEST_F(RayAndSwingTest, ASwingsDropLandsOnTheCasterOrEndsAfterItsBound) {
  struct Case {
    const char* name;
    float v0, accelerated;
    float endsWithin;
  };
  // With constant acceleration, -2 and -20 cover the ball's 2 units of height in about 0.36 s.
  // With 5 and 10 the ball moves upward and cannot land, so the time bound has to end it; 3.05
  // allows two frames more.
  const Case cases[] = {{"a fall lands soon", -2, -20, 0.6f}, {"a drop that rises ends after 3 s", 5, 10, 3.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // BallPath below names this child of the visual, so the two names must agree.
    pool->builders["fx"] = [](SceneObject& o) {
      o.AddComponent<zarn::engine::Animator>();
      SceneObject::Create("ball", &o).GetTransform().SetLocalPosition({0, 2, 0});
    };
    Template<WarHeadBaseOnSpecialFly>(c.name, DamageJudgeTypes::WarHeadBaseOnSpecialFly, [c](AttackBehaviour& b) {
      b.AngleSpeed = 180;
      b.IsNeedDrop = true;
      b.BallPath = "ball";
      b.V0 = c.v0;
      b.Accelerated = c.accelerated;
      b.DestroyWarHeadTimePoint = 10;
    }, BallisticCurveType::None);
    auto& w = static_cast<WarHeadBaseOnSpecialFly&>(Launch(c.name));
    Frames(5);
    // With a drop configured, the stop starts the fall and the warhead lives on until the landing
    // or the bound.
    StopSkill();
    EXPECT_TRUE(w.IsDropping());
    const double start = zarn::engine::Time::Now();
    // 400 frames are 8 s: longer than the 3 s bound but shorter than the life of 10 s, so the life
    // cannot be what ends the warhead here.
    for (int i = 0; i < 400 && !w.IsEnded(); ++i) Frames(1);
    EXPECT_TRUE(w.IsEnded());
    EXPECT_LE(zarn::engine::Time::Now() - start, c.endsWithin);
    EXPECT_FALSE(pool->ReturnsOf("boom").empty());  // the landing's explosion
    EXPECT_EQ(pool->Live(), 0u);
  }
}

}  // namespace
}  // namespace actors_test
