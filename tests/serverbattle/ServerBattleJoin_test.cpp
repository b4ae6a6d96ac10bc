// Joining a server battle (the push's room, the scene kept or loaded, the
// loading progress every 0.2 s), its count-down and immediate start, and the
// player's commands, on the manager with a room link of the test's own.
#include "RecordTables.h"
#include "ServerBattleFixture.h"

#include "battle/flow/BattleHeroSource.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleSceneFlow.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/TeamSoulHero.h"
#include "render/CameraTriggerBehaviour.h"
#include "render/MainCameraController.h"
#include "platform/engine/Log.h"
#include "serverbattle/ServerBattleRoomLink.h"
#include "serverbattle/ServerTeamSoulActor.h"

#include <fmt/format.h>

#include <map>
#include <tuple>

namespace serverbattle_test {
namespace {

using records_test::LoadTables;

// A preload entry as {count, unload mode, skin}; {-1, -1, -1} when absent.
using Preload = std::tuple<int, int, int>;
// The two unload modes as the lists store them. What the player's own side uses comes out as
// resident, the rest as normal.
constexpr int kNormal = 0, kResident = 1;
Preload Entry(const std::map<int, BattleManager::PreloadTemplateData>& data, int id) {
  if (!data.contains(id)) return {-1, -1, -1};
  const auto& entry = data.at(id);
  return {entry.Count, entry.UnloadMode, entry.SkinId};
}

// Writes each room call into the test's list; the progress is the test's.
struct RecordingRoom : ServerBattleRoomLink {
  // Has to point at the test's list before the manager gets the room, because Open and Send write
  // through it without a check.
  Calls* calls = nullptr;
  // Lets a test close the room without taking the link away. Send records regardless, so a silent
  // list proves that the manager asked first.
  bool open = true;
  // A fraction from 0 to 1; the manager turns it into the percentage it sends.
  float progress = 0;
  void Open(std::int64_t id, const std::string& host, int port, const std::string& code, int mission) override {
    calls->push_back(fmt::format("room.Open {} {}:{} {} {}", id, host, port, code, mission));
  }
  bool IsOpen() const override { return open; }
  void Send(const Json& message) override { calls->push_back("room.Send " + zarn::io::DumpJson(message)); }
  float LoadingProgress() const override { return progress; }
};

// Counts the own team's circling starts.
struct CirclingUnits : RecordingUnits {
  void StartTeamAround(int uid, const ServerBattleData::TeamMoveData& state) override {
    // Mode and speed are written down at the moment of the call, so the tests also see that the
    // team's state was filled in before its units were started.
    Add(fmt::format("units.StartAround mode {} speed {} team", state.MoveMode, state.Speed), uid);
  }
};

// Fixture for joining and commanding. The manager talks to a RecordingRoom that shares the test's
// call list, so room, environment and panel calls can be checked together, and three small map
// levels stand ready to be joined.
class ServerBattleJoin : public ServerBattleTest {
protected:
  void SetUp() override {
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
    // The units are replaced before the base fixture is set up, so that the battle is built with
    // the recording of circling starts.
    units = std::make_shared<CirclingUnits>();
    ServerBattleTest::SetUp();
    room->calls = &calls;
    manager->SetRoomLink(room);
    // Map levels of a team instance (type 4), a real-time PVP (15) and a general one (1).
    LoadTables({{"map_base", Json::array({Json{{"id", 501}, {"type", 4}}, Json{{"id", 502}, {"type", 15}},
                                           Json{{"id", 503}, {"type", 1}}})},
               {"map_team", Json::array({Json{{"id", 501}, {"enemyIds", records_test::IntRows({{9001}})}}})},
               {"map_general", Json::array({Json{{"id", 503}}})}});
  }
  void TearDown() override {
    ServerBattleTest::TearDown();
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }
  // The main camera's controller, made on first use.
  ZarnRender::MainCameraController& Camera() {
    // Tests that do not call this run without a camera controller, as the manager reaches it
    // through playerServices.
    if (!camera) {
      camera = zarn::engine::SceneObject::Create("camera_main").AddComponent<ZarnRender::MainCameraController>();
      playerServices->camera = camera;
    }
    return *camera;
  }
  // A camera marker at `path` whose trigger follows smoothly at distance
  // `distance`, height 7, pitch 35 and yaw 10, with smoothing 2.5 and 3.5.
  ZarnAux::CameraTriggerBehaviour& Marker(const std::string& name, float distance,
                                          zarn::engine::SceneObject* parent = nullptr) {
    auto* trigger = zarn::engine::SceneObject::Create(name, parent).AddComponent<ZarnAux::CameraTriggerBehaviour>();
    trigger->ViewType = ZarnRender::CameraViewType::FollowSingleTarget;
    // Smooth on purpose: a test that finds Immediate afterwards knows that the mode did not come
    // from the trigger.
    trigger->UpdateMode = ZarnRender::CameraUpdateMode::Interpolated;
    // In the controller these four become the following distance, the height, the x offset and the
    // rotation around the target.
    trigger->Following = {distance, 7, 35, 10};
    trigger->FollowingPosSmoothFactor = 2.5f;
    trigger->FollowingRotSmoothFactor = 3.5f;
    return *trigger;
  }
  // A complete push, from which tests remove or change single members. The own player comes first
  // and uid 9 second, which fixes their team numbers.
  static Json Push(int mission) {
    return Json{{"eventType", 1}, {"areaId", 77}, {"host", "127.0.0.1"}, {"port", 4100}, {"secretCode", "s3"},
                {"missionId", mission}, {"players", Json::array({Json{{"uid", kPlayer}, {"camp", 1}}, Json{{"uid", 9}, {"camp", 1}}})}};
  }
  std::shared_ptr<RecordingRoom> room = std::make_shared<RecordingRoom>();
  ZarnRender::MainCameraController* camera = nullptr;
};

TEST_F(ServerBattleJoin, APushOpensItsRoomAndAFreshJoinLoadsTheLevelsScene) {
  // The push opens the room and notes mission, camp and players, but loads nothing; the scene
  // waits for ReadyToLoadScene.
  manager->CreatBattleUDPClient(Push(501), false);
  // An ordinary push opens its room with mission 0, although it carries mission 501; the alliance
  // boss is the one that passes its mission on.
  EXPECT_EQ(CallsOf("room."), Calls{"room.Open 77 127.0.0.1:4100 s3 0"});
  EXPECT_EQ(manager->MissionId, 501);
  EXPECT_EQ(manager->MyCamp, 1);
  // Team numbers count from 1 in the order of the push's players, so the second player has number
  // 2.
  EXPECT_EQ(manager->GetTeamNumberByUID(9), 2);
  manager->ReadyToLoadScene();
  EXPECT_EQ(manager->BattleStage(), BattleStage::LoadingStage);
  EXPECT_EQ(coordinator->CurrentBattleType(), BattleTypes::MPVE);
  EXPECT_EQ(coordinator->CurrentBattleModule(), BattleModules::MPVE_Team_Instance);
  EXPECT_EQ(client->CurrentLevelId, 501);
  EXPECT_EQ(CallsOf("env.LoadLevelScene"), Calls{"env.LoadLevelScene 501"});
}

TEST_F(ServerBattleJoin, TheMapTypeChoosesTheBattlesModuleAndType) {
  struct Case {
    int mission;
    BattleModules module;
    BattleTypes type;
  };
  // A level of another type keeps the module and is an MPVE battle.
  const Case cases[] = {{501, BattleModules::MPVE_Team_Instance, BattleTypes::MPVE},
                        {502, BattleModules::PVP_RealTime, BattleTypes::RPVP},
                        {503, BattleModules::MPVE_ALLIANCEBOSS, BattleTypes::MPVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    // Set again before each case, so that level 503, whose type names no module, shows that the
    // one already there is kept, and that the type None is still replaced.
    Battle(BattleTypes::None, BattleModules::MPVE_ALLIANCEBOSS);
    manager->MissionId = c.mission;
    manager->DoLoadSceneJob(true);
    EXPECT_EQ(coordinator->CurrentBattleModule(), c.module);
    EXPECT_EQ(coordinator->CurrentBattleType(), c.type);
  }
}

// A push for the loaded mission keeps the scene on a fresh join and restarts
// in place on a catch-up; a play-again push, or another mission, loads again.
TEST_F(ServerBattleJoin, TheLoadedSceneIsKeptOrRestartedAndAPlayAgainReloadsIt) {
  struct Case {
    int mission;
    bool playAgain;
    bool fresh;
    bool loads;
    bool restarts;
  };
  // The same mission on a fresh join neither loads nor restarts. A catch-up to it restarts, a
  // play-again loads although the mission is the same, and mission 503 loads because it is another
  // one.
  const Case cases[] = {{501, false, true, false, false}, {501, false, false, false, true},
                        {501, true, true, true, false},   {503, false, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("mission {} play-again {} fresh {}", c.mission, c.playAgain, c.fresh));
    // The first push and the preload step make 501 the loaded mission, which the second push is
    // then measured against.
    manager->CreatBattleUDPClient(Push(501), false);
    manager->PreparePreloadResources(nullptr);  // the scene is in
    // Drops the calls of the first push, so that the load counted below can only belong to the
    // second.
    calls.clear();
    manager->CreatBattleUDPClient(Push(c.mission), c.playAgain);
    if (c.fresh) manager->ReadyToLoadScene();
    else manager->ReconnectToLoadScene();
    EXPECT_EQ(CallsOf("env.LoadLevelScene").size(), c.loads ? 1u : 0u);
    EXPECT_EQ(manager->IsRestarted(), c.restarts);
    // The scene flow is told which way the join went, whether or not a scene is loaded.
    EXPECT_EQ(coordinator->SceneFlow()->IsReconnecting, !c.fresh);
    manager->EndBattle();
  }
}

TEST_F(ServerBattleJoin, APushWithoutItsRoomOpensNothing) {
  // The room's id, host, port and code are each left out in turn; one missing member is enough to
  // refuse the push.
  for (const char* member : {"areaId", "host", "port", "secretCode"}) {
    SCOPED_TRACE(member);
    // A new capture for each member, so a message logged for an earlier one cannot satisfy the
    // check.
    zarn::engine::LogCapture log;
    Json push = Push(501);
    push.erase(member);
    manager->CreatBattleUDPClient(push, false);
    EXPECT_TRUE(CallsOf("room.").empty());
    EXPECT_TRUE(log.Contains("no room is opened"));
  }
  Json push = Push(501);
  // The port is present but above 65535, the highest there is, so it is refused like a missing
  // one.
  push["port"] = 70000;
  manager->CreatBattleUDPClient(push, false);
  EXPECT_TRUE(CallsOf("room.").empty());
}

TEST_F(ServerBattleJoin, TheAllianceBossRoomCarriesItsMissionAndTheOwnCamp) {
  // This message names its room roomId, not areaId, and brings neither mission nor players. The
  // mission comes as an argument, and the player list is made of the own uid with camp 1.
  manager->CreatBattleUDPClientForAllianceBoss(Json{{"roomId", 12}, {"host", "127.0.0.1"}, {"port", 4200}, {"secretCode", "b"}}, 8801);
  EXPECT_EQ(CallsOf("room."), Calls{"room.Open 12 127.0.0.1:4200 b 8801"});
  EXPECT_EQ(manager->MissionId, 8801);
  EXPECT_EQ(manager->CurrentBattlePlayers, Json::parse(R"([{"uid":42,"camp":1}])"));
  EXPECT_EQ(manager->MyCamp, 1);
}

// Act 2 every 0.2 s from 0.2 s after the start, the screen's progress times
// 100 truncated; none outside the loading stage, none in the alliance boss,
// none after the landing.
TEST_F(ServerBattleJoin, TheLoadingProgressGoesOutEveryFifthOfASecond) {
  manager->MissionId = 501;
  // 0.379 times 100 is 37.9; the 37 expected below shows that it is cut off and not rounded to 38.
  room->progress = 0.379f;
  manager->ReadyToLoadScene();
  // 0.19 s is just short of the first period and the next 0.02 s passes it, so nothing goes out at
  // the start itself.
  Run(0.19);
  EXPECT_TRUE(CallsOf("room.Send").empty());
  Run(0.02);
  EXPECT_EQ(CallsOf("room.Send"), Calls{R"(room.Send {"act":2,"progress":37})"});
  room->progress = 1;
  // The time reaches 0.66 s, which adds the sends at 0.4 and 0.6 s and makes three.
  Run(0.45);  // two periods, each within a frame of 0.2 s
  EXPECT_EQ(CallsOf("room.Send").size(), 3u);
  EXPECT_EQ(CallsOf("room.Send").back(), R"(room.Send {"act":2,"progress":100})");
  manager->SetBattleStage(BattleStage::None);
  Run(0.45);
  EXPECT_EQ(CallsOf("room.Send").size(), 3u) << "only while loading";
  // Put back into the loading stage, so that the silence which follows is owed to the count-down
  // and not to the stage set above.
  manager->SetBattleStage(BattleStage::LoadingStage);
  manager->StartBattleCountDown();
  Run(0.45);
  EXPECT_EQ(CallsOf("room.Send").size(), 3u) << "stopped by the landing";

  calls.clear();
  manager->EndBattle();
  Battle(BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS);
  // The type of level 503 leaves the module alone, so the battle is still an alliance boss once
  // the load has begun.
  manager->MissionId = 503;
  manager->ReadyToLoadScene();
  // Five periods' worth of time, in which an ordinary battle would have sent its progress.
  Run(1);
  EXPECT_TRUE(CallsOf("room.Send").empty()) << "none in the alliance boss";
}

TEST_F(ServerBattleJoin, TheOtherPlayersProgressReachesTheScripts) {
  const auto scripts = zarn::test::ScriptEventSinkRecorder::Install();
  manager->RefreshMultiPlayersLoadingProgress(Json{{"act", 2}, {"uid", 9}, {"progress", 50}});
  ASSERT_EQ(scripts->calls.size(), 1u);
  // 42 is the id of the script event here; that the player's uid is also 42 is a coincidence.
  EXPECT_EQ(scripts->calls[0].eventID, 42);
}

// The count-down of each battle type; a second one lands nobody again but
// repeats the presentation.
TEST_F(ServerBattleJoin, TheCountDownOfEachTypeAndASecondOne) {
  struct Case {
    BattleTypes type;
    Calls presentation;
  };
  // The real-time battle opens a count-down panel, while the other two play an effect on the main
  // UI. The module is None in each case, so the type alone decides.
  const Case cases[] = {
      {BattleTypes::MPVE, {"PlayNemesisIncomingEffect"}},
      {BattleTypes::RPVP, {"end.Panel CountDownPanel []"}},
      {BattleTypes::PVP, {"PlayNemesisIncomingEffect"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    manager->EndBattle();
    Battle(c.type, BattleModules::None);
    // A recording UI for each case, because the effect and the refresh are calls on the battle UI
    // and do not reach the test's own list.
    auto panel = std::make_shared<ZarnGamePlay::RecordingBattleMainUI>();
    coordinator->SetBattleUI(panel);
    // Installed outside the loop over the two count-downs, so its single event at the end covers
    // both of them.
    const auto scripts = zarn::test::ScriptEventSinkRecorder::Install();
    for (int i = 0; i < 2; ++i) {
      // Both lists are emptied before each count-down; otherwise the first one's presentation
      // would pass for the second's.
      calls.clear();
      panel->Calls.clear();
      manager->StartBattleCountDown();
      EXPECT_EQ(manager->BattleStage(), BattleStage::BattlingStage);
      Calls shown = CallsOf("end.Panel");
      for (const std::string& call : panel->Calls)
        if (call == "PlayNemesisIncomingEffect") shown.push_back(call);
      EXPECT_EQ(shown, c.presentation);
      // The ready steps run once: the quit tip closed, event 41, the panel refreshed.
      EXPECT_EQ(CallsOf("end.Close QuitServerBattlePanel").size(), i == 0 ? 1u : 0u);
      // Compared by its beginning, so that whatever follows the name in the recorded text does not
      // matter.
      const bool refreshed = std::find_if(panel->Calls.begin(), panel->Calls.end(), [](const std::string& call) {
                               return call.rfind("RefreshBattleMainUI", 0) == 0;
                             }) != panel->Calls.end();
      EXPECT_EQ(refreshed, i == 0);
    }
    ASSERT_EQ(scripts->calls.size(), 1u);
    EXPECT_EQ(scripts->calls[0].eventID, 41);
  }
}

// A catch-up starts at once at the reply's start time: the clock, the
// battle's used time and the catch-up's time scale.
TEST_F(ServerBattleJoin, ACatchUpStartsAtOnceAtItsStartTime) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  manager->MissionId = 501;
  // The start time comes as text in milliseconds: "12500" sets the battle clock to 12500.
  manager->SetServerBattleReport(Json{{"act", 1}, {"res", 0}, {"areaStage", 2}, {"startPlayTime", "12500"}, {"report", Json::object()}});
  // The report has to be set before this call, which reads the start time from it and marks the
  // battle as catching up.
  manager->ReconnectToLoadScene();
  EXPECT_TRUE(manager->IsReconnecting);
  EXPECT_EQ(manager->BattleTime(), 12500);
  manager->StartBattleImmediate();
  EXPECT_TRUE(manager->StartHandleBattleEvents);
  EXPECT_TRUE(manager->IsBattleStart);
  EXPECT_EQ(manager->BattleStage(), BattleStage::BattlingStage);
  // The used time is kept in seconds, so 12500 ms become 12.5.
  EXPECT_FLOAT_EQ(coordinator->BattleUsedTime, 12.5f);
  EXPECT_FLOAT_EQ(zarn::engine::Time::TimeScale(), ServerBattleManager::TIME_SCALE_VALUE);
}

// The catch-up's battle camera follows the team centre rigidly, and snaps at
// once, in MPVE only.
TEST_F(ServerBattleJoin, ACatchUpTakesTheMultiplayerCameraOnlyInMpve) {
  Marker("camera_trigger_1", -8);
  coordinator->TeamCenterLocator = &zarn::engine::SceneObject::Create("teamCenterLocator");
  for (const BattleTypes type : {BattleTypes::MPVE, BattleTypes::RPVP}) {
    SCOPED_TRACE(static_cast<int>(type));
    // Both battle types share one controller, so it is reset first; else the MPVE camera would
    // still be in place when RPVP is checked.
    Camera().ResetCameraData();
    manager->EndBattle();
    Battle(type, BattleModules::None);
    manager->StartBattleImmediate();
    const bool mpve = type == BattleTypes::MPVE;
    // Marker and locator exist for both types, so RPVP keeps its static view because of its type
    // and not because something is lacking.
    EXPECT_EQ(Camera().Spring, mpve);
    EXPECT_EQ(Camera().ViewType, mpve ? ZarnRender::CameraViewType::FollowSingleTarget : ZarnRender::CameraViewType::Static);
    EXPECT_EQ(Camera().UpdateMode, ZarnRender::CameraUpdateMode::Immediate) << "not the trigger's smooth mode";
  }
}

// The count-down's camera: in MPVE (not a bounty) a follow point, a rigid
// follow of the team centre with the first trigger's view and smoothing;
// every type's camera snaps to its views three seconds after.
TEST_F(ServerBattleJoin, TheCountDownFollowsTheTeamCentreAndSnapsTheCameraThreeSecondsLater) {
  Marker("camera_trigger_1", -8);
  // One locator serves the three cases, which shows that bounty and RPVP leave the camera alone
  // even when there is a team centre to follow.
  zarn::engine::SceneObject& locator = zarn::engine::SceneObject::Create("teamCenterLocator");
  struct Case {
    BattleTypes type;
    BattleModules module;
    bool follows;
  };
  for (const Case& c : {Case{BattleTypes::MPVE, BattleModules::MPVE_Team_Instance, true},
                        Case{BattleTypes::MPVE, BattleModules::MPVE_Bounty, false},
                        Case{BattleTypes::RPVP, BattleModules::PVP_RealTime, false}}) {
    SCOPED_TRACE(static_cast<int>(c.module));
    ZarnRender::MainCameraController& camera = Camera();
    camera.ResetCameraData();
    // Cleared so that a follow point found afterwards was made by this count-down.
    camera.CameraFollowTarget.Reset();
    // Set to smooth, so that the snap can be seen as a change to Immediate, also in the cases that
    // take no new view.
    camera.UpdateMode = ZarnRender::CameraUpdateMode::Interpolated;
    manager->EndBattle();
    Battle(c.type, c.module);
    coordinator->TeamCenterLocator = &locator;
    manager->StartBattleCountDown();
    EXPECT_EQ(camera.Spring, c.follows);
    // Asserted and not just expected, because the branch below reads through the pointer.
    ASSERT_EQ(camera.CameraFollowTarget.Get() != nullptr, c.follows);
    if (c.follows) {
      EXPECT_EQ(camera.CameraFollowTarget->Name(), "CameraFollowTarget");
      EXPECT_EQ(camera.ViewType, ZarnRender::CameraViewType::FollowSingleTarget);
      // The camera follows the locator's transform, not the new follow point, which is an object
      // of its own.
      EXPECT_EQ(camera.FollowingSingleTransform.Get(), &locator.GetTransform());
      EXPECT_FLOAT_EQ(camera.FollowingDistance, -8);
      EXPECT_FLOAT_EQ(camera.FollowingHeight, 7);
      EXPECT_FLOAT_EQ(camera.FollowingXOffset, 35);
      EXPECT_FLOAT_EQ(camera.FollowingRotateAround, 10);
      EXPECT_FLOAT_EQ(camera.FollowingPosSmoothFactor, 2.5f);
      EXPECT_FLOAT_EQ(camera.FollowingRotSmoothFactor, 3.5f);
    } else {
      EXPECT_EQ(camera.ViewType, ZarnRender::CameraViewType::Static);
    }
    // At 2.9 s the camera still moves smoothly; 0.2 s more brings 3.1 s, past the snap.
    Run(2.9);
    EXPECT_EQ(camera.UpdateMode, ZarnRender::CameraUpdateMode::Interpolated);
    Run(0.2);
    EXPECT_EQ(camera.UpdateMode, ZarnRender::CameraUpdateMode::Immediate);
  }
}

// The field's camera takes the view of "maincamera_position" without a
// follow target; a bounty battle's section marker follows the team centre,
// which becomes the controller's follow point.
TEST_F(ServerBattleJoin, TheFieldsCameraTakesTheMainMarkerOrTheBountySectionsFollowingTheTeamCentre) {
  Marker("maincamera_position", -8);
  zarn::engine::SceneObject& section = zarn::engine::SceneObject::Create("2");
  // Shares its name with the marker at the top level and differs in distance, so -12 can only come
  // from a search inside section 2.
  Marker("maincamera_position", -12, &section);
  zarn::engine::SceneObject& locator = zarn::engine::SceneObject::Create("teamCenterLocator");
  // Names the section whose marker a bounty battle takes; a team instance pays no heed to it.
  manager->SubStage = 2;
  for (const BattleModules module : {BattleModules::MPVE_Team_Instance, BattleModules::MPVE_Bounty}) {
    SCOPED_TRACE(static_cast<int>(module));
    const bool bounty = module == BattleModules::MPVE_Bounty;
    ZarnRender::MainCameraController& camera = Camera();
    camera.ResetCameraData();
    camera.CameraFollowTarget.Reset();
    Battle(BattleTypes::MPVE, module);
    coordinator->TeamCenterLocator = &locator;
    manager->SetCameraState();
    EXPECT_EQ(camera.ViewType, ZarnRender::CameraViewType::FollowSingleTarget);
    EXPECT_EQ(camera.UpdateMode, ZarnRender::CameraUpdateMode::Interpolated);
    EXPECT_FLOAT_EQ(camera.FollowingDistance, bounty ? -12 : -8);
    // Outside a bounty battle the view is a following one with no target to follow. In a bounty
    // both the followed transform and the follow point are the locator's.
    EXPECT_EQ(camera.FollowingSingleTransform.Get(), bounty ? &locator.GetTransform() : nullptr);
    EXPECT_EQ(camera.CameraFollowTarget.Get(), bounty ? &locator : nullptr);
    EXPECT_FALSE(camera.Spring);
  }
}

// Without the camera's controller, the marker's trigger or the team-centre
// locator the camera stays as it is, and says why.
TEST_F(ServerBattleJoin, WithoutTheControllerOrTheTriggerTheCameraStays) {
  // A marker by the right name but without the trigger component, which has to be reported and not
  // read through.
  zarn::engine::SceneObject::Create("maincamera_position");
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  {
    zarn::engine::LogCapture log;
    manager->SetCameraState();
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "has no camera trigger"));
  }
  Marker("camera_trigger_1", -8);
  {
    zarn::engine::LogCapture log;
    // The first call to Camera() makes the controller. Marker and controller are now there, which
    // leaves the locator as the one thing absent.
    Camera().ResetCameraData();
    manager->SetMPVECameraState();
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "or the team-centre locator"));
    EXPECT_EQ(Camera().ViewType, ZarnRender::CameraViewType::Static);
  }
  coordinator->TeamCenterLocator = &zarn::engine::SceneObject::Create("teamCenterLocator");
  // Takes the controller away once the other two are in place, so each of the three messages has a
  // single cause.
  playerServices->camera = nullptr;
  zarn::engine::LogCapture log;
  manager->SetMPVECameraState();
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "no camera controller"));
}

