/*
 * Boots an engine from a small in-memory Startup scene and checks what the start-up object leaves
 * behind: a filled registry, services connected between the battle, audio, pool and network code,
 * frame pacing, and the move to the login scene. The fixture boots in SetUp, so a test begins with
 * everything connected and one frame run. Much of this state is static or held by singletons;
 * Daemon::ResetRegistry empties the registry and also takes connections down, which some tests
 * verify at their end. Tests that install their own hooks or services clear or restore them before
 * leaving.
 */
#include "startup/Daemon.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattleSceneFlow.h"
#include "battle/flow/CoordinatorServices.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/Skill.h"
#include "shell/SceneFlowSeams.h"
#include "battle/heroes/buffs/PoolBuffBattleServices.h"
#include "config/BinLoader.h"
#include "config/ClientBuildingConfigs.h"
#include "platform/device/CrashReporter.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MemorySceneSource.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "net/gateway/GatewaySettings.h"
#include "net/gateway/SecurityAgent.h"
#include "records/StaticConfigManager.h"
#include "shell/AssetLoader.h"
#include "shell/Audio.h"
#include "shell/Events.h"
#include "shell/MissingAssetReporter.h"
#include "shell/PoolManager.h"
#include "shell/TimeManager.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientBuffBattleServices.h"
#include "startup/ClientComposition.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/ClientNetWorkHost.h"
#include "startup/LowerFloorConnections.h"
#include "startup/NetworkStartup.h"
#include "startup/SceneFlowConnections.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zarn::engine;
using ZarnDaemon::Daemon;
using ZarnRender::CameraType;

namespace {

// Start-up finds its objects in this scene, so names and nesting matter: the widget camera, for
// example, is the "Camera" under camera_ui. The field of view of 45 shows that scene fields reach
// the component, and "scenery" is there to be lost in the scene change.
constexpr const char* kStartup = R"({"objects": [
  {"name": "daemon", "components": [{"type": "Daemon"}, {"type": "TimeManager"}]},
  {"name": "camera_main", "components": [{"type": "Camera", "fields": {"fieldOfView": 45}}]},
  {"name": "camera_ui", "children": [
    {"name": "Camera", "components": [{"type": "Camera", "fields": {"orthographic": true, "depth": 1}}]},
    {"name": "FixClientPanel", "children": [{"name": "FixClientButton", "children": [{"name": "FixLabel"}]}]},
    {"name": "DoNotDestroyed"}, {"name": "CanBeDestroyed"}]},
  {"name": "audio", "components": [{"type": "Audio"}]},
  {"name": "scenery"}]})";

struct DaemonFixture : testing::Test {
  // The constructor runs before SetUp, so the memory size and the version are in the config by the
  // time the engine is built from it.
  explicit DaemonFixture(int memoryMB = 4096) {
    config.application.systemMemoryMB = memoryMB;
    config.application.version = "2.3";
  }
  void SetUp() override {
    // Static state goes back to empty before the engine exists, so what a test finds in the
    // registry or the crash reporter comes from this start.
    Daemon::ResetRegistry();
    zarn::device::CrashReporter::Reset();
    engine = std::make_unique<Engine>(config);
    auto source = std::make_shared<MemorySceneSource>();
    source->AddScene("Startup", kStartup);
    source->AddScene("LoginScene", R"({"objects": [{"name": "camera_cutscenes"}]})");
    SceneManager::AddSource(source);
    ASSERT_TRUE(SceneManager::LoadScene("Startup"));
    engine->Frame(1.0 / 60);  // Startup comes in
  }
  void TearDown() override {
    engine.reset();
    Daemon::ResetRegistry();
  }
  EngineConfig config;
  std::unique_ptr<Engine> engine;
};

}  // namespace

