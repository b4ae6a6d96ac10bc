// The end of a client battle on the client battle: the request goes out a
// frame after the end, its reply is applied, the last death plays out, the
// story after a win runs, and the mode's panel opens; a failed or unanswered
// request offers to send the same body again or to leave with the defeat
// panel; an escape opens its result at once; leaving clears the battle.
#include "FakeBattleEnd.h"
#include "FlowFixture.h"

#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/ClientBattleManagerRunner.h"
#include "net/data/DataCenterManager.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// Runs a real battle component against a fake end service that records each call as text and keeps
// the callbacks, so a test plays the server, the retry dialog and the story itself. End puts the
// battle just past its last moment, Run lets frames pass, and the test then answers through the
// fake and compares the recorded calls. The call list is shared by the whole fixture, so CallsOf
// filters it by prefix and tests clear it between stages. Waits are checked from both sides,
// shortly before and shortly after they should be over.
class ClientBattleEndTest : public FlowTest {
protected:
  // The base set-up comes first because the manager and the other fakes used here are its work.
  // The tables are loaded before the battle is added, and the battle gets one frame before the
  // test starts.
  void SetUp() override {
    FlowTest::SetUp();
    end->calls = &calls;
    manager->SetServices({client, server, env, end});
    // The two levels differ in their story: 1204 names story 77 for the battle's end, 1203 has
    // none.
    Json base = Json::array({Json{{"id", 1203}, {"type", 1}, {"battleDuration", 100}},
                             Json{{"id", 1204}, {"type", 1}, {"battleDuration", 100},
                                  {"storyLine", Json{{"battle_end", 77}}}}});
    // Of the death durations, 3.5 is longer than the usual wait of about two seconds and 1.0 is
    // shorter, which the boss test relies on.
    records_test::LoadTables({{"map_base", base},
                              {"map_general", Json::array({Json{{"id", 1203}}, Json{{"id", 1204}}})},
                              {"hero_character", Json::array({Json{{"id", 9}, {"deathDuration", 3.5}},
                                                              Json{{"id", 10}, {"deathDuration", 1.0}}})}});
    battle = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
    battle->SetBattleManager(manager);
    engine->Frame(kDt);
    // The data centre is a singleton that outlives a test, so the level-up flag is lowered here
    // and again in TearDown; a flag left up would add a level-up tip to another test's calls.
    DataCenterManager::GetInstance().IsPlayerLevelUp = false;
  }
  void TearDown() override {
    DataCenterManager::GetInstance().IsPlayerLevelUp = false;
    FlowTest::TearDown();
  }
  // A client battle of `module` on `levelId` that has just ended.
  void End(BattleModules module, BattleStatus status, bool escaped = false, int levelId = 1203) {
    // Module, level and used time have to be in place before StartEndBattleRequest, since the
    // report is made from them: the 12.5 seconds come back as battleDuration in the mission
    // request.
    manager->SetCurrentBattleType(BattleTypes::PVE);
    manager->SetCurrentBattleModule(module);
    manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(levelId));
    manager->BattleUsedTime = 12.5f;
    battle->InitMapLevelInfo(levelId);
    battle->SetCurrentBattleStatus(status);
    battle->StartEndBattleRequest(escaped);
    // Drops what the set-up itself recorded, so a test sees just the calls made after the end.
    calls.clear();
  }
  // Held by the test as well as handed to the manager, so that the test can fire the reply, the
  // time-out, the dialog's buttons and the story's end.
  std::shared_ptr<FakeEnd> end = std::make_shared<FakeEnd>();
  ClientBattleManager* battle = nullptr;
};

