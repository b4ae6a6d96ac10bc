// The running client's plots steer the battle camera on the main camera: a
// lens event moves it and ends when it arrives, a camera path switches it to
// the path view, a camera-path trigger switches the previous trigger's range
// follow off, and a plot battle's scene sets the camera up on its
// "maincamera_position" trigger.
#include "startup/Daemon.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MemorySceneSource.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "render/CameraBattleFacts.h"
#include "render/CameraTriggerBehaviour.h"
#include "render/MainCameraController.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "world/PlotEvent.h"
#include "world/PlotManager.h"
#include "world/PlotServices.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zarn::engine;
using ZarnAux::CameraTriggerBehaviour;
using ZarnDaemon::Daemon;
using ZarnGamePlay::PlotManager;
using ZarnRender::CameraUpdateMode;
using ZarnRender::CameraViewType;
using ZarnRender::MainCameraController;

namespace {

// Boots the start-up scene from memory, moves on to a plot battle's scene and then calls the
// services that the start-up connected: PlotManager::Services for lens moves and camera paths,
// SceneFlowSeams::Render for the battle set-up. The effects are read from the one
// MainCameraController on the main camera, which the daemon's registry holds. That registry is
// static and outlives an engine, so the fixture clears it before and after each test.
constexpr const char* kStartup = R"({"objects": [
  {"name": "camera_main", "components": [{"type": "Camera"}, {"type": "MainCameraController"}]},
  {"name": "daemon", "components": [{"type": "Daemon"}, {"type": "TimeManager"}]},
  {"name": "camera_ui", "children": [
    {"name": "Camera", "components": [{"type": "Camera", "fields": {"orthographic": true, "depth": 1}}]},
    {"name": "DoNotDestroyed"}, {"name": "CanBeDestroyed"}]}]})";

// A plot battle's scene: the camera set-up trigger, static at (0, 6, -8).
constexpr const char* kPlotScene = R"({"objects": [
  {"name": "maincamera_position", "components": [
    {"type": "CameraTriggerBehaviour", "fields": {"CameraPosition": "maincamera_position/pose", "ViewType": 1,
      "UpdateMode": 1}}],
   "children": [{"name": "pose", "position": [0, 6, -8], "children": [{"name": "len"}]}]},
  {"name": "range_trigger", "components": [{"type": "CameraTriggerBehaviour"}]},
  {"name": "lens", "position": [10, 2, 0], "children": [{"name": "len"}]}]})";

// The step is fixed, so a frame limit is also a limit in game time: 2000 frames are about 33
// seconds.
constexpr double kFrame = 1.0 / 60;

// Brings the client through Startup and LoginScene into PlotScene, so that each test begins with
// the connected services, a live camera controller and the "lens" object to aim at.
struct PlotCamera : testing::Test {
  void SetUp() override {
    // Handles left by an earlier test in this process would otherwise still be registered while
    // the new engine starts.
    Daemon::ResetRegistry();
    EngineConfig config;
    config.resourcesFolder = std::string(ZARN_CONTENT_DIR) + "/Resources";
    engine = std::make_unique<Engine>(config);
    auto source = std::make_shared<MemorySceneSource>();
    source->AddScene("Startup", kStartup);
    source->AddScene("LoginScene", R"({"objects": [{"name": "login"}]})");
    source->AddScene("PlotScene", kPlotScene);
    // The source has to be known before LoadScene can find "Startup" in it.
    SceneManager::AddSource(source);
    ASSERT_TRUE(SceneManager::LoadScene("Startup"));
    engine->Frame(kFrame);  // Startup comes in
    engine->Frame(kFrame);  // the start-up object's first frame
    // The login scene is awaited before the plot scene is requested, so the start-up's own scene
    // change is over by then. The limit of 20 frames keeps a start-up that never gets there from
    // hanging the test.
    for (int i = 0; i < 20 && !SceneObject::Find("login"); ++i) engine->Frame(kFrame);
    ASSERT_TRUE(SceneManager::LoadScene("PlotScene"));
    for (int i = 0; i < 5 && !SceneObject::Find("lens"); ++i) engine->Frame(kFrame);
    controller = Daemon::MainCameraController.Get();
    lens = SceneObject::Find("lens");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use both pointers
    // without checking them again.
    ASSERT_TRUE(controller && lens);
  }
  void TearDown() override {
    // The engine goes first, while the registry its objects may still use is filled; the registry
    // is cleared afterwards.
    engine.reset();
    Daemon::ResetRegistry();
  }
  // Declared before the engine, so it already records during start-up and is still there when the
  // engine goes.
  LogCapture capture;
  std::unique_ptr<Engine> engine;
  // Both pointers are borrowed from the running scenes and must not be used once the engine is
  // reset.
  MainCameraController* controller = nullptr;
  SceneObject* lens = nullptr;
};

