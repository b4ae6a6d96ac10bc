// Skill and buff conditions: the tests of one condition over the looked-at
// actors, the joins of a list and who is looked at.
#include "SkillFixture.h"

#include "battle/actors/ActorBuffBattleServices.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/SkillConditionChecker.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "records/buffs/BuffItem.h"
#include "records/skills/SkillCondition.h"
#include "records/skills/SkillItem.h"

#include <optional>

namespace {

using namespace actors_test;
using records_test::IntRows;

// Adds to the base fixture one player-side actor at x = 0, which the tests pass to the checker as
// the attacker. Since the enemies are placed along x, an enemy's x is also its distance from this
// actor.
class ConditionTest : public SkillRunTest {
protected:
  // The base set-up goes first, because Caster belongs to that fixture and is called straight
  // after it.
  void SetUp() override {
    SkillRunTest::SetUp();
    me = Caster(BattleSide::Player, 0);
  }
  // Fills the three fields that the direct tests vary and leaves the rest at their defaults. No
  // target rule is set, so such a condition suits CheckConditions, which is handed its looked-at
  // actors, and not the calls that must find them by id.
  static SkillConditionData Condition(int type, double value, int count) {
    SkillConditionData c;
    c.ConditionType = type;
    c.ConditionValue = value;
    c.TargetCount = count;
    return c;
  }
  Actor* me = nullptr;
};

// Each row hands CheckConditions a ready list, so no target rule takes part. The sign of an HP
// value gives the direction: 0.5 asks for at least 50 %, -0.3 for at most 30 %, both limits
// included. With 0.6, 0.4 and 0.8 against 0.5, two actors pass, which is enough for a count of 2.
TEST_F(ConditionTest, OneConditionHoldsOnceEnoughLookedAtActorsPass) {
  struct Case {
    const char* name;
    SkillConditionData condition;
    // In the distance rows the percentages do not matter, only how many there are: {1, 1} puts
    // enemies at 2 and 3.
    std::vector<float> hpPercents;  // one looked-at enemy each, at x = 2, 3, ...
    bool holds;
  };
  // The two rows with count 0 belong together: one looked-at actor is enough even if it fails, but
  // an empty list is false, so the count is not met before an actor has been looked at. For the
  // distances, 2.5 lies between the enemies at 2 and 3, so type 6 passes on the first and type 7
  // on the second.
  const std::vector<Case> cases = {
      {"HP at most 30 %: 30 % passes", Condition(1, -0.3, 1), {0.3f}, true},
      {"HP at most 30 %: 31 % does not", Condition(1, -0.3, 1), {0.31f}, false},
      {"HP at least 50 % twice over three", Condition(1, 0.5, 2), {0.6f, 0.4f, 0.8f}, true},
      {"HP at least 50 % twice, once only", Condition(1, 0.5, 2), {0.6f, 0.4f}, false},
      {"HP value 0 never passes", Condition(1, 0, 1), {1.0f}, false},
      {"count 0 holds after one actor, passing or not", Condition(1, 0, 0), {1.0f}, true},
      {"no looked-at actors", Condition(1, -1, 0), {}, false},
      {"within 2.5 of the attacker", Condition(6, 2.5, 1), {1, 1}, true},
      {"within 1.5 of the attacker", Condition(6, 1.5, 1), {1, 1}, false},
      {"beyond 2.5: the second at 3", Condition(7, 2.5, 1), {1, 1}, true},
      {"within 2: exactly 2 is within", Condition(6, 2, 1), {1}, true},
      {"beyond 2: exactly 2 is not beyond", Condition(7, 2, 1), {1}, false},
      {"unknown type changes nothing", Condition(5, 1, 1), {1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorList lookedAt;
    for (std::size_t i = 0; i < c.hpPercents.size(); ++i) {
      Actor* a = Caster(BattleSide::Enemy, 2.0f + static_cast<float>(i));
      SetHpPercent(*a, c.hpPercents[i]);
      lookedAt.push_back(a);
    }
    EXPECT_EQ(SkillConditionChecker::CheckConditions(c.condition, *me, lookedAt, nullptr), c.holds);
  }
}

// Type 8 follows the same sign rule as HP: a CKLValue of 40 meets 40 and -40 exactly, and misses
// by one at 41 and at -39. Type 3 depends on a battle state instead, and its value of 0 does not
// keep it from holding.
TEST_F(ConditionTest, CklAndCirclingAreReadFromTheLookedAtActor) {
  Actor* e = Caster(BattleSide::Enemy, 2);
  e->GetHero()->CKLValue = 40;
  const ActorList lookedAt{e};
  EXPECT_TRUE(SkillConditionChecker::CheckConditions(Condition(8, 40, 1), *me, lookedAt, nullptr));
  EXPECT_FALSE(SkillConditionChecker::CheckConditions(Condition(8, 41, 1), *me, lookedAt, nullptr));
  EXPECT_TRUE(SkillConditionChecker::CheckConditions(Condition(8, -40, 1), *me, lookedAt, nullptr));
  EXPECT_FALSE(SkillConditionChecker::CheckConditions(Condition(8, -39, 1), *me, lookedAt, nullptr));
  EXPECT_FALSE(SkillConditionChecker::CheckConditions(Condition(3, 0, 1), *me, lookedAt, nullptr));
  // Condition and list stay as in the check before, so the changed answer can come only from this
  // state.
  e->TurnOnBattleState(Actor::InCheckPointBattleState::MovingAroundTarget);
  EXPECT_TRUE(SkillConditionChecker::CheckConditions(Condition(3, 0, 1), *me, lookedAt, nullptr));
}

// The counter decides, not the presence of an entry: one left at 0 after the state has ended must
// read as not stunned.
TEST_F(ConditionTest, AnAbnormalStateHoldsWhileTheLookedAtActorCountsOneOrMoreOfIt) {
  // Condition type 2 with the abnormal state's code as its value (here a stun).
  const SkillConditionData stunned = Condition(2, static_cast<double>(BuffEffectType::Stun), 1);
  struct Case {
    const char* name;
    std::optional<int> stuns;  // the looked-at actor's stun counter; none: no entry
    bool holds;
  };
  const Case cases[] = {
      {"not stunned", std::nullopt, false},
      {"a counter left at 0", 0, false},
      {"one stun", 1, true},
      {"two stuns", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* e = Caster(BattleSide::Enemy, 2);
    // The row without a value skips the write, so that the missing entry is tested and not a
    // counter of 0.
    if (c.stuns) ActorBuffCarrier::Of(e)->Manager()->AbnormalBuffs[BuffEffectType::Stun] = *c.stuns;
    EXPECT_EQ(SkillConditionChecker::CheckConditions(stunned, *me, ActorList{e}, nullptr), c.holds);
  }
  // Another state counted does not make it hold.
  Actor* silenced = Caster(BattleSide::Enemy, 3);
  // The counter is 1 as in the passing row above, but under another state, so the condition must
  // look up the state named by its value.
  ActorBuffCarrier::Of(silenced)->Manager()->AbnormalBuffs[BuffEffectType::Silence] = 1;
  EXPECT_FALSE(SkillConditionChecker::CheckConditions(stunned, *me, ActorList{silenced}, nullptr));
}

// Here the conditions come from the tables by id, so the target rule of each row finds the actors,
// unlike in the tests above.
TEST_F(ConditionTest, ListsJoinByOrAndAndAndTheLookedAtActorsComeFromTheRule) {
  // 1 holds (an enemy at most at 30 %), 2 fails (HP 0), 3 looks at the locked target only.
  Load(Json::array(), Json::array(), Json::array(),
       Json::array({Json{{"id", 1}, {"targetSide", 1}, {"targetType", IntRows({{3}})}, {"targetCount", 1}, {"conditionType", 1}, {"conditionValue", -0.3}},
                    Json{{"id", 2}, {"targetSide", 1}, {"targetType", IntRows({{3}})}, {"targetCount", 1}, {"conditionType", 1}, {"conditionValue", 0}},
                    Json{{"id", 3}, {"targetSide", 1}, {"targetType", IntRows({{8}})}, {"targetCount", 1}, {"conditionType", 1}, {"conditionValue", -0.3}},
                    Json{{"id", 4}, {"targetSide", 1}, {"targetType", IntRows({{3}})}, {"targetCount", 1}, {"conditionType", 6}, {"conditionValue", 2.5}}}));
  Actor* weak = Caster(BattleSide::Enemy, 3);
  SetHpPercent(*weak, 0.2f);
  struct Case {
    LogicalOperators join;
    std::vector<int> ids;
    bool holds;
  };
  // Or {2, 3} is false because 2 never passes and 3 finds nobody to look at. An id with no row,
  // 404, counts as failed, so And {1, 404} is false although 1 holds. An empty list is false under
  // each of the three joins.
  const Case cases[] = {
      {LogicalOperators::Or, {2, 1}, true},  {LogicalOperators::Or, {2, 3}, false}, {LogicalOperators::And, {1, 2}, false},
      {LogicalOperators::And, {1}, true},     {LogicalOperators::None, {1, 1}, true}, {LogicalOperators::Or, {}, false},
      {LogicalOperators::And, {1, 404}, false}, {LogicalOperators::And, {}, false}, {LogicalOperators::None, {}, false},
  };
  for (const Case& c : cases) {
    SkillItemData skill;
    skill.ConditionType = c.join;
    skill.Conditions = c.ids;
    // With -1 the range does not shut out the enemy at distance 3; the range of 2 further down
    // does.
    skill.AttackRange = -1;
    EXPECT_EQ(SkillConditionChecker::IsSkillConditionReady(skill, *me), c.holds) << static_cast<int>(c.join) << " " << c.ids.size();
  }
  SkillItemData nearOnly;
  nearOnly.ConditionType = LogicalOperators::And;
  nearOnly.Conditions = {1};
  nearOnly.AttackRange = 2;
  EXPECT_FALSE(SkillConditionChecker::IsSkillConditionReady(nearOnly, *me)) << "the skill's range bounds the looked-at actors";

  // The locked-target rule: only the given actor for a per-hit check; nobody for lists.
  EXPECT_TRUE(SkillConditionChecker::IsBuffEffectReady(3, *me, weak));
  // From here two enemies stand on the field, one at 20 % and one at 90 % HP. The per-hit check
  // must judge the actor it is given, so the weak one must not make the check on the healthy one
  // pass.
  Actor* healthy = Caster(BattleSide::Enemy, 4);
  SetHpPercent(*healthy, 0.9f);
  EXPECT_FALSE(SkillConditionChecker::IsBuffEffectReady(3, *me, healthy));
  EXPECT_FALSE(SkillConditionChecker::IsBuffEffectReady(3, *me, nullptr));
  EXPECT_FALSE(SkillConditionChecker::IsBuffEffectReady(404, *me, weak)) << "no such condition";
  BuffItemData buff;
  buff.ConditionType = LogicalOperators::And;
  buff.EffectConditions = {3};
  EXPECT_FALSE(SkillConditionChecker::IsBuffConditionReady(buff, *me, *me));
  // Swapping 3 for 1 changes only the target rule that matters here: 1 searches the enemies and
  // finds the weak one, while 3 has no locked target in a list.
  buff.EffectConditions = {1};
  EXPECT_TRUE(SkillConditionChecker::IsBuffConditionReady(buff, *me, *me));
  buff.EffectConditions = {};
  EXPECT_FALSE(SkillConditionChecker::IsBuffConditionReady(buff, *me, *me)) << "an empty list is false";

  // A buff's distance is measured from its carrier: the enemy 1 from the far
  // carrier is within 2.5 of it, and every enemy is beyond 2.5 of the attacker.
  Actor* farCarrier = Caster(BattleSide::Player, 20);
  Caster(BattleSide::Enemy, 21);
  buff.EffectConditions = {4};
  EXPECT_TRUE(SkillConditionChecker::IsBuffConditionReady(buff, *me, *farCarrier));
  // Seen from x = 0 the enemies are 3, 4 and 21 away, so even the nearest is beyond 2.5. Only the
  // carrier differs from the check before.
  EXPECT_FALSE(SkillConditionChecker::IsBuffConditionReady(buff, *me, *me));

  // The buff engine reaches the same checks through its services, between carriers.
  const ActorBuffBattleServices services;
  EXPECT_TRUE(services.IsBuffEffectReady(3, ActorBuffCarrier::Of(me), ActorBuffCarrier::Of(weak)));
  EXPECT_FALSE(services.IsBuffEffectReady(3, ActorBuffCarrier::Of(me), ActorBuffCarrier::Of(healthy)));
  // The same receiver passed two lines up, so the false answer comes from the missing giver.
  EXPECT_FALSE(services.IsBuffEffectReady(3, nullptr, ActorBuffCarrier::Of(weak))) << "no giver";
}

}  // namespace
