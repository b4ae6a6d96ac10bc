// The report timeline: batches kept by key and executed in time order as the
// battle clock (20 ms a physics step) reaches them, one key a call; the
// clock's drift correction; records executed once a battle; the catch-up at
// time scale 4 after a return from the background; malformed records and
// kinds without a handler skipped; the caps on what a room may make it keep.
#include "ServerBattleFixture.h"

#include "net/connection/NetWorkConnection.h"
#include "platform/engine/Log.h"

namespace serverbattle_test {
namespace {

using zarn::engine::Time;

class ReportTimeline : public ServerBattleTest {
protected:
  // The flag opens the gate for HandleBattleInfoEvents(). IsBattleStart stays for each test to
  // set, because some tests check how the battle gets started.
  void SetUp() override {
    ServerBattleTest::SetUp();
    Battle(BattleTypes::RPVP, BattleModules::PVP_RealTime);
    manager->StartHandleBattleEvents = true;
  }
  // A death record of the actor: its id shows which key ran.
  static Json Death(int reportId, int actorId) { return Json::array({reportId, 2, actorId}); }
  // The explicit array keeps a single record wrapped: Batch(Death(1, 7)) is a batch of one record,
  // not the record itself.
  template <class... R>
  static Json Batch(R... records) {
    return Json::array({records...});
  }
  // Arrives as the room hands a report over: stored, then each key drives the clock.
  void Arrive(const Json& report) {
    manager->ManagermentBattleReports(report);
    // The key is also taken as the server's time, so an arrival can move the clock through the
    // drift correction as well as run a batch.
    for (const auto& [key, records] : report.items()) manager->HandleBattleInfoEvents(std::stof(key));
  }
  // Calls the tick directly, without engine frames, so n steps are exactly n times 20 ms at normal
  // running.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) manager->RefreshBattleTickTimer();
  }
};

TEST_F(ReportTimeline, KeysRunInTimeOrderWhateverTheirArrival) {
  manager->ManagermentBattleReports(Json{{"500", Batch(Death(1, 500))}, {"100", Batch(Death(1, 100))}});
  manager->ManagermentBattleReports(Report("300", Batch(Death(1, 300))));
  manager->ManagermentBattleReports(Report("0200", Batch(Death(1, 200))));  // the same time as "200"
  // "0200" and "200" are one time, so this record joins the batch stored before it. The key is
  // listed once, and Dead 200 runs ahead of Dead 201 in the same call.
  manager->ManagermentBattleReports(Report("200", Batch(Death(2, 201))));
  EXPECT_EQ(manager->ReportKeys(), (std::vector<std::string>{"100", "200", "300", "500"}));
  manager->IsBattleStart = true;
  // Key 500 is due at exactly 500 ms, on the 25th step, so a key equal to the clock counts as
  // reached.
  Steps(25);  // 500 ms
  EXPECT_EQ(CallsOf("units."), (Calls{"units.Dead 100", "units.Dead 200", "units.Dead 201", "units.Dead 300", "units.Dead 500"}));
}

TEST_F(ReportTimeline, TheFirstKeyStartsTheBattleAndOneKeyRunsACall) {
  // A shut gate stops the clock but not the storing: the batch under key 0 is kept and runs at the
  // HandleBattleInfoEvents(0) call below.
  manager->StartHandleBattleEvents = false;
  Arrive(Report("0", Batch(Death(1, 1))));
  EXPECT_FALSE(manager->IsBattleStart) << "nothing before the reports may drive the clock";
  manager->StartHandleBattleEvents = true;
  manager->ManagermentBattleReports(Report("20", Batch(Death(1, 20))));
  manager->HandleBattleInfoEvents(0);
  EXPECT_TRUE(manager->IsBattleStart);
  EXPECT_TRUE(coordinator->IsBattleStartTiming());
  EXPECT_EQ(CallsOf("units."), Calls{"units.Dead 1"}) << "key 20 is not due at 0 ms";
  Steps(1);
  EXPECT_EQ(CallsOf("units.").size(), 2u);

  // The clock stands at 20 ms here. The next step makes it 40, where both keys are due, and the
  // one left over runs a step later.
  manager->ManagermentBattleReports(Json{{"30", Batch(Death(1, 30))}, {"40", Batch(Death(1, 40))}});
  Steps(1);  // 40 ms: both are due, one runs
  EXPECT_EQ(CallsOf("units.").back(), "units.Dead 30");
  Steps(1);
  EXPECT_EQ(CallsOf("units.").back(), "units.Dead 40");
}

TEST_F(ReportTimeline, DriftMovesTheClockTwentyMillisecondsForEveryWholeHundred) {
  struct Case {
    float ahead;
    float clockMoves;
    float left;
  };
  // Only whole hundreds count and the rest is kept with its sign: 250 ahead is two hundreds, so
  // the clock gains 2 x 20 = 40 and 50 remain, while -230 takes 40 off and leaves -30.
  const Case cases[] = {{250, 40, 50}, {-50, 0, -50}, {99, 0, 99}, {-230, -40, -30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ahead);
    manager->InitBattleData();
    manager->StartHandleBattleEvents = true;
    manager->IsBattleStart = true;
    manager->SetBattleTime(1000);
    // TimeDValue() is compared as a difference because InitBattleData() does not clear it.
    const float before = manager->TimeDValue();
    manager->HandleBattleInfoEvents(1000 + c.ahead);
    EXPECT_FLOAT_EQ(manager->BattleTime(), 1000 + c.clockMoves);
    EXPECT_FLOAT_EQ(manager->TimeDValue() - before, c.left);
    EXPECT_FLOAT_EQ(manager->CurrentServerTime(), 1000 + c.ahead);
    // The drift is kept across battles; start the next case from none.
    manager->HandleBattleInfoEvents(manager->BattleTime() - manager->TimeDValue());
  }
  // A time far beyond any battle's moves the clock by a fifth of the gap.
  manager->SetBattleTime(0);
  // 1e18 / 100 x 20 is 2e17. The number of hundreds, 1e16, is beyond a 32-bit integer, and the
  // result is checked as a ratio because a float this large has no exact milliseconds.
  manager->HandleBattleInfoEvents(1e18f);
  EXPECT_NEAR(manager->BattleTime() / 2e17f, 1, 1e-3);
}

TEST_F(ReportTimeline, ALateKeyRunsOnTheNextCallAndABatchlessKeyIsDropped) {
  manager->IsBattleStart = true;
  manager->SetBattleTime(1000);
  // The late key also pulls the clock back: 600 behind is six hundreds, so 1000 becomes 880, which
  // is still past 400 and lets the batch run in the same call.
  Arrive(Report("400", Batch(Death(1, 400))));
  EXPECT_EQ(CallsOf("units."), Calls{"units.Dead 400"});
  manager->ManagermentBattleReports(Report("600", Batch(Death(1, 600))));
  // Keys and batches are held in two places. Erasing only the batch leaves a key that points at
  // nothing, which the next execution must remove without running a record.
  manager->BattleReports.erase("600");
  manager->ExcuteBattleEvents();
  EXPECT_TRUE(manager->ReportKeys().empty());
  EXPECT_EQ(CallsOf("units.").size(), 1u);
}

TEST_F(ReportTimeline, ARecordRunsOnceABattleAlsoWhenItsBatchComesAgain) {
  manager->IsBattleStart = true;
  manager->SetBattleTime(1000);
  // A record is known by its key and its id together, so ids may repeat under different keys but
  // must differ within one.
  Arrive(Report("100", Batch(Death(1, 7), Death(2, 8))));
  // The room sends the key again with one more record; the client is not catching up.
  Arrive(Report("100", Batch(Death(1, 7), Death(2, 8), Death(3, 9))));
  EXPECT_EQ(CallsOf("units."), (Calls{"units.Dead 7", "units.Dead 8", "units.Dead 9"}));
  EXPECT_TRUE(manager->IsRecordHandled(100, 3));
  // The same id under another key is another record.
  Arrive(Report("200", Batch(Death(1, 10))));
  EXPECT_EQ(CallsOf("units.").back(), "units.Dead 10");

  manager->InitBattleData();  // a new battle forgets them
  // A new battle starts with these flags down, so both are raised again before the clock and the
  // arrivals can do anything.
  manager->StartHandleBattleEvents = manager->IsBattleStart = true;
  manager->SetBattleTime(1000);
  Arrive(Report("100", Batch(Death(1, 7))));
  EXPECT_EQ(CallsOf("units.").back(), "units.Dead 7");
  // Five in all: 7, 8 and 9 under key 100, 10 under key 200, and 7 once more in the new battle.
  EXPECT_EQ(CallsOf("units.").size(), 5u);
}

TEST_F(ReportTimeline, MalformedRecordsAndUnknownKindsAreSkippedAndTheBatchGoesOn) {
  manager->IsBattleStart = true;
  manager->SetBattleTime(1000);
  // The skipped ones are a text actor id, kind 8 without a handler, a text record id and an object
  // in place of an array. Records 6 and 7 stand after them to show that the batch is not
  // abandoned, and "at 100" shows that the handler gets the key's time.
  Arrive(Report("100", Json::array({Death(1, 7), Json::array({2, 2, "seven"}), Json::array({3, 8, 5}),
                                    Json::array({"four", 2, 9}), Json{{"id", 5}}, Death(6, 10),
                                    Json::array({7, 9, 42, 1.5, 0, Json::array()})})));
  EXPECT_EQ(CallsOf("units."), (Calls{"units.Dead 7", "units.Dead 10", "units.AroundMove 42 at 100"}));
}

TEST_F(ReportTimeline, EachKindDrivesItsHandler) {
  manager->IsBattleStart = true;
  // Each arrival under key 100 pulls the clock back by about a fifth of its lead. From 1e6 ms the
  // 24 cases leave roughly 4800 ms, still past keys 100 and 200; a start of 1000 would sink
  // towards 100.
  manager->SetBattleTime(1e6);
  // Each pair is a record as the room sends it and the one line the recording units must write for
  // it. The second number in a record picks the handler.
  const std::pair<const char*, const char*> cases[] = {
      {R"([1, 1, 7, 1001, 30, [2, 7], 900, 800, [], [], 42, 0, [], [], 1, 12.5, 0, 3, 45, 1, 6])", "units.Birth 7"},
      {"[1, 2, 7]", "units.Dead 7"},
      {"[1, 3, 7, [1, 2], [3, 4], 1.5]", "units.Move 7"},
      {"[1, 4, 7, 1203, [42], 9, 0]", "units.ReleaseSkill 7"},
      {"[1, 5, 7, 55, 8, 2, 3]", "units.AddBuff 7"},
      {"[1, 6, 7, 55, 8, 0, []]", "units.EffectBuff 7"},
      {"[1, 7, 7, 55, 8]", "units.DeleteBuff 7"},
      {"[1, 9, 42, 1.5, 0, []]", "units.AroundMove 42 at 100"},
      {"[1, 11, [[42, [3, 4]]]]", "units.TeamCentres 1"},
      {"[1, 13, 7, 8]", "units.DefaultTarget 7"},
      {"[1, 14, 7, [1, 2], [3, 4], 6]", "units.SimpleMove 7"},
      {"[1, 15, 7, 25, 775, 8]", "units.HP 7"},
      {"[1, 16, 7, 1203, [], 0.5, 12]", "units.Bullets 7"},
      {"[1, 17, 900, 31, [1, 2], 1203, 7]", "units.ShowEffect 900"},
      {"[1, 18, 900]", "units.HideEffect 900"},
      {"[1, 19, 7, 1203, []]", "units.SkillTargets 7"},
      {"[1, 20, 7, 77, []]", "units.BulletTargets 7"},
      {"[1, 21, 7, [1, 2], 8]", "units.StopMove 7"},
      {"[1, 22, 7]", "units.StopAttack 7"},
      {"[1, 23, 900, 1, 31, 37]", "units.ControlEffect 900"},
      {"[1, 24, 7, 25, 75, 8, 3]", "units.Shield 7"},
      {"[1, 26, 7, [1, 2]]", "units.SummonMove 7"},
      {"[1, 27, 7, 60]", "units.CKL 7"},
      {"[1, 28, 7]", "units.Immune 7"},
  };
  int reportId = 0;
  for (const auto& [item, expected] : cases) {
    calls.clear();
    Json record = Json::parse(item);
    // The texts all carry id 1 and arrive under the same key, so without a fresh id the second and
    // later ones would count as already handled.
    record[0] = ++reportId;  // each a record of its own under the key
    Arrive(Report("100", Batch(record)));
    EXPECT_EQ(CallsOf("units."), Calls{expected}) << item;
  }
  // The kinds the manager handles itself.
  calls.clear();
  // None of these four may reach the units: 29 sets the sub-stage, 97 sets the client's battle
  // state and 99 ends the battle, while 98 is only checked to leave no unit call.
  Arrive(Report("200", Batch(Json::parse("[1, 29, 3, []]"), Json::parse("[2, 97, 0]"), Json::parse("[3, 98]"),
                             Json::parse("[4, 99, 1]"))));
  EXPECT_EQ(manager->SubStage, 3);
  EXPECT_EQ(client->CurrentState, ZarnGamePlay::BattleStates::StoryMode);
  EXPECT_EQ(CallsOf("end.Close"), Calls{"end.Close TeamChatPanel"}) << "the battle ended";
  EXPECT_TRUE(CallsOf("units.").empty());
}

TEST_F(ReportTimeline, TheStoryPauseSetsTheClientBattleState) {
  const std::pair<int, ZarnGamePlay::BattleStates> cases[] = {
      {0, ZarnGamePlay::BattleStates::StoryMode}, {1, ZarnGamePlay::BattleStates::None}, {2, ZarnGamePlay::BattleStates::None}};
  client->CurrentState = ZarnGamePlay::BattleStates::None;
  // The cases build on each other: state 1 has to bring the client back from the StoryMode that
  // state 0 set.
  for (const auto& [state, expected] : cases) {
    manager->SetServerBattleState(Json::array({1, 97, state}));
    EXPECT_EQ(client->CurrentState, expected) << state;
  }
  // In the table state 2 follows state 1, where None would also result if it reset the state.
  // Coming straight after state 0 it tells the two apart.
  manager->SetServerBattleState(Json::array({1, 97, 0}));
  manager->SetServerBattleState(Json::array({1, 97, 2}));
  EXPECT_EQ(client->CurrentState, ZarnGamePlay::BattleStates::StoryMode) << "state 2 changes nothing";
}

TEST_F(ReportTimeline, ABackgroundOfEightSecondsIsCaughtUpAtFourTimesTheSpeed) {
  ZarnGamePlay::NetWorkConnection connection;
  // The connection is not handed to the manager, which reads the time away from it all the same,
  // so the object must be alive when the game returns to the foreground.
  connection.GameInBackendDuration = 8;
  manager->BattleResumeEnterForeground();
  EXPECT_FALSE(manager->IsReconnecting) << "only a running battle catches up";

  // The stage is what the first return lacked. The gate is closed on purpose, to show that the
  // catch-up opens it by itself.
  manager->SetBattleStage(BattleStage::BattlingStage);
  manager->StartHandleBattleEvents = false;
  manager->IsBattleStart = true;
  manager->BattleResumeEnterForeground();
  EXPECT_TRUE(manager->IsReconnecting);
  EXPECT_TRUE(manager->StartHandleBattleEvents);
  // The 8 seconds become 8000 ms to make up. The 2000 ms buffer equals the time that passes
  // meanwhile at four times the speed, 8000 / 4.
  EXPECT_FLOAT_EQ(manager->LeftTimeScaleDuration(), 8000);
  EXPECT_FLOAT_EQ(manager->LeftTimeScaleBuffer(), 2000);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 4);

