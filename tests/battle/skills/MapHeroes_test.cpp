// The hero kinds of map units, summons, story units and the team soul: their
// records, attribute bonus, skill lists and start values.
#include "../heroes/HeroFixture.h"

#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/MapHeroBattle.h"
#include "battle/heroes/PlotHero.h"
#include "battle/heroes/TeamSoulHero.h"
#include "battle/skills/HeroSkills.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

namespace {

using namespace heroes_test;
using records_test::Ints;
using records_test::IntRows;

// A battle held in plain fields. Tests fill the actors and the team or turn a flag, and the units
// read the values through the interface.
struct FakeMapBattle : MapHeroBattle {
  std::shared_ptr<Hero> GetHeroByActorId(int actorId) const override {
    for (const auto& [id, hero] : actors)
      if (id == actorId) return hero;
    // Null stands for an owner that is not in the battle, the case the summon tests ask for with
    // id 99.
    return nullptr;
  }
  std::vector<std::shared_ptr<Hero>> PlayerTeamHeroes() const override { return team; }
  bool IsClientBattle() const override { return clientBattle; }
  bool CanUseArtifactSkill() const override { return artifacts; }
  // A number of its own, unlike the levels in the records, so that a test can tell where a unit's
  // level came from.
  int PlayerLevel() const override { return 33; }

  std::vector<std::pair<int, std::shared_ptr<Hero>>> actors;
  std::vector<std::shared_ptr<Hero>> team;
  bool clientBattle = true;
  bool artifacts = true;
};

// The fixture keeps the battle it hands to MapHeroBattle, so a test can still change it after
// SetUp and the units see the change.
class MapHeroesTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    InstallHeroSkillSets();
    MapHeroBattle::Set(battle);
    // Monster 50 points to hero 1, which belongs to character 10. Its bonus has the key "x", which
    // is no attribute number, so loading has to cope with that in each test that makes an enemy.
    records_test::LoadTables(
        {{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"starLevel", 2}, {"hp", 100}, {"attackDamage", 10}}})},
         {"hero_character", Json::array({Json{{"id", 10}, {"damageType", 1}}, Json{{"id", 11}, {"damageType", 2}}})},
         {"map_monster", Json::array({Json{{"id", 50}, {"avatarId", 1}, {"level", 6}, {"skills", IntRows({{500, 3}, {501, 2}})},
                                           {"attributeBonus", Json{{"1", 5}, {"19", 0.5}, {"x", 1}}}, {"initialHPPercent", 0.4}}})},
         {"skill_base", Json::array({Json{{"id", 500}}, Json{{"id", 501}}, Json{{"id", 502}}, Json{{"id", 600}}})},
         {"skill_effect", Json::array()},
         {"buff_base", Json::array()},
         {"artifact_item", Json::array({Json{{"id", 7}, {"skill", Ints({600, 502})}}})},
         {"map_base", Json::array({Json{{"id", 8}, {"battleSkills", IntRows({{1, 501, 4}, {3, 502, 1}})}}})},
         {"hero_attribute", AttributeRows()}});
    Cache().InitConfigData();
  }
  void TearDown() override {
    // The battle and the maker are global and would otherwise stay set for later tests.
    MapHeroBattle::Set(nullptr);
    HeroSkillSet::SetMaker(nullptr);
    HeroTest::TearDown();
  }

  std::shared_ptr<FakeMapBattle> battle = std::make_shared<FakeMapBattle>();
};

