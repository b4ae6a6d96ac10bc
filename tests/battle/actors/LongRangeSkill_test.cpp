/*
 * Checks where a ranged attack places its warheads and which way they face. A test binds the
 * action to an attacker, starts a performance with a target list and then triggers the attack, in
 * that order. The launches end up in a recorder installed as the warhead service, where their
 * positions, aims and rotations are compared. The dice rules need a skill built from record
 * tables, while the plain placement rules run with a null skill.
 */
#include "ActorFixture.h"

#include "battle/actors/LongRangeSkill.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace actors_test {
namespace {

using records_test::Json;
using zarn::engine::Quaternion;

struct RecordingWarheads : ActorWarheads {
  std::vector<WarheadLaunch> launches;
  void Launch(const WarheadLaunch& launch) override { launches.push_back(launch); }
};

// Brings the heading into the range from 0 up to 360 so that equal directions compare equal: -90
// becomes 270 and 360 becomes 0. The added turn is needed because fmod keeps the sign of its first
// argument.
float Yaw(const Quaternion& q) {
  const float y = q.EulerAngles().y;
  return std::fmod(y + 360.0f, 360.0f);
}

class RangedPlacementTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    warheads = std::make_shared<RecordingWarheads>();
    Actor::Services().Warheads = warheads;
    attacker = Make(BattleSide::Enemy, 0);
    target = Make(BattleSide::Player, 0, 6);
    action = SceneObject::Create("action").AddComponent<LongRangeSkill>();
    action->WarHeadTemplates = {"bolt"};
    action->InitAttackerData(attacker->Object());
  }
  // A skill of one record row with the given special arguments.
  std::shared_ptr<Skill> SkillWith(Json specialArgs) {
    // The order matters: the tables are loaded, the cache is built from them, and then row 1 is
    // fetched for the skill.
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}})},
                              {"skill_base", Json::array({Json{{"id", 1}, {"specialArgs", specialArgs}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    Cache().InitConfigData();
    auto skill = InstanceDataObject::Create<Skill>(1);
    skill->Item = Cache().GetSkillItemByItemID(1);
    return skill;
  }
  std::shared_ptr<RecordingWarheads> warheads;
  Actor* attacker = nullptr;
  Actor* target = nullptr;
  LongRangeSkill* action = nullptr;
};

TEST_F(RangedPlacementTest, DiceBulletsFanOutSixtyDegreesApartFromTheDiceDirectionAsUnitRotations) {
  const auto skill = SkillWith(records_test::FloatRows({{4}, {0}, {1}}));  // six bullets
  ASSERT_EQ(skill->Item->BulletCount, 6);
  action->DiceBulletPos = [](const Vector3& a) { return a + Vector3(1, 0, 0); };  // yaw 90
  action->StartPerforming(skill, {target});
  action->StartSkillAttack();
  ASSERT_EQ(warheads->launches.size(), 6u);
  for (std::size_t b = 0; b < 6; ++b) {
    SCOPED_TRACE(b);
    const WarheadLaunch& w = warheads->launches[b];
    // The headings are 90, 150, 210, 270, 330 and then 30, because the last one, 390, wraps past a
    // full turn.
    EXPECT_NEAR(Yaw(w.Rotation), std::fmod(90.0f + 60.0f * static_cast<float>(b), 360.0f), 1e-3f);
    const Quaternion& q = w.Rotation;
    // The squared length is checked apart from the heading, since a quaternion that is not of unit
    // length is no pure rotation.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    EXPECT_EQ(w.Position, attacker->GetTransform().Position());
    EXPECT_EQ(w.OldTargetPos, attacker->GetTransform().Position());
    EXPECT_FALSE(w.IsGuidance);
  }
  EXPECT_FALSE(action->IsGuidance);  // kept for later performances
}

TEST_F(RangedPlacementTest, WithoutDiceBehaviourTheFixedBulletFacesForwardNotAZeroRotation) {
  // With 0 instead of 1 in the third row, and no DiceBulletPos set, one bullet is launched instead
  // of six.
  action->StartPerforming(SkillWith(records_test::FloatRows({{4}, {0}, {0}})), {target});
  action->StartSkillAttack();
  ASSERT_EQ(warheads->launches.size(), 1u);
  EXPECT_TRUE(Quaternion::Approximately(warheads->launches[0].Rotation, Quaternion::Identity()));
}

TEST_F(RangedPlacementTest, PlainRulesStartAtTheLaunchPointTheAttackerOrTheTarget) {
  SceneObject& muzzle = SceneObject::Create("muzzle", &attacker->Object());
  muzzle.GetTransform().SetPosition(Vector3(0, 2, 1));
  const Vector3 a = attacker->GetTransform().Position();
  const Vector3 t = target->GetTransform().Position();
  struct Case {
    const char* name;
    bool launchPoint, onAttacker, guidance;
    Vector3 start, aim;
  };
  // The last two cases differ in the aim: a homing warhead that starts at its target carries the
  // zero vector, one that does not home carries the target's position.
  const Case cases[] = {
      {"launch point", true, false, true, Vector3(0, 2, 1), t},
      {"on the attacker", false, true, true, a, a},
      {"homing starts at the target", false, false, true, t, Vector3()},
      {"not homing: start and aim at the target", false, false, false, t, t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* b = SceneObject::Create("action").AddComponent<LongRangeSkill>();
    b->WarHeadTemplates = {"bolt"};
    b->LaunchPointTransPath = c.launchPoint ? "muzzle" : "";
    b->WarheadOnAttacker = c.onAttacker;
    b->IsGuidance = c.guidance;
    b->InitAttackerData(attacker->Object());
    warheads->launches.clear();
    b->StartPerforming(nullptr, {target});
    b->StartSkillAttack();
    ASSERT_EQ(warheads->launches.size(), 1u);
    EXPECT_EQ(warheads->launches[0].Position, c.start);
    EXPECT_EQ(warheads->launches[0].OldTargetPos, c.aim);
    // In the last two cases the start is the target itself, so the heading cannot be taken from
    // start to target; it is the one from the attacker to the target.
    EXPECT_NEAR(Yaw(warheads->launches[0].Rotation), 0.0f, 1e-3f);  // facing the target ahead
  }
}

TEST_F(RangedPlacementTest, ALaterExplosionWithoutHomingStartsWhereThePreviousOneStarted) {
  action->IsGuidance = false;
  action->StartPerforming(nullptr, {target});
  action->StartSkillAttack();
  const Vector3 first = target->GetTransform().Position();
  // Moving the target separates the two rules: from the old start (0, 0, 6) to this point the
  // heading would be 135, so the 90 expected below is measured from the attacker.
  target->GetTransform().SetPosition(Vector3(6, 0, 0));
  action->StartMultiSkillAttack();
  ASSERT_EQ(warheads->launches.size(), 2u);
  EXPECT_EQ(warheads->launches[1].ExplosionFlag, 1);
  EXPECT_EQ(warheads->launches[1].Position, first);
  EXPECT_EQ(warheads->launches[1].OldTargetPos, first);
  EXPECT_NEAR(Yaw(warheads->launches[1].Rotation), 90.0f, 1e-3f);  // but faces the target now
}

}  // namespace
}  // namespace actors_test
