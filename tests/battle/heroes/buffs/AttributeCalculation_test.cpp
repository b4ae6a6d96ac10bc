// Hit rolls (and how many numbers each draws), effect values of rows, and
// the damage statistics.
#include "BuffFixture.h"

#include "battle/heroes/buffs/AttributeCalculation.h"

namespace {

using namespace buffs_test;
using A = HeroAttributes;
using zarn::engine::Random;
using zarn::engine::RandomStream;

// Writes straight into the start attributes, with the enum value as index, so the formulas see
// exactly this number and no growth or equipment has a part in it.
void SetStart(Hero& hero, A k, float value) { (*hero.BattleStartAttributes)[static_cast<int>(k)] = value; }

// IsMiss takes its second argument from its first and treats the rest as the chance to hit: 1.2 -
// 0.1 = 1.1 is clamped to 1 and gives no miss in 200 rolls, while 0.3 - 0.3 = 0 gives 200 misses.
// IsCritical subtracts in the same way, so 0.25 against 0.5 ends below 0 and gives no critical.
TEST_F(BuffTest, RollsClampTheirChanceAndDrawOneNumberEach) {
  Random::Seed(3);
  const struct {
    const char* name;
    std::function<bool()> roll;
    int draws;
    int hits;  // of 200 rolls: -1 some but not all
  } cases[] = {
      {"miss with p clamped to 1", [] { return AttributeCalculation::IsMiss(1.2f, 0.1f, 101); }, 1, 0},
      {"miss with p = 0", [] { return AttributeCalculation::IsMiss(0.3f, 0.3f, 101); }, 1, 200},
      {"miss at even odds", [] { return AttributeCalculation::IsMiss(0.5f, 0, 103); }, 1, -1},
      {"healing never misses", [] { return AttributeCalculation::IsMiss(0, 1, 107); }, 0, 0},
      {"area healing never misses", [] { return AttributeCalculation::IsMiss(0, 1, 108); }, 0, 0},
      {"critical below resistance", [] { return AttributeCalculation::IsCritical(0.25f, 0.5f); }, 1, 0},
      {"critical over 1", [] { return AttributeCalculation::IsCritical(2, 0); }, 1, 200},
      {"block at chance 0", [] { return AttributeCalculation::IsBlocked(0); }, 1, 0},
      {"block at chance 1.5", [] { return AttributeCalculation::IsBlocked(1.5f); }, 1, 200},
  };
  for (const auto& c : cases) {
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
      // This is a copy of the stream, so DrawsSince can count what the one roll used. Even a
      // certain result has to use its number; otherwise the later numbers of the simulation would
      // depend on the chances rolled before them.
      const RandomStream before = Random::Simulation();
      hits += c.roll() ? 1 : 0;
      ASSERT_EQ(DrawsSince(before), c.draws) << c.name;
    }
    if (c.hits < 0) {
      EXPECT_GT(hits, 0) << c.name;
      EXPECT_LT(hits, 200) << c.name;
    } else {
      EXPECT_EQ(hits, c.hits) << c.name;
    }
  }
}