// A bounty battle preloads every map enemy of its level's waves (avatar and
// skills, not the player's own) before the births of key "0".
TEST_F(ServerBattleJoin, ABountyBattlePreloadsItsMapEnemiesBeforeTheBirths) {
  // Two waves, the first with monsters 7001 and 7002, the second with 7001 again. Their avatarId
  // is a hero item, which leads to character 10 or 20.
  LoadTables({{"map_base", Json::array({Json{{"id", 601}, {"type", 35}}})},
              {"map_bounty_reward", Json::array({Json{{"id", 601}, {"enemyIds", records_test::IntRows({{7001, 7002}, {7001}})}}})},
              {"map_monster", Json::array({Json{{"id", 7001}, {"avatarId", 1001}, {"skills", records_test::IntRows({{1203, 1}})}},
                                           Json{{"id", 7002}, {"avatarId", 1002}}})},
              {"hero_base", Json::array({Json{{"id", 1001}, {"cid", 10}}, Json{{"id", 1002}, {"cid", 20}}})},
              {"hero_character", Json::array({Json{{"id", 10}, {"quality", 1}}, Json{{"id", 20}, {"quality", 1}}})},
              {"hero_quality", Json::array({Json{{"id", 1}}})}});
  // The waves are read from the current level, so it is set after the tables are loaded and before
  // the lists are arranged.
  coordinator->SetCurrentMapLevelItem(ZarnGamePlay::StaticConfigManager::GetInstance().GetMapLevelItemByItemID(601));
  Battle(BattleTypes::MPVE, BattleModules::MPVE_Bounty);
  // The own birth: hero 1001 at index 3, skill 1300 at index 8 and the player's uid 42 as owner at
  // index 10.
  const Json own = Json::parse(R"([1, 1, 7, 1001, 30, [2, 7], 900, 800, [[1300, 0]], [], 42, 0, [], [], 1, 12.5, 0, 0, 45, 0, 0])");
  manager->SetServerBattleReport(Json{{"report", {{"0", Json::array({own})}}}});
  manager->ArrangePreloadResourcesData();
  // Monster 7001 counts once in each wave and the own hero once more. The own use also turns the
  // entry from normal to resident.
  EXPECT_EQ(Entry(coordinator->PreloadAvatarData, 10), Preload(3, kResident, 0)) << "two waves' enemy, then the own hero";
  EXPECT_EQ(Entry(coordinator->PreloadAvatarData, 20), Preload(1, kNormal, 0));
  // Skill 1203 is used by monster 7001 in both waves and by nobody on the own side, so it stays
  // normal.
  EXPECT_EQ(Entry(coordinator->PreloadSkillData, 1203), Preload(2, kNormal, 0));
  EXPECT_EQ(Entry(coordinator->PreloadSkillData, 1300), Preload(1, kResident, 0));
}

