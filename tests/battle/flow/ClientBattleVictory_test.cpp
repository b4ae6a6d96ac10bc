// The walk and the outcome of a client battle: the heroes patrol to each
// checkpoint, its stories play, waves join, every death decides (going on,
// section won, lost), won sections lead on, and the battle ends once however
// many reasons to end come together.
#include "BattleFieldFixture.h"
#include "FakeBattleEnd.h"

#include "battle/actors/SkillBehaviour.h"
#include "platform/engine/Animator.h"
#include "records/heroes/HeroCharacterItem.h"

namespace flow_test {
namespace {

using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

// A unit that records its patrols and fights and arrives when told.
struct Walker : AvatarActor {
  std::function<void()> arrive;
  int patrolWayPoint = -1;
  int fights = 0;
  void StartPatrolling(int, int, std::function<void()> callBack, int wayPoint) override {
    arrive = std::move(callBack);
    patrolWayPoint = wayPoint;
  }
  void StartCheckPointBattle() override { ++fights; }
  void Arrive() {
    if (auto done = std::exchange(arrive, nullptr)) done();
  }
  void SetDeadForTest(bool dead) { _isDead = dead; }
  // The avatar gets an animator.
  void AnimateAvatar() {
    Avatar()->AddComponent<zarn::engine::Animator>();
    BindAvatar(Avatar());
  }
  void Die() {
    _isDead = true;
    NotificationCenter::GetInstance().PostNotification(Events::ACTOR_IS_DEAD);
  }
};

struct WalkerUnits : FakeUnits {
  Actor* Instantiate(const std::shared_ptr<zarn::engine::TemplateAsset>&, const zarn::engine::Vector3& position,
                     const zarn::engine::Quaternion& rotation) override {
    zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create("unit");
    object.GetTransform().SetPositionAndRotation(position, rotation);
    auto* actor = object.AddComponent<Walker>();
    actor->GiveAvatar();
    return actor;
  }
};

Walker& W(Actor* actor) { return *static_cast<Walker*>(actor); }

class VictoryTest : public FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    units = walkers;
    cbm->SetUnitFactory(walkers);
    walkers->calls = &calls;
    end->calls = &calls;
    manager->SetServices({std::make_shared<ClientBattleManagerRunner>(cbm), server, env, end});
    for (std::string_view event : {Events::BATTLE_IS_WIN, Events::BATTLE_IS_END}) Listen(event);
  }
  // Two sections on paths of two way points; the second has a count wave
  // that joins once none of its first wave is left. Stories before the
  // first and after the first section.
  void TwoSections(Json base = Json::object()) {
    base.update(Json{{"storyLine", Json{{"sub_battle_before_1", 5}, {"sub_battle_end_1", 6}}}});
    LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}, {12}, {13}})},
                   {"locations", records_test::IntRows({{1}, {1}, {1}})},
                   {"sections", records_test::FloatRows({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}})}},
              base);
    Team({kShort, kShort, kShort});
    Place(PathList({2, 2}));
    Place(EnemyLocationsScene(2, 3));
    SetUpField(BattleModules::PVE_Normal);
    calls.clear();
  }
  // One section of enemies 11 and 12: 11 first, 12 in a wave of `waveType`.
  void OneSection(int waveType, Json base = Json::object()) {
    LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}, {12}})},
                   {"locations", records_test::IntRows({{1}, {1}})},
                   {"sections", records_test::FloatRows({{1, 1, 0}, {1, static_cast<float>(waveType), 0}})}},
              base);
    Team({kShort, kShort, kShort});
    Place(PathList({2}));
    Place(EnemyLocationsScene(1, 3));
    SetUpField(BattleModules::PVE_Normal);
    calls.clear();
  }
  // Clears the field for the next case of a table.
  void NextBattle() {
    for (const auto& [id, actor] : manager->AllActors) zarn::engine::SceneObject::Destroy(&actor->Object());
    for (const char* name : {"enemy_locations", "FormationContainer", "path_list"}) {
      if (zarn::engine::SceneObject* o = zarn::engine::SceneObject::Find(name)) o->SetName("old");
    }
    manager->ClearBattleData(false);
    engine->Frame(kDt);
  }
  // Every living hero arrives.
  void AllArrive() {
    for (Actor* hero : manager->PlayerTeam) W(hero).Arrive();
  }
  // Plays the story the battle waits for.
  void FinishStory() {
    if (auto done = std::exchange(end->storyDone, nullptr)) done();
  }
  [[nodiscard]] Walker& Enemy(std::size_t i = 0) const { return W(manager->EnemyTeam().at(i)); }
  struct IntroductionCase {
    const char* name;
    double endAt;  // seconds after the arrival; negative: never
    double fightAt;
  };
  // Frames for `seconds` from the heroes' arrival at the boss, the end of its
  // introduction posted `endAt` seconds in (negative: never); the time of the
  // first fight, or -1.
  double IntroductionFightTime(double endAt, double seconds) {
    const double start = zarn::engine::Time::Now();
    double fought = -1;
    for (int frame = 0; frame < static_cast<int>(seconds / kDt + 0.5); ++frame) {
      const double now = zarn::engine::Time::Now() - start;
      if (endAt >= 0 && now >= endAt - kDt / 2 && now < endAt + kDt / 2) {
        NotificationCenter::GetInstance().PostNotification(Events::BOSS_INTRODUCE_END);
      }
      engine->Frame(kDt);
      if (fought < 0 && Enemy().fights > 0) fought = zarn::engine::Time::Now() - start;
    }
    return fought;
  }

  std::shared_ptr<WalkerUnits> walkers = std::make_shared<WalkerUnits>();
  std::shared_ptr<FakeEnd> end = std::make_shared<FakeEnd>();
};

