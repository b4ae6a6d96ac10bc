/*
 * Runs Lua chunks against the script view of the Daemon registry and checks the result in the
 * static C++ fields or in globals the chunk leaves behind. The tests fill the registry by hand
 * with bare scene objects, so no start-up scene takes part. The registry outlives a test, which is
 * why the fixture empties it on both sides.
 */
#include "AllBindingsTest.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "render/MainCameraController.h"
#include "shell/TimeManager.h"
#include "net/data/Player.h"
#include "startup/Daemon.h"

#include <memory>

using ZarnDaemon::Daemon;
using ZarnRender::CameraType;
using zarn::engine::Engine;
using zarn::engine::SceneObject;

namespace {

// Members are built before the constructor body and destroyed after the destructor body, so both
// resets run while the engine and the two cameras exist. The engine is declared first because the
// camera initialisers already create scene objects.
struct DaemonBindingsTest : zarn::test::AllBindingsTest {
  DaemonBindingsTest() { Daemon::ResetRegistry(); }
  ~DaemonBindingsTest() override { Daemon::ResetRegistry(); }

  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  SceneObject& mainCamera = SceneObject::Create("camera_main");
  SceneObject& uiCamera = SceneObject::Create("camera_ui");
};

}  // namespace

TEST_F(DaemonBindingsTest, ScriptsReadAndWriteTheRegistry) {
  Daemon::MainCamera = &mainCamera;
  // The order inside the chunk matters: the name is read and MainScene takes over the camera
  // before MainCamera is set to nil. UiCamera starts empty and is filled from a lookup by name.
  Run(R"(
    local D = ZarnDaemon.Daemon
    cameraName = D.MainCamera.name
    D.UiCamera = ZarnEngine.SceneObject.Find("camera_ui")
    D.MainScene = D.MainCamera
    D.MainCamera = nil
    D.ResourceVersion = 1234
    D.CanFixClient = false
    D.ScreenWidth = 1280.5
    D.GraphicsQualityTiers = ZarnRender.OvixGraphicsQualityTiers.Tier1
    version = D.GameResVersion()
  )");
  EXPECT_EQ(Global<std::string>("cameraName"), "camera_main");
  EXPECT_EQ(Daemon::UiCamera.Get(), &uiCamera);
  EXPECT_EQ(Daemon::MainScene.Get(), &mainCamera);
  EXPECT_FALSE(Daemon::MainCamera);
  EXPECT_EQ(Daemon::ResourceVersion, 1234);
  EXPECT_FALSE(Daemon::CanFixClient);
  EXPECT_FLOAT_EQ(Daemon::ScreenWidth, 1280.5f);
  EXPECT_EQ(Daemon::GraphicsQualityTiers, ZarnRender::OvixGraphicsQualityTiers::Tier1);
  EXPECT_EQ(Global<std::string>("version"), Daemon::GameResVersion());
  // The resource version is the last part of the text, so the 1234 assigned by the script becomes
  // the ending.
  EXPECT_TRUE(Global<std::string>("version").ends_with(".1234"));
}

TEST_F(DaemonBindingsTest, ADestroyedSceneObjectInTheRegistryReadsAsNil) {
  Daemon::UiCamera = &uiCamera;
  Run(R"(kept = ZarnDaemon.Daemon.UiCamera)");
  SceneObject::Destroy(&uiCamera);
  engine->Frame(0);
  Run(R"(
    gone = ZarnDaemon.Daemon.UiCamera == nil
    ZarnDaemon.Daemon.MainCamera = kept  -- already destroyed: stores nothing
  )");
  EXPECT_TRUE(Global<bool>("gone"));
  EXPECT_FALSE(Daemon::MainCamera);
}

// The team panel's script chooses the team on the signed-in player; before
// the game is entered there is none.
TEST_F(DaemonBindingsTest, TheScriptsSetTheTeamOfTheSignedInPlayer) {
  Run(R"(before = ZarnDaemon.Daemon.Player == nil)");
  EXPECT_TRUE(Global<bool>("before"));
  auto* player = SceneObject::Create("player").AddComponent<ZarnGamePlay::Player>();
  player->UID = 1001;
  Daemon::Player = player;
  // Scripts may change the player but not replace it: the table {100, 101} arrives as a vector in
  // the same order, while assigning Player itself raises an error.
  Run(R"(
    local P = ZarnDaemon.Daemon.Player
    P.PlayerTeamIds = {100, 101}
    uid = P.UID
  )");
  EXPECT_EQ(Global<int>("uid"), 1001);
  EXPECT_EQ(player->PlayerTeamIds, (std::vector<int>{100, 101}));
  EXPECT_NE(ErrorOf("ZarnDaemon.Daemon.Player = nil").find("read-only"), std::string::npos);
}