TEST_F(DaemonFixture, StartUpConnectsTheBattleCoordinatorToTheBattleCore) {
  using namespace ZarnGamePlay;
  BattleManager* manager = BattleManager::Instance.Get();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Object().Name(), "daemon");
  // Compares addresses: the seam has to hand out the manager's own scene flow, not another object
  // of the same type.
  EXPECT_EQ(&ZarnDaemon::SceneFlowSeams::Battle(), manager->SceneFlow().get());
  EXPECT_NE(dynamic_cast<CoordinatorActorServices*>(Actor::Services().Battle.get()), nullptr);
  EXPECT_NE(dynamic_cast<CoordinatorSkillServices*>(&Skill::BattleServices()), nullptr);
  EXPECT_NE(dynamic_cast<CoordinatorBuffServices*>(&BuffManager::BattleServices()), nullptr)
      << "the coordinator's buff services, which keep the actors' skill conditions";
  // The same service object passes this cast and the one above, and the test of the connection
  // seams finds PoolBuffBattleServices in it as well. A replacement that lacks one of these bases
  // loses that role.
  EXPECT_NE(dynamic_cast<ZarnDaemon::ClientBuffBattleServices*>(&BuffManager::BattleServices()), nullptr)
      << "with the running client's buff sounds and CKL cap";

  // The facts a hero keeps from its making read the battle running later.
  const std::shared_ptr<HeroBattleFacts> kept = BattleAttributeManager::GetInstance().BattleFacts();
  manager->SetCurrentBattleType(BattleTypes::PVE);
  manager->SetCurrentBattleModule(BattleModules::PVE_World_Boss);
  EXPECT_EQ(kept->CurrentBattleModule(), BattleModules::PVE_World_Boss);
  // Actors draw from the very generator the manager's simulation uses; a second one would give the
  // two separate sequences.
  EXPECT_EQ(&Actor::Services().Battle->Random(), &manager->SimulationRandom());
  EXPECT_TRUE(Skill::BattleServices().IsClientBattle());
  EXPECT_EQ(BuffManager::BattleServices().CurrentBattleType(), 1);

  // The reset also disconnects the battle core. A null pointer casts to null too, so the first
  // check holds whether the service is gone or of another type. The facts are fetched anew here,
  // not read through the kept pointer.
  Daemon::ResetRegistry();
  EXPECT_EQ(dynamic_cast<CoordinatorActorServices*>(Actor::Services().Battle.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CoordinatorSkillServices*>(&Skill::BattleServices()), nullptr);
  EXPECT_EQ(BattleAttributeManager::GetInstance().BattleFacts()->CurrentBattleModule(), BattleModules::None);
}

