// The server battle's flows around the timeline: the result panel of each
// battle kind, the end run once, the alliance boss's leave and join, the
// preload lists from the births of key "0", the mirroring of a defending
// PVP side, a bounty battle's next section, and a shown skill effect's
// remembered control.
#include "RecordTables.h"
#include "ServerBattleFixture.h"

#include "platform/engine/AnimationClipTable.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Transform.h"
#include "records/skills/SkillEffectItem.h"

namespace serverbattle_test {
namespace {

using records_test::FloatRows;
using ZarnGamePlay::Actor;

// Fixture for the battle flows. It rebuilds the shared config around each test, because several
// tests here load record tables of their own, and it can put plain actors into the coordinator for
// the manager to find.
class ServerBattleFlows : public ServerBattleTest {
protected:
  void SetUp() override {
    // The config manager is one instance for the whole process, so it is initialised again before
    // the base fixture builds the battle on it.
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
    ServerBattleTest::SetUp();
  }
  void TearDown() override {
    ServerBattleTest::TearDown();
    // Initialised once more after the base teardown, so that rows loaded by one test, such as the
    // hero tables of the preload test, do not stay behind for the next.
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }
  // The actor is registered in AllActors under the id the records use, so a record that names unit
  // 7 reaches the actor made with id 7.
  Actor* MakeActor(const std::string& name, int id) {
    auto* actor = zarn::engine::SceneObject::Create(name).AddComponent<Actor>();
    actor->ActorId = id;
    coordinator->AllActors[id] = actor;
    return actor;
  }
  // The winner is the third element of the record. It is taken as Json and not as a number, so
  // that a case can also send text in its place.
  static Json EndRecord(Json winner) { return Json::array({1, 99, std::move(winner)}); }
};

// Calls ShowEndBattlePanel directly with the result set by hand, so neither an end record nor the
// wait before the panel takes part.
TEST_F(ServerBattleFlows, TheResultPanelOfEachBattleKind) {
  using R = BattleResult;
  struct Case {
    BattleTypes type;
    BattleModules module;
    // Matters in the alliance boss rows: the same Attack_Win shows the victory panel when joined
    // and loads the main scene when not.
    bool joined;
    R result;
    Calls expected;
  };
  // A time-out in a PVP battle shows the same panel as a defeat. The alliance clash has one panel
  // for both outcomes and passes a flag, true for Attack_Win and false for None. Rows with an
  // empty list expect neither a panel nor a scene load.
  const Case cases[] = {
      {BattleTypes::PVP, BattleModules::PVP_Normal, false, R::Attack_Win, {"end.Panel ArenaVictoryPanel []"}},
      {BattleTypes::PVP, BattleModules::PVP_Normal, false, R::Defense_Win, {"end.Panel BattleDefeatPanel []"}},
      {BattleTypes::PVP, BattleModules::PVP_Normal, false, R::Time_Out, {"end.Panel BattleDefeatPanel []"}},
      {BattleTypes::RPVP, BattleModules::PVP_Alliance, false, R::Attack_Win, {"end.Panel AllianceClashBattleEndPanel [true]"}},
      {BattleTypes::RPVP, BattleModules::PVP_Alliance, false, R::None, {"end.Panel AllianceClashBattleEndPanel [false]"}},
      {BattleTypes::RPVP, BattleModules::PVP_RealTime, false, R::Attack_Win, {}},
      {BattleTypes::MPVE, BattleModules::MPVE_Team_Instance, true, R::Attack_Win, {}},
      {BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS, true, R::Attack_Win, {"end.Panel AllianceBossBattleVictoryPanel []"}},
      {BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS, true, R::Defense_Win, {"end.Panel BattleDefeatPanel []"}},
      {BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS, false, R::Attack_Win, {"env.LoadScene MainScene"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " " + std::to_string(static_cast<int>(c.module)) + " " +
                 std::to_string(static_cast<int>(c.result)));
    calls.clear();
    Battle(c.type, c.module);
    manager->AllianceBossJoinBattleResult = c.joined;
    manager->BattleResult = c.result;
    manager->ShowEndBattlePanel();
    // Panels and scene loads go into one list, so a row that expects a panel also proves that no
    // scene was loaded, and the other way round. Panels are put first, so the order between the
    // two kinds is not checked.
    Calls shown = CallsOf("end.Panel");
    for (const std::string& left : CallsOf("env.LoadScene")) shown.push_back(left);
    EXPECT_EQ(shown, c.expected);
    // Music and sound effects stop in each case, also in those that show no panel.
    EXPECT_EQ(CallsOf("end.Stop"), (Calls{"end.StopBgMusic", "end.StopSoundEffect"}));
  }
}

// Sends one end record and then two more, one with winner 3 and one null. Had a later one been
// taken, the result would differ or the chat panel would be closed a second time.
TEST_F(ServerBattleFlows, TheEndRunsOnceAndTakesItsWinnerOnlyInPvpAndTheAllianceBoss) {
  struct Case {
    BattleTypes type;
    BattleModules module;
    Json winner;
    BattleResult result;
  };
  // Winner 2 becomes Defense_Win in PVP and winner 1 becomes Attack_Win in the alliance boss. The
  // same 1 leaves None in a team instance and in an alliance clash, and a winner given as text
  // leaves None even in PVP.
  const Case cases[] = {
      {BattleTypes::PVP, BattleModules::PVP_Normal, 2, BattleResult::Defense_Win},
      {BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS, 1, BattleResult::Attack_Win},
      {BattleTypes::MPVE, BattleModules::MPVE_Team_Instance, 1, BattleResult::None},
      {BattleTypes::RPVP, BattleModules::PVP_Alliance, 1, BattleResult::None},
      {BattleTypes::PVP, BattleModules::PVP_Normal, "won", BattleResult::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner.dump() + " " + std::to_string(static_cast<int>(c.module)));
    // Each case needs fresh battle data: the case before has set a result and has already had its
    // one end.
    manager->InitBattleData();
    calls.clear();
    Battle(c.type, c.module);
    // Both flags are raised first, so that finding them lowered below is the work of the end
    // record.
    manager->StartHandleBattleEvents = manager->IsBattleStart = true;
    const Json record = EndRecord(c.winner);
    manager->ExcuteBattleEndReport(&record);
    EXPECT_EQ(manager->BattleResult, c.result);
    EXPECT_FALSE(manager->StartHandleBattleEvents || manager->IsBattleStart) << "the clock stops";
    // The chat panel is the one thing closed at once. In the alliance boss the dead-player panel
    // is closed too, but after the wait, so it is not in the list yet.
    EXPECT_EQ(CallsOf("end.Close"), Calls{"end.Close TeamChatPanel"});
    const Json again = EndRecord(3);
    manager->ExcuteBattleEndReport(&again);
    manager->ExcuteBattleEndReport(nullptr);
    EXPECT_EQ(manager->BattleResult, c.result) << "a second end changes nothing";
    EXPECT_EQ(CallsOf("end.Close").size(), 1u);
    // Runs past the 1.5 + 2 s after which the result panel is due, so that no delayed step of this
    // case fires during the next one.
    Run(4);
  }
}

// A battle left during its end's slow motion (the game server ends a team
// mission and the scripts leave at once): the next battle shows no result
// panel of the one before.
TEST_F(ServerBattleFlows, ABattleLeftDuringItsEndShowsNoPanelInTheNext) {
  Battle(BattleTypes::PVP, BattleModules::PVP_Normal);
  const Json record = EndRecord(1);
  manager->ExcuteBattleEndReport(&record);
  // The battle is left with no time run since its end, so the wait for its panel is still pending
  // here.
  manager->EndBattle();
  Battle(BattleTypes::PVP, BattleModules::PVP_Normal);
  // The first battle's panel would have been due 3.5 s after its end; 3.6 s is past that moment.
  Run(1.5 + 2 + 0.1);
  EXPECT_EQ(CallsOf("end.Panel"), Calls{});
  // The next battle's own end shows its panel.
  manager->ExcuteBattleEndReport(&record);
  // The same record is accepted again, so the rule that an end runs once holds for a battle and
  // not for the manager's lifetime.
  Run(1.5 + 2 + 0.1);
  EXPECT_EQ(CallsOf("end.Panel"), Calls{"end.Panel ArenaVictoryPanel []"});
}

TEST_F(ServerBattleFlows, AtTheEndOfAMultiplayerPveBattleTheTeamsStopCircling) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  Actor* own = MakeActor("Player_3", 3);
  Actor* ally = MakeActor("Alliance_4", 4);
  coordinator->PlayerTeam = {own};
  coordinator->AllianceTeam = {ally};
  // A null record still ends the battle: it brings no winner, but stopping the teams does not need
  // one.
  manager->ExcuteBattleEndReport(nullptr);
  // The own team is stopped before the allied one, each actor by its id.
  EXPECT_EQ(CallsOf("units."), (Calls{"units.StopAround 3", "units.StopAround 4"}));
  coordinator->PlayerTeam.clear();
  coordinator->AllianceTeam.clear();
}

TEST_F(ServerBattleFlows, TheAllianceBossIsLeftBeforeItsPanel) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS);
  manager->AllianceBossJoinBattleResult = true;
  const Json record = EndRecord(1);
  manager->ExcuteBattleEndReport(&record);
  Run(1.5 + 2 + 0.1);
  // The full list of end calls is compared, so it fixes the order, with the panel last, and shows
  // that a battle that ends by itself sends no leave request.
  EXPECT_EQ(CallsOf("end."), (Calls{"end.Close TeamChatPanel", "end.Close AllianceBossPlayerDeadPanel", "end.StopBgMusic",
                                    "end.StopSoundEffect", "end.Panel AllianceBossBattleVictoryPanel []"}));

