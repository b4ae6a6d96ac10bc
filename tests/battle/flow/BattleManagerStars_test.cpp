// The stars of a client battle, the survival score and the coordinator's
// per-battle rules.
#include "FlowFixture.h"

#include "battle/flow/CoordinatorServices.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// Drives the battle manager through whole battles and checks what it decides for one of them:
// stars, survival score, artifact skills, endless round, loading tip, revival and floating
// numbers. A test fills the tables in env, loads levels, calls Start, and then changes the
// manager's state by hand or through engine frames. Star results come back as a bit mask in which
// bit i stands for the i-th rule in the level's list, so the order of rules in LoadLevels fixes
// the expected numbers. Start comes again wherever a case needs fresh counts.
constexpr int kMission = 1, kDeaths = 2, kTime = 3, kBoss = 4;

class BattleStarsTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The key is the rule id that a level lists, the value its type and limit. Here 2 is a number
    // of deaths, and the two 30s are seconds left and boss HP in percent.
    env->starRules = {{kMission, {BattleStarRuleTypes::MissionComplete, 1}},
                      {kDeaths, {BattleStarRuleTypes::Hero_Death_Count_Limited, 2}},
                      {kTime, {BattleStarRuleTypes::Time_Limited, 30}},
                      {kBoss, {BattleStarRuleTypes::Boss_HP_Limited, 30}}};
    // A row holds the level id, a kind that the revive test depends on, the duration in seconds
    // and the star rule ids. Levels 3 to 7 have no rules, so they start without stars.
    LoadLevels({{1, 1, 100, {kMission, kDeaths, kTime}},
                {2, 1, 100, {kBoss}},
                {3, 1, 100, {}},
                {4, 2, 100, {}},
                {5, 11, 100, {}},
                {6, 9, 100, {}},
                {7, 3, 100, {}}});
  }
  // Plays level 1 with `deaths` hero deaths, ending with `left` seconds left.
  int PlayLevelOne(int deaths, float left) {
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, 1);
    manager->StartBattleTiming();
    for (int i = 0; i < deaths; ++i) manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Hero_Death_Count_Limited);
    // Puts the clock a millisecond short of the wanted moment and lets the next frame carry it
    // past. With a duration of 100 and 40 s left, the used time is 59.999 before the frame.
    manager->BattleUsedTime = manager->BattleTotalDuration - left - 0.001f;
    engine->Frame(kDt);
    // Mission completion comes last, after deaths and time have been judged, as at the end of a
    // real battle.
    manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::MissionComplete);
    return manager->GetBattleStarLevel(false);
  }
};

TEST_F(BattleStarsTest, StarMaskOfMissionDeathAndTimeRules) {
  struct Case {
    int deaths;
    float left;
    int mask;
  };
  // Mission is bit 0 (1), deaths bit 1 (2), time bit 2 (4). One death with 40 s left keeps all
  // three: 1 + 2 + 4 = 7. The second death reaches the limit and drops 2, giving 5; 20 s left is
  // under 30 and drops 4, giving 3. Three deaths and 10 s leave the mission bit alone.
  for (const Case c : {Case{1, 40, 7}, Case{2, 40, 5}, Case{1, 20, 3}, Case{0, 31, 7}, Case{3, 10, 1}}) {
    SCOPED_TRACE(testing::Message() << c.deaths << " deaths, " << c.left << " s left");
    EXPECT_EQ(PlayLevelOne(c.deaths, c.left), c.mask);
  }
  // The time star is judged once: the clock going on does not call it again.
  const int redraws = static_cast<int>(env->panel->Calls.size());
  engine->Frame(kDt);
  EXPECT_EQ(env->panel->Calls.size(), static_cast<std::size_t>(redraws));
}

TEST_F(BattleStarsTest, DeathsOfHeroesAndHostagesCountAgainstTheirRules) {
  env->starRules[5] = {BattleStarRuleTypes::Hostage_Death_Count_Limited, 1};
  LoadLevels({{8, 1, 100, {kDeaths, 5}}});
  struct Case {
    const char* tag;
    ActorType type;
    int mask;  // hero deaths limit 2 (bit 0), hostage deaths limit 1 (bit 1)
  };
  // Both bits are set while no limit is reached, so the mask starts at 3. One hero death stays
  // under the limit of 2, while one hostage death reaches its limit of 1 and clears bit 1. An
  // enemy's death counts for neither rule.
  const Case cases[] = {{"Player", ActorType::Actor, 3},
                        {"Hostage", ActorType::Actor, 1},
                        {"Player", ActorType::Summon, 3},
                        {"Enemy", ActorType::Actor, 3}};
  CoordinatorActorServices seam;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // A new battle for every case, so that a death counted in one does not add to the next.
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, 8);
    Actor* dead = MakeActor(c.tag, BattleSide::Player);
    dead->Type = c.type;
    seam.OnActorSetToDead(*dead);
    EXPECT_EQ(manager->GetBattleStarLevel(false), c.mask);
  }
  // Continues the battle of the enemy case, whose mask is still 3. Two hero deaths clear bit 0 and
  // leave the hostage bit: 3 - 1 = 2.
  Actor* hero = MakeActor("Player", BattleSide::Player);
  seam.OnActorSetToDead(*hero);
  seam.OnActorSetToDead(*hero);
  EXPECT_EQ(manager->GetBattleStarLevel(false), 2) << "the second hero death loses the star";
}