TEST_F(DaemonFixture, StartUpFillsTheRegistryAndLoadsTheLoginScene) {
  ASSERT_TRUE(Daemon::MainCamera);
  EXPECT_EQ(Daemon::MainCamera->Name(), "camera_main");
  ASSERT_TRUE(Daemon::MainCameraComponent);
  EXPECT_EQ(&Daemon::MainCameraComponent->Object(), Daemon::MainCamera.Get());
  EXPECT_FLOAT_EQ(Daemon::MainCameraComponent->fieldOfView, 45.0f);
  EXPECT_EQ(Daemon::UiCamera->Name(), "camera_ui");
  ASSERT_TRUE(Daemon::WidgetCamera);
  EXPECT_EQ(&Daemon::WidgetCamera->Object(), SceneObject::FindByPath("camera_ui/Camera"));
  EXPECT_TRUE(Daemon::WidgetCamera->orthographic);
  EXPECT_EQ(Daemon::UIDoNotDestroyedContainer->Name(), "DoNotDestroyed");
  EXPECT_EQ(Daemon::UICanBeDestroyedContainer->Name(), "CanBeDestroyed");
  ASSERT_TRUE(Daemon::Audio);
  EXPECT_EQ(Daemon::Audio->Object().Name(), "audio");
  ASSERT_TRUE(Daemon::FixClientButton);
  EXPECT_FALSE(Daemon::FixClientButton->ActiveSelf());
  EXPECT_FALSE(Daemon::IsLowMemoryDevice);
  // An interval of 2 presents on every second refresh, which is 30 frames a second on a 60 Hz
  // screen, although the target rate is 60.
  EXPECT_EQ(Application::SwapInterval(), 2);
  EXPECT_EQ(Application::TargetFrameRate(), 60);
  EXPECT_TRUE(zarn::device::CrashReporter::IsInitialised());
  EXPECT_EQ(zarn::device::CrashReporter::AppId(), ClientBuildingConfigs::CrashReportAppId());

  for (int i = 0; i < 3; ++i) engine->Frame(1.0 / 60);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "LoginScene");
  EXPECT_FALSE(Application::LogEnabled());
  EXPECT_FALSE(Application::AutoSimulation3D());
  EXPECT_FALSE(Application::AutoSimulation2D());
  EXPECT_EQ(Application::ScreenSleepTimeout(), kSleepTimeoutNeverSleep);
  // The start-up object survives the scene change, and so does the main
  // camera, which carries the render pipeline; the scene's other objects do not.
  EXPECT_NE(SceneObject::Find("daemon"), nullptr);
  // Matching the registry handle shows that this is the original object and not a new one with the
  // same name.
  EXPECT_EQ(SceneObject::Find("camera_main"), Daemon::MainCamera.Get());
  EXPECT_EQ(SceneObject::Find("scenery"), nullptr);
  // So does the UI root, with the widgets under it.
  EXPECT_EQ(SceneObject::Find("camera_ui"), Daemon::UiCamera.Get());
  EXPECT_NE(SceneObject::FindByPath("camera_ui/Camera"), nullptr);
  // Start-up switched logging off, as asserted above; it goes on again so that later tests can
  // log.
  Application::SetLogEnabled(true);
}

// Start-up connects the lower floors to the live connection and the server
// clock; with no connection yet they read "not in the game" and send nothing.
TEST_F(DaemonFixture, StartUpConnectsTheClockAndTheConnectionSeams) {
  ASSERT_TRUE(Daemon::TimeManager);
  // The offset is set after start-up and still reaches the config manager, so the link is live and
  // not a value copied once: 8 * 3600 = 28800 here, and 0 again after the reset below.
  Daemon::TimeManager->SetGmtOffset(8 * 3600);
  EXPECT_EQ(ZarnGamePlay::StaticConfigManager::GetInstance().ServerZoneOffset(), 8 * 3600);

  ASSERT_TRUE(AssetBundleManagement::AssetLoader::Reporter);
  EXPECT_EQ(AssetBundleManagement::AssetLoader::Reporter->BuildVersion(), ClientBuildingConfigs::BuildVersion);
  AssetBundleManagement::AssetLoader::Reporter->Notify("route", {{"assetPath", "a"}});  // no connection: dropped

  ZarnDaemon::LiveServerConnection connection;
  EXPECT_FALSE(connection.IsInGame());
  // The store outlives the test, and a sign-in earlier in the process may
  // have filled the value: it is cleared here and put back at the end (null
  // where there was none, which reads the same).
  auto& store = ZarnGamePlay::DataCenterManager::GetInstance();
  const zarn::io::JsonNode kept = store.GetUserDataByKey("player_info&&energyCTS");
  store.UpdateUserDataByKey("player_info&&energyCTS", zarn::io::Json(nullptr));
  EXPECT_EQ(connection.EnergyCTS(), 0);
  store.UpdateUserDataByKey("player_info&&energyCTS", zarn::io::Json(1700000000));
  EXPECT_EQ(connection.EnergyCTS(), 1700000000);
  // Text where a number belongs reads as 0, the same answer as for null, so a caller cannot tell
  // the two apart.
  store.UpdateUserDataByKey("player_info&&energyCTS", zarn::io::Json("soon"));
  EXPECT_EQ(connection.EnergyCTS(), 0);
  store.UpdateUserDataByKey("player_info&&energyCTS", kept);

  // Buff instances and their effect objects come from the object pool.
  EXPECT_NE(dynamic_cast<ZarnGamePlay::PoolBuffBattleServices*>(&ZarnGamePlay::BuffManager::BattleServices()), nullptr);

  // The pool finds sounds through the audio records: an id without a row has no path.
  ASSERT_TRUE(ZarnGamePlay::PoolManager::AudioPathById);
  EXPECT_EQ(ZarnGamePlay::PoolManager::AudioPathById(-1), "");

  // The reset that empties the registry also takes off the reporter, the audio lookup and the
  // pool's buff services, so the lower floors no longer call into this client.
  Daemon::ResetRegistry();
  EXPECT_FALSE(AssetBundleManagement::AssetLoader::Reporter);
  EXPECT_FALSE(ZarnGamePlay::PoolManager::AudioPathById);
  EXPECT_EQ(dynamic_cast<ZarnGamePlay::PoolBuffBattleServices*>(&ZarnGamePlay::BuffManager::BattleServices()), nullptr);
  EXPECT_EQ(ZarnGamePlay::StaticConfigManager::GetInstance().ServerZoneOffset(), 0);
}

