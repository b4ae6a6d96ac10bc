// The actor's motions: knock-up, whirlwind, skill self-rotation, walking and
// the movement stops, and the skill-release slot.
#include "ActorFixture.h"

#include "battle/skills/Skill.h"
#include "platform/engine/Transform.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>
#include <optional>

namespace {

using namespace actors_test;
using records_test::FloatRows;
using records_test::Json;

constexpr float kStep = 0.02f;

float Yaw(const Actor& a) { return a.GetTransform().EulerAngles().y; }

// Yaw difference folded into (-180, 180].
float YawDelta(float from, float to) {
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return d == -180.0f ? 180.0f : d;
}

class MotionTest : public ActorTest {
protected:
  // An actor of the given start height that runs its physics step.
  Actor* Flying(float y) {
    Actor* a = Make(BattleSide::Enemy, 0);
    a->GetTransform().SetPosition(Vector3(0, y, 0));
    a->SetActorState(Actor::States::Born);
    return a;
  }
  // Steps until the knock-up ends (at most `limit` seconds); the time it took.
  float Land(Actor& a, float limit) {
    float t = 0;
    while (a.IsSoaring() && t < limit) {
      Steps(1);
      t += kStep;
    }
    return t;
  }
};

TEST_F(MotionTest, KnockUpRisesHoversFallsAndLandsOnItsStartHeight) {
  struct Case {
    const char* name;
    float time;
    std::optional<std::pair<float, float>> again;  // at seconds, a second call of that length
    float landsAt;                                 // seconds after the first call
  };
  const Case cases[] = {
      {"3 s: rise 0.5 s, hover, fall about 0.45 s", 3, std::nullopt, 2.95f},
      {"0.6 s: rise 0.3 s, no hover", 0.6f, std::nullopt, 0.75f},
      {"a shorter second call changes nothing", 3, std::make_pair(2.0f, 1.0f), 2.95f},
      {"a longer second call restarts the rise from the top", 3, std::make_pair(2.0f, 2.0f), 3.95f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* a = Flying(0.3f);
    a->SoarInAir(c.time);
    float t = 0;
    if (c.again) {
      for (; t < c.again->first - 1e-3f; t += kStep) Steps(1);
      a->SoarInAir(c.again->second);
    }
    t += Land(*a, 6);
    EXPECT_NEAR(t, c.landsAt, 0.03f);
    EXPECT_FLOAT_EQ(a->GetTransform().Position().y, 0.3f);
  }
}

TEST_F(MotionTest, KnockUpHeightFollowsTheThrow) {
  Actor* a = Flying(0);
  a->SoarInAir(3);
  Steps(5);  // 0.1 s: 4.5 x 0.1 - 5 x 0.01
  EXPECT_NEAR(a->GetTransform().Position().y, 0.4f, 1e-4f);
  Steps(45);  // 1 s: hovering at the top
  EXPECT_NEAR(a->GetTransform().Position().y, 1.0f, 1e-4f);
  a->StopSoarFly();
  EXPECT_FALSE(a->IsSoaring());
  EXPECT_FLOAT_EQ(a->GetTransform().Position().y, 0);
}

TEST_F(MotionTest, AKnockUpOfNoLengthDoesNothing) {
  for (const float time : {0.0f, -1.0f}) {
    Actor* a = Flying(0.3f);
    a->SoarInAir(time);
    EXPECT_FALSE(a->IsSoaring());
    Steps(3);
    EXPECT_FLOAT_EQ(a->GetTransform().Position().y, 0.3f);
    // nor does one during the fall of a short knock-up
    a->SoarInAir(0.6f);
    Steps(35);  // 0.7 s: falling, past the planned length
    const float y = a->GetTransform().Position().y;
    a->SoarInAir(time);
    Steps(1);
    EXPECT_LT(a->GetTransform().Position().y, y);
    EXPECT_FALSE(std::isnan(a->GetTransform().Position().y));
  }
}

TEST_F(MotionTest, KnockUpTurnsTowardTheDefaultTargetUnlessTheUnitCannotMove) {
  for (const bool held : {false, true}) {
    Actor* a = Flying(0);
    Actor* target = Make(BattleSide::Player, 10);  // at +X: yaw 90
    a->SetActorDefaultTarget(target);
    Buffs(*a).CanNotMove = held ? 1 : 0;
    a->SoarInAir(3);
    Steps(40);
    if (held) EXPECT_NEAR(Yaw(*a), 0, 1e-3f);
    else EXPECT_NEAR(Yaw(*a), 90, 1e-2f);  // snapped within 3 degrees
  }
}

TEST_F(MotionTest, WhirlwindSpinsWhileAnyEffectIsActiveAndRestoresTheRotation) {
  Actor* a = Make(BattleSide::Enemy, 0);
  a->GetTransform().SetEulerAngles(Vector3(0, 20, 0));
  a->Wind(1);
  a->Wind(1);
  a->Wind(-1);
  Steps(3);
  EXPECT_EQ(a->CurrentWindState(), Actor::WindState::WindIng);
  EXPECT_NEAR(YawDelta(20, Yaw(*a)), 40, 1e-3f);  // 10 degrees at once and each frame
  a->Wind(-1);
  EXPECT_EQ(a->CurrentWindState(), Actor::WindState::WindEnd);
  a->Wind(1);  // while the spin ends: no new spin
  Steps(2);
  EXPECT_EQ(a->CurrentWindState(), Actor::WindState::None);
  EXPECT_NEAR(Yaw(*a), 20, 1e-3f);

  // An inactive unit cannot spin and so is not left spinning for ever.
  Actor* idle = Make(BattleSide::Enemy, 0);
  idle->Object().SetActive(false);
  idle->Wind(1);
  EXPECT_EQ(idle->CurrentWindState(), Actor::WindState::None);
  idle->Object().SetActive(true);
  idle->Wind(-1);
  idle->Wind(1);
  EXPECT_EQ(idle->CurrentWindState(), Actor::WindState::WindIng);
}

class SelfRotationTest : public MotionTest {
protected:
  // A current skill that turns `speed` degrees a step for 0.2 s.
  void GiveSkill(Actor& a, float speed, int type, bool rotates = true) {
    Json row{{"id", 1}, {"effectInterval", 0.1}};
    if (rotates) row["specialArgs"] = FloatRows({{1}, {speed}, {0.2}, {static_cast<double>(type)}});
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}})},
                              {"skill_base", Json::array({row})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    Cache().InitConfigData();
    a.CurrentSkill = InstanceDataObject::Create<Skill>(1);
    a.CurrentSkill->Item = Cache().GetSkillItemByItemID(1);
  }
};