TEST_F(MapHeroesTest, EnemyLoadsItsRecordAndRebuildsItsBonusEachPreparation) {
  auto enemy = InstanceDataObject::Create<EnemyHero>(50);
  EXPECT_EQ(enemy->ItemID(), 1);
  EXPECT_EQ(enemy->Level(), 6);
  EXPECT_EQ(enemy->Quality, 1);
  EXPECT_EQ(enemy->CharacterItem->ItemID, 10);
  EXPECT_FLOAT_EQ(enemy->InitialHPPercent(), 0.4f);
  // A second preparation must give 5 again and not 10, so the bonus is rebuilt and not added to
  // the old one.
  for (int i = 0; i < 2; ++i) {
    enemy->InitHeroInfo(BattleSide::Enemy, false);
    EXPECT_FLOAT_EQ((*enemy->EquipmentsAttributes)[1], 5) << "preparation " << i + 1;
    EXPECT_FLOAT_EQ((*enemy->EquipmentsAttributes)[19], 0.5f);
  }
  enemy->InitHeroInfo(BattleSide::Enemy, true);
  EXPECT_FLOAT_EQ((*enemy->EquipmentsAttributes)[1], 5);
}

TEST_F(MapHeroesTest, TheChallengeBonusGoesOnlyToPlayerSideNpcsOfTheTwoChallenges) {
  // This is the shared manager's own array, so a change reaches each unit prepared from here on.
  // Entry 0 goes to the attack and entry 2 to the maximum HP.
  auto& bonus = BattleAttributeManager::GetInstance().NPCAttributesBonus;
  bonus[0] = 10;
  bonus[1] = 20;
  bonus[2] = 300;
  const auto prepared = [&](BattleModules module, BattleSide side, bool superHero) {
    // The module is set before the unit is created, since creation already reads it for the level.
    facts->module = module;
    auto unit = InstanceDataObject::Create<EnemyHero>(50);
    unit->IsProfessionSuperHero = superHero;
    unit->InitHeroInfo(side, false);
    return unit;
  };
  // A unit outside the challenges gives the values to compare with, so the cases need no fixed
  // attack or HP numbers.
  const auto plain = prepared(BattleModules::None, BattleSide::Player, false);
  const float attack = (*plain->BattleStartAttributes)[1];
  const float maxHp = plain->MaxHP();
  struct Case {
    const char* name;
    BattleModules module;
    BattleSide side;
    bool superHero;
    bool bonused;
  };
  // The first two cases meet all the conditions. Each of the others breaks one of them: the side,
  // the experience card flag or the module.
  for (const Case& c : {Case{"ultimate challenge", BattleModules::PVE_UltimateChallenge, BattleSide::Player, false, true},
                        Case{"profession challenge", BattleModules::PVE_ProfessionChallenge, BattleSide::Player, false, true},
                        Case{"enemy side", BattleModules::PVE_ProfessionChallenge, BattleSide::Enemy, false, false},
                        Case{"experience card", BattleModules::PVE_UltimateChallenge, BattleSide::Player, true, false},
                        Case{"another module", BattleModules::PVE_Crusade_Monster, BattleSide::Player, false, false}}) {
    const auto unit = prepared(c.module, c.side, c.superHero);
    EXPECT_FLOAT_EQ((*unit->BattleStartAttributes)[1], attack + (c.bonused ? 10 : 0)) << c.name;
    EXPECT_FLOAT_EQ(unit->MaxHP(), maxHp + (c.bonused ? 300 : 0)) << c.name;
    if (c.bonused) {
      // 0.4 is the initial HP percent of the record. Start HP worked out before the bonus would be
      // short by 0.4 * 300 = 120.
      EXPECT_FLOAT_EQ(unit->HP(), unit->MaxHP() * 0.4f) << c.name << ": the HP follows the raised maximum";
    }
  }
  // Cleared by hand because the manager outlives the test.
  bonus = {};
}

