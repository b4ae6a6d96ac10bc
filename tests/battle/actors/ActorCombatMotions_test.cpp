/*
 * Checks how an actor judges its range, drives its animator, takes an interruption, changes its
 * size and circles the boss. The tests write the battle's mode, forward direction, boss and team
 * centre, and the actors read them from there, so a value set for one case stays until the next
 * case sets it again. Buff effects are played by writing state counters directly, without a buff.
 * Tests that look at the animator or the height take an actor with an avatar; the others do with a
 * bare one.
 */
#include "ActorFixture.h"

#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "records/StaticConfigManager.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace actors_test {
namespace {

using records_test::Json;

// Character 20 is measured by the gap to its target and 21 by its formation row; 22 is 21 without
// the ability to move. The cases of the range test pick among these three.
class CombatMotionTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}, Json{{"id", 20}, {"attackRangeType", 1}, {"canMove", 1}},
                                                              Json{{"id", 21}, {"attackRangeType", 2}, {"canMove", 1}},
                                                              Json{{"id", 22}, {"attackRangeType", 2}, {"canMove", 0}}})}});
  }
  // An actor with its avatar (animator, capsule).
  Actor* WithAvatar() {
    Actor* a = Make(BattleSide::Player, 0);
    a->InstantiateAvatar(1, true, nullptr, false);
    return a;
  }
};