TEST_F(DaemonFixture, VersionsAndFramePacing) {
  // Version 2.3 from the fixture's config gets ".1" appended for the client, and the resource
  // version, 0 here, follows as the fourth part.
  EXPECT_EQ(Daemon::ClientVersion(), "2.3.1");
  EXPECT_EQ(Daemon::GameResVersion(), "2.3.1.0");
  Daemon::Enable60FPSMode();
  EXPECT_EQ(Application::SwapInterval(), 1);
  Daemon::Disable60FPSMode();
  EXPECT_EQ(Application::SwapInterval(), 2);
}

// Follows two things that can differ: the bits in CurrentActiveCameras and whether each camera
// object is active. None acts on the objects without touching the bits, and a bit can be set for a
// camera that is not there.
TEST_F(DaemonFixture, CameraBitOperations) {
  auto& main = *Daemon::MainCamera;
  auto& ui = *Daemon::UiCamera;
  Daemon::SetActiveCameras(CameraType::Main);
  Daemon::EnableCamera(CameraType::None);  // every camera off, bits unchanged
  EXPECT_FALSE(main.ActiveSelf());
  EXPECT_FALSE(ui.ActiveSelf());
  EXPECT_EQ(Daemon::CurrentActiveCameras(), CameraType::Main);
  Daemon::DisableCamera(CameraType::None);  // every camera on, bits unchanged
  EXPECT_TRUE(main.ActiveSelf());
  EXPECT_TRUE(ui.ActiveSelf());
  EXPECT_EQ(Daemon::CurrentActiveCameras(), CameraType::Main);

  Daemon::SetActiveCameras(CameraType::UI);  // never switches the main camera off
  EXPECT_TRUE(main.ActiveSelf());
  EXPECT_EQ(Daemon::CurrentActiveCameras(), CameraType::UI);

  Daemon::SetActiveCameras(CameraType::CutScenes);  // no cut-scene camera: bit only
  EXPECT_EQ(Daemon::CurrentActiveCameras(), CameraType::CutScenes);

  // Enabling adds to the bits instead of replacing them. CutScenes is left from the call above, so
  // Main and UI make three; taking UI off leaves Main and CutScenes.
  Daemon::EnableCamera(CameraType::Main | CameraType::UI);
  EXPECT_EQ(Daemon::CurrentActiveCameras(), CameraType::Main | CameraType::UI | CameraType::CutScenes);
  Daemon::DisableCamera(CameraType::UI);
  EXPECT_FALSE(ui.ActiveSelf());
  EXPECT_TRUE(main.ActiveSelf());
  EXPECT_EQ(Daemon::CurrentActiveCameras(), CameraType::Main | CameraType::CutScenes);

  auto& cut = SceneObject::Create("camera_cutscenes");
  Daemon::SetCutSceneCamera(&cut);
  // With a cut-scene object registered, its bit now has an effect: setting Main alone switches the
  // object off, and enabling CutScenes brings it back.
  Daemon::SetActiveCameras(CameraType::Main);
  EXPECT_FALSE(cut.ActiveSelf());
  Daemon::EnableCamera(CameraType::CutScenes);
  EXPECT_TRUE(cut.ActiveSelf());
  SceneObject::Destroy(&cut);
  engine->Frame(0.01);
  Daemon::DisableCamera(CameraType::CutScenes);  // a destroyed camera is skipped
}