  // Keys arriving meanwhile only record the server's time.
  manager->ManagermentBattleReports(Report("9990", Batch(Death(1, 1))));
  manager->HandleBattleInfoEvents(12000);
  EXPECT_FLOAT_EQ(manager->BattleTime(), 0) << "no drift correction while catching up";
  // 8000 + 2000 is 10000 ms, or 500 steps of 20 ms. Key 9990 comes due on the last of them, so its
  // batch does not hold the catch-up open any longer.
  Steps(499);
  EXPECT_TRUE(manager->IsReconnecting) << "9980 ms of 10000";
  Steps(1);
  EXPECT_FALSE(manager->IsReconnecting);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
  // The steps alone would leave 10000. The 12000 comes from the time recorded during the catch-up,
  // which is applied only when it ends.
  EXPECT_FLOAT_EQ(manager->BattleTime(), 12000) << "the clock jumps to the server's time";
  EXPECT_EQ(manager->LeftTimeScaleDuration(), 0);
}

TEST_F(ReportTimeline, TheCatchUpWaitsForThePendingBatches) {
  ZarnGamePlay::NetWorkConnection connection;
  // With no time to make up, the pending batch is the only thing that can keep the catch-up going,
  // and key 40 takes two steps.
  connection.GameInBackendDuration = 0;
  manager->SetBattleStage(BattleStage::BattlingStage);
  manager->IsBattleStart = true;
  manager->BattleResumeEnterForeground();
  manager->ManagermentBattleReports(Report("40", Batch(Death(1, 1))));
  Steps(1);
  EXPECT_TRUE(manager->IsReconnecting) << "key 40 is still pending at 20 ms";
  Steps(1);
  EXPECT_FALSE(manager->IsReconnecting);
}