TEST_F(ClientBattleEndTest, AWonBattleReportsWaitsForTheLastDeathAndOpensItsVictoryPanel) {
  End(BattleModules::PVE_Normal, BattleStatus::Win);
  EXPECT_TRUE(calls.empty()) << "the request waits one frame";
  Run(2 * kDt);
  ASSERT_EQ(CallsOf("end."),
            (Calls{R"(end.Request connector.battleHandler.endMissionBattle {"missionId":1203,"starLevel":0,"reviveCount":0,"battleDuration":12.5})"}));
  // Raised before the reply so that the level-up tip is due when the result opens; the expected
  // calls place it after the victory panel.
  DataCenterManager::GetInstance().IsPlayerLevelUp = true;
  end->reply(true, Json{{"heros", Json::array()}, {"gold", 30}});
  EXPECT_EQ(battle->BattleEndRequestResult(), (Json{{"heros", Json::array()}, {"gold", 30}}));
  calls.clear();
  // 1.9 seconds after the reply nothing has opened, and 0.2 seconds later, at 2.1, the panel has:
  // the wait for the last death is about two seconds.
  Run(1.9);
  EXPECT_TRUE(CallsOf("end.").empty()) << "the last death still plays";
  Run(0.2);
  EXPECT_EQ(CallsOf("end."), (Calls{"end.Blur on", "end.StopBgMusic", "end.StopSoundEffect",
                                    R"(end.Panel BattleVictoryPanel [{"heros":[],"gold":30},0])",
                                    "end.Tip PlayerLevelUpPanel"}));
  // Leaving through the coordinator clears the battle and lifts the blur.
  manager->SetServices({std::make_shared<ClientBattleManagerRunner>(battle), server, env, end});
  calls.clear();
  // With the runner in the fake client's place, the coordinator's reset reaches the real battle,
  // which is what puts out the two calls expected next.
  manager->ResetBattleState();
  EXPECT_EQ(CallsOf("end."), (Calls{"end.ResetCameraState", "end.Blur off"}));
  EXPECT_FALSE(battle->PendingEndBattleRequest());
}

// The same met rule gives one star or none depending on module, status and escape: a lost ultimate
// training gets 1, the same loss by escape 0, and a lost normal battle 0.
TEST_F(ClientBattleEndTest, TheResultsStarLevelCountsALostUltimateTrainingButNoOtherLoss) {
  // Level 1205 has one star rule, met: no hero died.
  env->starRules = {{2, {BattleStarRuleTypes::Hero_Death_Count_Limited, 2}}};
  LoadLevels({{1205, 1, 100, {2}}});
  const struct {
    BattleModules module;
    BattleStatus status;
    bool escaped;
    int stars;
  } cases[] = {
      {BattleModules::PVE_UltimateTraining, BattleStatus::Lose, false, 1},
      {BattleModules::PVE_UltimateTraining, BattleStatus::Lose, true, 0},
      {BattleModules::PVE_UltimateTraining, BattleStatus::Win, false, 1},
      {BattleModules::PVE_Normal, BattleStatus::Lose, false, 0},
      {BattleModules::PVE_Normal, BattleStatus::Win, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "module " << static_cast<int>(c.module) << " status " << static_cast<int>(c.status)
                                    << (c.escaped ? " escaped" : ""));
    Start(BattleTypes::PVE, c.module, 1205);
    // The fake client and the real battle each hold a status of their own; End sets just the
    // battle's, so the client's is set here to match.
    client->status = c.status;
    End(c.module, c.status, c.escaped, 1205);
    Run(2 * kDt);
    EXPECT_EQ(battle->BattleStarLevel(), c.stars);
  }
}

TEST_F(ClientBattleEndTest, AFailedOrUnansweredRequestIsSentAgainOrLeftWithTheDefeatPanel) {
  End(BattleModules::PVE_Normal, BattleStatus::Win);
  Run(2 * kDt);
  const Calls sent = CallsOf("end.Request");
  ASSERT_EQ(sent.size(), 1u);
  // An error code: the retry dialog; retry sends the same body.
  end->reply(false, Json{{"code", 500}});
  ASSERT_TRUE(end->dialog);
  EXPECT_EQ(end->dialog->confirmLabel, "text:battle_end_request_retry");
  EXPECT_EQ(end->dialog->cancelLabel, "text:battle_end_request_leave");
  end->dialog->confirm();
  // Comparing both entries with sent[0] proves that the retry repeats the body word for word
  // instead of building a new one.
  EXPECT_EQ(CallsOf("end.Request"), (Calls{sent[0], sent[0]}));
  // No reply at all: the session's time-out opens the dialog again; leave
  // opens the defeat panel and nothing of the reply is waited for any more.
  end->dialog.reset();
  end->timedOut();
  ASSERT_TRUE(end->dialog);
  calls.clear();
  end->dialog->cancel();
  EXPECT_EQ(CallsOf("end."), (Calls{"end.Blur on", "end.StopBgMusic", "end.StopSoundEffect",
                                    "end.Panel BattleDefeatPanel [false]"}));
  EXPECT_FALSE(battle->PendingEndBattleRequest());
  // A reply that still comes changes nothing.
  calls.clear();
  end->reply(true, Json::object());
  // Three seconds is longer than the wait for the last death, so a result started by the late
  // reply would have opened by now.
  Run(3);
  EXPECT_TRUE(CallsOf("end.").empty());
}