TEST_F(DaemonFixture, RaycastOnWidgets) {
  EXPECT_FALSE(Daemon::IsRaycastOnWidgets());  // no widget toolkit: nothing under the pointer
  SceneObject* hit = nullptr;
  // The lambda holds hit by reference, so each assignment below changes what the pointer meets.
  // Null and the UI root itself count as no widget; a button below the root does count.
  Daemon::WidgetHitTest = [&] { return hit; };
  EXPECT_FALSE(Daemon::IsRaycastOnWidgets());
  hit = Daemon::UiCamera.Get();
  EXPECT_FALSE(Daemon::IsRaycastOnWidgets());
  hit = Daemon::FixClientButton.Get();
  EXPECT_TRUE(Daemon::IsRaycastOnWidgets());
  // The hook is static and refers to a local variable, so it must go before the test returns.
  Daemon::WidgetHitTest = nullptr;
}

namespace {
// A counter at file level, because the handler is bound as a plain function, which cannot capture
// anything.
int quits = 0;
void CountQuit(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  EXPECT_EQ(sender, nullptr);
  EXPECT_EQ(e, nullptr);  // posted with no argument
  ++quits;
}
}  // namespace

TEST_F(DaemonFixture, QuittingPostsApplicationQuitOnce) {
  using ZarnNotification::EventHandler;
  quits = 0;
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  // The same handler value is used for adding and removing. The notification centre is a singleton
  // that outlives the test, so a handler left in it could still run on a later quit.
  const EventHandler handler = EventHandler::Bind<&CountQuit>();
  bus.AddEventHandler(ZarnNotification::Events::APPLICATION_QUIT, handler);
  engine->Frame(1.0 / 60);
  EXPECT_EQ(quits, 0);
  Application::Quit();
  engine->Frame(1.0 / 60);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(Application::IsQuitting());
  bus.RemoveEventHandler(ZarnNotification::Events::APPLICATION_QUIT, handler);
}

namespace {
// The two fixtures sit on either side of the limit, 1024 being the last size that counts as low.
// The size goes through the constructor because start-up has already judged it when SetUp ends.
struct LowMemory : DaemonFixture {
  LowMemory() : DaemonFixture(1024) {}
};
struct EnoughMemory : DaemonFixture {
  EnoughMemory() : DaemonFixture(1025) {}
};
}  // namespace

TEST_F(LowMemory, AtMost1024MBIsLowMemory) {
  EXPECT_TRUE(Daemon::IsLowMemoryDevice);
  EXPECT_TRUE(ZarnGamePlay::PoolManager::LowMemoryDevice);  // the pool preloads less
}
TEST_F(EnoughMemory, Above1024MBIsNot) {
  EXPECT_FALSE(Daemon::IsLowMemoryDevice);
  EXPECT_FALSE(ZarnGamePlay::PoolManager::LowMemoryDevice);
}

// The start-up reply's switch reaches the start-up object's repair button.
TEST_F(DaemonFixture, TheNetworkHostShowsAndHidesTheRepairButton) {
  ZarnDaemon::ClientNetWorkHost host("", false);
  host.ConfigFixClientButton(true);
  EXPECT_TRUE(Daemon::CanFixClient);
  EXPECT_TRUE(Daemon::FixClientButton->ActiveSelf());
  host.ConfigFixClientButton(false);
  EXPECT_FALSE(Daemon::CanFixClient);
  EXPECT_FALSE(Daemon::FixClientButton->ActiveSelf());
}