TEST_F(CombatMotionTest, AttackRangeByRowForRangedUnitsAndByGapForMeleeUnits) {
  struct Case {
    const char* name;
    int character;
    const char* row;
    float targetZ;
    float range;
    int mode;
    bool modeBRange;
    bool inRange;
  };
  // For character 21 the range argument has no say: 12.5 passes from the back row with a range of
  // 1, while 4.6 fails from an unnamed row with a range of 30. A melee unit gets 0.1 on top of its
  // range, so with 3 it reaches 3.1 but not 3.2. Character 22 counts as in range even at 50.
  const Case cases[] = {
      {"back row at 12.5", 21, "BackRow", 12.5f, 1, 1, false, true},
      {"back row at 12.6", 21, "BackRow", 12.6f, 1, 1, false, false},
      {"middle row A at 7", 21, "MiddleRowA", 7, 1, 1, false, true},
      {"middle row B at 9.6", 21, "MiddleRowB", 9.6f, 1, 1, false, false},
      {"front row at 4.5", 21, "FrontRow", 4.5f, 30, 1, false, true},
      {"any other row at 4.6", 21, "", 4.6f, 30, 1, false, false},
      {"melee within range + 0.1", 20, "BackRow", 3.1f, 3, 1, false, true},
      {"melee beyond range + 0.1", 20, "BackRow", 3.2f, 3, 1, false, false},
      {"a unit that cannot move", 22, "FrontRow", 50, 1, 1, false, true},
      {"mode B without its range test", 20, "", 1, 3, 2, false, false},
      {"mode B with its range test", 20, "", 1, 3, 2, true, true},
      {"no battle mode", 20, "", 1, 3, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle->battleMode = c.mode;
    Actor* a = Make(BattleSide::Player, 0, 0, c.character);
    Actor* enemy = Make(BattleSide::Enemy, 0, c.targetZ);
    a->FormationSequence = c.row;
    a->UseAttackRangeInModeB = c.modeBRange;
    a->SetActorDefaultTarget(enemy);
    EXPECT_EQ(a->IsInAttackRange(enemy, c.range), c.inRange);
  }
}

TEST_F(CombatMotionTest, TheDistanceToTheFrontIsMeasuredAlongTheBattleDirection) {
  Actor* a = Make(BattleSide::Player, 0, 0, 21);
  // Without a target the distance is the largest float, so a comparison with a limit treats the
  // front as out of reach.
  EXPECT_EQ(a->GetSelf2EnemyDistance(), std::numeric_limits<float>::max());
  a->SetActorDefaultTarget(Make(BattleSide::Enemy, 3, 4));  // 5 away, 4 of it ahead
  EXPECT_FLOAT_EQ(a->GetSelf2EnemyDistance(), 4.0f);
  // The offset to the enemy stays (3, 0, 4), but along +x it counts 3 and not 4. The direction is
  // read at each call, not stored with the target.
  battle->battleForward = Vector3(1, 0, 0);
  EXPECT_FLOAT_EQ(a->GetSelf2EnemyDistance(), 3.0f);
}

TEST_F(CombatMotionTest, MoveDirectionFollowsTheSign) {
  Actor* a = WithAvatar();
  ASSERT_NE(a->ActorAnimator(), nullptr);
  // The size of the value is dropped: 0.3 has to give 1, where a plain cut to an integer would
  // give 0.
  for (const auto& [direction, expected] : {std::pair{0.3f, 1}, std::pair{-2.0f, -1}, std::pair{0.0f, 0}}) {
    a->SetAnimatorMoveDirection(direction);
    EXPECT_EQ(a->ActorAnimator()->GetInteger("Direction"), expected) << direction;
  }
}

TEST_F(CombatMotionTest, AFrozenAnimatorStaysStillAndTheAbnormalEndWaitsUntilTheUnitMayActAgain) {
  Actor* a = WithAvatar();
  zarn::engine::Animator& animator = *a->ActorAnimator();
  BuffStateCounters& buffs = Buffs(*a);
  buffs.Freeze = 1;
  a->AddAbnormalState("Stun");
  a->StartAbnormalAction();
  // While the freeze lasts, the start of the abnormal action stops the animator and holds the
  // state's trigger back.
  EXPECT_EQ(animator.Speed(), 0);
  EXPECT_FALSE(animator.IsTriggerSet("Stun"));

  // The freeze ends while the stun forbids attacking and moving.
  buffs.Freeze = 0;
  buffs.CanNotAttack = 1;
  buffs.CanNotMove = 1;
  // The end of the freeze brings the speed back at once, but the end trigger waits, because both
  // counters still stand at 1.
  a->RemoveAbnormalState();
  EXPECT_EQ(animator.Speed(), 1);
  EXPECT_FALSE(animator.IsTriggerSet("AbnormalEnd"));
  // The attack counter stays at 1, yet the trigger now fires: one of the two abilities coming back
  // is enough.
  buffs.CanNotMove = 0;
  a->RemoveAbnormalState();
  EXPECT_TRUE(animator.IsTriggerSet("AbnormalEnd"));

  // Not frozen: the state's own trigger fires.
  a->StartAbnormalAction();
  EXPECT_TRUE(animator.IsTriggerSet("Stun"));
  // The end trigger set a moment ago must be gone, or the animator would leave the new state at
  // once. The name "Stun" was added once and is still known after both removals.
  EXPECT_FALSE(animator.IsTriggerSet("AbnormalEnd"));
}

TEST_F(CombatMotionTest, AnInterruptionNeedsAnInterruptibleSkillWithInterruptsLeft) {
  records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}})},
                            {"skill_base", Json::array({Json{{"id", 1}, {"canBeInterrupt", 1}}, Json{{"id", 2}}})},
                            {"skill_effect", Json::array()},
                            {"buff_base", Json::array()}});
  Cache().InitConfigData();
  struct Case {
    const char* name;
    int skill;
    int countChange;  // added to the skill's interrupt count (1 from its record)
    bool interrupted;
  };
  // The interruption goes through when the count is down to 0: 1 - 1 = 0 lets it happen, while an
  // untouched 1 holds it off. Skill 2 lacks the flag in its row and refuses.
  const Case cases[] = {{"the count allows it", 1, -1, true},
                          {"the count allows none", 1, 0, false},
                          {"not interruptible", 2, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* a = WithAvatar();
    a->CurrentSkill = InstanceDataObject::Create<Skill>(c.skill);
    a->CurrentSkill->Item = Cache().GetSkillItemByItemID(c.skill);
    a->CurrentSkill->AddInterruptCount(c.countChange);
    // The battle's counter is shared by the cases, so it starts again at 0 for each. A refused
    // interruption must leave both this counter and the hit trigger untouched.
    battle->interrupts = 0;
    a->GetSkillInterrupted();
    EXPECT_EQ(battle->interrupts, c.interrupted ? 1 : 0);
    EXPECT_EQ(a->ActorAnimator()->IsTriggerSet("BeHit"), c.interrupted);
  }
}

