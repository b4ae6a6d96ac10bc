// Actors landing in groups and alone, and flying out.
#include "FlowFixture.h"

#include "battle/flow/ActorLanding.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

using zarn::engine::Vector3;

// Opens the protected avatar binding and death flag of Actor, so a test can have a landing actor,
// or a dead one, without playing a battle.
struct AvatarActor : Actor {
  void Give(zarn::engine::SceneObject& avatar) { BindAvatar(&avatar); }
  void Kill() { _isDead = true; }
};

// When a callback ran (seconds since the landing started) and with whom.
struct Landed {
  double at;
  Actor* actor;
};

class ActorLandingTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);
  }
  // The avatar is a child object whose height (2) differs from its width and depth (1.5), so the
  // checks can tell a narrowed avatar from an evenly shrunk one. A dead actor gets an avatar too.
  AvatarActor* Make(bool dead = false) {
    zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create("actor" + std::to_string(nextId));
    object.SetTag("Player");
    auto* actor = object.AddComponent<AvatarActor>();
    actor->ActorId = nextId++;
    zarn::engine::SceneObject& avatar = zarn::engine::SceneObject::Create("avatar", &object);
    avatar.GetTransform().SetLocalScale({1.5f, 2, 1.5f});
    actor->Give(avatar);
    if (dead) actor->Kill();
    return actor;
  }
  // The callback keeps a reference to the vector, which must outlive the last frame that can call
  // back. A call made inside a frame carries the time before that frame, since Advance moves now
  // on afterwards.
  ActorLanding::LandingCallBack Record(std::vector<Landed>& into) {
    return [this, &into](Actor* actor) { into.push_back({now, actor}); };
  }
  void Advance(double seconds) {
    // Adding 0.5 rounds to the nearest frame count; plain truncation would lose a frame when the
    // quotient falls just under a whole number.
    const int frames = static_cast<int>(seconds / kDt + 0.5);
    for (int i = 0; i < frames; ++i) {
      engine->Frame(kDt);
      now += kDt;
    }
  }
  static void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
  }

  double now = 0;
};

// 1.25 s from the start of a group to its callback, the same for the groups of five, three and one
// below. The 0.1 + 0.15 in the middle is the 0.25 s a single landing takes after its delay.
constexpr double kGroupDone = 0.5 + 0.1 + 0.15 + 0.5;

TEST_F(ActorLandingTest, AGroupOfFiveCallsBackOnceWithNoActorAfterTheLastTouchDown) {
  std::vector<Actor*> actors;
  for (int i = 0; i < 5; ++i) actors.push_back(Make());
  std::vector<Landed> landed;
  manager->Landing().ActorsStartLanding(actors, Record(landed), true);
  // Parked outside the world as a thin vertical line.
  const zarn::engine::Transform& avatar = actors[0]->Avatar()->GetTransform();
  ExpectNear(avatar.LocalPosition(), {9999, 9999, 9999});
  ExpectNear(avatar.LocalScale(), {0, 2, 0});

  // Two frames short of the end the avatar is already in place at full scale, yet nobody has been
  // called: the group waits on after the touch-down. The three frames that follow end one frame
  // past kGroupDone.
  Advance(kGroupDone - 2 * kDt);
  EXPECT_TRUE(landed.empty());
  ExpectNear(avatar.LocalPosition(), {});
  ExpectNear(avatar.LocalScale(), {1.5f, 2, 1.5f});
  Advance(3 * kDt);
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(landed[0].actor, nullptr);
  Advance(2);
  EXPECT_EQ(landed.size(), 1u);
  // One sound for the group, five birth effects handed back after 1 s.
  EXPECT_EQ(CallsOf("env.Audio"), (Calls{"env.Audio 2018"}));
  EXPECT_EQ(CallsOf("env.Take").size(), 5u);
  EXPECT_EQ(CallsOf("env.Store"), Calls(5, "env.Store 1"));
}

