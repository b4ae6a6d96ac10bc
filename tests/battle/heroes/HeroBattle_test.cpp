// Battle preparation, HP and the battle getters.
#include "HeroFixture.h"

#include "platform/engine/Log.h"

#include <cmath>

namespace {

using namespace heroes_test;
using A = HeroAttributes;

// These tests drive a Hero through battle preparation and check what its getters return
// afterwards. InitHeroInfo picks the side's team array, the map-level ratios and, when it is not a
// reset, the start values; SetBattleAttributes then adds in-battle changes, and the getters
// combine these layers on each read. Start values written through SetStart have to come after
// InitHeroInfo, because a full preparation replaces them. HP has to be refilled with ResetHeroHp
// when the maximum is set by hand after preparation. Team arrays and map-level ratios live in the
// shared manager, so a value set there reaches heroes already prepared.
void SetStart(Hero& hero, A k, float value) { (*hero.BattleStartAttributes)[static_cast<int>(k)] = value; }

TEST_F(HeroTest, AFreshHeroIsLevelOneWithZeroedArraysAndNoSkillList) {
  auto hero = Bare();
  EXPECT_EQ(hero->Level(), 1);
  for (const AttributeArray* array : {&hero->QualityAttributes, &hero->EquipmentsAttributes, &hero->Attributes,
                                      &hero->BattleStartAttributes, &hero->BattleAttributes, &hero->FutureAttributes}) {
    // A wrong size stops the test here, before the loop over the values.
    ASSERT_EQ((*array)->size(), 42u);
    for (float value : **array) EXPECT_EQ(value, 0.0f);
  }
  // An absent list is a different state from an empty one, so the optional itself is checked.
  EXPECT_FALSE(hero->UsingSkills.has_value());
}

TEST_F(HeroTest, HpKeepsItsRatioIsClampedAndReadsHalfToEven) {
  struct Case {
    const char* name;
    float maxHP;
    float written;
    float newMaxHP;  // the maximum at the read
    float read;
  };
  const Case cases[] = {
      {"the ratio survives a higher maximum", 1000, 500, 1200, 600},
      {"above the maximum", 1000, 1500, 1000, 1000},
      {"below zero", 1000, -5, 1000, 0},
      {"2.5 reads as 2", 1000, 2.5f, 1000, 2},
      {"3.5 reads as 4", 1000, 3.5f, 1000, 4},
      {"from a maximum of 0 only the new maximum is stored", 0, 500, 1000, 0},
      {"from a negative maximum", -50, 500, 1000, 0},
      {"to a maximum of 0", 1000, 500, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hero = Bare();
    SetStart(*hero, A::MaxHp, c.maxHP);
    hero->SetHP(c.written);
    // The battle array starts at zero, so the difference moves the maximum from c.maxHP to
    // c.newMaxHP. In the first row 500 of 1000 is a ratio of 0.5, and at 1200 it reads as 600.
    hero->SetBattleAttributes(static_cast<int>(A::MaxHp), c.newMaxHP - c.maxHP);
    const float hp = hero->HP();
    // A maximum of 0 on either side of the rescale invites a division by zero, and this check
    // names that cause when it fails.
    EXPECT_FALSE(std::isnan(hp));
    EXPECT_EQ(hp, c.read);
  }
  // After a rescale from 0 the ratio is kept again.
  auto hero = Bare();
  hero->SetHP(10);
  SetStart(*hero, A::MaxHp, 1000);
  // This read matters beyond its result: it stores 1000 as the known maximum, so the next write
  // has a valid base. 500 of 1000 then doubles to 1000 when the maximum becomes 2000.
  EXPECT_EQ(hero->HP(), 0);
  hero->SetHP(500);
  SetStart(*hero, A::MaxHp, 2000);
  EXPECT_EQ(hero->HP(), 1000);
}

TEST_F(HeroTest, BattleGettersCombineStartBattleAndTeamValues) {
  auto hero = Bare();
  hero->InitHeroInfo(BattleSide::Player, false);  // a unit that is not the player's: start values recomputed here
  SetStart(*hero, A::AttackDamage, 100);
  SetStart(*hero, A::ArmorClass, 50);
  SetStart(*hero, A::CriticalChancePercent, 0.1f);
  SetStart(*hero, A::AttackRange, 99);
  SetStart(*hero, A::Hatred, 3);
  hero->SetBattleAttributes(static_cast<int>(A::AttackDamagePercent), 0.5f);
  (*Manager().PlayerTeamAttributes)[static_cast<int>(A::AttackDamage)] = 10;
  // The percentage scales the start value only and the team value is added afterwards: 100 * 1.5 +
  // 10 = 160. Scaling the team value too would give 165.
  EXPECT_FLOAT_EQ(hero->AttackDamage(), 100 * 1.5f + 10);
  EXPECT_FLOAT_EQ(hero->ArmorClass(), 50);
  EXPECT_FLOAT_EQ(hero->Hatred(), 3);
  EXPECT_EQ(hero->AttackRange(), 0.0f) << "the start value of the range has no effect";
  hero->SetBattleAttributes(static_cast<int>(A::AttackRange), 1.5f);
  EXPECT_FLOAT_EQ(hero->AttackRange(), 1.5f);

  // The level terms use the battle array only.
  EXPECT_FLOAT_EQ(hero->CriticalChance(), 0.1f);
  EXPECT_FLOAT_EQ(hero->CriticalEffect(), 0.0f);
  hero->SetBattleAttributes(static_cast<int>(A::CriticalChanceLevel), 100);
  // The rating adds rating / (rating + 100), with 100 coming from the fixture's settings: 0.1 +
  // 100 / 200 = 0.6. The effect is linear, 100 * 0.01 = 1.
  EXPECT_FLOAT_EQ(hero->CriticalChance(), 0.6f);
  EXPECT_FLOAT_EQ(hero->CriticalEffect(), 1.0f);
  hero->SetBattleAttributes(static_cast<int>(A::CriticalChanceLevel), -200);
  EXPECT_FLOAT_EQ(hero->CriticalChance(), 0.1f) << "a rating whose denominator is 0 or less gives no chance";

  // A new preparation zeroes the battle array.
  hero->InitHeroInfo(BattleSide::Player, false);
  // The start chance of 0.1 is gone as well, since a full preparation also recomputes the start
  // values.
  EXPECT_EQ(hero->CriticalChance(), 0.0f);
  zarn::engine::LogCapture log;
  // The arrays hold 42 entries, so 42 is the first index past the end.
  hero->SetBattleAttributes(42, 1);
  EXPECT_EQ(log.Lines().size(), 1u) << "an index outside the array is refused with a log line";
}

TEST_F(HeroTest, HeroesOfOneSideShareTheTeamArray) {
  auto first = Bare(1);
  auto second = Bare(2);
  first->InitHeroInfo(BattleSide::Enemy, false);
  second->InitHeroInfo(BattleSide::Enemy, false);
  // These compare pointers, not contents: both heroes must refer to the manager's own array, or
  // later team changes would miss one of them.
  EXPECT_EQ(first->TeamAttributes(), second->TeamAttributes());
  EXPECT_EQ(first->TeamAttributes(), Manager().EnemyTeamAttributes);
  (*Manager().EnemyTeamAttributes)[static_cast<int>(A::MoveSpeed)] = 2;
  EXPECT_EQ(first->MoveSpeed(), 2);
  EXPECT_EQ(second->MoveSpeed(), 2);
  Manager().ClearBattleTeamData();
  EXPECT_EQ(first->MoveSpeed(), 0) << "clearing zeroes the shared array in place";
  EXPECT_EQ(first->TeamAttributes(), Manager().EnemyTeamAttributes);
}

TEST_F(HeroTest, MapLevelRatiosByKindOfUnit) {
  Manager().MapLevelDebuffAttackPercent = -0.5f;
  Manager().MapLevelDebuffHpPercent = -0.25f;
  Manager().MapLevelEnemyDebuffAttackPercent = 1;
  Manager().MapLevelEnemyDebuffAbilityPercent = 2;
  Manager().MapLevelEnemyDebuffHpPercent = 3;
  auto story = Bare();
  SetStart(*story, A::MaxHp, 100);
  story->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ(story->LevelMapAttackerRatio(), 0);
  EXPECT_EQ(story->LevelMapAbilityRatio(), 0);
  EXPECT_EQ(story->LevelMapHPRatio(), 0) << "a Player-side unit that is not the player's keeps its ratios";
  auto enemy = Bare();
  enemy->InitHeroInfo(BattleSide::Enemy, false);
  SetStart(*enemy, A::MaxHp, 100);
  SetStart(*enemy, A::AbilityPower, 10);
  // The maximum was still 0 when InitHeroInfo ran, so HP has to be filled again now that the start
  // value is set.
  enemy->ResetHeroHp();
  EXPECT_EQ(enemy->LevelMapAbilityRatio(), 2);
  // Ratios are added to 1 before multiplying: 100 * (1 + 3) = 400 for HP, and 10 * (1 + 2) = 30
  // for ability power below.
  EXPECT_EQ(enemy->MaxHP(), 400);
  EXPECT_EQ(enemy->HP(), 400);
  EXPECT_FLOAT_EQ(enemy->AbilityPower(), 30);
}

TEST_F(HeroTest, TheArenaHpFactorDoesNotCompound) {
  records_test::LoadTables({{"global_setting", Json::array({Json{{"id", "hpCorrectionBattleType3"}, {"value", 1.5}}})},
                            {"hero_attribute", AttributeRows()}});
  facts->module = BattleModules::PVE_Arena;
  auto opponent = Bare();
  (*opponent->Attributes)[static_cast<int>(A::MaxHp)] = 1000;
  // Two full preparations and then a reset. Each must give 1000 * 1.5 = 1500; applying the factor
  // to its own result would give 2250 in the second round.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    opponent->InitHeroInfo(BattleSide::Enemy, round == 2);
    EXPECT_EQ(opponent->MaxHP(), 1500);
    EXPECT_EQ(opponent->HP(), 1500);
    EXPECT_EQ((*opponent->Attributes)[static_cast<int>(A::MaxHp)], 1000) << "the opponent's server values stay as they were";
  }
  // In the crusade the start values are the opponent's very panel array.
  facts->module = BattleModules::PVE_DUEL;
  opponent->InitHeroInfo(BattleSide::Enemy, false);
  // Both names refer to one array here, so writing a start value would also change the panel
  // value. The arena factor is not applied either, and the maximum stays 1000.
  EXPECT_EQ(opponent->BattleStartAttributes, opponent->Attributes);
  EXPECT_EQ(opponent->MaxHP(), 1000);
}

TEST_F(HeroTest, CrusadeHpComesFromThePlayerData) {
  facts->module = BattleModules::PVE_Crusade_Monster;
  auto enemy = Bare();
  enemy->CrusadeIndex = 2;
  enemy->InitHeroInfo(BattleSide::Enemy, false);
  SetStart(*enemy, A::MaxHp, 1000);
  enemy->ResetHeroHp();
  EXPECT_EQ(enemy->HP(), 1000) << "no stored share: full HP";
  // The 2 before HP matches CrusadeIndex. The stored text is a percentage of the maximum, so "40"
  // of 1000 gives 400.
  SetUserData("crusadeData&&sceneInfo&&0&&data&&enemyInfo&&2&&HP", Json("40"));
  enemy->ResetHeroHp();
  EXPECT_EQ(enemy->HP(), 400);
}

TEST_F(HeroTest, ThePlayersHeroTakesThePlayersRatiosAndItsCrusadeHpByCharacter) {
  records_test::LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"hp", 1000}}})},
                            {"hero_character", Json::array({Json{{"id", 10}}})},
                            {"hero_upgrade", Json::array({Json{{"id", 1}}})},
                            {"hero_attribute", AttributeRows()}});
  Manager().MapLevelDebuffAttackPercent = -0.5f;
  Manager().MapLevelDebuffHpPercent = -0.25f;
  // This enemy ratio is set only to prove that the player's hero does not pick it up.
  Manager().MapLevelEnemyDebuffAbilityPercent = 2;
  facts->module = BattleModules::PVE_Crusade_Hero;
  SetUserData("crusadeData&&herosInfo&&10&&HP", Json("40"));
  auto hero = Bare();
  // The records must be loaded and the hero data set before InitHeroInfo, which derives the start
  // values from them. Hero 1 has character 10, the key used in the crusade path above.
  ASSERT_TRUE(hero->SetHeroData(zarn::io::JsonNode::FromJson(Json{{"heroId", 1}, {"battlePoint", 5}, {"attrs", Json::array()},
                                                                 {"level", 1}, {"qualityId", 1}, {"soulId", 0}, {"plate", Json::object()}}),
                                true));
  hero->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ(hero->LevelMapAttackerRatio(), -0.5f);
  EXPECT_EQ(hero->LevelMapAbilityRatio(), -0.5f) << "the player's heroes scale ability by the attack ratio";
  EXPECT_EQ(hero->LevelMapHPRatio(), -0.25f);
  // 1000 * (1 - 0.25) = 750, and the stored 40 % is taken from this reduced maximum: 300.
  EXPECT_EQ(hero->MaxHP(), 750);
  EXPECT_EQ(hero->HP(), 300) << "40 % of the maximum, stored by the hero's character";
}

