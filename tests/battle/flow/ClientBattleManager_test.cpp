// The client battle's state and its hero configuration: where each game mode
// takes its heroes from (crusade saves included), what they register for
// preloading, and what the per-battle clearing keeps.
#include "ClientBattleFixture.h"

#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/ClientBattleManagerRunner.h"
#include "battle/flow/CoordinatorServices.h"
#include "battle/heroes/TeamSoulHero.h"
#include "platform/io/JsonNode.h"
#include "shell/ABManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace flow_test {
namespace {

using zarn::io::JsonNode;

// Keeps the list's order, so comparisons built on it check order as well as membership. Each
// pointer is dereferenced, so the list must hold no null.
std::vector<int> Ids(const std::vector<std::shared_ptr<Hero>>& heroes) {
  std::vector<int> ids;
  for (const auto& hero : heroes) ids.push_back(hero->InstanceID());
  return ids;
}

// Each test starts from one client battle on a one-level table set with a fake hero source. A test
// changes the source or the client's inputs, calls Configure for a module, then reads back the
// hero lists as plain ids.
class ClientBattleManagerTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The tests tell the origin of a hero by its id: enemy 11 of the level is expected back as
    // 10011, and story hero 5 as 20005. The first number of an otherIds row is its code: 1 for
    // hostages, 2 for the stratagem unit, 4 for a thief.
    Json base = Json::array({Json{{"id", 1},
                                  {"type", 1},
                                  {"npcIds", Ints({5})},
                                  {"otherIds", records_test::IntRows({{1}, {1, 30, 31}, {2, 40}, {4, 3, 7, 2, 900, 1}})},
                                  {"npcData", records_test::FloatRows({{61.9, 90, 2}})}}});
    Json general = Json::array({Json{{"id", 1}, {"enemyIds", records_test::IntRows({{11, 12, 13}, {14}})}}});
    records_test::LoadTables({{"map_base", base}, {"map_general", general}});
    manager->SetCurrentBattleType(BattleTypes::PVE);
    // The lookup by id 1 needs the tables loaded above, so this has to stay after LoadTables.
    manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1));
    client = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
    client->SetBattleManager(manager);
    client->SetHeroSource(source);
    // Just heroes 1 and 2 are owned. Tests name ids such as 3 or 404 to get a hero the cache does
    // not have.
    source->cache = {{1, std::make_shared<TestHero>(1, true)}, {2, std::make_shared<TestHero>(2, true)}};
    source->team = {1, 2};
    engine->Frame(kDt);
  }
  // Sets the module before the client configures, since the module decides where the heroes come
  // from. The preload tables are emptied first because their counts add up: without that, a second
  // call in one test would count its heroes on top of the first call's.
  void Configure(BattleModules module) {
    manager->SetCurrentBattleModule(module);
    manager->PreloadAvatarData.clear();
    manager->PreloadSkillData.clear();
    client->InitBattleData();
    client->ConfigBattleHeroes();
  }
  // A wave without heroes stays in the result as an empty inner list, so "one empty wave" and "no
  // waves" compare as different.
  std::vector<std::vector<int>> EnemyIds() const {
    std::vector<std::vector<int>> waves;
    for (const auto& wave : client->EnemyHeroes()) waves.push_back(Ids(wave));
    return waves;
  }
  // The grid number 3 is fixed in the key, so a save written here is found just when the test has
  // set CrusadeGridID to 3. The position counts from 0.
  void SaveCrusadeHp(int position, JsonNode hp) {
    source->playerData["crusadeData&&sceneInfo&&3&&data&&enemyInfo&&" + std::to_string(position) + "&&HP"] = hp;
  }

  std::shared_ptr<FakeHeroSource> source = std::make_shared<FakeHeroSource>();
  ClientBattleManager* client = nullptr;
};