TEST_F(DaemonBindingsTest, TheCamerasAreSwitchedThroughTheOperationsOnly) {
  Daemon::MainCamera = &mainCamera;
  Daemon::UiCamera = &uiCamera;
  // The camera flags are separate bits, so adding two different ones gives their union. UI is then
  // taken off again and Main alone remains.
  Run(R"(
    local D, C = ZarnDaemon.Daemon, ZarnRender.CameraType
    D.SetActiveCameras(C.Main + C.UI)
    D.DisableCamera(C.UI)
    cameras = D.CurrentActiveCameras
  )");
  EXPECT_EQ(Global<int>("cameras"), static_cast<int>(CameraType::Main));
  EXPECT_TRUE(mainCamera.ActiveSelf());
  EXPECT_FALSE(uiCamera.ActiveSelf());
  EXPECT_NE(ErrorOf("ZarnDaemon.Daemon.CurrentActiveCameras = 7").find("read-only"), std::string::npos);
}

TEST_F(DaemonBindingsTest, TheClockComponentsAreReachedThroughTheRegistry) {
  ZarnGamePlay::TimeManager* clock = mainCamera.AddComponent<ZarnGamePlay::TimeManager>();
  Daemon::TimeManager = clock;
  Run(R"(
    local t = ZarnDaemon.Daemon.TimeManager
    t:SetGmtOffset(3600)
    noTimedActions = ZarnDaemon.Daemon.TimingActionManager == nil
  )");
  EXPECT_EQ(clock->GMTOffset, 3600);
  EXPECT_TRUE(Global<bool>("noTimedActions"));
}

TEST_F(DaemonBindingsTest, TheCameraComponentsAreReachedThroughTheRegistry) {
  auto* camera = mainCamera.AddComponent<zarn::engine::Camera>();
  Daemon::MainCameraComponent = camera;
  // 960, 540 is the middle of a 1920 by 1080 screen, so the ray runs straight along z whatever the
  // field of view. Point (0, 0, 10) lies on that axis and projects back to x 960, with its
  // distance 10 as depth.
  Run(R"(
    local cam = ZarnDaemon.Daemon.MainCameraComponent
    cam.fieldOfView = 90
    cam.cullingMask = 256
    local ray = cam:ScreenPointToRay(ZarnEngine.Vector3.New(960, 540, 0))
    forward = ray.direction.z
    local p = cam:WorldToScreenPoint(ZarnEngine.Vector3.New(0, 0, 10))
    centreX, depth = p.x, p.z
    noWidgetCamera = ZarnDaemon.Daemon.WidgetCamera == nil
  )");
  EXPECT_FLOAT_EQ(camera->fieldOfView, 90.0f);
  EXPECT_EQ(camera->cullingMask, 256);
  EXPECT_NEAR(Global<float>("forward"), 1.0f, 1e-5f);
  EXPECT_NEAR(Global<float>("centreX"), 960.0f, 1e-3f);
  EXPECT_NEAR(Global<float>("depth"), 10.0f, 1e-5f);
  EXPECT_TRUE(Global<bool>("noWidgetCamera"));
}

TEST_F(DaemonBindingsTest, ScriptsDriveTheBattleCameraThroughTheRegistry) {
  auto* controller = mainCamera.AddComponent<ZarnRender::MainCameraController>();
  Daemon::MainCameraController = controller;
  SceneObject& hero = SceneObject::Create("hero");
  hero.GetTransform().SetPosition({1, 0, 2});
  // No frame is run, so the Immediate mode has to move the camera within the call. With the hero
  // at (1, 0, 2), the arguments -2 and 1 shift z and y, and the camera lands at (1, 1, 0).
  Run(R"(
    local C = ZarnDaemon.Daemon.MainCameraController
    local V = ZarnEngine.Vector3
    C:SwitchToStatic(V.New(3, 4, 5), V.New(30, 0, 0), ZarnRender.CameraUpdateMode.Immediate)
    staticView = C.ViewType == ZarnRender.CameraViewType.Static
    pitch = C.StaticRotation.x
    C.Spring = true
    C:SwitchToFollowSingleTarget(ZarnEngine.SceneObject.Find("hero"), -2, 1, 0, 0, ZarnRender.CameraUpdateMode.Immediate)
    followed = C.FollowingSingleTransform.name
    C.FollowingHeight = 3
  )");
  EXPECT_TRUE(Global<bool>("staticView"));
  EXPECT_NEAR(Global<double>("pitch"), 30, 1e-3);
  EXPECT_EQ(Global<std::string>("followed"), "hero");
  EXPECT_EQ(controller->ViewType, ZarnRender::CameraViewType::FollowSingleTarget);
  EXPECT_TRUE(zarn::engine::Vector3::Approximately(mainCamera.GetTransform().Position(), {1, 1, 0}));
  EXPECT_FLOAT_EQ(controller->FollowingHeight, 3);
}