// The scene flow's music, team and room data go to the audio component and
// the player data store once the start-up object is created.
TEST_F(DaemonFixture, TheSceneFlowReachesTheAudioComponentAndThePlayerData) {
  using ZarnDaemon::Seam;
  using ZarnDaemon::SceneFlowSeams;
  EXPECT_NE(dynamic_cast<ZarnDaemon::DaemonAudio*>(&SceneFlowSeams::Audio()), nullptr);
  EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(Seam::SceneFlowAudio));
  EXPECT_EQ(ZarnGamePlay::Audio::FollowedCamera.Get(), Daemon::MainCamera.Get());
  ASSERT_TRUE(ZarnGamePlay::Audio::Situation);
  EXPECT_FALSE(ZarnGamePlay::Audio::Situation().battleRunning);

  auto& store = ZarnGamePlay::DataCenterManager::GetInstance();
  auto& data = SceneFlowSeams::PlayerData();
  store.UpdateUserDataByKey("team&&info", zarn::io::Json::object({{"leader", 1}}));
  EXPECT_TRUE(data.HasTeamInfo());
  // Storing null counts as removing: the team is then reported as absent, and clearing the room
  // likewise leaves null under its key.
  store.UpdateUserDataByKey("team&&info", zarn::io::Json(nullptr));
  EXPECT_FALSE(data.HasTeamInfo());
  store.UpdateUserDataByKey("instance_zone&&room_info", zarn::io::Json::object({{"roomId", 7}}));
  data.ClearRoomInfo();
  EXPECT_TRUE(store.GetUserDataByKey("instance_zone&&room_info").IsNull());

  Daemon::ResetRegistry();
  EXPECT_FALSE(ZarnGamePlay::Audio::Situation);
  EXPECT_FALSE(ZarnDaemon::SeamRegistry::IsConnected(Seam::SceneFlowAudio));
}

// The client's buff services keep no presentation record, take the CKL cap
// from the global setting (none without the tables, said once) and stop only
// a start sound they play.
TEST_F(DaemonFixture, TheBuffServicesRecordNothingAndReadTheCapFromTheSettings) {
  // The table store is the process's: a sign-in earlier in the process may
  // have loaded it, so it is emptied for the case without tables.
  BinLoader::Instance().LoadTableFiles({});
  auto services = std::make_shared<ZarnDaemon::ClientBuffBattleServices>();
  // Capturing starts before the first read, because the missing setting is logged then; the second
  // read gives 0 again without another line.
  LogCapture log;
  EXPECT_EQ(services->MaxCKLValue(), 0.0F);
  EXPECT_EQ(services->MaxCKLValue(), 0.0F);
  int errors = 0;
  for (const auto& line : log.Lines()) errors += line.level == LogLevel::Error && line.text.find("CKL") != std::string::npos;
  EXPECT_EQ(errors, 1);

  // No start sound is playing, so "audio-stop" has nothing to stop, and the empty list afterwards
  // shows that none of the four calls is kept.
  for (const char* what : {"icon", "particle", "floating", "audio-stop"}) services->Present({what, 5, "x", 1, 0, false});
  EXPECT_TRUE(services->Presented.empty());
  EXPECT_EQ(services->PlayingStartSounds(), 0U);
}

