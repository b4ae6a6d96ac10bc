// The hero team around the boss in battle mode B: the ring places by attack
// range, the together rows, and the circling that starts and stops only once
// every living hero stands on its place.
#include "FlowFixture.h"

#include "battle/flow/ClientBattleManager.h"
#include "records/heroes/HeroCharacterItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace flow_test {
namespace {

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// hero_character ids: heroes of attack range 2 and 4, and the boss of
// position radius 5 (boss station 2).
constexpr int kRange2 = 1, kRange4 = 2, kBoss = 9;
constexpr float kBossRadius = 5;
constexpr float kGap3 = 20, kGap4 = 16;
constexpr Vector3 kBossAt{2, 0, -3};

// A hero that records its circling and strategy orders.
struct RingHero : Actor {
  Calls* calls = nullptr;
  void StartAroundTarget(float angle) override { calls->push_back("around " + std::to_string(ActorId) + " " + std::to_string(static_cast<int>(angle))); }
  void StopAroundTarget() override { calls->push_back("stop " + std::to_string(ActorId)); }
  void StartStrategyMoving(int mode) override { calls->push_back("strategy " + std::to_string(ActorId) + " " + std::to_string(mode)); }
  void SetDead(bool dead) { _isDead = dead; }
};

class ModeBTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", kRange2}, {"attackRange", 2}},
                                                              Json{{"id", kRange4}, {"attackRange", 4}},
                                                              Json{{"id", kBoss}, {"positionRadius", kBossRadius}}})},
                              {"station_boss", Json::array({Json{{"id", 2}, {"gap3", kGap3}, {"gap4", kGap4}}})}});
    Cache().InitConfigData();
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);
    client = manager->Object().AddComponent<ClientBattleManager>();
    client->SetBattleManager(manager);
    // The team centre 10 east of the boss and above it: the ring's line runs
    // east, on the ground.
    Actor* boss = MakeActor("Boss", BattleSide::Enemy);
    boss->GetHero()->CharacterItem = HeroCharacterItem(kBoss);
    boss->GetTransform().SetPosition(kBossAt);
    manager->SetCurrentBossActor(boss);
    centre = &SceneObject::Create("teamCenterLocator");
    centre->GetTransform().SetPosition(kBossAt + Vector3(10, 4, 0));
    manager->TeamCenterLocator = centre;
    engine->Frame(kDt);
  }
  // A hero of the player's team with that character, standing at height 1.5.
  RingHero& AddHero(int character, bool dead = false) {
    RingHero& hero = MakeRing(character, "Player");
    hero.SetDead(dead);
    manager->PlayerTeam.push_back(&hero);
    return hero;
  }
  RingHero& MakeRing(int character, const char* tag) {
    SceneObject& object = SceneObject::Create("hero" + std::to_string(nextId));
    object.SetTag(tag);
    object.GetTransform().SetPosition(Vector3(0, 1.5f, 10));
    auto* hero = object.AddComponent<RingHero>();
    hero->calls = &calls;
    auto data = InstanceDataObject::Create<Hero>(nextId);
    data->CharacterItem = HeroCharacterItem(character);
    hero->SetHero(data);
    hero->Side = BattleSide::Player;
    hero->ActorId = nextId++;
    hero->PositionLocator = &SceneObject::Create("locator" + std::to_string(hero->ActorId)).GetTransform();
    return *hero;
  }
  // The signed bearing in degrees of a place seen from the boss, 0 toward
  // the centre's start (east), clockwise positive.
  static float Bearing(const Vector3& place) {
    const Vector3 d = place - kBossAt;
    return std::atan2(d.x, d.z) * 180.0f / std::numbers::pi_v<float> - 90.0f;
  }

  ClientBattleManager* client = nullptr;
  SceneObject* centre = nullptr;
};