TEST_F(HeroTest, PerBattleStartValuesOfThePlayersHero) {
  records_test::LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"hp", 100}}})},
              {"hero_character", Json::array({Json{{"id", 10}}})},
              {"hero_upgrade", Json::array({Json{{"id", 1}}})},
              {"hero_attribute", AttributeRows()}});
  auto hero = Bare();
  ASSERT_TRUE(hero->SetHeroData(zarn::io::JsonNode::FromJson(Json{{"heroId", 1}, {"battlePoint", 5}, {"attrs", Json::array()},
                                                                 {"level", 1}, {"qualityId", 1}, {"soulId", 0}, {"plate", Json::object()}}),
                                true));
  hero->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ(hero->MaxHP(), 100) << "recomputed from the hero's own data";
  // The key is the character id, 10, not the hero id, 1. Positions in the list are attribute
  // indexes and the values are numeric texts: position 1 supplies the attack damage and position 5
  // the maximum HP.
  facts->heroAttributes = zarn::io::JsonNode::FromJson(Json{{"10", Json::array({"0", "1", "2", "3", "4", "777"})}});
  hero->InitHeroInfo(BattleSide::Player, true);
  EXPECT_EQ(hero->MaxHP(), 100) << "a reset keeps the start values";
  // Only a preparation that is not a reset takes up the battle's own values, which replace the 100
  // computed from the records.
  hero->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ(hero->MaxHP(), 777);
  EXPECT_FLOAT_EQ(hero->AttackDamage(), 1);
}

}  // namespace