TEST_F(ClientBattleEndTest, AnEscapeOpensItsResultAtOnceWithoutTheStory) {
  End(BattleModules::PVE_Normal, BattleStatus::Lose, true, 1204);
  Run(2 * kDt);
  end->reply(true, Json::object());
  // A single frame after the reply is enough, so an escape skips the two-second wait too. The
  // panel's argument is true here, where leaving a failed request gave false.
  Run(kDt);
  EXPECT_EQ(CallsOf("end.Panel"), (Calls{"end.Panel BattleDefeatPanel [true]"}));
  EXPECT_TRUE(CallsOf("end.Story").empty());
}

TEST_F(ClientBattleEndTest, AWonBattleWithAnEndStoryShowsTheStoryFirst) {
  End(BattleModules::PVE_Normal, BattleStatus::Win, false, 1204);
  Run(2 * kDt);
  end->reply(true, Json::object());
  // Past the two-second wait the story is running and the panel is still held back; it opens
  // within the storyDone call, with no further frame needed.
  Run(2.1);
  EXPECT_EQ(CallsOf("end.Story"), (Calls{"end.Story 77"}));
  EXPECT_TRUE(CallsOf("end.Panel").empty());
  end->storyDone();
  EXPECT_EQ(CallsOf("end.Panel"), (Calls{"end.Panel BattleVictoryPanel [{},0]"}));
}

