// The battle field's unit factory hands each unit to the birth of its own
// actor kind when the base template carries it.
#include "FlowFixture.h"

#include "battle/actors/StratagemActor.h"
#include "battle/actors/SummonActor.h"
#include "battle/actors/TeamSoulActor.h"
#include "battle/actors/ThiefActor.h"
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

TEST_F(FlowTest, SummonsTrapsAndThievesAreBornAsTheirOwnKinds) {
  records_test::LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 12}}})},
                            {"hero_character", Json::array({Json{{"id", 12}, {"heroType", 2}}})},
                            {"map_monster", Json::array({Json{{"id", 31}, {"avatarId", 1}}})},
                            {"skill_base", Json::array()},
                            {"skill_effect", Json::array()},
                            {"buff_base", Json::array()}});
  Cache().InitConfigData();
  BattleUnitFactory factory;
  Actor* boss = MakeActor("Boss", BattleSide::Enemy);
  auto* summon = zarn::engine::SceneObject::Create("Summon_50").AddComponent<SummonActor>();
  SummonBirth birth;
  birth.owner = boss;
  birth.heroItemId = 31;
  birth.actorId = 50;
  birth.type = ActorType::Trap;
  birth.duration = 4;
  birth.isOppositeSide = true;
  birth.isAffectBattleEnd = true;
  factory.BirthSummon(*summon, birth);
  EXPECT_EQ(summon->ActorId, 50);
  EXPECT_EQ(summon->Type, ActorType::Trap);
  EXPECT_EQ(summon->Owner, boss);
  EXPECT_EQ(summon->Side, BattleSide::Player);
  EXPECT_TRUE(summon->IsAffectBattleEnd);
  ASSERT_TRUE(summon->PositionLocator);

  auto* thief = zarn::engine::SceneObject::Create("Npc51").AddComponent<ThiefActor>();
  factory.BirthThief(*thief, BattleSide::Enemy, 51, InstanceDataObject::Create<Hero>(51), {4, 0, 5, 0, 900, 2}, nullptr);
  EXPECT_EQ(thief->ActorId, 51);
  EXPECT_EQ(thief->AttackType(), ThiefAttackType::ReachEndPositionAttack);
  EXPECT_EQ(thief->FormationSequence, "BackRow");

  // A plain actor on either base template still gets its identity.
  auto* plain = zarn::engine::SceneObject::Create("plain").AddComponent<Actor>();
  birth.actorId = 52;
  factory.BirthSummon(*plain, birth);
  EXPECT_EQ(plain->ActorId, 52);
  EXPECT_EQ(plain->Side, BattleSide::Player);
  factory.StartThiefMove(*plain);  // logged, nothing else
}

}  // namespace
}  // namespace flow_test