  calls.clear();
  manager->MissionId = 9801;
  // Quitting sends the request and nothing more; the panel waits for the reply, which the test
  // gives by hand through end->reply.
  manager->QuitAllianceBossBattle(true);
  EXPECT_EQ(CallsOf("end.Request"), Calls{R"(end.Request connector.allianceHandler.leaveBossBattle {"missionId":9801})"});
  end->reply(false, Json::object());
  EXPECT_TRUE(CallsOf("end.Panel").empty()) << "a failed leave shows nothing";
  // The stored callback is called a second time, now as a success. The panel is the victory one
  // because the result is still Attack_Win from the end record above.
  end->reply(true, Json::object());
  EXPECT_EQ(CallsOf("end.Panel"), Calls{"end.Panel AllianceBossBattleVictoryPanel []"});
}

TEST_F(ServerBattleFlows, TheAllianceBossIsJoinedAgainAfterACatchUp) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS);
  // With this flag raised a join counts as already sent, so another request would be a duplicate
  // and is held back.
  manager->IsJoinAllianceBossBattle = true;
  manager->RequestEnterAllianceBattle();
  EXPECT_TRUE(CallsOf("end.Request").empty()) << "a join on its way";
  manager->IsJoinAllianceBossBattle = false;
  manager->IsReconnecting = true;
  // Ending the catch-up sends the join by itself; the test does not call
  // RequestEnterAllianceBattle here. The mission in the request is 0 because none was set.
  manager->EndReconnectingJob();
  EXPECT_EQ(CallsOf("end.Request"),
            Calls{R"(end.Request connector.allianceHandler.joinBossBattle {"cid":101,"missionId":0,"diamondRevive":0})"});
  // Two kinds of refusal are told apart: a reply that failed has no effect on the environment,
  // while one that arrived with success 0 clears the join result and shows a dialog.
  end->reply(false, Json::object());
  EXPECT_TRUE(CallsOf("env.").empty());
  // A successful join is also what reports the resources as loaded, so the loading cannot finish
  // before the reply.
  end->reply(true, Json{{"success", 1}});
  EXPECT_TRUE(manager->AllianceBossJoinBattleResult);
  EXPECT_EQ(CallsOf("env."), Calls{"env.EndingResourcesLoaded"});
  end->reply(true, Json{{"success", 0}});
  EXPECT_FALSE(manager->AllianceBossJoinBattleResult);
  EXPECT_EQ(CallsOf("end.Dialog"), Calls{"end.Dialog startupConnectUDPResult1"});

  calls.clear();
  // The request names a hero of the team, so an empty team has nothing to send.
  env->team.clear();
  manager->RequestEnterAllianceBattle();
  EXPECT_TRUE(CallsOf("end.Request").empty()) << "no hero to join with";
}