TEST_F(ClientBattleManagerTest, EachModeTakesItsEnemiesFromItsOwnSource) {
  client->CrusadeGridID = 3;
  // Four saved opponents at positions 0 to 3, so cid 501 is the one at position 1, whose saved HP
  // is 0 below.
  source->playerData["crusadeData&&sceneInfo&&3&&data&&player&&user_hero"] =
      JsonNode::FromJson(Json::array({Json{{"cid", 500}}, Json{{"cid", 501}}, Json{{"cid", 502}}, Json{{"cid", 503}}}));
  // Position 0 gets no save on purpose: 500 and 10011 are still expected in battle, so a missing
  // HP counts as alive.
  SaveCrusadeHp(1, JsonNode::Scalar(0));               // dead
  SaveCrusadeHp(2, JsonNode::Scalar("12.5"));          // alive, saved as text
  SaveCrusadeHp(3, JsonNode::Scalar(Json(0.25)));      // alive
  source->cache[8] = std::make_shared<TestHero>(8, true);
  // Hero 8 was just added to the cache while 404 was not, so one of the two ids can become an
  // enemy.
  client->PVPSimulatorEnemyIds = {8, 404};
  client->ArenaEnemyData = JsonNode::FromJson(Json{{"heros", Json::array({Json{{"cid", 600}}, Json{{"cid", 601}}})}});

  // The inputs of the different modes are all in place at once, so a mode that read another mode's
  // source would show the wrong ids. In the crusade's monster mode, row {11, 12, 13} loses 12 at
  // position 1, and row {14} has nobody there to lose.
  const struct {
    BattleModules module;
    std::vector<std::vector<int>> enemies;
  } cases[] = {
      {BattleModules::PVE_Crusade_Hero, {{500, 502, 503}}},
      {BattleModules::PVE_Crusade_Monster, {{10011, 10013}, {10014}}},  // position 1 of each row is dead
      {BattleModules::PVE_Arena, {{600, 601}}},
      {BattleModules::PVE_DUEL, {{600, 601}}},
      {BattleModules::PVP_Simulator, {{8}}},  // 404 is not in the hero cache
      {BattleModules::PVE_Normal, {{10011, 10012, 10013}, {10014}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.module));
    Configure(c.module);
    EXPECT_EQ(EnemyIds(), c.enemies);
    for (const auto& wave : client->EnemyHeroes()) {
      for (const auto& hero : wave) EXPECT_EQ(hero->Side, BattleSide::Enemy);
    }
  }

  // The loop ended on the normal battle, so the crusade heroes are configured again to look at
  // their indexes. With 501 dropped, 502 keeps index 2 and does not move up to 1.
  Configure(BattleModules::PVE_Crusade_Hero);
  std::vector<int> indexes;
  for (const auto& hero : client->EnemyHeroes().at(0)) indexes.push_back(hero->CrusadeIndex);
  EXPECT_EQ(indexes, (std::vector<int>{0, 2, 3})) << "each keeps the position of its save";

  // Counts over all the configurations above: the simulator's hero 8 is the one hero built through
  // the source's instantiation, and 404 leaves no record. The remaining fields show the empty
  // defaults it is built with.
  ASSERT_EQ(source->instantiated.size(), 1u);
  EXPECT_EQ(source->instantiated[0].at("cid"), 8);
  EXPECT_EQ(source->instantiated[0].at("attrs"), Json::array());
  EXPECT_EQ(source->instantiated[0].at("skills"), Json::object());
  EXPECT_EQ(source->instantiated[0].at("soulId"), 0);

  // Without the opponent's array the battle has no enemies, and nothing fails.
  client->ArenaEnemyData = JsonNode::Missing();
  // The result is one wave with nobody in it, not an empty list of waves.
  Configure(BattleModules::PVE_Arena);
  EXPECT_EQ(EnemyIds(), (std::vector<std::vector<int>>{{}}));
}