TEST_F(SelfRotationTest, TurnsBySenseOrTowardTheRotateTargetForItsDuration) {
  struct Case {
    const char* name;
    float speed;
    int type;
    Vector3 teamCentre;
    float yawAfter3;  // degrees from the start after three steps
  };
  const Case cases[] = {
      {"clockwise", 10, 1, {}, 30},
      {"counter-clockwise", 10, 2, {}, -30},
      {"toward a target on the right", 10, 4, {10, 0, 0}, 30},
      {"toward a target on the left", 10, 4, {-10, 0, 0}, -30},
      {"a target almost ahead: snaps to it", 10, 4, {0.05f, 0, 10}, 0.2865f},
      {"a target almost ahead, slow: keeps the yaw", 0.4f, 4, {0.05f, 0, 10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Centre : FakeBattle {
      Vector3 centre;
      Vector3 TeamCenterPosition() const override { return centre; }
    };
    auto centre = std::make_shared<Centre>();
    centre->centre = c.teamCentre;
    ActorServices services = Actor::Services();
    services.Battle = centre;
    Actor::SetServices(services);
    Actor* a = Flying(0);
    GiveSkill(*a, c.speed, c.type);
    a->RotateAttackerBySkill();
    EXPECT_TRUE(a->IsSelfRotating());
    Steps(3);
    EXPECT_NEAR(YawDelta(0, Yaw(*a)), c.yawAfter3, 1e-2f);
    int steps = 3;
    while (a->IsSelfRotating() && steps < 50) {
      Steps(1);
      ++steps;
    }
    EXPECT_NEAR(steps, 11, 1);  // 0.2 s of turning, then the stop
    EXPECT_TRUE(zarn::engine::Quaternion::Approximately(a->AttackRotation(), a->GetTransform().Rotation()));
  }
}

TEST_F(SelfRotationTest, ASkillWithoutSelfRotationDoesNotTurn) {
  Actor* a = Flying(0);
  a->RotateAttackerBySkill();  // no current skill
  GiveSkill(*a, 10, 1, false);
  a->RotateAttackerBySkill();
  Steps(3);
  EXPECT_FALSE(a->IsSelfRotating());
  EXPECT_NEAR(Yaw(*a), 0, 1e-3f);
}

TEST_F(MotionTest, WalkingAndTheMovementStops) {
  Actor* a = Make(BattleSide::Player, 0);
  bool arrived = false;
  a->Move(Vector3(3, 0, 0), [&] { arrived = true; });
  movement->arrival();
  EXPECT_TRUE(arrived);
  a->StartStandby();
  a->StartStandByForTeach();
  const std::string id = std::to_string(a->ActorId);
  EXPECT_EQ(movement->calls, std::vector<std::string>({"move " + id + " 3.000000 5.500000", "stop " + id, "forget " + id, "stop " + id}));

  // The avatar set-up binds the movement; a dying unit stops once, a dead one
  // no longer stands by.
  movement->calls.clear();
  a->InstantiateAvatar(1, true, nullptr, false);
  a->SetActorToDead();
  a->StartStandby();
  Steps(1);
  EXPECT_EQ(movement->calls, std::vector<std::string>({"init " + id, "stop " + id}));
}

TEST_F(MotionTest, TheSkillReleaseSlotHearsReleasesWhileActive) {
  struct Listening : Actor {
    int heard = 0;
    void onSkillRelease(const std::any*, ZarnNotification::ZarnEventArgs*) override { ++heard; }
  };
  SceneObject& object = SceneObject::Create("listener");
  auto* a = object.AddComponent<Listening>();
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  ZarnNotification::ZarnEventArgs args;
  center.PostNotification(ZarnNotification::Events::SKILL_RELEASED, nullptr, &args);
  object.SetActive(false);
  center.PostNotification(ZarnNotification::Events::SKILL_RELEASED, nullptr, &args);
  EXPECT_EQ(a->heard, 1);
}

}  // namespace