TEST_F(BattleStarsTest, LostBattleHasNoStarsUnlessTheResultIsIgnored) {
  EXPECT_EQ(PlayLevelOne(0, 40), 7);
  client->status = BattleStatus::Lose;
  // The argument tells whether to ignore the result. The stars themselves survive the loss, which
  // is why the next call still gives 7.
  EXPECT_EQ(manager->GetBattleStarLevel(false), 0);
  EXPECT_EQ(manager->GetBattleStarLevel(true), 7);

  Start(BattleTypes::PVE, BattleModules::PVE_Normal, 3);
  EXPECT_EQ(manager->CurrentBattleStar, nullptr) << "a level without rules has no stars";
  // With no star list, a refresh has nothing to mark and must leave the level at 0.
  manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::MissionComplete);
  EXPECT_EQ(manager->GetBattleStarLevel(true), 0);
}

TEST_F(BattleStarsTest, BossStarFollowsCrossingsOfTheLimit) {
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, 2);
  manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Boss_HP_Limited);
  EXPECT_EQ(manager->GetBattleStarLevel(true), 0) << "without a boss nothing changes";

  Actor* boss = MakeActor("Boss", BattleSide::Enemy, 1.0f);
  manager->SetCurrentBossActor(boss);
  struct Step {
    float percent;
    bool completed;
    // Running total of panel calls since the battle began, not the calls of this step.
    std::size_t redraws;
  };
  // Boss at 100 %, limit 30: 50 % shows nothing, 25 % completes, a heal to
  // 35 % loses the star again.
  for (const Step s : {Step{0.5f, false, 0}, Step{0.25f, true, 1}, Step{0.35f, false, 2}}) {
    SCOPED_TRACE(s.percent);
    SetHpPercent(*boss, s.percent);
    manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Boss_HP_Limited);
    EXPECT_EQ((*manager->CurrentBattleStar)[0].IsCompleted, s.completed);
    // Progress follows the boss's HP even on the first step, where no limit is crossed and the
    // panel is not redrawn.
    EXPECT_FLOAT_EQ((*manager->CurrentBattleStar)[0].Progress, s.percent * 100);
    EXPECT_EQ(env->panel->Calls.size(), s.redraws);
  }
}

// The star needs a crossing from above 30 % to below it. Falling from 60 % to 10 % in one hit is a
// crossing; falling from 20 % to 10 % is not, so that boss never earns the star.
TEST_F(BattleStarsTest, FirstHitBelowTheLimitCompletesTheBossStar) {
  struct Case {
    const char* name;
    float bossAtStart;  // its HP when it becomes the current boss
    bool completed;
  };
  for (const Case c : {Case{"a whole boss", 1.0f, true}, Case{"a boss already hurt", 0.6f, true},
                       Case{"a boss already below the limit", 0.2f, false}}) {
    SCOPED_TRACE(c.name);
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, 2);
    Actor* boss = MakeActor("Boss", BattleSide::Enemy, c.bossAtStart);
    // Must come before the HP changes, because the boss's HP at this moment is what the first
    // refresh compares with.
    manager->SetCurrentBossActor(boss);
    SetHpPercent(*boss, 0.1f);
    manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Boss_HP_Limited);
    EXPECT_EQ(manager->GetBattleStarLevel(true), c.completed ? 1 : 0);
  }
}

TEST_F(BattleStarsTest, SurvivalScoreReportsTheLossOnceOnTheCrossing) {
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, 3);
  EXPECT_EQ(manager->BattleSurvivalScore(), 100.0f);
  // 100 - 60 leaves 40, so the client hears nothing yet. The second subtraction uses up the rest
  // and reports the loss; the third finds it already reported.
  manager->SubtractBattleSurvivalScore(60);
  EXPECT_TRUE(CallsOf("client").empty());
  manager->SubtractBattleSurvivalScore(60);
  manager->SubtractBattleSurvivalScore(60);
  EXPECT_EQ(CallsOf("client"), (Calls{"client.SetCurrentBattleStatus 3", "client.MissionAccomplished lost"}));
  manager->ClearBattleData(false);
  EXPECT_EQ(manager->BattleSurvivalScore(), 100.0f);
}