TEST_F(ClientBattleManagerTest, ExperienceCardsReplaceTheTeamForOneBattle) {
  Configure(BattleModules::PVE_Normal);
  EXPECT_EQ(Ids(client->PlayerHeroes()), (std::vector<int>{1, 2}));

  source->team = {1, 2, 3};  // 3 is not in the hero cache: left out
  // The cards are given before Configure and take the place of the whole team: 70 and 71 come back
  // as 10070 and 10071, with neither 1 nor 2 beside them.
  client->SetExperienceCards({70, 71});
  Configure(BattleModules::PVE_Normal);
  EXPECT_EQ(Ids(client->PlayerHeroes()), (std::vector<int>{10070, 10071}));
  for (const auto& hero : client->PlayerHeroes()) {
    EXPECT_EQ(hero->Side, BattleSide::Player);
  }
  // No cards are set again here. The previous configuration used them up, so the team {1, 2, 3}
  // counts once more, less the uncached 3.
  Configure(BattleModules::PVE_Normal);
  EXPECT_EQ(Ids(client->PlayerHeroes()), (std::vector<int>{1, 2}));
}

// The modes that fight with the player's own heroes start no battle without
// one of them (experience cards stand in for the team in a normal battle);
// the modes whose team comes from the level need none. A hero named twice
// fights once.
TEST_F(ClientBattleManagerTest, ATeamIsASetOfOwnHeroesAndOwnHeroModesNeedOne) {
  struct Case {
    BattleModules module;
    std::vector<int> team;
    std::vector<int> cards;
    const char* refusal;  // part of the reason; null: the battle may start
  };
  // The same card 70 lets a normal battle start with an empty team but does not help the arena. An
  // empty team and a team of unowned heroes are refused with different reasons, and the second
  // lists the ids in team order.
  const Case cases[] = {
      {BattleModules::PVE_Normal, {2, 1, 2, 1}, {}, nullptr},
      {BattleModules::PVE_Normal, {}, {}, "empty"},
      {BattleModules::PVE_Normal, {3, 4}, {}, "none of the team's heroes (3, 4)"},
      {BattleModules::PVE_Normal, {}, {70}, nullptr},
      {BattleModules::PVE_UltimateChallenge, {}, {}, "empty"},
      {BattleModules::PVE_RaceChallenge, {}, {}, "empty"},
      {BattleModules::PVP_Simulator, {3}, {}, "none of the team's heroes (3)"},
      {BattleModules::PVE_Arena, {}, {70}, "empty"},
      {BattleModules::PVE_DUEL, {}, {}, "empty"},
      {BattleModules::PVE_Teach, {}, {}, nullptr},
      {BattleModules::PVE_Guide, {}, {}, nullptr},
      {BattleModules::PVE_UltimateTraining, {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "module " << static_cast<int>(c.module) << ", " << c.team.size() << " ids");
    manager->SetCurrentBattleModule(c.module);
    source->team = c.team;
    client->SetExperienceCards(c.cards);
    // Asked without configuring first: the check works from the source's team and the cards as
    // they stand, so it can be made before a battle is set up.
    const std::string refusal = client->CheckPlayerTeam();
    if (c.refusal) {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    } else {
      EXPECT_EQ(refusal, "");
    }
    client->SetExperienceCards({});
  }
  // The first mention of an id decides its place, so {2, 1, 2, 1} becomes {2, 1} and is not
  // sorted.
  source->team = {2, 1, 2, 1};
  Configure(BattleModules::PVE_Normal);
  EXPECT_EQ(Ids(client->PlayerHeroes()), (std::vector<int>{2, 1}));
}

TEST_F(ClientBattleManagerTest, SpecialUnitsStoryHeroesAndBossAlliesComeFromTheMapLevel) {
  Configure(BattleModules::PVE_Normal);
  EXPECT_EQ(Ids(client->PlotHeroes()), (std::vector<int>{20005}));
  // Rows with the same code are gathered into one list: {1} gives nothing and {1, 30, 31} gives
  // the two hostages.
  EXPECT_EQ(Ids(client->HostageHeroes()), (std::vector<int>{20030, 20031})) << "a row of only its code adds none";
  EXPECT_EQ(Ids(client->StratagemHeroes()), (std::vector<int>{10040}));
  // The table holds 61.9 and the hero is 61, so the fraction is cut off and not rounded.
  EXPECT_EQ(Ids(client->BossBattleHeroes()), (std::vector<int>{20061}));
  ASSERT_EQ(client->ThiefHeroes().size(), 1u);
  // The key is read from the map instead of being written down, so the test does not depend on how
  // thieves are grouped. The same key must then find the row in ThiefParams.
  const int key = client->ThiefHeroes().begin()->first;
  // The hero is the fifth value of the row {4, 3, 7, 2, 900, 1}.
  EXPECT_EQ(Ids(client->ThiefHeroes().at(key)), (std::vector<int>{20900}));
  EXPECT_EQ(client->ThiefParams().at(key).size(), 1u);
  EXPECT_EQ(client->HostageHeroes()[0]->Side, BattleSide::Player);
  EXPECT_EQ(client->ThiefHeroes().at(key)[0]->Side, BattleSide::Enemy);
}

TEST_F(ClientBattleManagerTest, HeroesRegisterTheirAvatarsAndSkillsForPreloading) {
  // The test heroes share one character id (their records are empty).
  source->cache[1]->UsingSkills = std::vector<int>{100, 101};
  source->cache[1]->SetSkinId(4);
  source->teamSoulSkills = {100, 900};
  manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
  source->team = {1};
  Configure(BattleModules::PVE_Normal);

  // 1 own hero, 1 story hero, 2 hostages, 1 thief, 1 boss ally, 4 enemies;
  // the stratagem unit is not registered.
  ASSERT_EQ(manager->PreloadAvatarData.size(), 1u);
  // With one shared character id, the ten registrations fall on a single entry, which shows how a
  // later one changes what an earlier one stored.
  const auto& avatar = manager->PreloadAvatarData.begin()->second;
  EXPECT_EQ(avatar.Count, 10);
  EXPECT_EQ(avatar.UnloadMode, static_cast<int>(AssetBundleManagement::AssetUnloadMode::Resident))
      << "an own hero makes the entry resident";
  // The own hero wore skin 4, yet a later hero without a skin has overwritten it. The unload mode
  // does not go back in the same way.
  EXPECT_EQ(avatar.SkinId, 0) << "the last hero registered decides the skin";

  const auto& skills = manager->PreloadSkillData;
  // The union of the hero's {100, 101} and the soul's {100, 900}.
  ASSERT_EQ(skills.size(), 3u);
  EXPECT_EQ(skills.at(100).Count, 2) << "the team soul's and the hero's";
  EXPECT_EQ(skills.at(100).UnloadMode, static_cast<int>(AssetBundleManagement::AssetUnloadMode::Resident));
  // Skill 100 has the hero's skin and residence although the soul named it too.
  EXPECT_EQ(skills.at(100).SkinId, 4);
  EXPECT_EQ(skills.at(900).Count, 1);
  // Known from the team soul alone, so it stays at the normal unload mode.
  EXPECT_EQ(skills.at(900).UnloadMode, static_cast<int>(AssetBundleManagement::AssetUnloadMode::Normal));
}

TEST_F(ClientBattleManagerTest, ClearingKeepsWhatAReplayNeedsAndEveryBattleStartsAtActorOne) {
  Configure(BattleModules::PVE_Normal);
  EXPECT_EQ(client->GenerateActorId(), 1);
  EXPECT_EQ(client->GenerateActorId(), 2);
  // Status, revives and a damage entry are moved off their starting values, so the checks below
  // can tell a reset from a value that was never touched.
  client->SetCurrentBattleStatus(BattleStatus::Win);
  client->LeftReviveTimes = 4;
  ASSERT_TRUE(client->InsertBattleDamageStatistics(1));

  // True means the same battle is played again: the hero lists and thief rows stay, while the
  // status, the damage entries and the actor numbering start over.
  client->ClearBattleData(true);
  EXPECT_TRUE(client->IsPlayAgain);
  // This call takes number 1 itself, so the check after the next Configure again shows a real
  // reset and not an unused counter.
  EXPECT_EQ(client->GenerateActorId(), 1);
  EXPECT_EQ(client->GetBattleStatus(), BattleStatus::None);
  EXPECT_EQ(client->PlayerHeroes().size(), 2u) << "a replay keeps its heroes";
  EXPECT_FALSE(client->ThiefParams().empty());
  EXPECT_TRUE(client->BattleDamageStatistics.empty());

  // False drops what the replay kept: the heroes, the thief rows and the team soul.
  client->ClearBattleData(false);
  EXPECT_TRUE(client->PlayerHeroes().empty());
  EXPECT_TRUE(client->EnemyHeroes().empty());
  EXPECT_TRUE(client->ThiefParams().empty());
  EXPECT_EQ(client->TeamSoul(), nullptr);

  Configure(BattleModules::PVE_Normal);
  EXPECT_EQ(client->GenerateActorId(), 1) << "the next battle starts again at 1";
  // The 4 set earlier is gone, so configuring sets the revives anew and does not carry them over.
  EXPECT_EQ(client->LeftReviveTimes, 0) << "no free revives outside the race challenge";
}

TEST_F(ClientBattleManagerTest, DamageTotalsAreSixtyFourBitAndClampedAsInt) {
  ASSERT_TRUE(client->InsertBattleDamageStatistics(7));
  EXPECT_FALSE(client->InsertBattleDamageStatistics(7)) << "an id has one entry";
  // Held in 64 bits so that the sums below are themselves computed without overflow: 2 *
  // 2147483647 is 4294967294, twice what an int can hold.
  const std::int64_t big = std::numeric_limits<int>::max();
  client->AddBattleDamageStatistic(7, 0, big);
  client->AddBattleDamageStatistic(7, 0, big);
  // Totals may go below zero. This one is -6442450941 and reads as the lowest int, while the
  // stored value keeps its full size.
  client->AddBattleDamageStatistic(7, 2, -big * 3);
  client->AddBattleDamageStatistic(8, 0, 5);  // no entry: ignored
  EXPECT_EQ(client->BattleDamageStatistics.at(7)[0], 2 * big);
  EXPECT_EQ(client->BattleDamageStatisticAsInt(7, 0), std::numeric_limits<int>::max());
  EXPECT_EQ(client->BattleDamageStatisticAsInt(7, 2), std::numeric_limits<int>::min());
  // Reading an id without an entry gives 0, and the earlier add to 8 did not create one.
  EXPECT_EQ(client->BattleDamageStatisticAsInt(8, 0), 0);
  // A second add of 1 would overflow a signed 64-bit number, which is undefined in C++, so the add
  // has to stop at the maximum.
  client->AddBattleDamageStatistic(7, 1, std::numeric_limits<std::int64_t>::max());
  client->AddBattleDamageStatistic(7, 1, 1);
  EXPECT_EQ(client->BattleDamageStatistics.at(7)[1], std::numeric_limits<std::int64_t>::max()) << "saturates";
}

TEST_F(ClientBattleManagerTest, TheEndOfABattleReleasesItsSubscriptions) {
  EXPECT_TRUE(client->HoldsSubscriptions()) << "taken when activated";
  // Moved away from None first, so that the check after EndOfBattle proves the state was reset.
  client->CurrentState = BattleStates::CheckPointBattle;
  client->EndOfBattle();
  EXPECT_FALSE(client->HoldsSubscriptions());
  EXPECT_EQ(client->CurrentState, BattleStates::None);
  client->InitBattleData();
  EXPECT_TRUE(client->HoldsSubscriptions()) << "the next battle takes them again";
  // Switching the object off is the second way to release them, without EndOfBattle being called.
  client->Object().SetActive(false);
  EXPECT_FALSE(client->HoldsSubscriptions());
}

// The units read the player's automatic or manual battle through the
// coordinator's runner; without it no hero of the player released a skill.
TEST_F(ClientBattleManagerTest, TheUnitsReadTheOperationModeOfTheClientBattle) {
  manager->SetServices({std::make_shared<ClientBattleManagerRunner>(client), server, env});
  // Built without any argument, so it can reach the client just through the services set on the
  // line above.
  const CoordinatorActorServices units;
  // Both modes are tried, so an answer that ignored the client would fail for one of them.
  for (OperationModes mode : {OperationModes::Automatic, OperationModes::Manually}) {
    client->CurrentOperationMode = mode;
    EXPECT_EQ(units.CurrentOperationMode(), static_cast<int>(mode));
  }
}

}  // namespace
}  // namespace flow_test