TEST_F(ActorLandingTest, GroupsKeepTheirOwnCountersAndDeadActorsCountAsLanded) {
  std::vector<Landed> first, second, wave;
  manager->Landing().ActorsStartLanding({Make(), Make(true), Make()}, Record(first), false);
  Advance(0.2);
  // A second group and a wave enemy start while the first still lands.
  manager->Landing().ActorsStartLanding({Make()}, Record(second), false);
  // A single landing that reports like a group, with no actor. Its 0.2 s delay starts at 0.2 s, so
  // it ends at 1.15 s, before the first group (1.25 s) and the second (1.45 s); a shared counter
  // would mix these up.
  manager->Landing().SingleActorStartLanding(*Make(), Record(wave), false, 0.2f, true);
  Advance(3);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].actor, nullptr);
  EXPECT_NEAR(first[0].at, kGroupDone, 2 * kDt);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(second[0].at, 0.2 + kGroupDone, 2 * kDt);
  ASSERT_EQ(wave.size(), 1u);
  EXPECT_EQ(wave[0].actor, nullptr);
  EXPECT_NEAR(wave[0].at, 0.2 + 0.2 + 0.1 + 0.15 + 0.5, 2 * kDt);
  EXPECT_TRUE(CallsOf("env.Audio").empty());

  // A group of the dead alone completes too.
  std::vector<Landed> dead;
  now = 0;
  manager->Landing().ActorsStartLanding({Make(true)}, Record(dead), false);
  Advance(1);
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(dead[0].actor, nullptr);
}

TEST_F(ActorLandingTest, ASingleLandingCallsBackWithItsActorAtTouchDown) {
  AvatarActor* actor = Make();
  std::vector<Landed> landed;
  manager->Landing().SingleActorStartLanding(*actor, Record(landed), true, 0, false);
  // Without scaling the avatar keeps its full scale and only drops.
  ExpectNear(actor->Avatar()->GetTransform().LocalScale(), {1.5f, 2, 1.5f});
  Advance(2);
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(landed[0].actor, actor);
  // Up to 0.8 s of random delay before the effect, drop and touch-down.
  EXPECT_GE(landed[0].at, 0.25 - kDt);
  // The delay is random, so only a range can be checked: 0.25 s without any delay, 1.05 s with the
  // longest, plus frame tolerance.
  EXPECT_LE(landed[0].at, 0.8 + 0.25 + 2 * kDt);
  ExpectNear(actor->Avatar()->GetTransform().LocalScale(), {1.5f, 2, 1.5f});
  ExpectNear(actor->Avatar()->GetTransform().LocalPosition(), {});

  // A dead actor calls back at once and lands not.
  AvatarActor* dead = Make(true);
  landed.clear();
  manager->Landing().SingleActorStartLanding(*dead, Record(landed), true, 0, true);
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(landed[0].actor, dead);
  ExpectNear(dead->Avatar()->GetTransform().LocalScale(), {1.5f, 2, 1.5f});
}

TEST_F(ActorLandingTest, FlyingOutNarrowsAndLiftsTheAvatar) {
  AvatarActor* actor = Make();
  std::vector<Landed> flown;
  manager->Landing().SingleActorStartFlying(*actor, Record(flown));
  // No frame has run yet: flying out calls back within the call itself, and the avatar narrows and
  // rises afterwards.
  ASSERT_EQ(flown.size(), 1u);
  EXPECT_EQ(flown[0].actor, actor);
  Advance(0.2);
  ExpectNear(actor->Avatar()->GetTransform().LocalScale(), {0, 2, 0});
  ExpectNear(actor->Avatar()->GetTransform().LocalPosition(), {0, 3, 0});
  EXPECT_EQ(CallsOf("env.Take"), (Calls{"env.Take ZarnTemplates/Auxiliary/disappear_particle"}));

  flown.clear();
  manager->Landing().SingleActorStartFlying(*Make(true), Record(flown));
  // Unlike a landing, flying out a dead actor gives no callback at all, so a caller must not wait
  // for one.
  EXPECT_TRUE(flown.empty());
}

}  // namespace
}  // namespace flow_test
