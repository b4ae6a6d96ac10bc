// The team walking around the boss: drag routing, the air wall, the centre's
// placement and steps, the team speeds and the team centre.
#include "FlowFixture.h"

#include "battle/actors/ActorBuffState.h"
#include "battle/flow/TeamCircling.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

using zarn::engine::Vector3;
constexpr BattleSide P = BattleSide::Player, E = BattleSide::Enemy;

class TeamCirclingTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);
  }
  TeamCircling& Circling() { return manager->Circling(); }
  // A hero whose buffs hold it in place or not.
  Actor* Hero(bool rooted, Vector3 at = {}) {
    Actor* actor = MakeActor("Player", P);
    auto buffs = std::make_shared<BuffStateCounters>();
    buffs->CanNotMove = rooted ? 1 : 0;
    actor->SetBuffState(buffs);
    actor->GetTransform().SetPosition(at);
    return actor;
  }
  // A boss at `at` turned `yaw` degrees with a character of that radius, and
  // the team-centre marker.
  zarn::engine::Transform& PlaceBoss(Vector3 at, float yaw, float radius) {
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"positionRadius", radius}}})}});
    Actor* boss = MakeActor("Boss", E);
    boss->GetHero()->CharacterItem = HeroCharacterItem(10);
    boss->GetTransform().SetPositionAndRotation(at, zarn::engine::Quaternion::Euler(0, yaw, 0));
    manager->SetCurrentBossActor(boss);
    manager->TeamCenterLocator = &zarn::engine::SceneObject::Create("teamCenterLocator");
    manager->TeamCenterLocator->GetTransform().SetPosition({0, 1, 0});
    return manager->TeamCenterLocator->GetTransform();
  }
  static void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
  }
};

TEST_F(TeamCirclingTest, DragsGoToTheBattleThatRunsWhileAHeroCanMove) {
  manager->PlayerTeam = {Hero(true), Hero(true), Hero(true), Hero(true), Hero(true)};
  Circling().MoveTeamInBattleModeB(30);
  EXPECT_TRUE(CallsOf("client.MoveTeam").empty());
  manager->PlayerTeam.push_back(Hero(false));
  struct Case {
    BattleTypes type;
    Calls expected;
  };
  for (const Case& c : {Case{BattleTypes::PVE, {"client.MoveTeam 30", "client.StopMoveTeam"}},
                        Case{BattleTypes::MPVE, {"server.MoveTeam 30", "server.StopMoveTeam"}},
                        Case{BattleTypes::PVP, {}}, Case{BattleTypes::RPVP, {}}, Case{BattleTypes::PLOT, {}}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    calls.clear();
    manager->SetCurrentBattleType(c.type);
    Circling().MoveTeamInBattleModeB(30);
    Circling().StopMoveTeamInModeB();
    EXPECT_EQ(calls, c.expected);
  }
  // The stop is sent whatever the heroes' state; nobody alive cannot move.
  manager->SetCurrentBattleType(BattleTypes::PVE);
  manager->PlayerTeam = {Hero(true)};
  calls.clear();
  Circling().StopMoveTeamInModeB();
  EXPECT_EQ(calls, (Calls{"client.StopMoveTeam"}));
  manager->PlayerTeam.clear();
  EXPECT_FALSE(Circling().CanMoveTeamInBattle());
}

TEST_F(TeamCirclingTest, TeamSpeedsFromTheTeamBuffSums) {
  struct Case {
    float percentSum, disturb, initialSum;
    int alive;
    float percent, clockwise, anticlockwise, initial;
  };
  for (const Case& c : {Case{0, 0, 0, 3, 0, 0.5f, -0.5f, 0}, Case{0, 1, 0, 3, 0, -0.5f, 0.5f, 0},
                        Case{0.6f, 0, 0.9f, 3, 0.2f, 0.6f, -0.6f, 0.3f}, Case{0.6f, 0, 0.9f, 0, 0, 0.5f, -0.5f, 0}}) {
    SCOPED_TRACE(testing::Message() << c.percentSum << " " << c.disturb << " over " << c.alive);
    manager->TeamBuffAffectAttributes = {0, c.percentSum, c.disturb, c.initialSum};
    client->alive = c.alive;
    EXPECT_FLOAT_EQ(Circling().TeamMoveSpeedPercent(), c.percent);
    EXPECT_FLOAT_EQ(Circling().GetClockwiseTeamMoveSpeed(), c.clockwise);
    EXPECT_FLOAT_EQ(Circling().GetAnticlockwiseTeamMoveSpeed(), c.anticlockwise);
    EXPECT_FLOAT_EQ(Circling().InitialMovepeed(), c.initial);
  }
}

TEST_F(TeamCirclingTest, PlacementInFrontOfTheBossThenStepsUnlessTheAirWallBlocks) {
  zarn::engine::Transform& centre = PlaceBoss({1, 0, 2}, 90, 2);
  Circling().CaculateTeamCenterLocatorPos();
  EXPECT_FLOAT_EQ(manager->AroundRadius, 7.5f);
  ExpectNear(centre.Position(), {8.5f, 1, 2});  // the boss faces +x; the height is kept
  ExpectNear(centre.Forward(), {-1, 0, 0});

  // Blocked clockwise: a positive turn stays, a negative one moves and frees.
  manager->AirWallBlockFlag = AroundDirection::Clockwise;
  manager->AroundAngle = 90;
  EXPECT_TRUE(Circling().IsBlockedByAirWall(90));
  EXPECT_FALSE(Circling().IsBlockedByAirWall(0));
  Circling().CalculateCenterLocatorPos();
  ExpectNear(centre.Position(), {8.5f, 1, 2});
  EXPECT_EQ(manager->AirWallBlockFlag, AroundDirection::Clockwise);
  manager->AroundAngle = -90;
  Circling().CalculateCenterLocatorPos();
  ExpectNear(centre.Position(), {1, 1, 9.5f});
  ExpectNear(centre.Forward(), {0, 0, -1});
  EXPECT_EQ(manager->AirWallBlockFlag, AroundDirection::None);
  manager->AirWallBlockFlag = AroundDirection::Anticlockwise;
  EXPECT_TRUE(Circling().IsBlockedByAirWall(-1));
  EXPECT_FALSE(Circling().IsBlockedByAirWall(1));
}

TEST_F(TeamCirclingTest, TeamCentres) {
  Actor* a = Hero(false, {2, 0, 0});
  Actor* b = Hero(false, {4, 0, 2});
  Actor* enemy = MakeActor("Enemy", E);
  enemy->GetTransform().SetPosition({0, 0, 4});
  manager->PlayerTeam = {a, b};
  client->sectionEnemies = {enemy};
  ExpectNear(Circling().GetplayerTeamCenterPos(), {3, 0, 1});
  ExpectNear(Circling().GetBattleTeamCenterPosition(), {2, 0, 2});  // in the checkpoint battle, all living
  client->state = BattleStates::Patrolling;
  ExpectNear(Circling().GetBattleTeamCenterPosition(), {2, 0, 0});  // else the first living hero
  // Dead heroes are left out; with none alive the centre is the origin.
  a->SetActorToDead();
  ExpectNear(Circling().GetplayerTeamCenterPos(), {4, 0, 2});
  b->SetActorToDead();
  ExpectNear(Circling().GetplayerTeamCenterPos(), {});
  ExpectNear(Circling().GetBattleTeamCenterPosition(), {});
  // A dead hero that was the only free one leaves the team unable to move.
  EXPECT_FALSE(Circling().CanMoveTeamInBattle());
}

}  // namespace
}  // namespace flow_test