TEST_F(MapHeroesTest, EnemyLevelByModule) {
  SetUserData("crusadeData&&monsterLevel", 41);
  SetUserData("RaceChallengeData", Json{{"level", 52}, {"skill", Ints({502})}});
  struct Case {
    BattleModules module;
    int level;
  };
  // Each module has a source of its own: 6 is in the record, 41 and 52 in the user data, and 33 is
  // the battle's player level.
  for (const Case c : {Case{BattleModules::None, 6}, Case{BattleModules::PVE_Crusade_Monster, 41},
                       Case{BattleModules::PVE_ProfessionChallenge, 33}, Case{BattleModules::PVE_UltimateChallenge, 52}}) {
    facts->module = c.module;
    EXPECT_EQ(InstanceDataObject::Create<EnemyHero>(50)->Level(), c.level) << static_cast<int>(c.module);
  }
  // The ultimate challenge's extra skills come after the record's.
  auto enemy = InstanceDataObject::Create<EnemyHero>(50);
  // The module is still the ultimate challenge from the last turn of the loop, and that is what
  // brings in 502.
  enemy->InitHeroInfo(BattleSide::Enemy, false);
  EXPECT_EQ(enemy->UsingSkills, (std::vector<int>{500, 501, 502}));
}

TEST_F(MapHeroesTest, EnemySkillsFromItsRecordAndTheMapLevel) {
  facts->mapLevelId = 8;
  auto enemy = InstanceDataObject::Create<EnemyHero>(50);
  enemy->InitHeroInfo(BattleSide::Enemy, false);
  // Of the map level's rows an enemy takes {3, 502, 1}. Row {1, 501, 4} is not for it, so 501
  // keeps level 2 from the monster record.
  EXPECT_EQ(enemy->UsingSkills, (std::vector<int>{500, 501, 502}));
  HeroSkills* set = HeroSkills::Of(*enemy);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetSkillByItemId(500)->Level(), 3);
  EXPECT_EQ(set->GetSkillByItemId(501)->Level(), 2);
  EXPECT_EQ(set->ExtraSkills.Keys(), std::vector<int>{502});
}

TEST_F(MapHeroesTest, PlayerSideOwnerGivesItsSummonItsStartValuesAndSkillLevel) {
  auto owner = Bare(9);
  owner->SetItem(1);
  owner->InitHeroInfo(BattleSide::Player, false);
  (*owner->BattleStartAttributes)[1] = 77;
  (*owner->BattleStartAttributes)[5] = 900;
  // The owner's changed values 77 and 900 are in place before the summon is prepared. They tell a
  // copy of the owner's values from values the summon worked out itself.
  battle->actors.push_back({4, owner});

  auto summon = InstanceDataObject::Create<SummonHero>(50);
  // The owner id and the skill level are set before InitHeroInfo, which uses both.
  summon->OwnerActorID = 4;
  summon->SkillLevel = 9;
  summon->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ(*summon->BattleStartAttributes, *owner->BattleStartAttributes);
  EXPECT_EQ(summon->IsMyHero(), owner->IsMyHero());
  HeroSkills* set = HeroSkills::Of(*summon);
  ASSERT_NE(set, nullptr);
  // Both skills get the summon's level 9 in place of the 3 and 2 in the record.
  EXPECT_EQ(set->GetSkillByItemId(500)->Level(), 9);
  EXPECT_EQ(set->GetSkillByItemId(501)->Level(), 9);
}

TEST_F(MapHeroesTest, SummonOfAnEnemyOrMissingOwnerUsesItsOwnValues) {
  auto enemyOwner = InstanceDataObject::Create<EnemyHero>(50);
  enemyOwner->InitHeroInfo(BattleSide::Enemy, false);
  battle->actors.push_back({4, enemyOwner});
  struct Case {
    const char* name;
    int ownerId;
    bool logged;
  };
  // Both cases end with the summon's own values, but only the missing owner is worth a warning. An
  // enemy owner is found and simply passes nothing on.
  for (const Case c : {Case{"enemy owner", 4, false}, Case{"missing owner", 99, true}}) {
    zarn::engine::LogCapture log;
    auto summon = InstanceDataObject::Create<SummonHero>(50);
    summon->OwnerActorID = c.ownerId;
    summon->SkillLevel = 9;
    summon->InitHeroInfo(BattleSide::Enemy, false);
    // SkillLevel 9 has no effect without a player side owner, and the record's 3 stays.
    EXPECT_EQ(HeroSkills::Of(*summon)->GetSkillByItemId(500)->Level(), 3) << c.name;
    EXPECT_GT((*summon->BattleStartAttributes)[1], 0) << c.name << ": its own panel values";
    EXPECT_EQ(log.Contains(zarn::engine::LogLevel::Warning, "not in the battle"), c.logged) << c.name;
  }
}