TEST_F(VictoryTest, ATwoSectionBattleWalksFightsGoesOnAndEndsOnce) {
  TwoSections();
  cbm->SetBattleToPatrolling();
  EXPECT_EQ(cbm->CurrentState, BattleStates::Patrolling);
  Run(0.1);  // the staggered departures (none with formations)
  EXPECT_EQ(W(manager->PlayerTeam[0]).patrolWayPoint, 0);
  AllArrive();
  // The story before section 1, then the fight.
  EXPECT_EQ(CallsOf("end.Story"), (Calls{"end.Story 5"}));
  EXPECT_EQ(cbm->CurrentState, BattleStates::Patrolling);
  FinishStory();
  EXPECT_EQ(cbm->CurrentState, BattleStates::CheckPointBattle);
  EXPECT_EQ(Enemy().fights, 1);

  // A hero's death does not decide while others stand.
  W(manager->PlayerTeam[2]).Die();
  EXPECT_EQ(cbm->GetBattleStatus(), BattleStatus::InProgress);

  // The section is won: the story after it, then the patrol of section 2.
  cbm->IsMovingTeam = true;
  Enemy().Die();
  EXPECT_FALSE(cbm->IsMovingTeam) << "the team stops at the win";
  EXPECT_EQ(CallsOf("event"), (Calls{"event battle_is_win"}));
  EXPECT_EQ(CallsOf("end.Story"), (Calls{"end.Story 5", "end.Story 6"}));
  EXPECT_EQ(cbm->CurrentState, BattleStates::StandBy);
  FinishStory();
  EXPECT_EQ(cbm->CurrentState, BattleStates::Patrolling);
  EXPECT_EQ(cbm->CurrentBattlePathIndex(), 1);
  Run(1);
  AllArrive();
  ASSERT_EQ(cbm->CurrentState, BattleStates::CheckPointBattle);

  // The last enemy of the first wave: the count wave is still due, so the
  // battle goes on and the wave joins.
  Enemy().Die();
  EXPECT_EQ(cbm->GetBattleStatus(), BattleStatus::InProgress);
  EXPECT_EQ(cbm->CurrentSubSectionIndex(), 1);
  Run(2);  // the wave lands in place of the dead
  ASSERT_EQ(manager->EnemyTeam().size(), 1u);
  ASSERT_FALSE(Enemy().IsDead());
  Enemy().Die();
  EXPECT_EQ(CallsOf("event"), (Calls{"event battle_is_win", "event battle_is_win", "event battle_is_end"}));
  EXPECT_EQ(cbm->GetBattleStatus(), BattleStatus::Win);
  EXPECT_TRUE(cbm->IsRequestingEndBattle());
  // A late time-out and a script's end find the end under way.
  cbm->BattleTimeOut();
  manager->Services().Client->MissionAccomplished(false);
  Run(3 * kDt);
  EXPECT_EQ(CallsOf("end.Request").size(), 1u);
  EXPECT_EQ(CallsOf("event battle_is_end").size(), 1u);
}

