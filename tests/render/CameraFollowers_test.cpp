/*
 * Drives three camera components through whole engine frames and checks where their objects end
 * up. Each test makes its own engine first, builds a small scene, moves objects by hand and then
 * runs frames of 0.02 s, so results follow from the number of frames and not from real time. The
 * drag is fed straight into the component's handlers, without touch input.
 */
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "render/CameraMovingRange.h"
#include "render/FollowMainCamera.h"
#include "render/SlideCamera.h"

#include <gtest/gtest.h>

using namespace zarn::engine;

namespace {

TEST(CameraMovingRange, ATargetIsPutBackWhereItWasWhenTheLastVisitorLeftAndHeldThere) {
  Engine engine;
  SceneObject& target = SceneObject::Create("follow");
  SceneObject& area = SceneObject::Create("range");
  // The hero at (1, 0, 0) lies inside this box, and at z = 20 far outside it.
  area.AddComponent<BoxVolume>()->size = {6, 2, 3};
  auto* pin = area.AddComponent<CameraMovingRange>();
  pin->Target = &target;
  SceneObject& hero = SceneObject::Create("hero");
  hero.AddComponent<SphereVolume>()->radius = 0.5f;
  hero.GetTransform().SetPosition({0, 0, 20});  // outside

  hero.GetTransform().SetPosition({1, 0, 0});
  target.GetTransform().SetPosition({1, 0, 0});
  // Several frames let the visit register before anything is expected of it.
  for (int i = 0; i < 3; ++i) engine.Frame(0.02);
  EXPECT_FALSE(pin->IsHolding());
  // The frame that follows records this place, as the hero is still inside.
  target.GetTransform().SetPosition({2, 0, 0.5f});  // where the follow point stands when the hero leaves
  engine.Frame(0.02);
  hero.GetTransform().SetPosition({0, 0, 20});
  // The target jumps away just as the hero leaves; it must return to (2, 0, 0.5) and not be held
  // at (9, 0, 9).
  target.GetTransform().SetPosition({9, 0, 9});
  for (int i = 0; i < 3; ++i) engine.Frame(0.02);
  EXPECT_TRUE(pin->IsHolding());
  EXPECT_TRUE(Vector3::Approximately(target.GetTransform().Position(), {2, 0, 0.5f}));
  target.GetTransform().SetPosition({5, 0, 5});
  engine.Frame(0.02);
  EXPECT_TRUE(Vector3::Approximately(target.GetTransform().Position(), {2, 0, 0.5f})) << "not held while away";
}

TEST(FollowMainCamera, TrailsTheMainCameraByTenTimesTheFrameTime) {
  Engine engine;
  SceneObject& main = SceneObject::Create("camera_main");
  main.GetTransform().SetPosition({10, 0, 0});
  SceneObject& trail = SceneObject::Create("trail");
  trail.AddComponent<FollowMainCamera>();
  engine.Frame(0.02);
  // 10 x 0.02 = a fifth of the way a frame.
  EXPECT_NEAR(trail.GetTransform().Position().x, 2.0f, 1e-4f);
  engine.Frame(0.02);
  // A fifth of the remaining 8 is 1.6, and 2 + 1.6 = 3.6.
  EXPECT_NEAR(trail.GetTransform().Position().x, 3.6f, 1e-4f);
}

TEST(SlideCamera, AHorizontalDragSlidesTheCameraSidewaysAndItsEndStopsIt) {
  EngineConfig config;
  config.application.screenWidth = 1920;
  config.application.screenHeight = 1080;
  Engine engine(config);
  SceneObject& object = SceneObject::Create("camera_cutscenes");
  object.GetTransform().SetPosition({0, 0, 10});
  object.AddComponent<Camera>()->orthographic = true;
  auto* slide = object.AddComponent<ZarnRender::SlideCamera>();
  engine.Frame(0.02);
  // The drag starts in the middle of the screen and then moves 100 pixels to the right.
  slide->OnDragBegin({960, 540}, {960, 540});
  slide->OnDragMove({1060, 540}, {100, 0});
  ASSERT_TRUE(slide->IsDragging());
  engine.Frame(0.02);
  EXPECT_GT(slide->Speed(), 0);
  EXPECT_GT(object.GetTransform().Position().x, 0) << "the drag to the right did not move the camera";
  EXPECT_FLOAT_EQ(object.GetTransform().Position().y, 0);
  slide->OnDragEnd({1060, 540});
  EXPECT_FALSE(slide->IsDragging());
  // Taken after the drag has ended, so any movement in the next frame would be leftover speed.
  const Vector3 stopped = object.GetTransform().Position();
  engine.Frame(0.02);
  EXPECT_TRUE(Vector3::Approximately(object.GetTransform().Position(), stopped));
}

}  // namespace
