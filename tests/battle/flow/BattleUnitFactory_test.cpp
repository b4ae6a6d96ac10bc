// The battle field's unit factory hands each unit to the birth of its own
// actor kind when the base template carries it.
#include "FlowFixture.h"

#include "battle/actors/StratagemActor.h"
#include "battle/actors/TeamSoulActor.h"
#include "battle/flow/BattleUnitFactory.h"
#include "battle/heroes/TeamSoulHero.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

TEST_F(FlowTest, TheTeamSoulAndTheStratagemAreBornAndAwakenedAsTheirOwnKinds) {
  BattleUnitFactory factory;
  auto* soul = zarn::engine::SceneObject::Create("soul").AddComponent<TeamSoulActor>();
  factory.Birth(BattleUnitKind::TeamSoul, *soul, BattleSide::Player, 41, std::make_shared<TeamSoulHero>(77), false, nullptr);
  EXPECT_EQ(soul->ActorId, 41);
  EXPECT_EQ(soul->Side, BattleSide::Player);
  EXPECT_FALSE(soul->IsAwakened());
  factory.AwakenSoul(*soul, 77);
  EXPECT_TRUE(soul->IsAwakened());

  auto* stratagem = zarn::engine::SceneObject::Create("stratagem").AddComponent<StratagemActor>();
  factory.Birth(BattleUnitKind::Stratagem, *stratagem, BattleSide::Enemy, 42, InstanceDataObject::Create<Hero>(42), false, nullptr);
  EXPECT_EQ(stratagem->ActorId, 42);
  EXPECT_EQ(stratagem->Side, BattleSide::Enemy);

  // A plain actor still gets the plain birth.
  auto* plain = zarn::engine::SceneObject::Create("plain").AddComponent<Actor>();
  factory.Birth(BattleUnitKind::TeamSoul, *plain, BattleSide::Player, 43, std::make_shared<TeamSoulHero>(77), false, nullptr);
  EXPECT_EQ(plain->ActorId, 43);
  factory.AwakenSoul(*plain, 77);  // logged, nothing else
}

}  // namespace
}  // namespace flow_test