TEST_F(VictoryTest, TheStartLandsTheHeroesPlaysTheOpeningAndStartsTheClockAndThePatrol) {
  const struct {
    const char* name;
    bool replay;
    int areaType;
    bool lost;
    Calls stories;
    const char* effect;
    bool started;
  } cases[] = {
      {"a first run", false, 1, false, {"end.Story 4"}, "PlayBattleStartEffect", true},
      {"a replay skips the opening story", true, 2, false, {}, "PlayNemesisIncomingEffect", true},
      {"a battle already lost does not start", false, 1, true, {"end.Story 4"}, "PlayBattleStartEffect", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneSection(static_cast<int>(SubSectionType::Time), Json{{"storyLine", Json{{"battle_before", 4}}}, {"areaType", c.areaType}});
    auto panel = std::make_shared<RecordingBattleMainUI>();
    env->panel = panel;
    cbm->IsPlayAgain = c.replay;
    if (c.lost) cbm->SetCurrentBattleStatus(BattleStatus::Lose);
    manager->BattleTotalDuration = 100;
    manager->BattleUsedTime = 0;
    cbm->ReadyToBattle();
    Run(2);  // the landing and its half second
    FinishStory();
    EXPECT_EQ(CallsOf("end.Story"), c.stories);
    EXPECT_EQ(std::count(panel->Calls.begin(), panel->Calls.end(), c.effect), 1);
    EXPECT_EQ(manager->IsBattleStartTiming(), c.started);
    EXPECT_EQ(cbm->CurrentState == BattleStates::Patrolling, c.started);
    calls.clear();
    manager->StopBattleTiming();
    NextBattle();
    cbm->IsPlayAgain = false;
    env->panel.reset();
  }
}

TEST_F(VictoryTest, ReasonsToEndThatComeTogetherSendOneRequest) {
  enum Reason { TimeOut, LastDeath, FailedTask };
  const struct {
    const char* name;
    Reason first, second;
    BattleStatus reported;  // the first reason is the one reported
    bool escaped;
  } cases[] = {
      {"time-out and the last death", TimeOut, LastDeath, BattleStatus::Lose, false},
      {"the last death and a failed map task", LastDeath, FailedTask, BattleStatus::Win, false},
      {"a failed map task and a time-out", FailedTask, TimeOut, BattleStatus::Lose, true},
  };
  auto happen = [this](Reason reason) {
    switch (reason) {
      case TimeOut: manager->Services().Client->BattleTimeOut(); break;
      case LastDeath: Enemy().Die(); break;
      case FailedTask: manager->Services().Client->MissionAccomplished(true); break;
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoSections();
    // The last section's fight, its count wave already in.
    cbm->SetCurrentBattlePathIndex(1);
    cbm->SetCurrentSubSectionIndex(1);
    cbm->CurrentState = BattleStates::CheckPointBattle;
    cbm->SetCurrentBattleStatus(BattleStatus::InProgress);
    happen(c.first);
    happen(c.second);
    Run(3 * kDt);
    EXPECT_EQ(CallsOf("end.Request").size(), 1u);
    EXPECT_EQ(CallsOf("event battle_is_end").size(), 1u);
    EXPECT_EQ(cbm->GetBattleStatus(), c.reported);
    EXPECT_EQ(cbm->IsEscape(), c.escaped);
    calls.clear();
    NextBattle();
  }
}

TEST_F(VictoryTest, APatrolEndsOnceEveryHeroThatMayStillWalkHasArrived) {
  const struct {
    const char* name;
    bool thirdMayMove;
    bool thirdDiesOnTheWay;
  } cases[] = {
      {"the third hero dies after the others arrived", true, true},
      {"the third hero may not move", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoSections();
    Walker& third = W(manager->PlayerTeam[2]);
    if (!c.thirdMayMove) third.GetHero()->CharacterItem = HeroCharacterItem(kStill);
    cbm->SetBattleToPatrolling();
    Run(0.1);
    W(manager->PlayerTeam[0]).Arrive();
    W(manager->PlayerTeam[1]).Arrive();
    if (c.thirdDiesOnTheWay) {
      EXPECT_TRUE(CallsOf("end.Story").empty());
      third.Die();
    }
    EXPECT_EQ(CallsOf("end.Story"), (Calls{"end.Story 5"}));
    // A late arrival changes nothing.
    third.Arrive();
    EXPECT_EQ(CallsOf("end.Story").size(), 1u);
    FinishStory();
    EXPECT_EQ(cbm->CurrentState, BattleStates::CheckPointBattle);
    calls.clear();
    NextBattle();
  }
}

TEST_F(VictoryTest, ALocalWaveJoinsOnceTheHeroesStillStandingWalkedBack) {
  OneSection(static_cast<int>(SubSectionType::LocalBattle));
  cbm->SetBattleToPatrolling();
  Run(0.1);
  AllArrive();
  ASSERT_EQ(cbm->CurrentState, BattleStates::CheckPointBattle);
  Enemy().Die();
  // Back to the path's last way point; the wave waits for them.
  EXPECT_EQ(W(manager->PlayerTeam[0]).patrolWayPoint, 1);
  EXPECT_EQ(cbm->CurrentSubSectionIndex(), 0);
  W(manager->PlayerTeam[0]).Arrive();
  W(manager->PlayerTeam[1]).Arrive();
  EXPECT_EQ(cbm->CurrentSubSectionIndex(), 0);
  W(manager->PlayerTeam[2]).Die();
  EXPECT_EQ(cbm->CurrentSubSectionIndex(), 1);
  Run(2);  // the wave lands in place of the dead
  ASSERT_EQ(manager->EnemyTeam().size(), 1u);
  EXPECT_FALSE(Enemy().IsDead());
  EXPECT_EQ(W(manager->PlayerTeam[0]).fights, 2);
}

TEST_F(VictoryTest, TheBossIntroductionGoesOnOnceByItsEndOrItsFallback) {
  const IntroductionCase cases[] = {
      {"the end event after 1 s", 1.0, 1.5},
      {"no end event: 2 s past a performance of none", -1, 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneSection(static_cast<int>(SubSectionType::Time), Json{{"needBossIntroduce", 1}});
    manager->SetCurrentBossActor(manager->EnemyTeam().at(0));
    cbm->SetBattleToPatrolling();
    Run(0.1);
    AllArrive();
    EXPECT_EQ(CallsOf("end.Tip"), (Calls{"end.Tip BossIntroducePanel"}));
    EXPECT_NEAR(IntroductionFightTime(c.endAt, 5), c.fightAt, 3 * kDt);
    // A late end event does not start the fight again.
    NotificationCenter::GetInstance().PostNotification(Events::BOSS_INTRODUCE_END);
    Run(1);
    EXPECT_EQ(Enemy().fights, 1);
    calls.clear();
    manager->SetCurrentBossActor(nullptr);
    NextBattle();
  }
}

TEST_F(VictoryTest, TheBossIntroductionPerformsOnTheBossOutsideBattleRulesAndGoesOnOnce) {
  // The introduction's template: a 3 s performance that triggers "Roar" at once.
  constexpr int kIntroBoss = 20;
  SkillBehaviour* intro = nullptr;
  env->build = [&intro](zarn::engine::SceneObject& copy) {
    intro = copy.AddComponent<SkillBehaviour>();
    intro->SkillType = SkillTypes::DirectOneShot;
    intro->TimeOfOutput = 3;
    auto* point = zarn::engine::SceneObject::Create("point", &copy).AddComponent<SkillTimePoint>();
    point->Event = point->Object().AddComponent<SkillEvent>();
    point->Event->Type = SkillEventTypes::TriggerAnimation;
    point->Event->AniTriggerName = "Roar";
    intro->SkillTimeLine = {point};
  };
  const IntroductionCase cases[] = {
      {"the end event after 1 s", 1.0, 1.5},
      {"no end event: 2 s past the performance's 3 s", -1, 5.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneSection(static_cast<int>(SubSectionType::Time), Json{{"needBossIntroduce", 1}});
    records_test::LoadTables(
        {{"hero_character", Json::array({Json{{"id", kIntroBoss}, {"InitialAnimation", Json::array({"3", "Intro/Boss"})}}})}});
    Walker& boss = Enemy();
    boss.GetHero()->CharacterItem = HeroCharacterItem(kIntroBoss);
    boss.AnimateAvatar();
    manager->SetCurrentBossActor(&boss);
    cbm->SetBattleToPatrolling();
    Run(0.1);
    AllArrive();
    EXPECT_EQ(CallsOf("env.Take"), (Calls{"env.Take Intro/Boss"}));
    EXPECT_TRUE(CallsOf("end.Tip").empty());
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->Attacker(), &boss);
    EXPECT_TRUE(boss.Avatar()->GetComponent<zarn::engine::Animator>()->IsTriggerSet("Roar"));
    EXPECT_EQ(boss.Object().GetComponents<Actor>().size(), 1u) << "the boss keeps its one actor";

    EXPECT_NEAR(IntroductionFightTime(c.endAt, 7), c.fightAt, 3 * kDt);
    EXPECT_EQ(Enemy().fights, 1) << "the end event and the fallback go on once between them";
    EXPECT_EQ(intro->State(), SkillBehaviour::SkillStates::Finished);
    // Outside battle rules: no skill and nobody to hit.
    EXPECT_EQ(intro->CurrentSkill(), nullptr);
    EXPECT_TRUE(intro->LockedTargets().empty());
    calls.clear();
    intro = nullptr;
    manager->SetCurrentBossActor(nullptr);
    NextBattle();
  }
}

TEST_F(VictoryTest, DeathsDecideByWhoIsLeft) {
  const struct {
    const char* name;
    bool heroesDead, enemiesDead;
    int revives;
    bool waveDue;
    BattleSide fightingSummon;  // AllSide: none
    int expected;
  } cases[] = {
      {"both sides stand", false, false, 0, false, BattleSide::AllSide, 1},
      {"enemies gone", false, true, 0, false, BattleSide::AllSide, 2},
      {"enemies gone, a wave due", false, true, 0, true, BattleSide::AllSide, 1},
      {"heroes gone", true, false, 0, false, BattleSide::AllSide, 3},
      {"heroes gone, a revive left", true, false, 1, false, BattleSide::AllSide, 1},
      {"everybody gone, a revive left", true, true, 1, false, BattleSide::AllSide, 2},
      {"everybody gone in one frame, no revive left: lost", true, true, 0, false, BattleSide::AllSide, 3},
      {"heroes gone, their summon fights on", true, false, 0, false, BattleSide::Player, 1},
      {"enemies gone, their summon fights on", false, true, 0, false, BattleSide::Enemy, 1},
  };
  TwoSections();
  cbm->SetCurrentBattlePathIndex(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cbm->SetCurrentSubSectionIndex(c.waveDue ? 0 : 1);
    cbm->LeftReviveTimes = c.revives;
    for (Actor* hero : manager->PlayerTeam) static_cast<Walker*>(hero)->SetDeadForTest(c.heroesDead);
    for (Actor* enemy : manager->EnemyTeam()) static_cast<Walker*>(enemy)->SetDeadForTest(c.enemiesDead);
    cbm->SummonTeam.clear();
    if (c.fightingSummon != BattleSide::AllSide) {
      zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create("summon");
      auto* fighter = object.AddComponent<Walker>();
      fighter->Side = c.fightingSummon;
      cbm->SummonTeam.push_back(fighter);
    }
    cbm->SummonAffectsBattleEnd = [](const Actor&) { return true; };
    EXPECT_EQ(cbm->WinOrLose(), c.expected);
  }
}

TEST_F(VictoryTest, TheHostagesHealthIsTheMeanOverEveryHostageTheDeadAtZero) {
  TwoSections();
  const struct {
    std::vector<float> percents;  // negative: dead
    int expected;
  } cases[] = {
      {{0.5f, -1, 1.0f}, 50},  // (0.5 + 0 + 1) / 3
      {{0.333f}, 33},          // rounded down
      {{-1, -1}, 0},
      {{1.0f, 1.0f}, 100},
  };
  for (const auto& c : cases) {
    cbm->HostageTeam.clear();
    for (const float percent : c.percents) {
      auto* hostage = zarn::engine::SceneObject::Create("hostage").AddComponent<Walker>();
      hostage->SetHero(InstanceDataObject::Create<Hero>(nextId++));
      SetHpPercent(*hostage, percent < 0 ? 0.8f : percent);  // a dead hostage's hit points do not count
      hostage->SetDeadForTest(percent < 0);
      cbm->HostageTeam.push_back(hostage);
    }
    EXPECT_EQ(cbm->HostageHPpercent(), c.expected) << c.percents.size() << " hostages";
  }
}

TEST_F(VictoryTest, AHeroIsFoundByItsInstanceIdWhileItLives) {
  TwoSections();
  ASSERT_EQ(manager->PlayerTeam.size(), 3u);
  for (Actor* hero : manager->PlayerTeam) {
    EXPECT_EQ(cbm->GetPlayerByCId(hero->GetHero()->InstanceID()), hero);
  }
  Actor* fallen = manager->PlayerTeam[1];
  W(fallen).SetDeadForTest(true);
  EXPECT_EQ(cbm->GetPlayerByCId(fallen->GetHero()->InstanceID()), nullptr);
  EXPECT_EQ(cbm->GetPlayerByCId(-1), nullptr);
}

TEST_F(VictoryTest, TheNextSectionStartsAtItsFirstWave) {
  // Section 1 has two waves; section 2 a first wave and a count wave. The
  // wave index of section 1 must not carry over: section 2's count wave
  // joins after its first wave falls.
  LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}, {12}, {13}, {14}})},
                 {"locations", records_test::IntRows({{1}, {1}, {1}, {1}})},
                 {"sections", records_test::FloatRows({{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}})}});
  Team({kShort, kShort, kShort});
  Place(PathList({2, 2}));
  Place(EnemyLocationsScene(2, 3));
  SetUpField(BattleModules::PVE_Normal);
  cbm->SetBattleToPatrolling();
  Run(0.1);
  AllArrive();
  ASSERT_EQ(cbm->CurrentState, BattleStates::CheckPointBattle);
  Enemy().Die();
  ASSERT_EQ(cbm->CurrentSubSectionIndex(), 1);
  Run(2);
  ASSERT_FALSE(Enemy().IsDead());
  Enemy().Die();  // section 1 won
  ASSERT_EQ(cbm->CurrentBattlePathIndex(), 1);
  EXPECT_EQ(cbm->CurrentSubSectionIndex(), 0);
  Run(1);
  AllArrive();
  ASSERT_EQ(cbm->CurrentState, BattleStates::CheckPointBattle);
  Enemy().Die();
  EXPECT_EQ(cbm->GetBattleStatus(), BattleStatus::InProgress) << "section 2's count wave is still due";
  EXPECT_EQ(cbm->CurrentSubSectionIndex(), 1);
  EXPECT_FALSE(cbm->IsRequestingEndBattle());
}

