/*
 * Drives three scene components frame by frame and checks what they do to their animators and
 * transforms. The gear compares its piece's yaw between frames, the boss summon counts down to its
 * next attack and listens for deaths, and the boss part corrects its rotation against its parent.
 * A component needs a frame after it is added before its behaviour can be measured, and triggers
 * are reset by hand so that a second firing can be seen.
 */
#include "ActorFixture.h"

#include "battle/actors/BattleSceneControllers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace actors_test {
namespace {

using namespace ZarnNotification;
using Rotate = GargoyleAnimationController::RotateType;

// The shorter way round decides: a change of 190 degrees is the same as -170, so it counts as
// Clockwise. At 0 and at exactly 180 either way there is no shorter side, and the result is None.
TEST(GargoyleDirection, TheSenseOfATurnFollowsTheYawChangeAcrossTheWrap) {
  const struct {
    float d;
    Rotate type;
  } cases[] = {{10, Rotate::AntiClockwise}, {-10, Rotate::Clockwise}, {190, Rotate::Clockwise},   {-190, Rotate::AntiClockwise},
               {0, Rotate::None},           {180, Rotate::None},      {-180, Rotate::None}};
  for (const auto& c : cases) EXPECT_EQ(GargoyleAnimationController::DirectionOf(c.d), c.type) << c.d;
}

class SceneControllersTest : public ActorTest {
protected:
  void Frame() { engine->Frame(0.02); }
};

TEST_F(SceneControllersTest, AGearTurnsAgainstItsPieceFiresEachSenseOnceAndFreezesAtRest) {
  SceneObject& piece = SceneObject::Create("gargoyle");
  auto* animator = piece.AddComponent<zarn::engine::Animator>();
  auto* gear = piece.AddComponent<GargoyleAnimationController>();
  Frame();  // the first frame keeps the rotation
  const auto turn = [&](float yaw) {
    piece.GetTransform().SetRotation(zarn::engine::Quaternion::Euler(0, yaw, 0));
    Frame();
  };
  turn(10);  // yaw grows: the piece turns clockwise, the gear the other way
  EXPECT_EQ(gear->CurrentRotateType(), Rotate::Clockwise);
  EXPECT_TRUE(animator->IsTriggerSet("RotateAntiClockwise"));
  // The trigger stays set until it is cleared, so without this the next check could not tell a new
  // firing from the old one.
  animator->ResetTrigger("RotateAntiClockwise");
  turn(20);
  EXPECT_FALSE(animator->IsTriggerSet("RotateAntiClockwise")) << "the same sense fires once";
  turn(20);
  EXPECT_EQ(gear->CurrentRotateType(), Rotate::None);
  EXPECT_FLOAT_EQ(animator->Speed(), 0);
  // The yaw falls from 20 to 5, so the sense is reversed, its trigger fires and the frozen
  // animator runs at speed 1 again.
  turn(5);
  EXPECT_TRUE(animator->IsTriggerSet("RotateClockwise"));
  EXPECT_FLOAT_EQ(animator->Speed(), 1);

  battle->inBattle = false;
  // The yaw grows here, which in battle would give Clockwise; the value left from the previous
  // turn shows that nothing was updated.
  turn(50);
  EXPECT_EQ(gear->CurrentRotateType(), Rotate::AntiClockwise) << "outside battle the gear is left alone";
}

TEST_F(SceneControllersTest, ABossSummonAttacksEveryThreeToTenSecondsAndPosesAtTheBossDeath) {
  // A fixed seed makes the random intervals the same on every run.
  zarn::engine::Random::Seed(7);
  SceneObject& summon = SceneObject::Create("summon");
  auto* animator = summon.AddComponent<zarn::engine::Animator>();
  auto* controller = summon.AddComponent<BossSummonAnimationController>();
  Frame();
  for (int attack = 0; attack < 5; ++attack) {
    // Read anew for each attack, before the countdown, since the interval may change once an
    // attack has fired.
    const float interval = controller->Interval();
    EXPECT_GE(interval, BossSummonAnimationController::MIN_INTERVAL);
    EXPECT_LE(interval, BossSummonAnimationController::MAX_INTERVAL);
    int frames = 0;
    // The limit of 1000 frames is 20 s, twice the longest interval.
    while (!animator->IsTriggerSet("Attack01") && frames < 1000) {
      Frame();
      ++frames;
    }
    EXPECT_NEAR(frames * 0.02f, interval, 0.05f);
    animator->ResetTrigger("Attack01");
  }
  // "Enemy" goes first: Isdead is still false then, so a controller that ignored the tag would be
  // caught.
  for (const auto& [tag, dead] : {std::pair{"Enemy", false}, std::pair{"Boss", true}}) {
    ZarnEventArgs e;
    e.Data().Add(ArgKeys::tag, tag);
    NotificationCenter::GetInstance().PostNotification(Events::ACTOR_IS_DEAD, nullptr, &e);
    EXPECT_EQ(animator->GetBool("Isdead"), dead) << tag;
  }
}

TEST_F(SceneControllersTest, ABossPartKeepsItsWorldYawWhileABattleRuns) {
  SceneObject& boss = SceneObject::Create("boss");
  SceneObject& part = SceneObject::Create("part", &boss);
  part.AddComponent<BossRotationController>()->RotationEulerY = 45;
  // Turning the parent would carry the part along to yaw 90 with a tilt of 10. After the frame the
  // part must be back at a world yaw of 45, with no tilt.
  boss.GetTransform().SetRotation(zarn::engine::Quaternion::Euler(10, 90, 0));
  Frame();
  const zarn::engine::Vector3 e = part.GetTransform().Rotation().EulerAngles();
  EXPECT_NEAR(e.y, 45, 1e-3f);
  EXPECT_NEAR(std::fmod(e.x + 360.0f, 360.0f), 0, 1e-3f);
}

}  // namespace
}  // namespace actors_test