// A hero of the player's team whose battle skills are built when it is
// readied for its side (not when it is only reset).
struct TeamHero : ZarnGamePlay::Hero {
  // The skills are put aside and UsingSkills is left alone, so a hero that is counted before being
  // readied has none of them to show.
  TeamHero(int cid, int heroId, std::vector<int> skills, int skin) : Hero(cid), skills_(std::move(skills)) {
    // Looked up while constructing, so the hero tables have to be loaded before a TeamHero is
    // made.
    Item = ZarnGamePlay::StaticConfigManager::GetInstance().GetHeroItemByItemID(heroId);
    SetSkinId(skin);
  }
  void InitHeroInfo(ZarnGamePlay::BattleSide side, bool isReset) override {
    Side = side;
    if (!isReset) UsingSkills = skills_;
  }
  std::vector<int> skills_;
};

// The player's side as the manager sees it: the ids of the team, the heroes behind them and a team
// soul. The team may name an id that has no hero.
struct TeamSource : ZarnGamePlay::BattleHeroSource {
  std::vector<int> team;
  std::map<int, std::shared_ptr<ZarnGamePlay::Hero>> heroes;
  std::vector<int> soulSkills;
  std::vector<int> PlayerTeamIds() const override { return team; }
  int PlayerUID() const override { return kPlayer; }
  // Null for an unknown id; the caller has to cope with it, as the test with hero 103 shows.
  HeroPtr OwnHero(int cid) const override { return heroes.contains(cid) ? heroes.at(cid) : nullptr; }
  std::shared_ptr<ZarnGamePlay::TeamSoulHero> MakeTeamSoulHero() const override {
    auto soul = std::make_shared<ZarnGamePlay::TeamSoulHero>(kPlayer);
    soul->UsingSkills = soulSkills;
    return soul;
  }
};

