/*
 * Drives the camera and display tools through a real engine, frame by frame, and checks what
 * reaches the camera, the lens callbacks and the labels. The fixture installs a lens whose
 * callbacks record their arguments, so a test sets the view type, acts on a panel or slider and
 * reads back what was recorded. Components get a frame to start before they are used. Several
 * tests touch process-wide state (the installed lens, the debug speed, the reachability), which
 * has to be put back for the tests that follow.
 */
#include "DevToolsFixture.h"

#include "battle/actors/locomotion/ActorMovement.h"
#include "devtools/BattleCameraLens.h"
#include "devtools/CameraControlUI.h"
#include "devtools/CameraTools.h"
#include "devtools/DisplayTools.h"
#include "platform/device/DeviceNetwork.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScreenGUI.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"

#include <cmath>

namespace devtools_test {
namespace {

using zarn::engine::Vector3;
using ZarnAux::BattleCameraLens;

class CameraToolsTest : public DevToolsFixture {
protected:
  void SetUp() override {
    DevToolsFixture::SetUp();
    auto& main = SceneObject::Create("camera_main");
    main.SetTag("MainCamera");
    camera = main.AddComponent<zarn::engine::Camera>();
    lens.viewType = [this] { return viewType; };
    lens.setLensPosition = [this](const Vector3& v) { lensPosition = v; };
    lens.setLensRotation = [this](const Vector3& v) { lensRotation = v; };
    lens.setFollowingXOffset = [this](float x) { followingXOffset = x; };
    lens.setStaticRotation = [this](const zarn::engine::Quaternion& q) { staticRotation = q.EulerAngles(); };
    BattleCameraLens::Install(lens);
  }
  // The callbacks hold a pointer to this fixture, so the lens is withdrawn first, before the
  // engine is torn down and the fixture object goes.
  void TearDown() override {
    BattleCameraLens::Reset();
    DevToolsFixture::TearDown();
  }
  // A camera control panel with its slider, labels and one move button.
  ZarnAux::CameraControlUI* ControlPanel(const std::string& buttonName) {
    // The children are in place before the component is added, since it works with them by name.
    // The names have to keep their spelling: the tests look up the slider as CameraScaleSilder,
    // and the button name carries the command before its underscore.
    auto& panel = SceneObject::Create("CameraControlUI");
    auto& view = SceneObject::Create("ButtonView", &panel);
    SceneObject::Create(buttonName, &view).AddComponent<zarn::ui::UIButton>();
    SceneObject::Create("CameraScaleSilder", &panel).AddComponent<zarn::ui::UISlider>();
    for (const char* label : {"FovLabel", "RotationLabel", "PositionLabel"})
      SceneObject::Create(label, &panel).AddComponent<zarn::ui::UILabel>();
    SceneObject::Create("ButtonViewToggle", &panel);
    return panel.AddComponent<ZarnAux::CameraControlUI>();
  }
  zarn::engine::Camera* camera = nullptr;
  BattleCameraLens lens;
  int viewType = BattleCameraLens::kStatic;
  Vector3 lensPosition, lensRotation, staticRotation;
  float followingXOffset = 0;
};

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

// At yaw 90 the forward direction points along +x, and a held button moves the lens 0.1 a frame,
// so ten frames give x = 1. The three frames after the release would bring it to 1.3 if the button
// still counted as held.
TEST_F(CameraToolsTest, HoldingForwardTenFramesAtYawNinetyMovesTheLensOneAlongX) {
  camera->GetTransform().SetEulerAngles({0, 90, 0});
  auto* panel = ControlPanel("Forward_btn");
  Frames(1);
  SceneObject* forward = panel->Object().FindChild("ButtonView/Forward_btn");
  panel->BtnOnPress(*forward, true);
  Frames(10);
  panel->BtnOnPress(*forward, false);
  Frames(3);
  ExpectNear(panel->LensPosition(), {1, 0, 0});
  ExpectNear(lensPosition, {1, 0, 0});
  EXPECT_EQ(panel->Object().FindChild("PositionLabel")->GetComponent<zarn::ui::UILabel>()->Text(), "Px:0\nPy:0\nPz:0");
}

TEST_F(CameraToolsTest, TheLensOffsetsAreStoredForEveryViewButAppliedOnlyForStaticAndFollowMultiTargets) {
  auto* panel = ControlPanel("TurnUp_1");
  Frames(1);
  struct Case {
    int view;
    bool applied;
  };
  for (const Case c : {Case{BattleCameraLens::kStatic, true}, Case{BattleCameraLens::kFollowMultiTargets, true},
                       Case{0, false}, Case{2, false}}) {
    viewType = c.view;
    // Cleared in each pass, so a non-zero x can come from this pass's TurnUp and not from an
    // earlier view.
    lensRotation = {};
    panel->ControlLens("TurnUp");
    EXPECT_EQ(lensRotation.x != 0, c.applied) << "view " << c.view;
  }
  // Four TurnUps of -0.5 have added up, including the two made under views 0 and 2, where nothing
  // was applied.
  ExpectNear(panel->LensRotation(), {-2, 0, 0});
  // Each command's step; a button name without "_" gives no command.
  panel->ControlLens("TurnRight");
  ExpectNear(panel->LensRotation(), {-2, 0.5f, 0});
  panel->ControlLens("TurnLeft");
  ExpectNear(panel->LensRotation(), {-2, 0, 0});
  panel->ControlLens("TurnDown");
  panel->ControlLens("Up");
  ExpectNear(panel->LensRotation(), {-1.5f, 0, 0});
  ExpectNear(panel->LensPosition(), {0, 0.1f, 0});
  panel->ControlLens("Nothing");
  ExpectNear(panel->LensRotation(), {-1.5f, 0, 0});
  ExpectNear(panel->LensPosition(), {0, 0.1f, 0});
  // Held for two frames, a recognised Forward would shift the lens by 0.2; with no underscore to
  // end the command the press has no effect.
  SceneObject& plain = SceneObject::Create("Forward");
  panel->BtnOnPress(plain, true);
  Frames(2);
  panel->BtnOnPress(plain, false);
  ExpectNear(panel->LensPosition(), {0, 0.1f, 0});
}

TEST_F(CameraToolsTest, TheFieldOfViewSliderGoesFromThirtyToNinety) {
  auto* panel = ControlPanel("Up_1");
  Frames(1);
  auto* slider = panel->Object().FindChild("CameraScaleSilder")->GetComponent<zarn::ui::UISlider>();
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f);  // (60 - 30) / 60
  // The slider maps linearly to 30 + 60 * value, so 0.25 gives 45 degrees.
  slider->SetValue(0.25f);
  panel->ChangeScale();
  EXPECT_FLOAT_EQ(camera->fieldOfView, 45);
  EXPECT_EQ(panel->Object().FindChild("FovLabel")->GetComponent<zarn::ui::UILabel>()->Text(), "FOV:45");