TEST_F(VictoryTest, TheDeadOfAWaveStillCountAfterTheNextWaveOfTheSectionJoins) {
  OneSection(static_cast<int>(SubSectionType::LeftCount));
  cbm->SetBattleToPatrolling();
  Run(0.1);
  AllArrive();
  ASSERT_EQ(cbm->CurrentState, BattleStates::CheckPointBattle);
  Enemy().Die();  // the count wave joins; the dead leave the section's list
  ASSERT_EQ(cbm->CurrentSubSectionIndex(), 1);
  EXPECT_EQ(cbm->EnemyDeathCount(), 1);
  Run(2);
  Enemy().Die();
  EXPECT_EQ(cbm->EnemyDeathCount(), 2);
  EXPECT_EQ(cbm->EnemyDeathCount(), cbm->EnemyTotalCount());
}

TEST_F(VictoryTest, TheCameraTakesTheStartViewOnTheFirstLivingHeroAndFollowsItInModeA) {
  TwoSections();
  Place(Json{{"name", "maincamera_position"}});
  cbm->ReadyToBattle();
  const std::string first = manager->PlayerTeam[0]->Object().Name();
  EXPECT_EQ(CallsOf("end.Camera"), (Calls{"end.CameraTrigger maincamera_position " + first}));
  calls.clear();
  W(manager->PlayerTeam[0]).SetDeadForTest(true);
  const std::string second = manager->PlayerTeam[1]->Object().Name();
  cbm->SetCameraState(nullptr);
  EXPECT_EQ(CallsOf("end.Camera"), (Calls{"end.CameraTrigger maincamera_position " + second}));

  // Each next section: only in mode A, on the first living hero, or keeping
  // the target and measuring from hero 0 when all are dead.
  const struct {
    const char* name;
    BattleModes mode;
    bool allDead;
    Calls follow;
  } cases[] = {
      {"mode A", BattleModes::BattleMode_A, false, {"end.CameraFollow " + second + " 0"}},
      {"mode B leaves the camera", BattleModes::BattleMode_B, false, {}},
      {"nobody alive", BattleModes::BattleMode_A, true, {"end.CameraFollow - 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (Actor* hero : manager->PlayerTeam) W(hero).SetDeadForTest(c.allDead || hero == manager->PlayerTeam[0]);
    manager->CurrentBattleMode = c.mode;
    calls.clear();
    cbm->SetCurrentBattlePathIndex(1);
    cbm->CheckBattleState();
    EXPECT_EQ(CallsOf("end.CameraFollow"), c.follow);
  }
}

}  // namespace
}  // namespace flow_test
