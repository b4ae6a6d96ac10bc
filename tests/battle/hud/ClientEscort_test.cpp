// The battle panel's escort facts as the client battle gives them: nothing
// before an escorted unit stands on the field, then the first unit's walked
// and total distance and how far the nearest hero is from it.
#include "BattleFieldFixture.h"

#include "battle/actors/StratagemActor.h"
#include "battle/hud/BattleHudServices.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

using zarn::engine::SceneObject;

TEST_F(FieldTest, TheEscortFactsWaitForAnEscortedUnitAndComeFromTheFirstOne) {
  const ZarnGameUI::BattleHudServices hud;
  auto expect = [&](float through, float total, float player) {
    const auto escort = hud.Escort();
    EXPECT_FLOAT_EQ(escort.through, through);
    EXPECT_FLOAT_EQ(escort.total, total);
    EXPECT_FLOAT_EQ(escort.player, player);
  };
  // The level names escorted heroes, but none is on the field yet.
  expect(0, 0, 0);
  // A unit that is not an escorted kind tells nothing either.
  cbm->Stratagem.push_back(SceneObject::Create("plain").AddComponent<Actor>());
  expect(0, 0, 0);

  Place(Json::parse(R"({"name": "stratagem_path_list",
      "components": [{"type": "StratagemWayPointsBehaviour", "fields": {"WayPointsList": [{"WPGo": "s0"}, {"WPGo": "s1"}]}}],
      "children": [{"name": "s0", "position": [0, 0, 0]}, {"name": "s1", "position": [0, 0, 12]}]})"));
  cbm->SetupBattlePaths();
  auto* unit = SceneObject::Create("escorted").AddComponent<StratagemActor>();
  unit->BirthStratagemPlayer(BattleSide::Enemy, 9, std::make_shared<TestHero>(9, false), nullptr);
  cbm->Stratagem = {unit};
  // Nobody of the team alive: the hero distance is the far value.
  expect(0, 12, 10000);
  Actor* hero = MakeActor("Player", BattleSide::Player);
  hero->GetTransform().SetPosition({0, 0, 3});
  manager->PlayerTeam = {hero};
  expect(0, 12, 3 - hero->ActorRadius() - unit->ActorRadius());
}

}  // namespace
}  // namespace flow_test