// A buff's icons reach the widgets of the actor that carries it; a carrier
// that is no battle actor shows none.
TEST_F(DaemonFixture, TheBuffServicesPutIconsOnTheirCarriersWidgets) {
  // Writes each call down as one line of text, so a single comparison checks the actor, the
  // arguments and the order. The time is cast to int because to_string on a float would print
  // 9.000000.
  struct IconHud : ZarnGamePlay::ActorHud {
    std::vector<std::string> calls;
    void ShowBuffIcon(ZarnGamePlay::Actor& actor, int key, const std::string& path, float time, int attackerId, int layers,
                      int index) override {
      calls.push_back(actor.Object().Name() + " show " + std::to_string(key) + " " + path + " " +
                      std::to_string(static_cast<int>(time)) + " " + std::to_string(attackerId) + " " +
                      std::to_string(layers) + " " + std::to_string(index));
    }
    void RemoveBuffIcon(ZarnGamePlay::Actor& actor, int key) override {
      calls.push_back(actor.Object().Name() + " remove " + std::to_string(key));
    }
  };
  auto hud = std::make_shared<IconHud>();
  // Only Hud is replaced in a copy, so the actor keeps its other services. The saved set goes back
  // at the end because the services are static.
  const ZarnGamePlay::ActorServices saved = ZarnGamePlay::Actor::Services();
  ZarnGamePlay::ActorServices actors = saved;
  actors.Hud = hud;
  ZarnGamePlay::Actor::SetServices(actors);
  auto* actor = SceneObject::Create("Boss").AddComponent<ZarnGamePlay::Actor>();
  ZarnGamePlay::BuffCarrier* carrier = ZarnGamePlay::ActorBuffCarrier::Of(actor);
  ASSERT_NE(carrier, nullptr);

  auto services = std::make_shared<ZarnDaemon::ClientBuffBattleServices>();
  ZarnGamePlay::BuffPresentationCall call{"icon", 5, "Icons/a", 2, 1};
  call.carrier = carrier;
  call.time = 9;
  call.attackerId = 3;
  // Four calls leave three lines: icon and boss-icon give the same text, icon-remove passes just
  // the key, and the call without a carrier is dropped. In "5 Icons/a 9 3 2 1" the parts are key,
  // path, time, attacker, layers and index.
  services->Present(call);
  call.what = "boss-icon";
  services->Present(call);
  call.what = "icon-remove";
  services->Present(call);
  call.carrier = nullptr;
  services->Present(call);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"Boss show 5 Icons/a 9 3 2 1", "Boss show 5 Icons/a 9 3 2 1", "Boss remove 5"}));
  EXPECT_TRUE(services->Presented.empty());
  ZarnGamePlay::Actor::SetServices(saved);
}

// The repair's restart sends the start-up request anew: the request hides the
// repair button first (the request goes to no gateway: its failure comes
// later and is not waited for).
TEST_F(DaemonFixture, TheRepairsRestartSendsTheStartUpRequestAgain) {
  std::vector<std::string> trace;
  ZarnDaemon::SceneFlowSeams::Trace = [&](const std::string& step) { trace.push_back(step); };
  ZarnDaemon::ClientSetup setup;
  setup.gatewayHost = "127.0.0.1";
  std::string error;
  auto startup = ZarnDaemon::NetworkStartup::Make(setup, error);
  ASSERT_TRUE(startup) << error;
  auto* net = SceneObject::Find("daemon")->AddComponent<ZarnGamePlay::NetWorkConnection>();
  net->SetHost(std::make_shared<ZarnDaemon::ClientNetWorkHost>("", false));
  net->SetDialogs(std::make_shared<ZarnDaemon::ClientGatewayDialogs>());
  // The key has to be stored first, since the next line reads it back to set up the agent.
  ASSERT_TRUE(GatewaySettings::SetGatewayKey("0123456789abcdef"));
  ZarnSecurity::SecurityAgent::Initialize(GatewaySettings::GatewayKey());
  Daemon::CanFixClient = true;

  // No frame runs before the checks, so the button must be hidden within this call, and as the
  // first traced step.
  startup->InitGameAgain();
  EXPECT_FALSE(Daemon::CanFixClient);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace[0], "repair button hidden");
  ZarnDaemon::SceneFlowSeams::Trace = nullptr;
  ZarnSecurity::SecurityAgent::Reset();
}