// Follows six births into the preload lists. An entry counts its uses, becomes resident once the
// player's own side uses it, and here carries the skin of the later birth.
TEST_F(ServerBattleFlows, PreloadListsFromTheBirthsOfKeyZero) {
  // Births name a hero item while the avatar list is keyed by the character: item 1001 has cid 10,
  // so its avatar is counted under 10.
  records_test::LoadTables({{"hero_base", Json::array({Json{{"id", 1001}, {"cid", 10}}, Json{{"id", 1002}, {"cid", 20}}})},
                            {"hero_character", Json::array({Json{{"id", 10}, {"quality", 1}}, Json{{"id", 20}, {"quality", 1}}})},
                            {"hero_quality", Json::array({Json{{"id", 1}}})}});
  Battle(BattleTypes::PVP, BattleModules::PVP_Normal);
  // Starts from a complete record of 21 fields and overwrites the four that matter here: the hero
  // item at index 3, the skills at 8, the owner at 10 and the skin at 20.
  const auto birth = [](int owner, int item, Json skills, int skin) {
    Json b = Json::parse(R"([1, 1, 7, 0, 30, [2, 7], 900, 800, [], [], 0, 0, [], [], 1, 12.5, 0, 0, 45, 0, 0])");
    b[3] = item;
    b[8] = std::move(skills);
    b[10] = owner;
    b[20] = skin;
    return b;
  };
  // The last two births are cut short, one after four fields and one after three. They add
  // nothing: had the one naming hero 1001 been counted, avatar 10 would stand at 3.
  Json births = Json::array({birth(kPlayer, 1001, FloatRows({{1203, 0}, {1204, 0, 2}}), 6), birth(7, 1001, FloatRows({{1203, 0}}), 0),
                             birth(kPlayer, -1, FloatRows({{1300, 0}}), 0), birth(7, 1002, Json::array(), 3),
                             Json::parse("[9, 1, 7, 1001]"), Json::array({10, 2, 7})});
  manager->PreparePreloadResources(nullptr);
  manager->RecieveReportData(Json{{"0", births}});
  using P = BattleManager::PreloadTemplateData;
  // An absent id yields -1 in each field, which equals no expected entry, so a missing one fails
  // the comparison instead of throwing.
  const auto entry = [](const std::map<int, P>& data, int id) { return data.contains(id) ? data.at(id) : P{-1, -1, -1}; };
  constexpr int normal = 0, resident = 1;
  const auto same = [](const P& a, const P& b) { return a.Count == b.Count && a.UnloadMode == b.UnloadMode && a.SkinId == b.SkinId; };
  // The own birth gives count 1, resident, skin 6. The enemy's raises the count to 2 and sets skin
  // 0, but does not take the resident mode back to normal.
  EXPECT_TRUE(same(entry(coordinator->PreloadAvatarData, 10), P{2, resident, 0})) << "own once, the enemy's too";
  EXPECT_TRUE(same(entry(coordinator->PreloadAvatarData, 20), P{1, normal, 3}));
  EXPECT_EQ(coordinator->PreloadAvatarData.size(), 2u) << "the team soul has no avatar";
  EXPECT_TRUE(same(entry(coordinator->PreloadSkillData, 1203), P{2, resident, 0}));
  // Skill 1204 belongs to the own hero alone, so it keeps skin 6, while 1203, shared with the
  // enemy, ends with skin 0.
  EXPECT_TRUE(same(entry(coordinator->PreloadSkillData, 1204), P{1, resident, 6}));
  EXPECT_TRUE(same(entry(coordinator->PreloadSkillData, 1300), P{1, resident, 0}));
  EXPECT_EQ(coordinator->PreloadSkillData.size(), 3u);
}