TEST_F(MapHeroesTest, OnlyAnEnemysSummonTakesTheUltimateChallengeLevel) {
  SetUserData("RaceChallengeData", Json{{"level", 52}, {"skill", Ints({502})}});
  facts->module = BattleModules::PVE_UltimateChallenge;
  auto enemyOwner = InstanceDataObject::Create<EnemyHero>(50);
  enemyOwner->InitHeroInfo(BattleSide::Enemy, false);
  auto neutralOwner = InstanceDataObject::Create<EnemyHero>(50);
  // AllSide makes an owner that exists but is neither player nor enemy, which sets this case apart
  // from a missing owner.
  neutralOwner->InitHeroInfo(BattleSide::AllSide, false);
  battle->actors.push_back({4, enemyOwner});
  battle->actors.push_back({5, neutralOwner});
  struct Case {
    const char* name;
    int ownerId;
    int level;
  };
  for (const Case c : {Case{"enemy owner", 4, 52}, Case{"owner on neither side", 5, 6}, Case{"missing owner", 99, 6}}) {
    auto summon = InstanceDataObject::Create<SummonHero>(50);
    summon->OwnerActorID = c.ownerId;
    // All three summons are prepared for the enemy side, so the difference in level comes from the
    // owner and not from the summon's own side.
    summon->InitHeroInfo(BattleSide::Enemy, false);
    EXPECT_EQ(summon->Level(), c.level) << c.name;
  }
}

TEST_F(MapHeroesTest, PlotUnitTakesRecordSkillsAndBonus) {
  auto plot = InstanceDataObject::Create<PlotHero>(50);
  EXPECT_EQ(plot->Level(), 6);
  plot->InitHeroInfo(BattleSide::Player, false);
  // The repeat is deliberate: the bonus must stay 5 and each skill must be listed once.
  plot->InitHeroInfo(BattleSide::Player, false);
  EXPECT_FLOAT_EQ((*plot->EquipmentsAttributes)[1], 5);
  EXPECT_EQ(plot->UsingSkills, (std::vector<int>{500, 501}));
}

TEST_F(MapHeroesTest, TeamSoulSkillsFromArtifactsAndMapLevel) {
  facts->mapLevelId = 8;
  SetUserData("user_artifact", Json{{"7", Json{{"evolution", 1}, {"star", 3}}}});
  // The 0 is a place without an artifact and adds no skill.
  SetUserData("extra_data&&artifactFormation", Ints({0, 7}));
  auto soul = InstanceDataObject::Create<TeamSoulHero>(1234);
  EXPECT_EQ(soul->UID, 1234);
  // Evolution 1 picks index 1 of the artifact's skills {600, 502}, and star 3 becomes the level of
  // 502. The map level's row of kind 1 adds 501 behind it. The list is ready after creation,
  // without InitHeroInfo.
  EXPECT_EQ(soul->UsingSkills, (std::vector<int>{502, 501}));
  EXPECT_EQ(HeroSkills::Of(*soul)->GetSkillByItemId(502)->Level(), 3);

  battle->artifacts = false;
  EXPECT_EQ(InstanceDataObject::Create<TeamSoulHero>(1)->UsingSkills, (std::vector<int>{501}));
  // Without artifact data the list is empty, so even the map level's 501 is left out.
  SetUserData("user_artifact", Json(nullptr));
  EXPECT_EQ(InstanceDataObject::Create<TeamSoulHero>(1)->UsingSkills, std::vector<int>{});
}

