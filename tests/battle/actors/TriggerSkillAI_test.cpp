// The choice of the next triggered skill: operation modes, priority,
// conditions, circling and readiness.
#include "SkillFixture.h"

#include "battle/actors/TriggerSkillAI.h"

namespace {

using namespace actors_test;
using records_test::IntRows;

// The four skills differ in release type, priority, condition and moving attack, so the id that is
// picked tells which rule decided.
class TriggerChoiceTest : public SkillRunTest {
protected:
  // Skills: 1 small (priority 5), 2 passive (priority 1), 3 big (priority 9,
  // needs an enemy at most at 30 %), 4 small without cool-down clock started.
  void SetUp() override {
    SkillRunTest::SetUp();
    Load(Json::array({Json{{"id", 1}, {"releaseType", 2}, {"priority", 5}},
                      Json{{"id", 2}, {"releaseType", 4}, {"priority", 1}},
                      Json{{"id", 3}, {"releaseType", 3}, {"priority", 9}, {"attackRange", -1}, {"condition", IntRows({{2}, {1}})}},
                      Json{{"id", 4}, {"releaseType", 2}, {"priority", 7}, {"canMoveAttack", 1}}}),
         Json::array(), Json::array(),
         Json::array({Json{{"id", 1}, {"targetSide", 1}, {"targetType", IntRows({{3}})}, {"targetCount", 1}, {"conditionType", 1}, {"conditionValue", -0.3}}}));
  }
  // The order matters: the skills are given first, then the manager is initialised with them, and
  // only then are the listed ones made ready. Ids outside 1 to 4 must not be passed, as the result
  // of Find is used unchecked.
  Actor* With(BattleSide side, std::vector<int> ready) {
    Actor* a = Caster(side, 0);
    for (int id : {1, 2, 3, 4}) GiveSkill(*a, id);
    Skills(*a).InitActorSkills(nullptr);
    for (int id : ready) (*Skills(*a).Skills().Find(id))->SetSkillToReady();
    return a;
  }
  // Returns 0 when no skill is chosen, which cannot be mistaken for a skill because the ids start
  // at 1.
  static int Picked(Actor& a) {
    const auto skill = TriggerSkillAI::GetTriggerSkill(a);
    return skill ? skill->ItemID() : 0;
  }
};

TEST_F(TriggerChoiceTest, OperationModeDecidesWhichReadySkillsAreConsidered) {
  struct Case {
    const char* name;
    BattleSide side;
    int playerMode;
    int module;
    int picked;
  };
  const Case cases[] = {
      {"manual player: only the passive skill", BattleSide::Player, 1, 0, 2},
      {"automatic player: the highest priority", BattleSide::Player, 2, 0, 1},
      {"no mode: none", BattleSide::Player, 0, 0, 0},
      {"enemy in a manual battle: automatic", BattleSide::Enemy, 1, 0, 1},
      {"teaching module: manual despite the choice", BattleSide::Player, 2, 17, 2},
  };
  for (const Case& c : cases) {
    battle->operationMode = c.playerMode;
    battle->module = c.module;
    // Skills 1 and 2 are both ready each time. A pick of 1 means that priority decided, 5 over 1;
    // a pick of 2 means that only the passive skill was considered.
    EXPECT_EQ(Picked(*With(c.side, {1, 2})), c.picked) << c.name;
  }
}

TEST_F(TriggerChoiceTest, PriorityConditionsCirclingAndReadinessDecideTheSkill) {
  Actor* me = With(BattleSide::Player, {1, 3});
  Actor* enemy = Caster(BattleSide::Enemy, 2);
  SetHpPercent(*enemy, 0.9f);
  EXPECT_EQ(Picked(*me), 1) << "9 tested first, its condition fails, 5 fires";
  // The condition asks for at most 30 %: 0.9 failed it and 0.2 meets it, so priority 9 now beats
  // 5.
  SetHpPercent(*enemy, 0.2f);
  EXPECT_EQ(Picked(*me), 3);
  me->TurnOnBattleState(Actor::InCheckPointBattleState::MovingAroundTarget);
  // Skills 1 and 3 are ready but may not attack while moving; skill 4 may, but is not ready yet.
  EXPECT_EQ(Picked(*me), 0) << "circling: only skills that attack while moving";
  (*Skills(*me).Skills().Find(4))->SetSkillToReady();
  EXPECT_EQ(Picked(*me), 4);
  me->TurnOffBattleState(Actor::InCheckPointBattleState::MovingAroundTarget);
  const std::vector<const Skill*> released{Skills(*me).Skills().Find(3)->get()};
  // With skill 3 passed over, 4 wins by priority 7 over 5.
  EXPECT_EQ(TriggerSkillAI::GetTriggerSkill(*me, released)->ItemID(), 4) << "a skill released in this check is passed over";
  (*Skills(*me).Skills().Find(4))->IsReady = false;
  (*Skills(*me).Skills().Find(4))->ReleaseCount = 1;
  EXPECT_EQ(TriggerSkillAI::GetTriggerSkill(*me, released)->ItemID(), 1) << "charges without readiness do not count";
}

}  // namespace