// The alliance boss preloads the player's team (own, resident, with their
// skins), the first enemy of the level's first boss group and the team
// soul's skills, and none of the report's births.
TEST_F(ServerBattleJoin, TheAllianceBossPreloadsTheTeamTheBossAndTheTeamSoul) {
  // The first group holds 7001 and 7002 and the second 7003. The latter two share hero 1002, so
  // counting either of them would show up as a higher count of avatar 20.
  LoadTables({{"map_base", Json::array({Json{{"id", 701}, {"type", 14}}})},
              {"map_alliance", Json::array({Json{{"id", 701}, {"enemyIds", records_test::IntRows({{7001, 7002}, {7003}})}}})},
              {"map_monster", Json::array({Json{{"id", 7001}, {"avatarId", 1001}, {"skills", records_test::IntRows({{1203, 1}})}},
                                           Json{{"id", 7002}, {"avatarId", 1002}}, Json{{"id", 7003}, {"avatarId", 1002}}})},
              {"hero_base", Json::array({Json{{"id", 1001}, {"cid", 10}}, Json{{"id", 1002}, {"cid", 20}}})},
              {"hero_character", Json::array({Json{{"id", 10}, {"quality", 1}}, Json{{"id", 20}, {"quality", 1}}})},
              {"hero_quality", Json::array({Json{{"id", 1}}})}});
  auto source = std::make_shared<TeamSource>();
  // 103 is in the team but gets no hero below.
  source->team = {101, 102, 103};
  source->heroes[101] = std::make_shared<TeamHero>(101, 1001, std::vector<int>{1300, 1203}, 5);
  source->heroes[102] = std::make_shared<TeamHero>(102, 1002, std::vector<int>{1300}, 0);
  source->soulSkills = {1203, 900};
  client->SetHeroSource(source);
  coordinator->SetCurrentMapLevelItem(ZarnGamePlay::StaticConfigManager::GetInstance().GetMapLevelItemByItemID(701));
  Battle(BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS);
  // The birth belongs to player 9 and brings hero 1002 and skill 1400. That skill occurs nowhere
  // else, so its presence would betray a counted birth.
  const Json birth = Json::parse(R"([1, 1, 7, 1002, 30, [2, 7], 900, 800, [[1400, 0]], [], 9, 0, [], [], 1, 12.5, 0, 0, 45, 0, 0])");
  manager->SetServerBattleReport(Json{{"report", {{"0", Json::array({birth})}}}});
  zarn::engine::LogCapture log;
  manager->ArrangePreloadResourcesData();
  // Hero 101 brings skin 5, and the boss, on the same character, then sets it to 0. The mode stays
  // resident.
  EXPECT_EQ(Entry(coordinator->PreloadAvatarData, 10), Preload(2, kResident, 0)) << "the own hero, then the boss";
  EXPECT_EQ(Entry(coordinator->PreloadAvatarData, 20), Preload(1, kResident, 0)) << "only the own hero";
  EXPECT_EQ(coordinator->PreloadAvatarData.size(), 2u);
  // Both heroes of the team use skill 1300, so its count is 2.
  EXPECT_EQ(Entry(coordinator->PreloadSkillData, 1300), Preload(2, kResident, 0));
  EXPECT_EQ(Entry(coordinator->PreloadSkillData, 1203), Preload(3, kResident, 0)) << "hero, boss, then the soul";
  // Skill 900 is used by the team soul alone and stays normal; the soul does not make an entry
  // resident, nor does it undo that of 1203.
  EXPECT_EQ(Entry(coordinator->PreloadSkillData, 900), Preload(1, kNormal, 0));
  EXPECT_FALSE(coordinator->PreloadSkillData.contains(1400)) << "the report's births are not counted";
  // The side is set when the hero is readied, which shows that this happened before its skills
  // were counted.
  EXPECT_EQ(source->heroes[101]->Side, ZarnGamePlay::BattleSide::Player);
  // The missing hero is logged and skipped, while the rest of the team, the boss and the soul are
  // still counted.
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "no hero 103"));
}