TEST_F(ServerBattleFlows, ADefendingPvpSideIsMirrored) {
  struct Case {
    BattleTypes type;
    int aod;
    int mirror;
    int aodAfter;
  };
  // A side with flag 0 is mirrored in PVP and RPVP and then counts as flag 1. With flag 1 already
  // set, or in MPVE, the mirror is 1 and the flag stays as it was.
  const Case cases[] = {{BattleTypes::PVP, 0, -1, 1},
                        {BattleTypes::RPVP, 0, -1, 1},
                        {BattleTypes::RPVP, 1, 1, 1},
                        {BattleTypes::MPVE, 0, 1, 0}};
  for (const Case& c : cases) {
    Battle(c.type);
    manager->AODFlag = c.aod;
    // 7 is neither of the two results, so each case proves that the mirror was written and not
    // merely left over.
    manager->MirrorFlag = 7;
    manager->ConfigMirrorFlag();
    EXPECT_EQ(manager->MirrorFlag, c.mirror) << static_cast<int>(c.type) << " " << c.aod;
    EXPECT_EQ(manager->AODFlag, c.aodAfter);
  }
  Battle(BattleTypes::PVP);
  manager->MirrorFlag = -1;
  // Mirroring negates x and leaves z: (2, 7) lands at -2, 7.
  EXPECT_EQ(manager->CalculateBattlePosition(2, 7), zarn::engine::Vector3(-2, 0, 7));
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  manager->MirrorFlag = 1;
  EXPECT_EQ(manager->CalculateBattlePosition(2, 7), zarn::engine::Vector3(2, 0, 7));
}