TEST_F(ReportTimeline, AnEngineStepAdvancesTheClockOfServerBattlesOnly) {
  manager->IsBattleStart = true;
  // Ten engine steps of 0.02 s advance the clock 10 x 20 = 200 ms. Unlike Steps(), this goes
  // through the engine and so checks that the manager is hooked to it.
  Run(0.2, 0.02);
  const float rpvp = manager->BattleTime();
  EXPECT_NEAR(rpvp, 200, 1e-3);
  Battle(BattleTypes::PVP);
  Run(0.2, 0.02);
  EXPECT_FLOAT_EQ(manager->BattleTime(), rpvp) << "the recorded replay runs on its routine";
}

TEST_F(ReportTimeline, CapsOnKeysAndRecords) {
  Json big = Json::array();
  // Each record has an id of its own, so it is the cap that drops the last five and not the rule
  // against repeats.
  for (std::size_t i = 0; i < ServerBattleManager::kMaxRecordsPerKey + 5; ++i) big.push_back(Death(static_cast<int>(i), 1));
  manager->ManagermentBattleReports(Report("100", big));
  EXPECT_EQ(manager->BattleReports.at("100").size(), ServerBattleManager::kMaxRecordsPerKey);
  manager->ManagermentBattleReports(Report("100", Batch(Death(1, 1))));
  EXPECT_EQ(manager->BattleReports.at("100").size(), ServerBattleManager::kMaxRecordsPerKey);

  Json keys = Json::object();
  // Key "100" already holds one place, so four of these keys find no room. The cap counts keys
  // over all reports, not for each report.
  for (std::size_t i = 0; i < ServerBattleManager::kMaxReportKeys + 3; ++i) keys[std::to_string(1000 + i)] = Batch(Death(1, 1));
  manager->ManagermentBattleReports(keys);
  EXPECT_EQ(manager->ReportKeys().size(), ServerBattleManager::kMaxReportKeys);
  // A refused key must leave no batch behind either, so both stores end at the same size.
  EXPECT_EQ(manager->BattleReports.size(), ServerBattleManager::kMaxReportKeys);
}