  auto& scaleObject = SceneObject::Create("Scale");
  scaleObject.AddComponent<zarn::ui::UISlider>()->SetValue(0.25f);
  SceneObject::Create("label", &scaleObject).AddComponent<zarn::ui::UILabel>();
  auto* scale = scaleObject.AddComponent<ZarnAux::CameraScale>();
  Frames(1);
  // Back to 60, so that the 45 below has to come from CameraScale and not from the panel above.
  camera->fieldOfView = 60;
  scale->ChangeScale();
  EXPECT_FLOAT_EQ(camera->fieldOfView, 45);
  EXPECT_EQ(scaleObject.FindChild("label")->GetComponent<zarn::ui::UILabel>()->Text(), "FOV: 45");
}

TEST_F(CameraToolsTest, RotateYSetsTheFollowingOffsetOrTheStaticPitch) {
  auto& scaleObject = SceneObject::Create("Scale");
  auto* slider = scaleObject.AddComponent<zarn::ui::UISlider>();
  auto* scale = scaleObject.AddComponent<ZarnAux::CameraScale>();
  Frames(1);
  viewType = BattleCameraLens::kFollowMultiTargets;
  slider->SetValue(1);
  scale->ChangeRotateY();
  EXPECT_FLOAT_EQ(followingXOffset, -20);
  viewType = BattleCameraLens::kStatic;
  // The yaw of 30 is set to show that it is kept: the slider's lower end gives pitch 60 and leaves
  // the other two angles as the camera has them.
  camera->GetTransform().SetEulerAngles({0, 30, 0});
  slider->SetValue(0);
  scale->ChangeRotateY();
  ExpectNear(staticRotation, {60, 30, 0});
  // Another view type changes nothing.
  viewType = 2;
  followingXOffset = 7;
  slider->SetValue(0.5f);
  scale->ChangeRotateY();
  EXPECT_FLOAT_EQ(followingXOffset, 7);
}

TEST_F(CameraToolsTest, TheCameramanWalksOnKeysAndItsCameraOrbitsBehindIt) {
  auto& man = SceneObject::Create("Cameraman");
  auto& orbitCamera = SceneObject::Create("FlyCamera");
  auto* controller = man.AddComponent<ZarnAux::CameramanController>();
  controller->SetCamera(&orbitCamera);
  controller->RotationUpAndDwon = 0;
  Frames(1);
  ExpectNear(orbitCamera.GetTransform().Position(), {0, 0, -10});
  zarn::engine::Input::QueueKey(zarn::engine::KeyCode::W, true);
  Frames(10);
  // Keys are queued and take effect in the next frame, so the release needs a frame of its own.
  // That frame adds no step: the ten held frames at 0.1 give z = 1, and the camera keeps its
  // distance of 10 at z = -9.
  zarn::engine::Input::QueueKey(zarn::engine::KeyCode::W, false);
  Frames(1);
  ExpectNear(man.GetTransform().Position(), {0, 0, 1});
  ExpectNear(orbitCamera.GetTransform().Position(), {0, 0, -9});
  zarn::engine::Input::QueueKey(zarn::engine::KeyCode::S, true);
  Frames(6);
  zarn::engine::Input::QueueKey(zarn::engine::KeyCode::S, false);
  Frames(1);
  ExpectNear(man.GetTransform().Position(), {0, 0, 0.4f});
  zarn::engine::Input::QueueKey(zarn::engine::KeyCode::UpArrow, true);
  Frames(1);
  zarn::engine::Input::QueueKey(zarn::engine::KeyCode::UpArrow, false);
  Frames(1);
  EXPECT_FLOAT_EQ(controller->RotationUpAndDwon, -1);
}

// DebugSpeed is static and is set before the component starts, so the label's first text shows it.
// Two reductions go 0.1, 0, -0.1, which shows that zero is no floor.
TEST_F(CameraToolsTest, TheDebugSpeedChangesByATenthWithoutLimits) {
  AILocomotion::ActorMovement::DebugSpeed = 0.1f;
  auto& object = SceneObject::Create("AdjustSpeed");
  SceneObject::Create("speedValue", &object).AddComponent<zarn::ui::UILabel>();
  auto* speed = object.AddComponent<ZarnAux::AdjustSpeed>();
  Frames(1);
  auto* label = object.FindChild("speedValue")->GetComponent<zarn::ui::UILabel>();
  EXPECT_EQ(label->Text(), "0.1");
  speed->ReduceSpeed();
  speed->ReduceSpeed();
  EXPECT_EQ(label->Text(), "-0.1");
  speed->AddSpeed();
  EXPECT_NEAR(AILocomotion::ActorMovement::DebugSpeed, 0, 1e-6);
  // Shared by the whole process, so it goes back to the normal speed for later tests.
  AILocomotion::ActorMovement::DebugSpeed = AILocomotion::ActorMovement::Normal_Speed;
}

TEST_F(CameraToolsTest, TheFrameRateIsRecountedOnceTheIntervalHasPassed) {
  double now = 10;
  auto* fps = SceneObject::Create("FPS").AddComponent<ZarnAux::ShowFPS>();
  fps->realtime = [&now] { return now; };
  zarn::engine::ScreenGUI::Clear();
  Frames(1);  // first frame: the interval starts at 10, the frame counts as one
  for (int i = 0; i < 24; ++i) {
    now += 0.02;
    Frames(1);
  }
  EXPECT_FLOAT_EQ(fps->Fps(), 0);  // 25 frames in 0.48 s: not yet
  // The 26th frame at 0.52 s closes the interval: 26 / 0.52 = 50 frames a second, and 0.52 / 26 =
  // 0.02 s a frame.
  now = 10.52;
  Frames(1);
  EXPECT_NEAR(fps->Fps(), 50, 1e-3);
  const auto& labels = zarn::engine::ScreenGUI::Labels();
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0].text, "FPS:50.00");
  EXPECT_EQ(labels[1].text, "Frame Time:0.0200");
  EXPECT_EQ(labels[2].text, "UID:0");
  EXPECT_EQ(labels[3].text, "Network Type:Wi-Fi");
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_FLOAT_EQ(labels[i].rect.y, 100 + 30 * static_cast<float>(i));
    EXPECT_FLOAT_EQ(labels[i].rect.width, 200);
    EXPECT_FLOAT_EQ(labels[i].rect.height, 200);
  }
  // Unchanged until the next interval has passed.
  now += 0.1;
  Frames(1);
  EXPECT_NEAR(fps->Fps(), 50, 1e-3);
}