TEST_F(ClientBattleEndTest, ModesWithoutARequestStartTheirResultThemselves) {
  struct Case {
    const char* name;
    BattleModules module;
    BattleStatus status;
    double wait;        // seconds after the end's frame
    const char* panel;  // what has opened by then ("" for nothing)
  };
  // The lost training is listed twice, at 1.9 and 2.1 seconds, to catch both sides of its wait.
  // The simulator's panel gets null where other modes pass the server's reply, as no request was
  // made.
  const Case cases[] = {
      {"a lost training waits for the last death", BattleModules::PVE_Training, BattleStatus::Lose, 1.9, ""},
      {"then shows its defeat", BattleModules::PVE_Training, BattleStatus::Lose, 2.1, "end.Panel BattleDefeatPanel []"},
      {"the simulator opens at once", BattleModules::PVP_Simulator, BattleStatus::Win, 0, "end.Panel BattleVictoryPanel [null,0]"},
      {"a teach battle after the wait", BattleModules::PVE_Teach, BattleStatus::Win, 2.1, "end.Panel TeacherEndBattle []"},
      {"a guide the scripts keep opens nothing", BattleModules::PVE_Guide, BattleStatus::Win, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    End(c.module, c.status);
    Run(2 * kDt + c.wait);
    EXPECT_TRUE(CallsOf("end.Request").empty());
    const Calls panels = CallsOf("end.Panel");
    EXPECT_EQ(panels.empty() ? "" : panels.back(), std::string(c.panel));
    // The cases share one battle, so each is cleared before the next one starts.
    battle->EndBattle();
  }
}

TEST_F(ClientBattleEndTest, TheSecretAreaWaitsForItsReplyAndCountsOnlyDeadHeroes) {
  Actor* alive = MakeActor("Player", BattleSide::Player);
  Actor* dead = MakeActor("Player", BattleSide::Player);
  Actor* hostage = MakeActor("Hostage", BattleSide::Player);
  // Two of the three team members die, but the hostage is also in HostageTeam and is left out of
  // the count, hence dieNum 1.
  manager->PlayerTeam = {alive, dead, hostage};
  battle->HostageTeam = {hostage};
  dead->SetActorToDead();
  hostage->SetActorToDead();
  battle->BigSecretNodeID = 8;
  End(BattleModules::PVE_BIG_SECRET, BattleStatus::Lose);
  // This runs well past the wait for the last death, yet the request is still the only call:
  // without a reply this mode opens no panel.
  Run(3);
  EXPECT_EQ(CallsOf("end."),
            (Calls{R"(end.Request connector.secretMissionHandler.battleEnd {"nodeId":8,"result":2,"dieNum":1})"}));
  end->reply(true, Json{{"x", 1}});
  Run(2.1);
  EXPECT_EQ(CallsOf("end.Panel"), (Calls{"end.Panel SecretMissionBattleEndPanel [false]"}));
}

TEST_F(ClientBattleEndTest, ABossWhoseDeathLastsLongerDelaysTheResult) {
  struct Case {
    int character;
    double before, after;  // seconds after the reply: nothing yet, the panel
  };
  // The longer of the two waits decides. Character 9 takes 3.5 seconds to die, so nothing shows at
  // 3.4 and the panel is there at 3.6; character 10 takes 1.0, so the usual two seconds hold, with
  // nothing at 1.9 and the panel at 2.1.
  for (const Case& c : {Case{9, 3.4, 0.2}, Case{10, 1.9, 0.2}}) {
    SCOPED_TRACE(c.character);
    Actor* boss = MakeActor("Boss", BattleSide::Enemy);
    boss->GetHero()->CharacterItem = HeroCharacterItem(c.character);
    End(BattleModules::PVE_Normal, BattleStatus::Win);
    manager->SetCurrentBossActor(boss);
    Run(2 * kDt);
    end->reply(true, Json::object());
    calls.clear();
    Run(c.before);
    EXPECT_TRUE(CallsOf("end.Panel").empty());
    Run(c.after);
    EXPECT_EQ(CallsOf("end.Panel").size(), 1u);
    battle->EndBattle();
  }
}

TEST_F(ClientBattleEndTest, ALostCrusadeReportsItsEnemiesAndEveryHeroDeadOrAlive) {
  // The fractions are chosen to show the rounding: the hero's 0.333 is reported as 34, rounded up,
  // while the enemy's 0.455 is reported as 45, rounded down.
  Actor* hurt = MakeActor("Player", BattleSide::Player, 0.333f);
  Actor* dead = MakeActor("Player", BattleSide::Player, 0.0f);
  dead->SetActorToDead();
  Actor* enemy = MakeActor("Enemy", BattleSide::Enemy, 0.455f);
  manager->PlayerTeam = {hurt, dead};
  manager->AllActors = {{hurt->ActorId, hurt}, {dead->ActorId, dead}, {enemy->ActorId, enemy}};
  battle->CrusadeGridID = 4;
  // Empties the crusade data in the singleton, so that the later check for absent hero states
  // cannot meet an earlier test's.
  DataCenterManager::GetInstance().UpdateUserDataByKey("crusadeData", Json());
  End(BattleModules::PVE_Crusade_Monster, BattleStatus::Lose);
  // Set after the end, as the field set-up would have before it.
  battle->CrusadeEnemyActorIds = {enemy->ActorId, 999};
  Run(2 * kDt);
  const std::string heroes = "{\"" + std::to_string(hurt->ActorId) + "\":{\"HP\":34,\"skills\":{}},\"" +
                             std::to_string(dead->ActorId) + "\":{\"HP\":0,\"skills\":{}}}";
  // Enemy id 999 is not among AllActors and is still reported, with 0 hit points, so the list
  // keeps one entry for each id in its order.
  EXPECT_EQ(CallsOf("end.Request"),
            (Calls{"end.Request connector.crusadeHandler.endAttackMonster {\"enemyInfo\":[{\"HP\":45},{\"HP\":0}],"
                   "\"gridId\":4,\"herosInfo\":" + heroes + ",\"artifactInfo\":{},\"battleState\":0}"}));
  // The heroes' states reach the player data with the server's answer only.
  EXPECT_FALSE(DataCenterManager::GetInstance().GetUserDataByKey("crusadeData&&herosInfo"));
  end->reply(true, Json{{"grid", 1}, {"buffs", Json::array()}});
  EXPECT_EQ(zarn::io::DumpJson(DataCenterManager::GetInstance().GetUserDataByKey("crusadeData&&herosInfo").ToJson()),
            heroes);
}

// The raised flag and the full wait give both a panel and a tip the chance to appear, so the
// missing panel is due to the module and not to time.
TEST_F(ClientBattleEndTest, TheAllianceBossOpensOnlyTheLevelUpTip) {
  DataCenterManager::GetInstance().IsPlayerLevelUp = true;
  End(BattleModules::MPVE_ALLIANCEBOSS, BattleStatus::Win);
  Run(2 * kDt);
  end->reply(true, Json::object());
  Run(2.1);
  EXPECT_TRUE(CallsOf("end.Panel").empty());
  EXPECT_EQ(CallsOf("end.Tip"), (Calls{"end.Tip PlayerLevelUpPanel"}));
}

}  // namespace
}  // namespace flow_test