TEST_F(PlotCamera, ALensMoveDrivesTheCameraAndEndsWhenItArrives) {
  EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::PlotCamera));
  ZarnGamePlay::PlotCameraMove move;
  move.CameraPosition = Handle<SceneObject>(lens);
  move.ViewType = static_cast<int>(CameraViewType::Static);
  move.UpdateMode = static_cast<int>(CameraUpdateMode::Interpolated);
  move.FollowingSmoothFactor = 3.0f;
  int ended = 0;
  // The call itself writes the mode, view and smoothing to the controller, which is why they can
  // be checked before another frame runs. Only the arrival needs frames.
  PlotManager::Services().MoveCamera(move, [&ended] { ++ended; });

  EXPECT_FLOAT_EQ(controller->FollowingPosSmoothFactor, 3.0f);
  EXPECT_EQ(controller->ViewType, CameraViewType::Static);
  EXPECT_EQ(controller->UpdateMode, CameraUpdateMode::Interpolated);
  EXPECT_EQ(ended, 0) << "an interpolated move is not there at once";
  engine->Frame(kFrame);
  EXPECT_EQ(ended, 0);

  int frames = 0;
  // Frame by frame the distance to the lens may shrink or stay but not grow. The limit ends the
  // loop if the camera never arrives, and the assertion after it then fails.
  for (; frames < 2000 && ended == 0; ++frames) {
    const float before = Vector3::Distance(controller->GetTransform().Position(), lens->GetTransform().Position());
    engine->Frame(kFrame);
    // In the frame that ends the move the distance has just dropped below 0.1, so the lower bound
    // holds only for the frames before it.
    if (ended == 0) {
      EXPECT_GE(Vector3::Distance(controller->GetTransform().Position(), lens->GetTransform().Position()), 0.1f);
      EXPECT_LE(Vector3::Distance(controller->GetTransform().Position(), lens->GetTransform().Position()), before);
    }
  }
  ASSERT_EQ(ended, 1) << "the move ends once the camera is within 0.1 of the lens position";
  EXPECT_LT(Vector3::Distance(controller->GetTransform().Position(), lens->GetTransform().Position()), 0.1f);
  EXPECT_GT(frames, 1);
  // Further frames with the camera at its goal would show a callback that was kept and called
  // again.
  for (int i = 0; i < 10; ++i) engine->Frame(kFrame);
  EXPECT_EQ(ended, 1) << "the end callback runs once";
}

TEST_F(PlotCamera, AFollowLensMoveTakesItsFollowingParametersInTheCamerasOrder) {
  ZarnGamePlay::PlotCameraMove move;
  move.ViewType = static_cast<int>(CameraViewType::FollowSingleTarget);
  move.UpdateMode = static_cast<int>(CameraUpdateMode::Immediate);
  // The values are matched by position: -3 becomes the distance, 2 the height, 20 FollowingXOffset
  // and 10 FollowingRotateAround. The fifth, 99, reaches none of them.
  move.Following = {-3.0f, 2.0f, 20.0f, 10.0f, 99.0f};  // distance, height, up/down, left/right; more is ignored
  move.Target = Handle<SceneObject>(lens);
  int ended = 0;
  PlotManager::Services().MoveCamera(move, [&ended] { ++ended; });
  EXPECT_EQ(controller->ViewType, CameraViewType::FollowSingleTarget);
  EXPECT_EQ(controller->FollowingSingleTransform.Get(), &lens->GetTransform());
  EXPECT_FLOAT_EQ(controller->FollowingDistance, -3.0f);
  EXPECT_FLOAT_EQ(controller->FollowingHeight, 2.0f);
  EXPECT_FLOAT_EQ(controller->FollowingXOffset, 20.0f);
  EXPECT_FLOAT_EQ(controller->FollowingRotateAround, 10.0f);
  // No frame has run since the call, so the callback came from within MoveCamera itself.
  EXPECT_EQ(ended, 1) << "switching to the single-target follow ends the move";

  // Parameters left out are 0.
  move.Following = {-5.0f, 4.0f};
  // The controller still holds 20 and 10 from the first move, so the zeros below show that missing
  // values are written as 0 and not left over. A null end callback is accepted here.
  PlotManager::Services().MoveCamera(move, nullptr);
  EXPECT_FLOAT_EQ(controller->FollowingDistance, -5.0f);
  EXPECT_FLOAT_EQ(controller->FollowingHeight, 4.0f);
  EXPECT_FLOAT_EQ(controller->FollowingXOffset, 0.0f);
  EXPECT_FLOAT_EQ(controller->FollowingRotateAround, 0.0f);
}

TEST_F(PlotCamera, ALensMoveWithoutACameraControllerEndsAtOnce) {
  // Only the registered handle is cleared; the camera object itself stays in the scene.
  Daemon::MainCameraController.Reset();
  int ended = 0;
  PlotManager::Services().MoveCamera({}, [&ended] { ++ended; });
  EXPECT_EQ(ended, 1) << "a plot never waits on a camera that is not there";
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "no camera controller"));
}