TEST(ShowFPSNetwork, TheNetworkTypeNamesTheReachability) {
  using zarn::device::NetworkReachability;
  struct Case {
    NetworkReachability reachability;
    const char* shown;
  };
  // The value 7 lies outside the named ones used here and falls back to Off-Line.
  for (const Case c : {Case{NetworkReachability::NotReachable, "Off-Line"},
                       Case{NetworkReachability::ReachableViaCarrierDataNetwork, "Moblie"},
                       Case{NetworkReachability::ReachableViaLocalAreaNetwork, "Wi-Fi"},
                       Case{static_cast<NetworkReachability>(7), "Off-Line"}}) {
    zarn::device::DeviceNetwork::SetInternetReachability(c.reachability);
    EXPECT_EQ(ZarnAux::ShowFPS::NetworkType(), c.shown);
  }
  // The reachability is process-wide, and the frame rate test expects Wi-Fi in its label.
  zarn::device::DeviceNetwork::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(CameraToolsTest, TheCodePadClearsOnFourAndKeepsGrowingOnAWrongEntry) {
  auto* pad = SceneObject::Create("Pad").AddComponent<ZarnAux::UUIDShowing>();
  pad->PASSWORD = "1231";
  Frames(1);
  pad->OnClickButton1();
  pad->OnClickButton2();
  pad->OnClickButton4();
  EXPECT_EQ(pad->Entry(), "");
  // Five presses run past the four characters of the code, so the entry is seen to be neither cut
  // nor cleared when it stops matching; button 4 is what empties it.
  for (int i = 0; i < 5; ++i) pad->OnClickButton3();
  EXPECT_EQ(pad->Entry(), "33333");
  EXPECT_FALSE(pad->ShowUUID());
  pad->OnClickButton4();
  // Without a code the pad never shows the identifier.
  pad->PASSWORD.clear();
  pad->OnClickButton1();
  EXPECT_FALSE(pad->ShowUUID());
}

}  // namespace
}  // namespace devtools_test