TEST_F(ServerBattleFlows, ABountySectionFliesItsUnitsOffAndLandsThemInTheNextSection) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Bounty);
  // The section's object is named after its number, and its own team-centre locator lies beneath
  // it; the record below asks for section 2.
  zarn::engine::SceneObject& section = zarn::engine::SceneObject::Create("2");
  zarn::engine::SceneObject& locator = zarn::engine::SceneObject::Create("teamCenterLocator");
  locator.SetParent(&section);
  locator.GetTransform().SetPosition({10, 1, 20});
  locator.GetTransform().SetEulerAngles({0, 90, 0});
  Actor* unit = MakeActor("Player_7", 7);
  Actor* fallen = MakeActor("Player_8", 8);
  unit->SetActorState(Actor::States::InCheckPointBattle);
  // The fallen unit is listed in the record as well, so what happens to it follows from its state
  // and not from a missing entry.
  fallen->SetActorToDead();
  // The third element is the section, and each unit row holds an id with its x and z offsets. Id
  // 99 has no actor and is passed over.
  manager->StartNextSection(Json::parse("[1, 29, 2, [[7, 3, 4], [8, 1, 1], [99, 1, 1]]]"));
  EXPECT_EQ(manager->SubStage, 2);
  // The section number changes at once, but the units are stopped some time between 0.65 and 0.75
  // s; the two checks lie on either side.
  Run(0.65);
  EXPECT_TRUE(CallsOf("end.").empty());
  Run(0.1);
  EXPECT_EQ(CallsOf("end."), Calls{"end.Close BattleStatisticDataTipPanel"});
  EXPECT_EQ(unit->State, Actor::States::StandBy);
  EXPECT_EQ(fallen->State, Actor::States::StandBy);
  EXPECT_EQ(CallsOf("units."), Calls{"units.InterruptSimpleMove 7"}) << "only the living are stopped";
  // Brings the total to 2 s, by which time the units have landed.
  Run(0.5 + 0.7 + 0.05);
  EXPECT_EQ(CallsOf("end.Tip"), Calls{"end.Tip BattleStatisticDataTipPanel"});
  EXPECT_NEAR(manager->SubStageRotation, 90, 1e-3);
  EXPECT_EQ(coordinator->TeamCenterLocator, &locator);
  // The offsets 3 and 4 are added to the locator's 10 and 20, giving 13 and 24. They are not
  // turned by its yaw of 90 degrees, which would give 14 and 17.
  const zarn::engine::Vector3 at = unit->GetTransform().Position();
  EXPECT_NEAR(at.x, 13, 1e-3) << "converted in the section's frame";
  EXPECT_NEAR(at.z, 24, 1e-3);
  EXPECT_EQ(unit->State, Actor::States::InCheckPointBattle);
  EXPECT_EQ(fallen->State, Actor::States::StandBy) << "a fallen unit is not placed";
  // Placed like the others, the fallen unit would stand at x 11 and z 21; it is still at the
  // origin.
  EXPECT_EQ(fallen->GetTransform().Position(), zarn::engine::Vector3());
}

