// Effect areas: the shapes around their origin with the engine's rotations,
// the locked-target table, missing origins and the narrowing by rule.
#include "SkillFixture.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

#include <cmath>
#include <numbers>

namespace {

using namespace actors_test;
using zarn::engine::Quaternion;

// Runs one effect at a time from a caster at the origin. The standing target is 100 away, outside
// the small areas, so it appears in a result only when an area is meant to reach that far or when
// it is the locked target.
class EffectAreaTest : public SkillRunTest {
protected:
  void SetUp() override {
    SkillRunTest::SetUp();
    caster = Caster(BattleSide::Player, 0);
    target = Caster(BattleSide::Enemy, 100);
  }
  // Effect 10 with these fields, started by the caster on `target`; the
  // running effect (which sends nothing and lasts long).
  const SingleSkillEffect& Start(Json fields, bool withLockedTarget = true) {
    Json effect{{"id", 10}, {"targetSide", 1}, {"targetType", records_test::IntRows({{3}})}, {"effectDuration", 100}};
    // The given fields overwrite the defaults by key and leave the rest, so a test names only what
    // it is about. Effect id 10 has to stay, since the skill record and the call below both refer
    // to it.
    effect.update(fields);
    Load(Json::array({Json{{"id", 1}, {"commonEffect", records_test::IntRows({{10}})}}}), Json::array({effect}));
    auto skill = GiveSkill(*caster, 1);
    Effects(*caster).HandleEffectItems({10}, withLockedTarget ? target : nullptr, skill, nullptr, {}, 0);
    // Each start adds an effect at the end, so the last one is the one just started. The reference
    // belongs to the effects component and is good only while that effect runs, which the long
    // duration provides for.
    return *Effects(*caster).TotalSkillEffects().back();
  }
  std::vector<int> Ids(const ActorList& list) {
    std::vector<int> ids;
    for (Actor* a : list) ids.push_back(a->ActorId);
    return ids;
  }
  // The area's enemies without narrowing.
  std::vector<int> InArea(const SingleSkillEffect& effect) {
    ActorList list = Effects(*caster).ConfirmRangeTargets(effect, 1, true);
    // The ids are copied out first, because the list itself is then moved back to the component
    // and must not be read afterwards.
    std::vector<int> ids = Ids(list);
    Effects(*caster).StoreActorList(std::move(list));
    return ids;
  }
  // Goes through the full choice of targets, including the locked-target table and the narrowing
  // by rule and count, where InArea stops at the shape.
  std::vector<int> Receivers(const SingleSkillEffect& effect) {
    ActorList list = Effects(*caster).ConfirmAttackTargets(effect);
    std::vector<int> ids = Ids(list);
    Effects(*caster).StoreActorList(std::move(list));
    return ids;
  }
  // Zero degrees is +z and positive angles turn toward +x, matching the engine's yaw: AtDegrees(4,
  // 40) is about (2.57, 0, 3.06).
  static Vector3 AtDegrees(float distance, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return {distance * std::sin(a), 0, distance * std::cos(a)};
  }
  Actor* caster = nullptr;
  Actor* target = nullptr;
};

TEST_F(EffectAreaTest, ShapesHoldTheirBordersAroundTheCaster) {
  struct Case {
    const char* name;
    int rangeType;
    std::vector<double> rangeValue;
    float casterYaw;  // degrees
    Vector3 candidate;
    bool inside;
  };
  // A fan's values are full angle, outer radius, turn and inner radius, so 90 degrees reaches 45
  // to each side: 40 is in and 50 is out. A rectangle's are width, length, turn and near edge, so
  // width 2 admits 0.9 but not 1.1 sideways. The trailing values may be left out. Borders of a
  // circle have some tolerance, which is why 3.05 still counts as 3.
  const std::vector<Case> cases = {
      {"circle: 3.05 counts as 3.0", 1, {3}, 0, {3.05f, 0, 0}, true},
      {"circle: 3.2 is out", 1, {3}, 0, {3.2f, 0, 0}, false},
      {"outside circle: 3.2 is in", 5, {3}, 0, {3.2f, 0, 0}, true},
      {"outside circle: 3.05 is out", 5, {3}, 0, {3.05f, 0, 0}, false},
      {"annulus: the inner border is out", 6, {2, 4}, 0, {2.0f, 0, 0}, false},
      {"annulus: the outer border is in", 6, {2, 4}, 0, {0, 0, 4.0f}, true},
      {"fan: 40 degrees off the axis is in", 2, {90, 5, 0, 0}, 0, AtDegrees(4, 40), true},
      {"fan: 50 degrees off the axis is out", 2, {90, 5, 0, 0}, 0, AtDegrees(4, 50), false},
      {"fan: inside the inner radius is out", 2, {90, 5, 0, 2}, 0, {0, 0, 1.5f}, false},
      {"fan: the caster's turn turns the axis", 2, {90, 5}, 90, {4, 0, 0}, true},
      {"fan: ... and what was ahead is now out", 2, {90, 5}, 90, {0, 0, 4}, false},
      {"fan: the record's turn turns the axis", 2, {90, 5, -90}, 0, {-4, 0, 0}, true},
      {"rectangle: within the half width", 3, {2, 6, 0, 0}, 0, {0.9f, 0, 5}, true},
      {"rectangle: past the half width", 3, {2, 6, 0, 0}, 0, {1.1f, 0, 5}, false},
      {"rectangle: past the far edge", 3, {2, 6, 0, 0}, 0, {0, 0, 6.5f}, false},
      {"rectangle: behind the near edge", 3, {2, 6, 0, 0}, 0, {0, 0, -0.5f}, false},
      {"rectangle: the near edge moved ahead", 3, {2, 6, 0, 2}, 0, {0, 0, 1.5f}, false},
      {"rectangle: turned by the record", 3, {2, 6, 90, 0}, 0, {5, 0, 0.9f}, true},
      {"rectangle: turned, past the half width", 3, {2, 6, 90, 0}, 0, {5, 0, 1.1f}, false},
      {"rectangle: turned with the caster", 3, {2, 6}, -90, {-5, 0, -0.9f}, true},
      {"everyone: any distance", 4, {}, 0, {50, 0, 50}, true},
  };
  Actor* candidate = Caster(BattleSide::Enemy, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    caster->GetTransform().SetRotation(Quaternion::Euler(0, c.casterYaw, 0));
    candidate->GetTransform().SetPosition(c.candidate);
    const auto& effect = Start({{"rangeType", c.rangeType}, {"rangePoint", 2}, {"rangeValue", records_test::Floats(c.rangeValue)}});
    const std::vector<int> found = InArea(effect);
    // The candidate is searched for instead of comparing the whole list, since the standing target
    // at 100 is rightly found too by the outside circle and by the shape for everyone.
    EXPECT_EQ(std::find(found.begin(), found.end(), candidate->ActorId) != found.end(), c.inside);
    EXPECT_EQ(Effects(*caster).CheckActorIsInEffectRange(effect, *candidate), c.inside) << "the movement check agrees";
  }
}

TEST_F(EffectAreaTest, RectangleWithoutLengthReachesTheOrigin) {
  Actor* near = Caster(BattleSide::Enemy, 0, 4);
  target->GetTransform().SetPosition({0, 0, 5});
  // Origin: the locked target at 5 facing back toward the caster (yaw 180): length 5 toward -Z.
  target->GetTransform().SetRotation(Quaternion::Euler(0, 180, 0));
  // A length of 0 in the record stands for the distance between the locked target and the caster,
  // here 5. The enemy at z = 4 lies on that stretch, 1 away from the origin of the area.
  const auto& effect = Start({{"rangeType", 3}, {"rangePoint", 1}, {"rangeValue", records_test::Floats({2, 0})}});
  EXPECT_EQ(InArea(effect), (std::vector<int>{target->ActorId, near->ActorId}));
}

TEST_F(EffectAreaTest, LockedTargetTableWinsOverShapeAndCount) {
  Actor* inside = Caster(BattleSide::Enemy, 1);
  Actor* far = Caster(BattleSide::Enemy, 50);
  // The table is keyed by effect id. Its entries break both limits of the effect on purpose: each
  // is outside radius 3, and there are two although targetCount is 1. The table is looked up at
  // every call, so clearing it brings the shape back for the same running effect.
  battle->lockedEffectTargets[10] = {far, target};
  const auto& effect = Start({{"rangeType", 1}, {"rangePoint", 2}, {"rangeValue", records_test::Floats({3})}, {"targetCount", 1}});
  EXPECT_EQ(Receivers(effect), (std::vector<int>{far->ActorId, target->ActorId}));
  battle->lockedEffectTargets.clear();
  EXPECT_EQ(Receivers(effect), (std::vector<int>{inside->ActorId}));
}

TEST_F(EffectAreaTest, AreasWithoutOriginAndRulesTheNarrowingLeavesOutReachNobody) {
  // An enemy stands well inside the areas, so an empty result comes from the origin or the rule
  // and not from a lack of candidates.
  Caster(BattleSide::Enemy, 1);
  struct Case {
    const char* name;
    Json fields;
    bool withLockedTarget;
    std::vector<int> receivers;  // -1 stands for the locked target
  };
  const std::vector<Case> cases = {
      {"origin point outside 1 to 3", {{"rangeType", 1}, {"rangePoint", 7}}, true, {}},
      {"locked-target origin missing", {{"rangeType", 1}, {"rangePoint", 1}}, false, {}},
      {"rule Current_locked_Target in an area", {{"rangeType", 1}, {"rangePoint", 2}, {"targetType", records_test::IntRows({{8}})}}, true, {}},
      {"rule Current_locked_Target without area", {{"rangeType", 0}, {"targetType", records_test::IntRows({{8}})}}, true, {-1}},
      {"no area and no locked target", {{"rangeType", 0}, {"targetType", records_test::IntRows({{8}})}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json fields = c.fields;
    // Radius 200 takes in even the standing target at 100, which rules out distance as the reason
    // for an empty result.
    fields["rangeValue"] = records_test::Floats({200});
    const auto& effect = Start(fields, c.withLockedTarget);
    std::vector<int> expected;
    for (int id : c.receivers) expected.push_back(id == -1 ? target->ActorId : id);
    EXPECT_EQ(Receivers(effect), expected);
  }
  // The same effect without an area reached the locked target in the table above; the counter is
  // the one thing that changed.
  ActorBuffCarrier::Of(target)->Manager()->CanNot_BeSelected_Counter = 1;
  EXPECT_TRUE(Receivers(Start({{"rangeType", 0}, {"targetType", records_test::IntRows({{8}})}})).empty())
      << "an unselectable locked target is not reached";
}

TEST_F(EffectAreaTest, NarrowingTakesTheCountNearestByTheFirstRule) {
  // The enemy at 4 is created first although it is the farthest of the three in range. Taking the
  // first two by creation would give 4 and 1, so the expected 1 and 3 show that distance decides,
  // both for who is chosen and for the order.
  Caster(BattleSide::Enemy, 4);
  Actor* b = Caster(BattleSide::Enemy, 1);
  Actor* c = Caster(BattleSide::Enemy, 3);
  const auto& effect = Start({{"rangeType", 1}, {"rangePoint", 2}, {"rangeValue", records_test::Floats({4.5})}, {"targetCount", 2}});
  EXPECT_EQ(Receivers(effect), (std::vector<int>{b->ActorId, c->ActorId}));
}

}  // namespace
