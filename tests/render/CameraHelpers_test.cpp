/*
 * Checks the helpers that fit the view to the screen, the panel that manages the four cameras, and
 * the gyroscope parallax. Each test gets an engine with a chosen screen size, builds the named
 * objects that the helpers look for, and reads back camera fields, reported sizes or positions.
 * Several helpers keep process-wide state, such as the screen size callback, the facade's trace
 * and the gyroscope, so the tests clear it again when they are done.
 */
#include "platform/device/Gyroscope.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIRoot.h"
#include "render/CameraScreen.h"
#include "render/CameraViewManager.h"
#include "render/GyroscopeController.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/PipelineShaders.h"
#include "render/RenderControlPanel.h"
#include "render/SetCameraViewPortRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace zarn::engine;
using ZarnRender::CameraClearOperations;
using ZarnRender::CameraID;
using ZarnRender::RenderControlPanel;

namespace {

std::unique_ptr<Engine> EngineWithScreen(int width, int height) {
  EngineConfig config;
  config.application.screenWidth = width;
  config.application.screenHeight = height;
  return std::make_unique<Engine>(config);
}

// The registry's screen size as the helpers tell it.
struct ScreenSize {
  // The callback writes into this object through its pointer, so the object must stay where it is
  // while installed. The destructor takes the callback away before the fields are gone.
  ScreenSize() {
    ZarnRender::CameraScreen::Install([this](float w, float h) {
      // A negative width means that the width is not being reported, and the last known one is
      // kept.
      if (w >= 0) width = w;
      height = h;
    });
  }
  ~ScreenSize() { ZarnRender::CameraScreen::Install(nullptr); }
  std::optional<float> width, height;
};

TEST(CameraViewManager, ScreensNarrowerThanSixteenByNineGetACentredLetterbox) {
  struct Case {
    int width, height;
    bool letterbox;
    Rect rect;
  };
  // At 1024 wide, 16:9 needs a height of 576, which is 0.75 of 768. The remaining quarter is split
  // into 0.125 above and below. The other two screens are exactly 16:9 and wider, and need no
  // bars.
  for (const Case& c : {Case{1024, 768, true, {0, 0.125f, 1, 0.75f}}, Case{1920, 1080, false, {}},
                        Case{2400, 1080, false, {}}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    LogCapture log;
    // Made before the engine and destroyed after it, so no size reported during the engine's life
    // is missed.
    ScreenSize size;
    auto engine = EngineWithScreen(c.width, c.height);
    for (const std::string& name : ZarnRender::AllPipelineShaderNames()) GraphicsDevice::Current().AddShader(name);
    SceneObject& ui = SceneObject::Create("camera_ui");
    auto* root = ui.AddComponent<zarn::ui::UIRoot>();
    // Starts as true so that the letterbox case can show it being turned off.
    root->fitWidth = true;
    SceneObject::Create("Camera", &ui).AddComponent<Camera>();
    SceneObject& main = SceneObject::Create("camera_main");
    main.AddComponent<Camera>();
    auto* pipeline = main.AddComponent<ZarnRender::PellumarL6RenderMasterControl>();
    main.AddComponent<ZarnRender::PellumarRenderMasterControlAgent>();
    std::vector<std::string> throughFacade;
    // Records the name of each operation that goes through the facade. The function refers to the
    // local list, so it is removed below before the list goes out of scope.
    ZarnRender::PellumarRenderMasterControlAgent::OperationTrace = [&](std::string_view op) {
      throughFacade.emplace_back(op);
    };
    auto* manager = SceneObject::Create("daemon").AddComponent<CameraViewManager>();
    engine->Frame(0.02);
    ZarnRender::PellumarRenderMasterControlAgent::OperationTrace = nullptr;
    ZarnRender::PellumarRenderMasterControlAgent::Reset();
    // The pipeline's rectangle could also be set directly; the count proves that the request went
    // through the facade, and just once.
    EXPECT_EQ(std::count(throughFacade.begin(), throughFacade.end(), "SetupViewport"), c.letterbox ? 1 : 0);

    EXPECT_EQ(manager->NeedsBattleViewRect(), c.letterbox);
    ASSERT_TRUE(size.width);
    EXPECT_FLOAT_EQ(*size.width, static_cast<float>(c.width));
    const Rect drawn = pipeline->State().actuallyRenderRect;
    if (c.letterbox) {
      const Rect& r = manager->BattleViewRect();
      EXPECT_FLOAT_EQ(r.x, c.rect.x);
      EXPECT_FLOAT_EQ(r.y, c.rect.y);
      EXPECT_FLOAT_EQ(r.width, c.rect.width);
      EXPECT_FLOAT_EQ(r.height, c.rect.height);
      // The reported height is that of the picture and not of the screen: 576 of 768.
      EXPECT_FLOAT_EQ(*size.height, 0.75f * static_cast<float>(c.height));
      EXPECT_FALSE(root->fitWidth);
      EXPECT_FLOAT_EQ(drawn.y, 0.125f);
      EXPECT_FLOAT_EQ(drawn.height, 0.75f);
    } else {
      // Without bars the full height is reported and the pipeline draws the whole screen.
      EXPECT_FLOAT_EQ(*size.height, static_cast<float>(c.height));
      EXPECT_TRUE(root->fitWidth);
      EXPECT_FLOAT_EQ(drawn.height, 1.0f);
    }
    EXPECT_FLOAT_EQ(manager->SafeAreaOffsetX, 0);
    EXPECT_FLOAT_EQ(manager->SafeAreaOffsetY, 0);
  }
}

// A narrow screen whose main camera has no render facade keeps its whole
// view and says why.
TEST(CameraViewManager, WithoutTheRenderFacadeNothingIsLetterboxed) {
  LogCapture log;
  ScreenSize size;
  auto engine = EngineWithScreen(1024, 768);
  for (const std::string& name : ZarnRender::AllPipelineShaderNames()) GraphicsDevice::Current().AddShader(name);
  SceneObject& main = SceneObject::Create("camera_main");
  main.AddComponent<Camera>();
  // The pipeline is present but its agent is not, so the view cannot be narrowed although 1024x768
  // calls for it.
  auto* pipeline = main.AddComponent<ZarnRender::PellumarL6RenderMasterControl>();
  SceneObject::Create("daemon").AddComponent<CameraViewManager>();
  engine->Frame(0.02);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not letterboxed"));
  EXPECT_FLOAT_EQ(pipeline->State().actuallyRenderRect.height, 1.0f);
}

TEST(SetCameraViewPortRect, FitsTheCamerasViewportToSixteenByNine) {
  struct Case {
    int width, height;
    Rect viewport;
    float fittedWidth, fittedHeight;
  };
  // At 2000x1000 the height limits the picture: 1000 x 16 / 9 is 1777.78, or 0.8889 of the width,
  // leaving 0.0556 on each side. At 1024x768 the width limits it, and the bars are above and
  // below.
  for (const Case& c : {Case{2000, 1000, {0.0556f, 0, 0.8889f, 1}, 1777.78f, 1000},
                        Case{1024, 768, {0, 0.125f, 1, 0.75f}, 1024, 576},
                        Case{1920, 1080, {0, 0, 1, 1}, 1920, 1080}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ScreenSize size;
    auto engine = EngineWithScreen(c.width, c.height);
    SceneObject& object = SceneObject::Create("camera");
    auto* camera = object.AddComponent<Camera>();
    auto* fit = object.AddComponent<SetCameraViewPortRect>();
    // No frame has been run, so the fit must already have happened when the component was added.
    EXPECT_NEAR(camera->rect.x, c.viewport.x, 1e-4f);
    EXPECT_NEAR(camera->rect.y, c.viewport.y, 1e-4f);
    EXPECT_NEAR(camera->rect.width, c.viewport.width, 1e-4f);
    EXPECT_NEAR(camera->rect.height, c.viewport.height, 1e-4f);
    ASSERT_TRUE(size.width && size.height);
    EXPECT_NEAR(*size.width, c.fittedWidth, 0.01f);
    EXPECT_NEAR(*size.height, c.fittedHeight, 0.01f);
    EXPECT_FLOAT_EQ(fit->lastSafeArea.width, static_cast<float>(c.width));
  }
  // Exactly 16:9 counts as fitting by width; 17:9 is wider and is fitted by height.
  EXPECT_TRUE(SetCameraViewPortRect::ApplyByWidth({0, 0, 16, 9}));
  EXPECT_FALSE(SetCameraViewPortRect::ApplyByWidth({0, 0, 17, 9}));
}

TEST(SetCameraViewPortRect, AnAreaLowerThanTheScreenIsTopAligned) {
  ScreenSize size;
  auto engine = EngineWithScreen(1600, 1000);
  SceneObject& object = SceneObject::Create("camera");
  auto* camera = object.AddComponent<Camera>();
  auto* fit = object.AddComponent<SetCameraViewPortRect>();
  // At a height of 800, 16:9 gives a width of 1422.2, about 0.889 of the screen's 1600.
  fit->ApplySafeArea({0, 0, 1600, 800});  // 2:1, kept at its height of 800
  EXPECT_NEAR(camera->rect.height, 0.8f, 1e-4f);
  // The bottom edge at 0.2 plus the height of 0.8 reaches 1, so the free strip lies below the
  // picture.
  EXPECT_NEAR(camera->rect.y, 0.2f, 1e-4f);
  EXPECT_NEAR(camera->rect.width, 800 * 16.0f / 9 / 1600, 1e-4f);
}

struct ControlPanel : testing::Test {
  void SetUp() override {
    engine = EngineWithScreen(1920, 1080);
    for (const char* name : {"camera_main", "camera_aux1", "camera_aux2"}) {
      SceneObject::Create(name).AddComponent<Camera>();
    }
    SceneObject& ui = SceneObject::Create("camera_ui");
    SceneObject::Create("Camera", &ui).AddComponent<Camera>();
    main = SceneObject::Find("camera_main");
    // Values unlike the defaults: the auxiliary cameras should take over the field of view but not
    // the culling mask.
    main->GetComponent<Camera>()->fieldOfView = 33;
    main->GetComponent<Camera>()->cullingMask = 0x1;
    main->GetTransform().SetPosition({1, 2, 3});
    // Added last, when the cameras it hands out already exist.
    panel = SceneObject::Create("daemon").AddComponent<RenderControlPanel>();
  }
  std::unique_ptr<Engine> engine;
  // Plain pointers into the scene, not owned here and of no use once the engine is gone.
  SceneObject* main = nullptr;
  RenderControlPanel* panel = nullptr;
};

TEST_F(ControlPanel, ResetSwitchesTheAuxiliaryCamerasOffWithTheMainSettingsAndTheirOwnLayers) {
  // The reset takes place in the panel's first frame.
  engine->Frame(0.02);
  EXPECT_TRUE(panel->GetCameraObject(CameraID::Main)->ActiveSelf());
  EXPECT_TRUE(panel->GetCameraObject(CameraID::UI)->ActiveSelf());
  for (CameraID aux : {CameraID::Aux1, CameraID::Aux2}) {
    EXPECT_FALSE(panel->GetCameraObject(aux)->ActiveSelf());
    EXPECT_FLOAT_EQ(panel->GetCamera(aux)->fieldOfView, 33);
  }
  // Each auxiliary camera sees a single layer, bit 14 or bit 15, instead of the main camera's mask
  // of 1.
  EXPECT_EQ(panel->GetCamera(CameraID::Aux1)->cullingMask, 1 << 14);
  EXPECT_EQ(panel->GetCamera(CameraID::Aux2)->cullingMask, 1 << 15);
  EXPECT_EQ(panel->GetCamera(CameraID::Aux1)->clearFlags, CameraClearFlags::Nothing);
  EXPECT_EQ(panel->GetCamera(CameraID::UI), SceneObject::FindByPath("camera_ui/Camera")->GetComponent<Camera>());
}

TEST_F(ControlPanel, ClearOperationsMapToTheEnginesAndAnythingElseClearsToTheSky) {
  struct Case {
    // Held as a plain number so that values outside the enumeration, 7 and -1, can be passed too.
    int op;
    CameraClearFlags flags;
  };
  for (const Case& c : {Case{0, CameraClearFlags::Nothing}, Case{1, CameraClearFlags::Depth},
                        Case{2, CameraClearFlags::Skybox}, Case{3, CameraClearFlags::SolidColor},
                        Case{7, CameraClearFlags::Skybox}, Case{-1, CameraClearFlags::Skybox}}) {
    // Start from a flag the operation must change.
    panel->GetCamera(CameraID::Aux2)->clearFlags =
        c.flags == CameraClearFlags::Skybox ? CameraClearFlags::Depth : CameraClearFlags::Skybox;
    panel->SetCameraClearOperation(CameraID::Aux2, static_cast<CameraClearOperations>(c.op));
    EXPECT_EQ(panel->GetCamera(CameraID::Aux2)->clearFlags, c.flags) << "operation " << c.op;
  }
}

TEST_F(ControlPanel, IdsOutsideTheFourActOnTheMainCamera) {
  // The number just past the last camera, a negative one and a large one.
  for (int id : {4, -1, 99}) {
    EXPECT_EQ(panel->GetCamera(static_cast<CameraID>(id)), main->GetComponent<Camera>());
    // The id doubles as the depth, so each round writes a different value and a write that went
    // elsewhere would show.
    panel->SetCameraDepth(static_cast<CameraID>(id), static_cast<float>(id));
    EXPECT_FLOAT_EQ(main->GetComponent<Camera>()->depth, static_cast<float>(id));
  }
  panel->DisableHDR(static_cast<CameraID>(5));
  EXPECT_FALSE(main->GetComponent<Camera>()->allowHDR);
}

TEST_F(ControlPanel, ActiveAuxiliaryCamerasFollowTheMainPoseUnlessCustom) {
  // Set for the first auxiliary camera alone; the second keeps the default, which follows the main
  // camera.
  panel->AuxCamera1TransformType = ZarnRender::AuxCameraTransformType::Custom;
  engine->Frame(0.02);  // Reset: both off
  // Both have to be switched on again after the reset, as inactive cameras are not expected to
  // follow.
  panel->EnableCameraObject(CameraID::Aux1);
  panel->EnableCameraObject(CameraID::Aux2);
  SceneObject* aux1 = panel->GetCameraObject(CameraID::Aux1);
  SceneObject* aux2 = panel->GetCameraObject(CameraID::Aux2);
  // A place apart from the main camera's old and new positions, so either kind of copying would be
  // noticed.
  aux1->GetTransform().SetPosition({9, 9, 9});
  main->GetTransform().SetPosition({4, 5, 6});
  engine->Frame(0.02);
  EXPECT_TRUE(Vector3::Approximately(aux1->GetTransform().Position(), {9, 9, 9})) << "a custom camera was moved";
  EXPECT_TRUE(Vector3::Approximately(aux2->GetTransform().Position(), {4, 5, 6}));
}

TEST(GyroscopeController, TheParallaxBeginsOneSecondAfterEnablingFromTheOrigin) {
  // The sensor's state is shared by the whole process, so it is cleared before the test and again
  // at its end.
  zarn::device::Gyroscope::Reset();
  auto engine = EngineWithScreen(1920, 1080);
  SceneObject& main = SceneObject::Create("camera_main");
  main.GetTransform().SetPosition({7, 7, 7});
  auto* gyro = SceneObject::Create("loading").AddComponent<ZarnAux::GyroscopeController>();
  engine->Frame(0.02);
  // The device is already tilted before the parallax begins. That attitude must count as its zero
  // point and not as a movement.
  zarn::device::Gyroscope::SetAttitude(Quaternion::Euler(10, 20, 0));
  gyro->EnableGyroscope();
  // The sensor is switched on at once, while the controller's own flag waits for the delay to
  // pass.
  EXPECT_TRUE(zarn::device::Gyroscope::Enabled());
  // 45 frames of 0.02 s make 0.9 s, just short of the delay; the 10 further frames below bring it
  // to 1.1 s.
  for (int i = 0; i < 45; ++i) engine->Frame(0.02);
  EXPECT_FALSE(gyro->IsGyroEnabled());
  EXPECT_TRUE(Vector3::Approximately(main.GetTransform().Position(), {7, 7, 7})) << "moved before 1 s";
  for (int i = 0; i < 10; ++i) engine->Frame(0.02);
  ASSERT_TRUE(gyro->IsGyroEnabled());
  // The camera leaves (7, 7, 7) for the origin when the parallax starts, even though the device is
  // tilted.
  EXPECT_TRUE(Vector3::Approximately(main.GetTransform().Position(), {0, 0, 0}));
  // One angle changes from 10 to 30 degrees, and this difference is what should move the camera.
  zarn::device::Gyroscope::SetAttitude(Quaternion::Euler(30, 20, 0));
  engine->Frame(0.02);
  const Vector3 tilted = main.GetTransform().Position();
  EXPECT_FALSE(Vector3::Approximately(tilted, {0, 0, 0})) << "the tilt did not move the camera";
  // The parallax shifts the camera within its plane and leaves the depth alone.
  EXPECT_FLOAT_EQ(tilted.z, 0);
  // Disabling the component must also switch the sensor off, not just stop the movement.
  gyro->SetEnabled(false);
  EXPECT_FALSE(zarn::device::Gyroscope::Enabled());
  zarn::device::Gyroscope::Reset();
}

}  // namespace