// The boss stands at the origin, so the expected positions can be read as plain turns about it.
TEST_F(ServerBattleFlows, MovingTeamCentresTurnAroundTheBossEachStep) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  Actor* boss = MakeActor("Boss_1", 1);
  coordinator->SetCurrentBossActor(boss);
  coordinator->AroundRadius = 5;
  zarn::engine::SceneObject& locator = zarn::engine::SceneObject::Create("teamCenterLocator");
  locator.GetTransform().SetPosition({0, 3, 5});
  coordinator->TeamCenterLocator = &locator;
  auto& teams = manager->AllianceMovingState.emplace();
  teams[kPlayer].Pos = {0, 2, 5};
  teams[kPlayer].IsMoving = true;
  teams[kPlayer].AroundAngle = 90;
  teams[7].Pos = {0, 2, 8};
  // Team 7 has the same angle as the own team, so the missing IsMoving is what keeps it in place.
  teams[7].AroundAngle = 90;
  manager->RefreshCenterLocatorPos();
  EXPECT_EQ(teams[kPlayer].Pos, zarn::engine::Vector3(0, 2, 5)) << "not before the battle starts";
  manager->IsBattleStart = true;
  manager->RefreshCenterLocatorPos();
  const auto near = [](const zarn::engine::Vector3& a, const zarn::engine::Vector3& b) { return (a - b).Magnitude() < 1e-3f; };
  // Turning (0, 5) by 90 degrees clockwise gives (5, 0). The height of 2 is kept, as is the
  // locator's own height of 3 below.
  EXPECT_TRUE(near(teams[kPlayer].Pos, {5, 2, 0})) << "a quarter turn clockwise at the circling radius";
  EXPECT_TRUE(near(locator.GetTransform().Position(), {5, 3, 0})) << "the own locator follows, at its own height";
  EXPECT_TRUE(near(locator.GetTransform().Forward(), {-1, 0, 0})) << "facing the boss";
  EXPECT_EQ(teams[7].Pos, zarn::engine::Vector3(0, 2, 8)) << "a team that is not moving stays";
  Battle(BattleTypes::RPVP, BattleModules::PVP_RealTime);
  // The own team is still marked as moving. One more step would have carried it to (0, 2, -5).
  Run(0.1);
  EXPECT_TRUE(near(teams[kPlayer].Pos, {5, 2, 0})) << "team centres turn only in multiplayer PVE";
}

class SkillEffectControl : public ServerBattleFlows {
protected:
  // An effect object whose animator plays the progress state, and the
  // effect record: a progress effect with its forward and reverse times.
  zarn::engine::Animator& Effect(const std::string& name) {
    zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create(name);
    auto* animator = object.AddComponent<zarn::engine::Animator>();
    std::string error;
    // The Speed parameter starts at 1, which is the value the cases expect wherever a control does
    // not touch it.
    animator->SetClipTable(zarn::engine::AnimationClipTable::Parse(
        Json::parse(R"({"parameters": {"Speed": 1.0}, "clips": [{"state": "Ani_Progress_State", "length": 2.0}]})"), error));
    // Starts at 0.4 of the clip, so that a jump back to the start can be told from a pause.
    animator->Play("Ani_Progress_State", 0, 0.4f);
    return *animator;
  }
  // The table is loaded first because the item is built from its id and has to find the row.
  static ZarnGamePlay::SkillEffectItem Progress(int id, double forward, double reverse) {
    records_test::LoadTables({{"skill_effect", Json::array({Json{{"id", id}, {"specialArgs", FloatRows({{4, forward, reverse, 0}})}}})}});
    return ZarnGamePlay::SkillEffectItem(id);
  }
};