TEST_F(ReportTimeline, BadKeysAndBatchesAreNotKept) {
  // One fault each: a key that is no number, a negative time and a batch that is no array. Only
  // "9" is left, so a bad entry does not spoil its neighbours.
  manager->ManagermentBattleReports(Json{{"soon", Batch(Death(1, 1))}, {"-5", Batch(Death(1, 1))}, {"7", "x"}, {"9", Batch(Death(1, 1))}});
  manager->ManagermentBattleReports(Json::array({1, 2}));
  EXPECT_EQ(manager->ReportKeys(), std::vector<std::string>{"9"});
}

TEST_F(ReportTimeline, UnitsBeyondTheCapAreNotBorn) {
  manager->IsBattleStart = true;
  manager->SetBattleTime(1e6);
  Json births = Json::array();
  const Json birth = Json::parse(
      R"([1, 1, 0, 1001, 30, [2, 7], 900, 800, [], [], 42, 0, [], [], 1, 12.5, 0, 3, 45, 0, 6])");
  // The loop runs to kMaxActors inclusive and so offers one new unit too many, the last of which
  // is refused.
  for (std::size_t i = 0; i <= ServerBattleManager::kMaxActors; ++i) {
    Json b = birth;
    b[0] = static_cast<int>(i);
    b[2] = static_cast<int>(i);
    births.push_back(b);
  }
  Json again = birth;
  // The ids from 0 to kMaxActors are taken, so -1 keeps this from being skipped as a repeat.
  again[0] = -1;
  again[2] = 5;  // a unit already in the battle, reborn
  births.push_back(again);
  Arrive(Report("100", births));
  EXPECT_EQ(manager->AllActorsData.size(), ServerBattleManager::kMaxActors);
  // The full house plus the rebirth: unit 5 is already known, so it is born again without a new
  // entry. The rebirth is the last of kMaxActors + 2 records under one key, so the cap on records
  // per key must leave room for them.
  EXPECT_EQ(units->births.size(), ServerBattleManager::kMaxActors + 1);
  EXPECT_EQ(units->births.back().ActorId, 5);
}

TEST_F(ReportTimeline, WithoutATeamCentreLocatorPositionsStandOnTheGround) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  manager->IsBattleStart = true;
  manager->SetBattleTime(1000);
  coordinator->TeamCenterLocator = nullptr;
  // The same record serves twice because it arrives under two keys, and its pair [1, 2] gives x
  // and z. The height has to come from elsewhere: 0 without a locator, 3 from the one placed
  // below.
  const Json summon = Json::parse("[1, 26, 7, [1, 2]]");
  Arrive(Report("100", Batch(summon)));
  zarn::engine::SceneObject& locator = zarn::engine::SceneObject::Create("teamCenterLocator");
  locator.GetTransform().SetPosition({0, 3, 0});
  coordinator->TeamCenterLocator = &locator;
  Arrive(Report("200", Batch(summon)));
  ASSERT_EQ(units->summons.size(), 2u);
  EXPECT_EQ(units->summons[0].Pos, zarn::engine::Vector3(1, 0, 2)) << "the ground's height";
  EXPECT_EQ(units->summons[1].Pos, zarn::engine::Vector3(1, 3, 2));
}

}  // namespace
}  // namespace serverbattle_test