TEST_F(CombatMotionTest, AvatarScaleChangesMultiplyTheSizeOfAvatarAndController) {
  Actor* a = WithAvatar();
  const float height = a->ActorHeight();
  // A height of 0 would make the last check pass whatever the scale does. Two changes by 2 must
  // give 4, since a change multiplies the current size and does not replace it.
  ASSERT_GT(height, 0);
  a->ChangeAvatarScale(2);
  a->ChangeAvatarScale(2);
  EXPECT_FLOAT_EQ(a->CurrentScalingSize(), 4.0f);
  EXPECT_FLOAT_EQ(a->ActorHeight(), 4.0f * height);
}

TEST_F(CombatMotionTest, ThePlaceAroundTheBossKeepsItsSignedAngleToTheTeamCentre) {
  Actor* boss = Make(BattleSide::Enemy, 0, 0, 10, "Boss");
  battle->boss = boss;
  struct Case {
    const char* name;
    Vector3 locator;
    float angle;
  };
  // The team centre lies ahead of the boss (+z).
  const Case cases[] = {{"to the right", Vector3(3, 0, 3), 45}, {"to the left", Vector3(-3, 0, 3), -45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* a = Make(BattleSide::Player, 0, 0, 21, "Player");
    SceneObject& locator = SceneObject::Create("locator");
    locator.GetTransform().SetPosition(c.locator);
    a->PositionLocator = &locator.GetTransform();
    // Seen from the boss at the origin, the centre lies along +z and the locator at (3, 0, 3),
    // which is 45 degrees to the right; a place on the left gets a negative angle. The radius is
    // the square root of 18.
    a->RecordPosInfoToCenter(Vector3(0, 0, 10));
    EXPECT_NEAR(std::fabs(a->AroundAngle()), 45, 1e-3f);
    EXPECT_EQ(a->AroundAngle() > 0, c.angle > 0);
    EXPECT_FLOAT_EQ(a->AroundRadius(), 4.2f);  // 4.24 cut to one decimal

    // The place keeps its angle while the centre stays, and turns with it
    // when the centre goes behind the boss.
    a->StartAroundTarget(1);
    // At 45 degrees the radius of 4.2 splits into about 2.97 along each axis. With the centre at z
    // = -10 the whole figure turns by half a circle, so the place on the right goes from (2.97,
    // 2.97) to (-2.97, -2.97).
    const float side = c.locator.x / 3 * 4.2f / std::sqrt(2.0f);
    for (const float centreZ : {10.0f, -10.0f}) {
      battle->teamCenter = Vector3(0, 0, centreZ);
      a->RefreshPositionLocator();
      const Vector3 place = locator.GetTransform().Position();
      EXPECT_NEAR(place.x, centreZ > 0 ? side : -side, 1e-3f);
      EXPECT_NEAR(place.z, centreZ > 0 ? std::fabs(side) : -std::fabs(side), 1e-3f);
    }
    a->StopAroundTarget();
    EXPECT_FALSE(a->IsAroundingTarget());
    EXPECT_TRUE(a->IsTurnedOn(Actor::InCheckPointBattleState::StopAroundTarget));
    // A unit no longer circling leaves its place where it was.
    const Vector3 kept = locator.GetTransform().Position();
    // The centre was last behind the boss, so this move would swing the place to the other side if
    // the unit were still circling.
    battle->teamCenter = Vector3(0, 0, 10);
    a->RefreshPositionLocator();
    EXPECT_NEAR(Vector3::Distance(locator.GetTransform().Position(), kept), 0, 1e-6f);
  }
}

TEST_F(CombatMotionTest, ThePauseAfterCirclingEndsInIdleAfterHalfASecond) {
  Actor* a = Make(BattleSide::Player, 0, 0, 21, "Player");
  a->StopAroundTarget();
  int steps = 0;
  // The bound of 100 keeps the test from hanging if the pause never ends; the exact count is
  // checked below.
  while (a->IsTurnedOn(Actor::InCheckPointBattleState::StopAroundTarget) && steps < 100) {
    a->InStopAroundTarget();
    ++steps;
  }
  EXPECT_EQ(steps, 25);  // 0.5 s of 0.02 s steps
  EXPECT_TRUE(a->IsTurnedOn(Actor::InCheckPointBattleState::Idle));
}

}  // namespace
}  // namespace actors_test