TEST_F(ModeBTest, TheHeroesOfOneRangeFanOutFromTheLineToTheTeamCentreByTheGapAngle) {
  const struct {
    const char* name;
    std::vector<int> characters;  // in team order; a negative one is dead
    std::vector<float> bearings;  // of the living heroes, in team order
  } cases[] = {
      {"one hero stands on the line", {kRange2}, {0}},
      {"three: 0 and -g, +g", {kRange2, kRange2, -kRange2, kRange2}, {0, -kGap3, kGap3}},
      {"four: -g/2, +g/2, -2g, +2g", {kRange2, kRange2, kRange2, kRange2}, {-kGap4 / 2, kGap4 / 2, -2 * kGap4, 2 * kGap4}},
      {"ranges counted apart", {kRange2, kRange4, kRange2, kRange2}, {0, 0, -kGap3, kGap3}},
      {"six: no gap, one line", std::vector<int>(6, kRange2), std::vector<float>(6, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager->PlayerTeam.clear();
    std::vector<RingHero*> living;
    RingHero* dead = nullptr;
    for (int character : c.characters) {
      RingHero& hero = AddHero(std::abs(character), character < 0);
      if (character < 0) dead = &hero;
      else living.push_back(&hero);
    }
    client->ConfigAttackRangeRecords();
    client->ConfigPlayerPosInModeB();
    ASSERT_EQ(living.size(), c.bearings.size());
    for (std::size_t i = 0; i < living.size(); ++i) {
      const Vector3 place = living[i]->PositionLocator->Position();
      EXPECT_NEAR(Bearing(place), c.bearings[i], 1e-3) << "hero " << i;
      EXPECT_NEAR(std::hypot(place.x - kBossAt.x, place.z - kBossAt.z), kBossRadius + living[i]->GetHero()->AttackRange(), 1e-4) << "hero " << i;
      EXPECT_FLOAT_EQ(place.y, 1.5f);
    }
    if (dead) {
      EXPECT_EQ(dead->PositionLocator->Position(), Vector3());
    }
  }
}

TEST_F(ModeBTest, TheTogetherRowsPutEachThirdHeroOnTheCentreLineAStepBehindTheOtherTwo) {
  // The centre turned a quarter to the right, so its right is world -z and its back world -x.
  centre->GetTransform().SetPositionAndRotation(Vector3(3, 0, 4), Quaternion::Euler(0, 90, 0));
  for (int i = 0; i < 6; ++i) AddHero(kRange2, i == 3);
  client->SetPlayerTeamStrategyMoving(1);
  const Vector3 expected[] = {{4, 1.5f, 3.1f}, {4, 1.5f, 4.9f}, {3, 1.5f, 4}, {2, 1.5f, 3.1f}, {2, 1.5f, 4.9f}, {1, 1.5f, 4}};
  for (std::size_t i = 0; i < 6; ++i) {
    const Vector3 place = manager->PlayerTeam[i]->PositionLocator->Position();
    EXPECT_NEAR((place - expected[i]).Magnitude(), 0, 1e-4) << "hero " << i;
  }
  // Only the living start the regrouping; an unknown strategy changes nothing.
  EXPECT_EQ(calls, (Calls{"strategy 2 1", "strategy 3 1", "strategy 4 1", "strategy 6 1", "strategy 7 1"}));
  calls.clear();
  client->SetPlayerTeamStrategyMoving(3);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ModeBTest, CirclingStartsAndStopsOnlyOnceEveryLivingHeroStandsOnItsPlace) {
  RingHero& first = AddHero(kRange2);
  RingHero& second = AddHero(kRange2);
  AddHero(kRange2, true);  // dead and off its place: it does not hold the team
  client->SummonTeam = {&MakeRing(kRange2, "Player"), &MakeRing(kRange2, "Enemy")};
  first.IsInBattlePostion = true;
  client->MoveTeamInBattleModeB(3);
  EXPECT_FALSE(client->IsMovingTeam);
  EXPECT_TRUE(calls.empty());

  second.IsInBattlePostion = true;
  client->MoveTeamInBattleModeB(3);
  EXPECT_TRUE(client->IsMovingTeam);
  EXPECT_EQ(manager->AroundAngle, 3);
  // The heroes and the player's summon (5), not the enemy's.
  EXPECT_EQ(calls, (Calls{"around 2 3", "around 3 3", "around 5 3"}));
  // While circling, each physics step turns the team centre around the boss.
  manager->AroundRadius = 10;
  Run(0.1);
  const Vector3 turned = centre->GetTransform().Position();
  EXPECT_GT(std::abs(Bearing(turned)), 3.0f);

  calls.clear();
  second.IsInBattlePostion = false;
  client->StopMoveTeamInModeB();
  EXPECT_TRUE(client->IsMovingTeam);
  second.IsInBattlePostion = true;
  client->StopMoveTeamInModeB();
  EXPECT_FALSE(client->IsMovingTeam);
  EXPECT_EQ(calls, (Calls{"stop 2", "stop 3", "stop 5"}));
  Run(0.1);
  EXPECT_EQ(centre->GetTransform().Position(), turned);
}

}  // namespace
}  // namespace flow_test
