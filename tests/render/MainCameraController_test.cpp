/*
 * Drives a camera controller through a real engine in fixed steps and checks the pose it gives its
 * object. The fixture creates a camera and a target and runs one frame, then each test picks a
 * view through a switch call, a trigger or the controller's public fields. Immediate switches are
 * checked right after the call, while interpolated ones need further frames before the camera
 * moves. The view, the goal, the counter and the smoothing settings live on the controller between
 * calls, so the order of field writes and switch calls matters within a test.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "render/MainCameraController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zarn::engine;
using ZarnRender::CameraFollowingParameters;
using ZarnRender::CameraUpdateMode;
using ZarnRender::CameraViewType;
using ZarnRender::MainCameraController;

namespace {

// The step counts and factors in the tests come from this value: 0.3 s is 15 steps, and a rate of
// 1.5 per second closes 3 % a step.
constexpr double kStep = 0.02;  // one physics step a frame

// The log capture is declared before the engine, so it is constructed first and destroyed last.
// The pointers are filled in SetUp, once the engine exists, and the fixture deletes none of them.
struct CameraFixture : testing::Test {
  void SetUp() override {
    camera = &SceneObject::Create("camera_main");
    controller = camera->AddComponent<MainCameraController>();
    target = &SceneObject::Create("hero");
    // Without this frame the range view would take the target itself as its base instead of the
    // follow point.
    engine.Frame(kStep);  // the first frame: the controller runs from now on
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kStep);
  }
  [[nodiscard]] Vector3 CameraPosition() const { return camera->GetTransform().Position(); }
  // A trigger's camera position with its "len" child.
  Transform& CameraPositionObject(const Vector3& at, const Vector3& lensAngles) {
    SceneObject& position = SceneObject::Create("maincamera_position");
    position.GetTransform().SetPosition(at);
    // The name matters: a static trigger looks for a child called "len" and reports an error when
    // there is none.
    SceneObject& len = SceneObject::Create("len", &position);
    len.GetTransform().SetEulerAngles(lensAngles);
    return position.GetTransform();
  }

  LogCapture log;
  Engine engine;
  SceneObject* camera = nullptr;
  MainCameraController* controller = nullptr;
  SceneObject* target = nullptr;
};

TEST_F(CameraFixture, ImmediateLandsOnTheTargetPoseAtOnceAndInterpolatedClosesThreePercentAStep) {
  const Quaternion turned = Quaternion::Euler(0, 90, 0);
  // No frame runs between this call and the checks, so the pose must be set inside the call.
  controller->SwitchToStatic({10, 4, -2}, turned, CameraUpdateMode::Immediate);
  EXPECT_TRUE(Vector3::Approximately(CameraPosition(), {10, 4, -2}));
  EXPECT_TRUE(Quaternion::Approximately(camera->GetTransform().Rotation(), turned));

  // The goal is 10 units and 90 degrees from the current pose, so both kinds of easing can be
  // measured. The first step should leave 9.7 units and 87.3 degrees, the second 9.409 units.
  const Vector3 goal{0, 4, -2};
  controller->SwitchToStatic(goal, Quaternion::Identity(), CameraUpdateMode::Interpolated);
  for (int step = 0; step < 5; ++step) {
    const float before = Vector3::Distance(CameraPosition(), goal);
    const float angleBefore = Quaternion::Angle(camera->GetTransform().Rotation(), Quaternion::Identity());
    Steps(1);
    // 1.5 per second over a 0.02 s step: 3 % of what remains.
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), goal), before * 0.97f, 1e-3f) << "step " << step;
    EXPECT_NEAR(Quaternion::Angle(camera->GetTransform().Rotation(), Quaternion::Identity()), angleBefore * 0.97f, 0.05f);
  }
}

TEST_F(CameraFixture, TheStaticViewAddsTheLensOffsets) {
  // The offsets have to be set before the switch, because an immediate switch poses the camera in
  // the call. Height becomes 3 + 1 = 4 and pitch 20 + 10 = 30.
  controller->LensPosition = {0, 1, 0};
  controller->LensRotation = {10, 0, 0};
  controller->SwitchToStatic({2, 3, 4}, Quaternion::Euler(20, 0, 0), CameraUpdateMode::Immediate);
  EXPECT_TRUE(Vector3::Approximately(CameraPosition(), {2, 4, 4}));
  EXPECT_TRUE(Quaternion::Approximately(camera->GetTransform().Rotation(), Quaternion::Euler(30, 0, 0)));
}

TEST_F(CameraFixture, FollowingSitsBehindAndAboveAlongTheTargetsRotationPitchedByTheOffset) {
  // A yaw of 90 degrees turns forward from +Z to +X, so a distance of -2 lowers x from 5 to 3 and
  // leaves z at 5.
  target->GetTransform().SetPositionAndRotation({5, 0, 5}, Quaternion::Euler(0, 90, 0));
  controller->Spring = true;  // rigid follow: the base is the target itself
  controller->SwitchToFollowSingleTarget(&target->GetTransform(), -2, 1, 25, 0, CameraUpdateMode::Immediate);
  // Facing +X, 2 behind and 1 above.
  EXPECT_TRUE(Vector3::Approximately(CameraPosition(), {3, 1, 5}));
  EXPECT_TRUE(Quaternion::Approximately(camera->GetTransform().Rotation(), Quaternion::Euler(25, 90, 0)));
  EXPECT_EQ(controller->ViewType, CameraViewType::FollowSingleTarget);
}

TEST_F(CameraFixture, FollowViewsRecomputeEveryThreeTenthsOfASecondUnlessSnapped) {
  for (const bool range : {false, true}) {
    SCOPED_TRACE(range ? "range target" : "single target");
    // Both passes use the same controller, so the target, the follow point and the counter go back
    // to their start values. The follow point may not exist yet, hence the null check.
    target->GetTransform().SetPosition({0, 0, 0});
    if (SceneObject* point = controller->CameraFollowTarget.Get()) point->GetTransform().SetPosition({});
    controller->FollowingUpdateTimeCounter = 0;
    Transform* followed = &target->GetTransform();
    if (range) {
      controller->SwitchToFollowRangeTarget(followed, -2, 1, 0, 0, CameraUpdateMode::Immediate);
    } else {
      controller->SwitchToFollowSingleTarget(followed, -2, 1, 0, 0, CameraUpdateMode::Immediate);
    }
    // The snapped switch recomputed at once.
    EXPECT_TRUE(Vector3::Approximately(controller->TargetPosition(), {0, 1, -2})) << controller->TargetPosition().z;
    // Writing the field changes the mode without a new switch call, which would recompute the goal
    // at once and spoil the wait measured below.
    controller->UpdateMode = CameraUpdateMode::Interpolated;
    target->GetTransform().SetPosition({0, 0, 10});
    const Vector3 held = controller->TargetPosition();
    // 14 steps make 0.28 s, still under the 0.3 s threshold; the fifteenth reaches it.
    Steps(14);
    EXPECT_TRUE(Vector3::Approximately(controller->TargetPosition(), held)) << "recomputed before 0.3 s";
    Steps(1);
    // Only growth is checked, because the goal approaches the target in parts: the second
    // recompute below moves it on although the target has stayed at z = 10.
    EXPECT_GT(controller->TargetPosition().z, held.z + 0.01f) << "not recomputed at 0.3 s";
    const Vector3 next = controller->TargetPosition();
    Steps(14);
    EXPECT_TRUE(Vector3::Approximately(controller->TargetPosition(), next));
    Steps(1);
    EXPECT_GT(controller->TargetPosition().z, next.z + 0.01f);
  }
}

TEST_F(CameraFixture, TheRangeViewStandsOnTheTargetBeforeItsFirstFrameAndOnTheFollowPointAfter) {
  // A second camera that has not had its first frame yet.
  SceneObject& fresh = SceneObject::Create("camera_fresh");
  // No frame may run before the loop below, or this controller would count as running too.
  MainCameraController* notRunning = fresh.AddComponent<MainCameraController>();
  target->GetTransform().SetPositionAndRotation({5, 0, 5}, Quaternion::Euler(0, 90, 0));
  struct Case {
    const char* name;
    MainCameraController* camera;
    Vector3 position;
  };
  // Facing +X, 2 behind and 1 above the base: the target itself before the
  // first frame; afterwards the follow point, moved from the origin 0.8 of the
  // way to the target.
  for (const Case& c : {Case{"before the first frame", notRunning, {3, 1, 5}},
                        Case{"running", controller, {2, 1, 4}}}) {
    SCOPED_TRACE(c.name);
    // For the running camera the follow point goes from the origin to 0.8 x (5, 0, 5) = (4, 0, 4).
    // Two behind along +X and one up gives (2, 1, 4).
    c.camera->SwitchToFollowRangeTarget(&target->GetTransform(), -2, 1, 25, 0, CameraUpdateMode::Immediate);
    const Transform& placed = c.camera->Object().GetTransform();
    EXPECT_TRUE(Vector3::Approximately(placed.Position(), c.position))
        << placed.Position().x << " " << placed.Position().z;
    EXPECT_TRUE(Quaternion::Approximately(placed.Rotation(), Quaternion::Euler(25, 90, 0)));
  }
}

TEST_F(CameraFixture, ATriggerEndCallbackRunsAtOnceForAFollowViewAndNearTheCameraPositionForAStaticOne) {
  int ended = 0;
  Transform& position = CameraPositionObject({0, 0, 1}, {30, 0, 0});
  // A follow view has no position to arrive at, so the callback runs inside this call and is
  // dropped, even though the mode is interpolated.
  controller->OnCameraTriggerEntered(&position, CameraViewType::FollowSingleTarget, {-2, 1, 0, 0},
                                     &target->GetTransform(), CameraUpdateMode::Interpolated, [&] { ++ended; });
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(controller->HasEndCallback());

  position.SetPosition({4, 0, 0});
  controller->OnCameraTriggerEntered(&position, CameraViewType::Static, {}, nullptr, CameraUpdateMode::Interpolated,
                                     [&] { ++ended; });
  // The pose takes the lens's pitch and roll with its own heading.
  EXPECT_TRUE(Quaternion::Approximately(controller->StaticRotation, Quaternion::Euler(30, 0, 0)));
  int steps = 0;
  // At 3 % a step, a gap of 4 units takes about 122 steps to fall below 0.1. The cap of 2000 only
  // keeps a callback that never comes from hanging the test.
  while (ended == 1 && steps < 2000) {
    Steps(1);
    ++steps;
    if (ended == 1) {
      // While the callback is still waiting the camera must be at least 0.1 away, so it may run
      // neither early nor a step late.
      EXPECT_GE(Vector3::Distance(CameraPosition(), position.Position()), 0.1f);
    }
  }
  ASSERT_EQ(ended, 2) << "the camera never came within 0.1";
  EXPECT_LT(Vector3::Distance(CameraPosition(), position.Position()), 0.1f);
  // Arrival also stops the updates, so the camera rests just short of the position instead of
  // easing on towards it.
  EXPECT_FALSE(controller->IsUpdating());
  const Vector3 stopped = CameraPosition();
  Steps(20);
  EXPECT_TRUE(Vector3::Approximately(CameraPosition(), stopped)) << "the camera moved after its end callback";
}

TEST_F(CameraFixture, AStaticTriggerWithoutItsLensChildLeavesTheViewAndKeepsTheCallback) {
  SceneObject& bare = SceneObject::Create("bare");
  // The callback is kept although the child lookup fails, and an immediate mode does not make it
  // run.
  controller->OnCameraTriggerEntered(&bare.GetTransform(), CameraViewType::Static, {}, nullptr,
                                     CameraUpdateMode::Immediate, [] {});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no child \"len\""));
  EXPECT_TRUE(controller->HasEndCallback());
}

TEST_F(CameraFixture, ArriveSwitchImmediateSnapsOnceTheCameraIsWithinRange) {
  target->GetTransform().SetPosition({0, 0, 0});
  controller->SwitchToFollowSingleTarget(&target->GetTransform(), -2, 1, 0, 0, CameraUpdateMode::Immediate);
  controller->ArriveSwitchImmediate = true;
  controller->RangeValue = 0.5f;
  // The gap is 6 units, and 6 x 0.97^n first drops below 0.5 at n = 82, so the switch to immediate
  // mode comes after many interpolated steps.
  camera->GetTransform().SetPosition({0, 1, -8});  // far from its goal (0, 1, -2)
  controller->UpdateMode = CameraUpdateMode::Interpolated;
  int steps = 0;
  while (controller->UpdateMode == CameraUpdateMode::Interpolated && steps < 2000) {
    EXPECT_TRUE(controller->ArriveSwitchImmediate);
    Steps(1);
    ++steps;
  }
  ASSERT_EQ(controller->UpdateMode, CameraUpdateMode::Immediate);
  // The request is used up by the snap: the flag clears and the range goes back to 0.1, so a later
  // arrival switch needs both set again.
  EXPECT_FALSE(controller->ArriveSwitchImmediate);
  EXPECT_FLOAT_EQ(controller->RangeValue, 0.1f);
  target->GetTransform().SetPosition({0, 0, 3});
  Steps(1);
  // From now on it snaps to the recomputed pose in the same step.
  EXPECT_TRUE(Vector3::Approximately(CameraPosition(), controller->TargetPosition()));
}

TEST_F(CameraFixture, TheCameraPathViewMovesOnlyToTheScriptsPoseAndSpeedsUpSinceResetTime) {
  controller->ViewType = CameraViewType::FollowCameraPathPoint;
  controller->UpdateMode = CameraUpdateMode::Interpolated;
  // 50 per second x 0.02 s = 1, so each step covers the whole way to the limited goal and the
  // measured moves show the limit itself.
  controller->FollowingPosSmoothFactor = 50;  // follow the limited goal closely
  camera->GetTransform().SetPosition({0, 0, 0});
  Steps(5);
  EXPECT_TRUE(Vector3::Approximately(CameraPosition(), {0, 0, 0})) << "moved without a pose from the scripts";

  // This puts the camera back at the origin but also sets the view and the mode, so both are
  // written again afterwards.
  controller->SwitchToStatic({}, Quaternion::Identity(), CameraUpdateMode::Immediate);
  controller->ViewType = CameraViewType::FollowCameraPathPoint;
  controller->UpdateMode = CameraUpdateMode::Interpolated;
  // The goal lies 100 away on x alone, so x measures the progress. The first move is 0.024 units
  // and not 2.4, so the limit is a distance, not a share of the way.
  controller->SetTargetPosition({100, 0, 0});
  // The approach speed grows with the time since this call, so it comes right before the measured
  // steps.
  controller->ResetTime();
  std::vector<float> moves;
  for (int i = 0; i < 4; ++i) {
    const float before = CameraPosition().x;
    Steps(1);
    moves.push_back(CameraPosition().x - before);
  }
  // The first step's goal is 0.02 s x the approach speed 1.2 along the way.
  EXPECT_NEAR(moves[0], 0.02f * 1.2f, 1e-4f);
  for (std::size_t i = 1; i < moves.size(); ++i) EXPECT_GT(moves[i], moves[i - 1]) << "step " << i;
  controller->ResetTime();
  const float before = CameraPosition().x;
  Steps(1);
  EXPECT_LT(CameraPosition().x - before, moves.back()) << "ResetTime did not slow the approach";
}

TEST_F(CameraFixture, ResetRestoresTheStaticAndFollowingDefaults) {
  // Distance, height, view and mode are all moved off their defaults first, so the checks below
  // can tell a reset from values that were never touched.
  controller->SwitchToFollowSingleTarget(&target->GetTransform(), -7, 3, 10, 45, CameraUpdateMode::Interpolated);
  controller->Spring = true;
  controller->Offset = {1, 1, 1};
  controller->ResetCameraData();
  EXPECT_EQ(controller->ViewType, CameraViewType::Static);
  EXPECT_EQ(controller->UpdateMode, CameraUpdateMode::Immediate);
  EXPECT_FALSE(controller->FollowingSingleTransform);
  EXPECT_FLOAT_EQ(controller->FollowingDistance, -2);
  EXPECT_FLOAT_EQ(controller->FollowingHeight, 1);
  // This test never changes the smoothing factor or the threshold, so these two checks pin the
  // defaults behind the 3 % step and the 15-step wait.
  EXPECT_FLOAT_EQ(controller->FollowingPosSmoothFactor, 1.5f);
  EXPECT_FLOAT_EQ(controller->FollowingUpdateTimeThreshold, 0.3f);
  EXPECT_FALSE(controller->Spring);
  EXPECT_TRUE(Vector3::Approximately(controller->Offset, {}));
}

}  // namespace