TEST_F(PlotCamera, ACameraPathSwitchesTheCameraToThePathViewAndTheLastTriggerStopsKeepingItsRange) {
  // Switched off first, so that the check on Enabled shows that following a path turns the
  // controller on again.
  controller->SetEnabled(false);
  PlotManager::Services().FollowCameraPath(2.5f);
  EXPECT_FLOAT_EQ(controller->SpeedThreshold, 2.5f);
  EXPECT_EQ(controller->UpdateMode, CameraUpdateMode::Interpolated);
  EXPECT_EQ(controller->ViewType, CameraViewType::FollowCameraPathPoint);
  EXPECT_TRUE(controller->Enabled());

  SceneObject* rangeObject = SceneObject::Find("range_trigger");
  ASSERT_NE(rangeObject, nullptr);
  auto* range = rangeObject->GetComponent<CameraTriggerBehaviour>();
  // The follow is switched on first, so that the false below is a real change and not the starting
  // state.
  range->SetFollowRange(true);
  PlotManager::Services().KeepFollowRange(*rangeObject, false);
  EXPECT_FALSE(range->IsFollowingRange());
}

TEST_F(PlotCamera, APlotBattleSceneSetsTheCameraUpOnItsTrigger) {
  // The rotation flag and the follow target start out opposite to what the set-up should leave, so
  // neither check can pass on an old value.
  controller->FrozenRotation = false;
  controller->CameraFollowTarget.Reset();
  SceneObject& cutScenes = SceneObject::Create("camera_cutscenes");
  Daemon::SetCutSceneCamera(&cutScenes);
  // Both cameras are turned on, so that the cut-scene camera's going off later is the work of the
  // set-up.
  Daemon::SetActiveCameras(ZarnRender::CameraType::Main | ZarnRender::CameraType::CutScenes);
  ASSERT_TRUE(cutScenes.ActiveSelf());
  ZarnDaemon::SceneFlowSeams::Render().SetPlotCameraState();
  engine->Frame(kFrame);

  SceneObject* followTarget = controller->CameraFollowTarget.Get();
  ASSERT_NE(followTarget, nullptr) << "the controller gets a follow target";
  EXPECT_EQ(followTarget->Name(), "CameraFollowTarget");
  EXPECT_TRUE(controller->FrozenRotation);
  EXPECT_EQ(controller->ViewType, CameraViewType::Static);
  EXPECT_EQ(controller->UpdateMode, CameraUpdateMode::Immediate);
  // An immediate set-up has no arrival to wait for, so no callback may stay behind on the
  // controller.
  EXPECT_FALSE(controller->HasEndCallback());
  const Vector3 at = controller->GetTransform().Position();
  EXPECT_LT(Vector3::Distance(at, Vector3{0, 6, -8}), 1e-4f) << "snapped to the trigger's camera position";
  EXPECT_TRUE(Daemon::MainCamera.Get()->ActiveSelf()) << "only the main camera draws";
  EXPECT_FALSE(cutScenes.ActiveSelf());

  // A follow target already there is kept.
  ZarnDaemon::SceneFlowSeams::Render().SetPlotCameraState();
  // The second call must return to the same object; a new target on each call would break whatever
  // already holds the first.
  EXPECT_EQ(controller->CameraFollowTarget.Get(), followTarget);
}

TEST_F(PlotCamera, APlotBattleSceneWithoutItsTriggerLeavesTheCameraAsItIs) {
  SceneObject::Destroy(SceneObject::Find("maincamera_position"));
  // A frame runs after Destroy so that the trigger is gone before the camera's position and view
  // are noted for comparison.
  engine->Frame(kFrame);
  const Vector3 before = controller->GetTransform().Position();
  const CameraViewType view = controller->ViewType;
  ZarnDaemon::SceneFlowSeams::Render().SetPlotCameraState();
  engine->Frame(kFrame);
  EXPECT_EQ(controller->ViewType, view);
  EXPECT_LT(Vector3::Distance(controller->GetTransform().Position(), before), 1e-4f);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "maincamera_position"));
}

TEST_F(PlotCamera, TheCameraTriggersFindThePlotAvatarsOfThePlotManager) {
  PlotManager* plots = PlotManager::Instance.Get();
  ASSERT_NE(plots, nullptr);
  // The entry is put straight into the plot manager's dictionary, and the camera side finds it
  // with no further step. Id 7 gives the lens object; id 8 has no entry and gives null.
  plots->PlotAvatarDic[7] = Handle<SceneObject>(lens);
  EXPECT_EQ(ZarnRender::CameraBattleFacts::Get().PlotAvatar(7), lens);
  EXPECT_EQ(ZarnRender::CameraBattleFacts::Get().PlotAvatar(8), nullptr);
}

}  // namespace