TEST_F(BattleStarsTest, ArtifactSkillsByModule) {
  // The player's buff id 8 is looked up in raceBuffTypes. Type 4 lets the ultimate challenge use
  // artifact skills; the type 3 set further down refuses them in the same module.
  env->playerData["RaceChallengeData&&buff"] = 8;
  env->raceBuffTypes = {{8, 4}};
  const std::pair<BattleModules, bool> cases[] = {
      {BattleModules::PVE_Normal, true},          {BattleModules::PVE_Training, false},
      {BattleModules::PVE_RaceChallenge, false},  {BattleModules::PVE_AllianceBattle, true},
      {BattleModules::MPVE_Bounty, false},        {BattleModules::PVE_UltimateChallenge, true},
      {static_cast<BattleModules>(43), false},
  };
  for (const auto& [module, allowed] : cases) {
    SCOPED_TRACE(static_cast<int>(module));
    manager->SetCurrentBattleModule(module);
    EXPECT_EQ(manager->CanUseArtifactSkill(), allowed);
  }
  env->raceBuffTypes = {{8, 3}};
  manager->SetCurrentBattleModule(BattleModules::PVE_UltimateChallenge);
  EXPECT_FALSE(manager->CanUseArtifactSkill()) << "a race buff of another type";
}

TEST_F(BattleStarsTest, EndlessRoundAndLoadingTip) {
  env->firstEndlessId = 3001;
  // Without a stored mission the round is 1. Otherwise it is the stored id minus the first id plus
  // 2: 3005 - 3001 + 2 = 6.
  EXPECT_EQ(manager->GetEndlessChallengeRound(), 1);
  env->playerData["endless_mission&&currEndlessMission"] = 3001;
  EXPECT_EQ(manager->GetEndlessChallengeRound(), 2);
  env->playerData["endless_mission&&currEndlessMission"] = 3005;
  EXPECT_EQ(manager->GetEndlessChallengeRound(), 6);

  Start(BattleTypes::PVE, BattleModules::PVE_Normal, 3);
  const std::string tip = manager->GetBattleLoadingTips();
  // Either of two tips may be drawn, so both are accepted.
  EXPECT_TRUE(tip == "text:ui_battle_loadingTips_5" || tip == "text:ui_battle_loadingTips_6") << tip;
  manager->SetCurrentBattleModule(BattleModules::None);
  EXPECT_EQ(manager->GetBattleLoadingTips(), "");
}

TEST_F(BattleStarsTest, RevivePermissionAndRouting) {
  env->switchedOff = {70};
  // The levels differ in their kind: 1 and 11 allow revival, while 2, 9 and 3 do not under the
  // switch set above.
  const std::pair<int, bool> cases[] = {{1, true}, {4, false}, {5, true}, {6, false}, {7, false}};
  for (const auto& [level, allowed] : cases) {
    SCOPED_TRACE(level);
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, level);
    EXPECT_EQ(manager->IsCanRevive, allowed);
  }
  Actor* hero = MakeActor("Player", BattleSide::Player);
  // The loop ended on level 7, where IsCanRevive is false, yet the call still goes out:
  // ReviveActor picks the receiver by battle type and leaves the permission to its caller.
  manager->ReviveActor(*hero);
  manager->SetCurrentBattleType(BattleTypes::MPVE);
  manager->ReviveActor(*hero);
  EXPECT_EQ(CallsOf("client.Revive"), Calls{"client.ReviveActor 1"});
  EXPECT_EQ(CallsOf("server.Revive"), Calls{"server.ReviveActor 1"});
}

TEST_F(BattleStarsTest, FloatingNumbersByTargetRowAndAttackerColumn) {
  for (int entry = 0; entry < 9; ++entry) {
    SCOPED_TRACE(entry);
    env->floating.assign(9, 0.0f);
    // One entry of nine is on in each pass, which proves the index formula. Entry 5 is 1 * 3 + 2:
    // an ally is hit by an enemy.
    env->floating[entry] = 1.4f;  // cut to 1
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, 3);
    Actor* mine = MakeActor("Player", BattleSide::Player);
    // Tag and side are the same for both player actors; this flag alone tells the player's own
    // from an ally.
    mine->IsMyActor = true;
    Actor* ally = MakeActor("Player", BattleSide::Player);
    Actor* enemy = MakeActor("Enemy", BattleSide::Enemy);
    const Actor* rows[] = {mine, ally, enemy};
    const Actor* columns[] = {mine, ally, enemy};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        // The attacker is the first argument and the target the second, so the column is passed
        // before the row.
        EXPECT_EQ(manager->CanShowFloating(columns[column], *rows[row]), row * 3 + column == entry);
      }
      EXPECT_EQ(manager->CanShowFloating(nullptr, *rows[row]), row * 3 + 2 == entry) << "no attacker: column 2";
    }
  }
}

}  // namespace
}  // namespace flow_test
