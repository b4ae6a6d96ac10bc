// Thieves: the run along their path, the three attack types, the attack ban
// of the run, and a root that pauses the run.
#include "UnitKindsFixture.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ThiefActor.h"
#include "battle/heroes/buffs/BuffManager.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

class ThiefActorTest : public UnitKindsTest {
protected:
  void SetUp() override {
    UnitKindsTest::SetUp();
    buffServices = std::make_shared<BattleOfActors>();
    BuffManager::SetBattleServices(buffServices);
    units->thiefPaths[1] = {Point(5, 0), Point(10, 0)};
  }
  void TearDown() override {
    // The buff services are held in static state, so they are cleared here before the base fixture
    // takes its own parts down.
    BuffManager::SetBattleServices(nullptr);
    UnitKindsTest::TearDown();
  }
  // The buff carrier is attached before the birth, and the run's attack ban is counted on the
  // manager reached through it. The attack type travels as the last of the six numbers given to
  // the birth call.
  ThiefActor* Thief(ThiefAttackType type) {
    SceneObject& object = SceneObject::Create("Npc" + std::to_string(nextId));
    object.SetTag("Npc");
    auto* thief = object.AddComponent<ThiefActor>();
    object.AddComponent<FindAttackTargetsAI>()->SetAttacker(thief);
    thief->SetBuffState(std::make_shared<ActorBuffCarrier>(*thief));
    auto hero = InstanceDataObject::Create<Hero>(nextId);
    hero->CharacterItem = HeroCharacterItem(10);
    thief->BirthThiefPlayer(BattleSide::Enemy, nextId++, hero, {0, 0, 0, 1, 0, static_cast<int>(type)}, false, nullptr);
    SetHpPercent(*thief, 1);
    return thief;
  }
  static BuffManager& Manager(ThiefActor& t) { return *t.Buffs(); }
  std::shared_ptr<BattleOfActors> buffServices;
};

TEST_F(ThiefActorTest, AtThePathsEndTwoTypesEscapeAndTheThirdFightsWithTheRunsBanLifted) {
  const struct {
    ThiefAttackType type;
    bool escapes;
  } cases[] = {{ThiefAttackType::CanNotAttack, true}, {ThiefAttackType::GetDamageAttack, true}, {ThiefAttackType::ReachEndPositionAttack, false}};
  for (const auto& c : cases) {
    // The count is shared by all cases, so it starts from 0 for each thief.
    units->escapes = 0;
    ThiefActor* t = Thief(c.type);
    // Starting at 1 tells lifting from clearing: the run raises the counter to 2 and its end must
    // bring it back to 1. A run that simply set it to 0 would fail below.
    Manager(*t).CanNotAttack_Counter = 1;  // a buff's ban, held over the whole run
    t->StartMove();
    EXPECT_EQ(Manager(*t).CanNotAttack_Counter, 2) << "the run adds its ban to the buff's";
    EXPECT_EQ(t->State, Actor::States::InCheckPointBattle);
    // The arrivals are called by hand. The path has two way points, so the first arrival moves the
    // index to 1 and the second ends the run.
    movement->arrival();  // way point 0
    EXPECT_EQ(t->CurrentIndex(), 1);
    movement->arrival();  // way point 1, the last
    const int type = static_cast<int>(c.type);
    EXPECT_TRUE(t->IsRunOver()) << "type " << type;
    EXPECT_EQ(units->escapes, c.escapes ? 1 : 0) << "type " << type;
    // An escaped thief also counts as dead, while the type that fights at the end stays alive.
    EXPECT_EQ(t->IsDead(), c.escapes) << "type " << type;
    if (!c.escapes) {
      EXPECT_EQ(Manager(*t).CanNotAttack_Counter, 1) << "the run's ban ends, the buff's stays";
      EXPECT_TRUE(t->IsCheckedBattle()) << "it fights where it stands";
    }
  }
}

TEST_F(ThiefActorTest, AThiefThatFightsWhenHurtKeepsRunningOnAHarmlessHitAndStopsOnceOnARealOne) {
  ThiefActor* t = Thief(ThiefAttackType::GetDamageAttack);
  t->StartMove();
  float harmless = 0;
  t->GetDamage(harmless, nullptr, DamageResultTypes::Normal, BuffEffectType::Single_Physical_Damage);
  EXPECT_FALSE(t->IsRunOver());
  // Two real hits follow the harmless one. The first ends the run and takes the counter from 1 to
  // 0; a second lifting would leave it at -1.
  for (int hit = 0; hit < 2; ++hit) {
    float damage = 100;
    t->GetDamage(damage, nullptr, DamageResultTypes::Normal, BuffEffectType::Single_Physical_Damage);
  }
  EXPECT_TRUE(t->IsRunOver());
  EXPECT_FALSE(t->IsDead());
  EXPECT_EQ(Manager(*t).CanNotAttack_Counter, 0) << "lifted once, however often it is hit";
  EXPECT_TRUE(t->IsCheckedBattle());
  movement->calls.clear();
  t->Move();
  EXPECT_TRUE(movement->calls.empty()) << "a finished run ignores further moves";
}

TEST_F(ThiefActorTest, ARootPausesTheRunAtTheNextArrivalAndItsEndResumesIt) {
  ThiefActor* t = Thief(ThiefAttackType::CanNotAttack);
  t->StartMove();
  // The root is set while a walk is under way and takes effect when that walk arrives.
  Manager(*t).CanNotMove_Counter = 1;
  movement->calls.clear();
  // The arrival is held back: the index stays at 0 and no walk to the next way point is asked for.
  movement->arrival();
  EXPECT_EQ(t->CurrentIndex(), 0) << "rooted: the way point does not count yet";
  EXPECT_TRUE(movement->calls.empty());
  Manager(*t).CanNotMove_Counter = 0;
  // This call takes the run up again, with the counter already at 0. As the index never moved, the
  // walk aims at x 5, the first way point, and not at x 10.
  t->RemoveAbnormalState();
  ASSERT_FALSE(movement->calls.empty());
  EXPECT_EQ(movement->calls.back().rfind("move " + std::to_string(t->ActorId) + " " + std::to_string(5.0f), 0), 0u)
      << "back to way point 0";
}

}  // namespace
}  // namespace actors_test