TEST_F(MapHeroesTest, TeamSoulStarSoulSkillsOfItsArtifacts) {
  // 7 is placed, 9 is not, 12 is no artifact of the player; 404 is placed but has no record.
  SetUserData("user_artifact", Json{{"7", Json{{"evolution", 0}, {"star", 3}}}, {"9", Json{{"evolution", 0}, {"star", 1}}},
                                    {"404", Json{{"evolution", 0}, {"star", 1}}}});
  SetUserData("extra_data&&artifactFormation", Ints({7, 404}));
  auto& groups = Manager().ArtifactStarSoulGroup;
  // The second number is the kind and the third the skill. Of 7, which is placed, only {2, 1, 500}
  // counts: kind 3 is unknown and {2, 2} has no skill.
  groups[7] = {{2, 1, 500}, {2, 3, 501}, {2, 2}};
  // 9 is owned but not placed, so its kind 1 row is left out while its kind 2 row still gives 502.
  groups[9] = {{2, 1, 501}, {2, 2, 502}};
  groups[12] = {{2, 2, 501}};
  zarn::engine::LogCapture log;
  auto soul = InstanceDataObject::Create<TeamSoulHero>(1);
  EXPECT_EQ(soul->UsingSkills, (std::vector<int>{600, 500, 502}))
      << "kind 1 of a placed artifact and kind 2 of any; other kinds, short rows and unknown artifacts add nothing";
  // Star soul skills start at level 1, while the artifact's own skill 600 takes the star, 3.
  EXPECT_EQ(HeroSkills::Of(*soul)->GetSkillByItemId(500)->Level(), 1);
  EXPECT_EQ(HeroSkills::Of(*soul)->GetSkillByItemId(502)->Level(), 1);
  EXPECT_EQ(HeroSkills::Of(*soul)->GetSkillByItemId(600)->Level(), 3);
  // Exactly one line also means that artifact 12, which the player does not own, is passed over
  // without a message.
  EXPECT_EQ(log.Lines().size(), 1u) << "the placed artifact without a record is logged and left out";

  battle->artifacts = false;
  EXPECT_EQ(InstanceDataObject::Create<TeamSoulHero>(1)->UsingSkills, std::vector<int>{}) << "no artifact skills in this battle";
}

TEST_F(MapHeroesTest, TeamSoulMeanOfItsTeam) {
  auto soul = InstanceDataObject::Create<TeamSoulHero>(1);
  soul->RefreshAttributes();
  EXPECT_EQ((*soul->BattleStartAttributes)[1], 0) << "an empty team gives 0, no division by zero";
  // Entry 13 is 1 even when there is no team to take a mean from.
  EXPECT_EQ((*soul->BattleStartAttributes)[13], 1);

  auto a = Bare(2);
  a->SetItem(1);
  a->InitHeroInfo(BattleSide::Player, false);
  auto b = Bare(3);
  b->SetItem(1);
  b->InitHeroInfo(BattleSide::Player, false);
  // Both members come from the same record, so the mean of the two equals the value of either.
  // Entries 1 and 2 both get the attack.
  battle->team = {a, b};
  soul->RefreshAttributes();
  EXPECT_FLOAT_EQ((*soul->BattleStartAttributes)[1], a->AttackDamage());
  EXPECT_FLOAT_EQ((*soul->BattleStartAttributes)[2], a->AttackDamage());

  battle->clientBattle = false;
  // A new soul is needed, as the first one already holds values. The team is still filled, so the
  // 0 comes from the kind of battle and not from an empty team.
  auto other = InstanceDataObject::Create<TeamSoulHero>(1);
  other->RefreshAttributes();
  EXPECT_EQ((*other->BattleStartAttributes)[1], 0) << "a server battle keeps zero start values";
}

}  // namespace
