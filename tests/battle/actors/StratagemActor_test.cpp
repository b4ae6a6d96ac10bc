// Escorted units: the walk along the escort path, pausing and resuming it,
// and the distance walked as the HUD reads it.
#include "UnitKindsFixture.h"

#include "battle/actors/StratagemActor.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/heroes/HeroAttributes.h"
#include "platform/engine/CharacterController.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

using records_test::Json;

class StratagemActorTest : public UnitKindsTest {
protected:
  void SetUp() override {
    UnitKindsTest::SetUp();
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}, {"canMove", 1},
                                                                    {"templateURL", "ZarnTemplates/Avatar/Escort"}}})}});
    // Way point 0 where the unit stands, then 10 units east and 10 north: 20 in all.
    units->escortPath = {Point(0, 0), Point(10, 0), Point(10, 10)};
  }
  // One number serves as object name, hero id and actor id: nextId is read twice and raised only
  // in the birth call, so two escorts never share it.
  StratagemActor* Escort() {
    SceneObject& object = SceneObject::Create("Npc" + std::to_string(nextId));
    object.SetTag("Npc");
    object.AddComponent<zarn::engine::CharacterController>();
    object.AddComponent<AILocomotion::ActorMovement>();
    auto* unit = object.AddComponent<StratagemActor>();
    auto hero = InstanceDataObject::Create<Hero>(nextId);
    hero->CharacterItem = HeroCharacterItem(10);
    // At 5 units a second the 20 units of the path take about 4 s, or 200 steps of 0.02 s.
    hero->SetBattleAttributes(static_cast<int>(HeroAttributes::MoveSpeed), 5);
    unit->BirthStratagemPlayer(BattleSide::Enemy, nextId++, hero, nullptr);
    return unit;
  }
};

TEST_F(StratagemActorTest, ItWalksThePathAfterItsWaitAndItsWalkedDistanceNeverPassesTheTotal) {
  StratagemActor* unit = Escort();
  ASSERT_TRUE(unit->IsInstantiated());
  EXPECT_EQ(avatars->urls.back(), "ZarnTemplates/Avatar/Escort") << "the character's own avatar";
  EXPECT_FLOAT_EQ(unit->GetTotalDistance(), 20.0f);
  unit->WaitForMove();
  Steps(140);  // 2.8 s
  EXPECT_EQ(unit->CurrentIndex(), -1) << "still waiting";
  EXPECT_EQ(unit->GetThroughtDistance(), 0.0f);
  float last = 0;
  // The limit of 400 steps, 8 s, is about twice the walking time. A walk that never ends therefore
  // fails the check after the loop instead of hanging the test.
  for (int step = 0; step < 400 && !unit->IsMoveEnd(); ++step) {
    Steps(1);
    const float walked = unit->GetThroughtDistance();
    // The distance may drop a little between two steps. The slack of 0.11 is just over what one
    // step covers, 5 x 0.02 = 0.1.
    EXPECT_GE(walked, last - 0.11f) << "step " << step;
    EXPECT_LE(walked, unit->GetTotalDistance()) << "step " << step;
    last = walked;
  }
  EXPECT_TRUE(unit->IsMoveEnd());
  EXPECT_FLOAT_EQ(unit->GetThroughtDistance(), 20.0f);
}

TEST_F(StratagemActorTest, APausedWalkStaysWhereItIsAndResumesFromThere) {
  StratagemActor* unit = Escort();
  unit->StartMove();
  // At most 0.8 x 5 = 4 units are walked, so the pause falls on the first leg, which runs along x;
  // comparing x alone is enough below.
  Steps(40);  // 0.8 s at 5 u/s
  unit->PauseMove();
  const Vector3 paused = unit->GetTransform().Position();
  const float walked = unit->GetThroughtDistance();
  EXPECT_GT(walked, 2.0f);
  // One more second would add up to 5 units if the pause did not hold.
  Steps(50);
  EXPECT_FLOAT_EQ(unit->GetTransform().Position().x, paused.x);
  EXPECT_FLOAT_EQ(unit->GetThroughtDistance(), walked);
  unit->StartCheckPointBattle();  // the section's fight resumes the walk
  Steps(20);
  EXPECT_GT(unit->GetThroughtDistance(), walked);
  EXPECT_EQ(unit->State, Actor::States::InCheckPointBattle);
}

}  // namespace
}  // namespace actors_test