// Fixture for a battle that is already running: the own team has a centre to move and a team soul
// that gives the speed of its turning.
class ServerBattleCommands : public ServerBattleJoin {
protected:
  void SetUp() override {
    ServerBattleJoin::SetUp();
    Battle(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
    manager->IsBattleStart = true;
    manager->AllianceMovingState.emplace();
    ServerBattleData::TeamMoveData own;
    own.Pos = {3, 0, 4};
    // The server's position is equal to the current one, so a stop that goes back to it can be
    // checked against (3, 0, 4).
    own.ServerPosX = 3;
    own.ServerPosZ = 4;
    (*manager->AllianceMovingState)[kPlayer] = own;
    soul = zarn::engine::SceneObject::Create("soul").AddComponent<ServerTeamSoulActor>();
    // This speed reappears in the drag test as both the speed and the turning angle of the own
    // team.
    soul->Speed = 1.5f;
    manager->TeamSoulActors[kPlayer] = soul;
  }
  [[nodiscard]] Calls Sent() const { return CallsOf("room.Send"); }
  // Throws when the own team has no entry, and needs the optional to be filled, so it is not for
  // use after the map was cleared or reset.
  ServerBattleData::TeamMoveData& Own() { return manager->AllianceMovingState->at(kPlayer); }
  ServerTeamSoulActor* soul = nullptr;
};

TEST_F(ServerBattleCommands, EachCommandSendsItsMessageWhileTheBattleRunsAndARoomIsOpen) {
  // The series is kept in one place, so that the two refusals below are tried with exactly the
  // commands that were seen to work.
  const auto all = [&] {
    manager->OnClickActorRequest(21);
    manager->OnCancelSkillRequest(21, 1203);
    manager->ChatInAllianceBossBattle(Json(2));
    manager->ReviveActor(5);
    manager->Surrender(Json(1));
    manager->PlayAgain();
    manager->ChangeAutoBattle(true);
    manager->ChangeAutoBattle(false);
  };
  all();
  // The messages are compared as text, so the order of their members counts too. Switching auto
  // battle on or off sends act 16 with 1 or 0.
  EXPECT_EQ(Sent(), (Calls{R"(room.Send {"act":7,"cid":21})", R"(room.Send {"act":14,"cid":21,"skillId":1203})",
                           R"(room.Send {"act":9,"type":2})", R"(room.Send {"act":10,"cid":5})", R"(room.Send {"act":13,"type":1})",
                           R"(room.Send {"act":15})", R"(room.Send {"backgroundHosting":1,"act":16})",
                           R"(room.Send {"backgroundHosting":0,"act":16})"}));
  calls.clear();
  manager->IsBattleStart = false;
  all();
  EXPECT_TRUE(Sent().empty()) << "before the battle starts";
  // The battle runs again before the room is closed, so the closed room is the one reason left for
  // the silence.
  manager->IsBattleStart = true;
  room->open = false;
  all();
  EXPECT_TRUE(Sent().empty()) << "without a room";
}

TEST_F(ServerBattleCommands, ADragSendsItsDirectionOnceAndTurnsTheOwnTeamAtOnce) {
  // Of the drag's amount its sign is what gets sent: -2 becomes direction -1. The -3 that follows
  // has the same sign and sends nothing.
  manager->MoveTeamInBattleModeB(-2);
  manager->MoveTeamInBattleModeB(-3);  // the same drag goes on
  EXPECT_EQ(Sent(), Calls{R"(room.Send {"act":5,"direction":-1})"});
  EXPECT_EQ(manager->MoveDirection(), -1);
  // The own team turns without waiting for an answer from the room. The angle stays positive at
  // 1.5, and MoveMode carries the -1.
  EXPECT_TRUE(Own().IsMoving);
  EXPECT_TRUE(Own().IsFingerMove);
  EXPECT_FALSE(Own().IsSliding);
  EXPECT_EQ(Own().MoveMode, -1);
  EXPECT_FLOAT_EQ(Own().AroundAngle, 1.5f);
  EXPECT_FLOAT_EQ(Own().Speed, 1.5f);
  // Two drag calls, but one start: going on in the same direction does not start the units anew.
  EXPECT_EQ(CallsOf("units.StartAround"), Calls{"units.StartAround mode -1 speed 1.5 team 42"});
  manager->MoveTeamInBattleModeB(0);  // reversed: angle 0 counts as 1
  EXPECT_EQ(Sent().back(), R"(room.Send {"act":5,"direction":1})");
  EXPECT_EQ(Sent().size(), 2u);

  // Letting go is sent as direction 0 and clears the movement flags, speed and angle, but keeps
  // the position last given by the server.
  manager->StopMoveTeamInModeB();
  EXPECT_EQ(Sent().back(), R"(room.Send {"act":5,"direction":0})");
  EXPECT_EQ(manager->MoveDirection(), 0);
  EXPECT_FALSE(Own().IsMoving || Own().IsFingerMove || Own().IsSliding);
  EXPECT_EQ(Own().MoveMode, 0);
  EXPECT_EQ(Own().Speed, 0);
  EXPECT_EQ(Own().AroundAngle, 0);
  EXPECT_EQ(Own().ServerPosX, 3);
  EXPECT_EQ(Own().Pos, (zarn::engine::Vector3{3, 0, 4}));
}

TEST_F(ServerBattleCommands, NoDragWhileCatchingUpOrWithoutTheOwnTeamCentre) {
  manager->IsReconnecting = true;
  manager->MoveTeamInBattleModeB(2);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(Own().IsMoving);
  // A release goes out even though the drag was refused, so a movement begun before the catch-up
  // can still be stopped.
  manager->StopMoveTeamInModeB();
  EXPECT_EQ(Sent(), Calls{R"(room.Send {"act":5,"direction":0})"}) << "a release is still sent";
  manager->IsReconnecting = false;

  calls.clear();
  // The two ways of having no team centre are tried one after the other: a map without the own
  // entry here, and no map at all after the reset below. Neither a drag nor a release is sent.
  manager->AllianceMovingState->clear();
  manager->MoveTeamInBattleModeB(2);
  manager->StopMoveTeamInModeB();
  manager->AllianceMovingState.reset();
  manager->MoveTeamInBattleModeB(2);
  manager->StopMoveTeamInModeB();
  EXPECT_TRUE(Sent().empty());
}

// The coordinator's drag in a server battle reaches the manager.
TEST_F(ServerBattleCommands, TheCoordinatorsDragsAndRevivesGoToTheRoom) {
  const ZarnGamePlay::ServerBattleRunner& runner = *coordinator->Services().Server;
  // The services give read access, so the const is cast away to call the commands through the
  // interface, the way the coordinator's input would arrive.
  auto& server = const_cast<ZarnGamePlay::ServerBattleRunner&>(runner);
  server.MoveTeamInBattleModeB(1);
  server.StopMoveTeamInModeB();
  server.ReviveActor(8);
  // The messages are the same as those of direct calls on the manager, in the order in which they
  // were given.
  EXPECT_EQ(Sent(), (Calls{R"(room.Send {"act":5,"direction":1})", R"(room.Send {"act":5,"direction":0})",
                           R"(room.Send {"act":10,"cid":8})"}));
}

}  // namespace
}  // namespace serverbattle_test