TEST_F(SkillEffectControl, ARememberedControlIsAppliedWhenTheEffectArrives) {
  // Marks a case in which no control is put into the map at all, unlike 5, which is put there but
  // means nothing.
  constexpr int kNone = 100;
  struct Case {
    int control;
    double forward, reverse;
    // Two speeds are checked apart: the animator's own, where 0 pauses it, and the Speed
    // parameter, which carries the direction and rate of the progress state.
    float animatorSpeed;
    float speedParameter;
    float normalizedTime;
  };
  // With times 1 and 2 the backward rate is -(1 / 2) = -0.5. With a reverse time of 0 the rate is
  // 0 and the clip is set to its start.
  const Case cases[] = {
      {0, 1, 2, 0, 1, 0.4f},    // paused
      {1, 1, 2, 1, 1, 0.4f},    // on from where it stands
      {-1, 1, 2, 1, -0.5f, 0.4f},  // backward at the reverse speed
      {-1, 1, 0, 1, 0, 0},      // no reverse time: shown at its start
      {5, 1, 2, 0, 1, 0.4f},    // no such control: paused as a progress effect arrives
      {kNone, 1, 2, 0, 1, 0.4f},  // none remembered: the same
  };
  int instance = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + " " + std::to_string(c.reverse));
    // A fresh id for each case, so no case can pick up the record of an earlier one.
    const auto item = Progress(31 + instance, c.forward, c.reverse);
    zarn::engine::Animator& animator = Effect("effect " + std::to_string(instance));
    // The control is stored before the effect is loaded: it was asked for while there was no
    // animator to apply it to.
    if (c.control != kNone) manager->NeedControlEffects[instance] = c.control;
    manager->SkillEffectLoaded(instance, animator.Object(), item);
    EXPECT_FLOAT_EQ(animator.Speed(), c.animatorSpeed);
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), c.speedParameter);
    EXPECT_NEAR(animator.GetCurrentState(0).normalizedTime, c.normalizedTime, 1e-4);
    ++instance;
  }
}

TEST_F(SkillEffectControl, AnEffectThatIsNoProgressEffectKeepsPlaying) {
  zarn::engine::Animator& animator = Effect("plain effect");
  manager->SkillEffectLoaded(900, animator.Object(), ZarnGamePlay::SkillEffectItem());
  EXPECT_FLOAT_EQ(animator.Speed(), 1);
  // A stored pause also works on an effect that is not a progress effect; without one such an
  // effect simply plays on.
  manager->NeedControlEffects[901] = 0;
  zarn::engine::Animator& paused = Effect("paused effect");
  manager->SkillEffectLoaded(901, paused.Object(), ZarnGamePlay::SkillEffectItem());
  EXPECT_FLOAT_EQ(paused.Speed(), 0);
}

TEST_F(SkillEffectControl, TheReverseSpeedOfAnEffect) {
  EXPECT_FLOAT_EQ(ServerBattleManager::GetReverseSpeed(ZarnGamePlay::SkillEffectItem()), -1) << "not a progress effect";
  EXPECT_FLOAT_EQ(ServerBattleManager::GetReverseSpeed(Progress(40, 3, 0)), 0);
  // The rate is the forward time over the reverse time, negated: 3 / 1.5 gives -2. A reverse time
  // of 0 gives 0 above, so there is no division by it.
  EXPECT_FLOAT_EQ(ServerBattleManager::GetReverseSpeed(Progress(41, 3, 1.5)), -2);
}

}  // namespace
}  // namespace serverbattle_test