// Growth counts from level 1, so level 3 adds it twice. The physical case is 1000 x (1.2 + 2 x
// 0.1) + 50 + 2 x 10 = 1470, and the team attribute is 2 layers x (10 + 2 x 2) = 28.
TEST_F(BuffTest, EffectValuesFollowTheRowsFormula) {
  auto giver = Bare(1);
  auto carrier = Bare(2);
  giver->InitHeroInfo(BattleSide::Player, false);
  carrier->InitHeroInfo(BattleSide::Enemy, false);
  // The four HP figures all differ, so a share taken of the wrong one shows: a tenth is 150 or 300
  // for the carrier's current or max HP, and 200 or 400 for the giver's.
  SetStart(*giver, A::AttackDamage, 1000);
  SetStart(*giver, A::AbilityPower, 200);
  SetStart(*giver, A::MaxHp, 4000);
  SetStart(*carrier, A::MaxHp, 3000);
  carrier->SetHP(1500);
  giver->SetHP(2000);
  const struct {
    const char* name;
    // Rows may end early and the elements left out count as 0: {600, 5, 100} has no growth, so 3
    // layers at level 2 give 300, where a growth of 10 gives 330.
    EffectRow row;
    int level;
    int layers;
    float value;
  } cases[] = {
      {"physical", {101, 1.2, 50, 0.1, 10}, 3, 1, 1470},
      {"spell with element 6 at 0", {103, 0.8, 20, 0.05, 5, 0, 0}, 1, 1, 200 * 0.8f + 20},
      {"share of the carrier's HP", {101, 0, 0, 1, 0.01, 0, 0.1}, 1, 1, 150},
      {"share of the giver's max HP", {104, 0, 0, 2, 0, 0, 0.1}, 1, 1, 400},
      {"share of the giver's HP", {105, 0, 0, 3, 0, 0, 0.1}, 1, 1, 200},
      {"share of the carrier's max HP", {107, 0, 0, -4, 0.01, 0, 0.1}, 2, 1, 3000 * 0.11f},
      {"shield of the carrier's max HP", {501, 0, 0, 0, 0.1, 0.2}, 2, 1, 3000 * 0.3f},
      {"shield by ability power", {546, 1, 10, 0.5, 2}, 3, 1, 200 * 2 + 14},
      {"attribute with growth", {600, 5, 100, 10}, 2, 3, 330},
      {"attribute without growth", {600, 5, 100}, 2, 3, 300},
      {"team attribute", {532, 5, 10, 2}, 3, 2, 28},
      {"other codes", {301, 5, 5}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(AttributeCalculation::GetBuffEffectValueByType(c.level, c.row, giver.get(), carrier.get(), c.layers),
                    c.value)
        << c.name;
  }
  // The element at index 6 decides, and a row too short to have it counts as having no HP share.
  EXPECT_TRUE(AttributeCalculation::IsDamageEffectedByMaxHp({101, 0, 0, 0, 0, 0, 0.1}));
  EXPECT_FALSE(AttributeCalculation::IsDamageEffectedByMaxHp({101, 0, 0, 0, 0, 0}));
}

// Each entry holds the amounts dealt, healed and taken, in this order. The expected values add up
// from step to step, so a new booking in the middle changes the checks after it.
TEST_F(BuffTest, StatisticsBookDealtHealedAndTakenAmounts) {
  FakeActor& player = Actor(1);
  player.tag = "Player";
  FakeActor& enemy = Actor(2, 2);
  FakeActor& summon = Actor(3);
  summon.type = 2;
  summon.owner = 1;
  FakeActor& npc = Actor(4);
  npc.tag = "Npc";
  auto& stats = services->statistics;
  // Booking needs an existing entry, so the player and the enemy get theirs here, while the summon
  // has none at first.
  stats[1] = stats[2] = {0, 0, 0};

  // The amount loses its fraction: 99.9 is booked as 99, on the giver as dealt and on the enemy as
  // taken.
  AttributeCalculation::StatisticsDamage(*services, player, enemy, 99.9f);
  EXPECT_EQ(stats[1], (std::array<int, 3>{99, 0, 0}));
  EXPECT_EQ(stats[2], (std::array<int, 3>{0, 0, 99}));
  // A negative amount is healing and is booked as 120 in the second place; the 0 after it changes
  // nothing.
  AttributeCalculation::StatisticsDamage(*services, player, player, -120);
  AttributeCalculation::StatisticsDamage(*services, player, player, 0);
  EXPECT_EQ(stats[1], (std::array<int, 3>{99, 120, 0}));

  // A summon without an entry of its own books nothing as giver.
  AttributeCalculation::StatisticsDamage(*services, summon, enemy, 10);
  EXPECT_EQ(stats[1], (std::array<int, 3>{99, 120, 0}));
  EXPECT_EQ(stats[2], (std::array<int, 3>{0, 0, 109}));
  // With one, its owner is booked, and only in the modules that book non-players.
  stats[3] = {0, 0, 0};
  AttributeCalculation::StatisticsDamage(*services, summon, enemy, 10);
  EXPECT_EQ(stats[1][0], 99);
  services->module = BattleModules::PVE_Arena;
  AttributeCalculation::StatisticsDamage(*services, summon, enemy, 10);
  EXPECT_EQ(stats[1][0], 109);
  EXPECT_EQ(stats[3], (std::array<int, 3>{0, 0, 0}));

  // Npcs and the teaching battle book nothing.
  AttributeCalculation::StatisticsDamage(*services, npc, enemy, 10);
  services->module = BattleModules::PVE_Teach;
  AttributeCalculation::StatisticsDamage(*services, player, enemy, 10);
  // 129 is the first 99 plus the summon's three hits of 10, so the last two calls added nothing.
  EXPECT_EQ(stats[2][2], 129);
}

}  // namespace
