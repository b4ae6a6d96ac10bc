// The stages that serve the UI and the camera: stencil-test areas and their
// shader variants, the on-screen-display layer and the camera-space light
// rigs, the viewport and camera shake.
#include "PipelineFixture.h"

#include "render/CameraShake.h"
#include "render/OvixPropertyHashID.h"

#include "platform/engine/Camera.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Light.h"
#include "platform/engine/Log.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/RandomStream.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

#include <cmath>

namespace render_test {
namespace {

using ZarnRender::CameraShake;
using ZarnRender::CameraSpaceLightingSetupFlags;
using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::OvixPropertyHashID;
using zarn::engine::Camera;
using zarn::engine::CameraEvent;
using zarn::engine::Color;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using zarn::engine::SceneObject;
using zarn::engine::Shader;
using zarn::engine::Vector3;
using zarn::engine::Vector4;

// Records, on the camera's object, what the camera and the shader globals
// are while the camera renders.
class RenderProbe final : public zarn::engine::Component, public zarn::engine::CameraRenderHooks {
public:
  // Runs inside the frame, while the shake and the lighting overrides are in place. Both are
  // undone before the frame ends, so a test that looks only after the frame sees none of this.
  void OnBeforeRender(Camera& camera) override {
    positions.push_back(camera.GetTransform().Position());
    primaryColors.push_back(Shader::GetGlobalVector(OvixPropertyHashID::GPrimaryLightColorForDynamicObj));
    primaryDirections.push_back(Shader::GetGlobalVector(OvixPropertyHashID::GPrimaryLightDirection));
    giParams.push_back(Shader::GetGlobalVector(OvixPropertyHashID::GMainGIParams));
    ambientOn.push_back(Shader::IsKeywordEnabled("_GApplyOSDUIAmbientColor"));
  }
  // The lists grow together, one entry for each render, so the same index in each describes the
  // same render.
  std::vector<Vector3> positions;
  std::vector<Vector4> primaryColors, primaryDirections, giParams;
  std::vector<bool> ambientOn;
};

class ScreenStagesTest : public PipelineTest {
protected:
  // A fresh engine for the next case of a table.
  void Restart() {
    // The pipeline belongs to a scene object and goes with the engine, so the pointer is dropped
    // first. The old engine is destroyed before the new one is built; a plain assignment would
    // build the new one while the old one still exists. The screen size is the one that the tests'
    // pixel numbers assume.
    pipeline = nullptr;
    engine.reset();
    zarn::engine::EngineConfig config;
    config.application.screenWidth = 1920;
    config.application.screenHeight = 1080;
    engine = std::make_unique<zarn::engine::Engine>(config);
  }
  // Both lookups are dereferenced unchecked, so the UI camera's object must already exist when
  // this is called.
  static Camera& UICamera() { return *SceneObject::FindByPath("camera_ui/Camera")->GetComponent<Camera>(); }
  // One pixel a world unit on the UI camera, as the UI is laid out.
  static void OrthographicUI() {
    UICamera().orthographic = true;
    // Half the height of the screen: the view is 1080 units high on 1080 rows.
    UICamera().orthographicSize = 540;
  }
  // The six rig lights under the pipeline's object, then the set-up again.
  std::vector<zarn::engine::Light*> WithRigs(bool withUISecondary = true) {
    // The result is ordered by rig, primary before secondary: 0 and 1 are OSDLeft, 2 and 3
    // OSDRight, 4 and 5 UICamera. Leaving out the UI secondary removes only the last entry, so 4
    // is the UI primary either way.
    std::vector<zarn::engine::Light*> lights;
    SceneObject& root = SceneObject::Create("CameraSpaceLightingSetups", &pipeline->Object());
    for (const char* rig : {"OSDLeft", "OSDRight", "UICamera"}) {
      SceneObject& group = SceneObject::Create(rig, &root);
      for (const char* which : {"Primary", "Secondary"}) {
        if (!withUISecondary && std::string(rig) == "UICamera" && std::string(which) == "Secondary") continue;
        lights.push_back(SceneObject::Create(which, &group).AddComponent<zarn::engine::Light>());
      }
    }
    // The pipeline was enabled before these lights existed. Switching it off and on makes it look
    // for them again.
    pipeline->SetEnabled(false);
    pipeline->SetEnabled(true);
    return lights;
  }
  static std::vector<Vector3> ScreenCorners(const zarn::engine::Mesh& mesh) {
    std::vector<Vector3> corners;
    for (const Vector3& v : mesh.Vertices()) {
      const Vector3 p = UICamera().WorldToScreenPoint(v);
      // Going through world space and back leaves small float errors, so the corners are rounded
      // to whole pixels. Depth is dropped; a test that cares about it checks it separately.
      corners.push_back({std::round(p.x), std::round(p.y), 0});
    }
    return corners;
  }
};

// Compares exactly, which works because the corners have been rounded.
MATCHER_P2(IsPoint, x, y, "") { return arg.x == x && arg.y == y; }

TEST_F(ScreenStagesTest, ARectangleAreaSpansItsRowsCountedFromTheTop) {
  MakePipeline();
  OrthographicUI();
  // Screen points count rows from the bottom, the area counts them from the top. The upper edge is
  // 1080 - 50 = 1030, the lower one 1030 - 300 = 730, and the right side 100 + 200 = 300.
  pipeline->EnableSTArea(0, 100, 50, 200, 300);
  // Top-left, bottom-left, top-right, bottom-right on a 1080-high screen.
  EXPECT_THAT(ScreenCorners(*pipeline->StencilAreas().AreaMesh(0)),
              ::testing::ElementsAre(IsPoint(100, 1030), IsPoint(100, 730), IsPoint(300, 1030), IsPoint(300, 730)));
  EXPECT_TRUE(pipeline->StencilAreas().IsEnabled(0));
  // At depth 0: in the UI camera's own plane.
  for (const Vector3& v : pipeline->StencilAreas().AreaMesh(0)->Vertices()) {
    EXPECT_NEAR(UICamera().WorldToScreenPoint(v).z, 0, 1e-4f);
  }
}

TEST_F(ScreenStagesTest, ThePaintingBufferFollowsTheAreasAfterTheFrameThatChangedThem) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  OrthographicUI();
  SceneObject& model = SceneObject::Create("clipShape");
  auto* renderer = model.AddComponent<zarn::engine::MeshRenderer>();
  const auto& areas = pipeline->StencilAreas();
  pipeline->EnableSTArea(3, 0, 0, 10, 10);
  pipeline->EnableSTArea(3, renderer);  // the renderer replaces the rectangle
  pipeline->EnableSTArea(5, 10, 20, 30, 40);
  // Enabling an area only records the change. The buffer is rebuilt and attached to the camera by
  // the next frame.
  EXPECT_FALSE(areas.IsAttached());
  Frame();
  EXPECT_TRUE(areas.IsAttached());
  EXPECT_FALSE(areas.IsDirty());
  EXPECT_THAT(UICamera().CommandBuffers(CameraEvent::BeforeForwardOpaque), ::testing::Contains(areas.PaintingBuffer()));
  const auto& commands = areas.PaintingBuffer()->Commands();
  // Three calls but two areas, since the second call for area 3 replaced the first. The commands
  // follow the areas' order, and each uses its area's number as the shader pass.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_FALSE(commands[0].drawsMesh);
  EXPECT_EQ(commands[0].renderer.Get(), renderer);
  EXPECT_EQ(commands[0].pass, 3);
  EXPECT_TRUE(commands[1].drawsMesh);
  EXPECT_EQ(commands[1].pass, 5);
  EXPECT_EQ(commands[1].mesh, areas.AreaMesh(5));
  EXPECT_EQ(commands[1].material->ShaderName(), "Hidden/PELLUMAR/Miscellaneous/UI_StencilBufferPainter");

  // Disabled and enabled again by a rectangle: the new rectangle, no renderer.
  pipeline->DisableSTArea(3);
  pipeline->EnableSTArea(3, 500, 100, 50, 60);
  EXPECT_EQ(areas.AreaRenderer(3), nullptr);
  // The lower right corner: 500 + 50 is 550, and 1080 - 100 - 60 is 920.
  EXPECT_THAT(ScreenCorners(*areas.AreaMesh(3)), ::testing::Contains(IsPoint(550, 920)));
  Frame();
  EXPECT_TRUE(areas.PaintingBuffer()->Commands()[0].drawsMesh);
  pipeline->DisableSTArea(5);  // one area left still hangs the buffer
  Frame();
  EXPECT_TRUE(areas.IsAttached());
  EXPECT_EQ(areas.PaintingBuffer()->Commands().size(), 1u);

  // With no area left the buffer is taken off the camera, not merely emptied, and again it is the
  // frame that does it.
  pipeline->DisableAllSTAreas();
  Frame();
  EXPECT_FALSE(areas.IsAttached());
  EXPECT_THAT(UICamera().CommandBuffers(CameraEvent::BeforeForwardOpaque),
              ::testing::Not(::testing::Contains(areas.PaintingBuffer())));
}

TEST_F(ScreenStagesTest, AnAreaOutsideZeroToSevenIsRefusedWithItsLine) {
  MakePipeline();
  SceneObject& model = SceneObject::Create("clipShape");
  auto* renderer = model.AddComponent<zarn::engine::MeshRenderer>();
  const auto sprite = Shader::Find("PELLUMAR/Sprites/Default_ST1");
  // Capturing starts after the set-up, so the list holds only what the refused calls report.
  LogCapture log;
  pipeline->EnableSTArea(8, 1, 2, 3, 4);
  pipeline->EnableSTArea(-1, renderer);
  pipeline->DisableSTArea(9);
  // An area out of range gives back the shader that was passed in, so the caller can go on drawing
  // with it. A null shader gives null and has an error line of its own.
  EXPECT_EQ(pipeline->GetSTShader(12, sprite), sprite);
  EXPECT_EQ(pipeline->GetSTShader(2, nullptr), nullptr);
  std::vector<std::string> errors;
  for (const auto& line : log.Lines()) {
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  }
  EXPECT_THAT(errors,
              ::testing::ElementsAre(
                  "[Error] Calling EnableSTArea(int, float, float, float, float), areaID must be in [0, 7], current value is 8",
                  "[Error] Calling EnableSTArea(int, Renderer), areaID must be in [0, 7], current value is -1",
                  "[Error] Calling DisableSTArea(int), areaID must be in [0, 7], current value is 9",
                  "[Error] Calling GetSTShader(Shader, int), areaID must be in [0, 7], current value is 12",
                  "[Error] Calling GetSTShader(Shader, int), shader passed in is null"));
  // The refused calls must not ask for the painting buffer to be rebuilt.
  EXPECT_FALSE(pipeline->StencilAreas().IsDirty());
}

TEST_F(ScreenStagesTest, TheStencilTestVariantIsTheAreasOwn) {
  MakePipeline();
  struct Case {
    const char* shader;
    const char* variant;  // null: none
  };
  // All cases ask for area 2. A name that ends in another area's suffix has it replaced, and a
  // name without one gets it appended. The last shader has no variant to offer, so its answer is
  // null too.
  const Case cases[] = {
      {"PELLUMAR/Sprites/Default_ST2", nullptr},  // already that area's variant
      {"PELLUMAR/Sprites/Default_ST5", "PELLUMAR/Sprites/Default_ST2"},
      {"PELLUMAR/Sprites/Default", "PELLUMAR/Sprites/Default_ST2"},
      {"PELLUMAR/Transparent/UnlitCommon", "PELLUMAR/Transparent/UnlitCommon_ST2"},
      {"PELLUMAR/Transparent/UnlitCommon_ST7", "PELLUMAR/Transparent/UnlitCommon_ST2"},
      {"PELLUMAR/Miscellaneous/PlanarShadow", nullptr},
  };
  auto& device = zarn::engine::GraphicsDevice::Current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    // The device must know the shader before it can be found by name.
    device.AddShader(c.shader);
    const auto variant = pipeline->GetSTShader(2, Shader::Find(c.shader));
    if (c.variant) {
      ASSERT_NE(variant, nullptr);
      EXPECT_EQ(variant->Name(), c.variant);
    } else {
      EXPECT_EQ(variant, nullptr);
    }
  }
}

TEST_F(ScreenStagesTest, TheViewportSetsThePixelRectangleAndTheBlocksHeights) {
  struct Case {
    zarn::engine::Rect rect;
    bool full;
    zarn::engine::Rect pixels;
  };
  // On a 1920 by 1080 screen, 0.0625 and 0.875 of the height are 67.5 and 945. In the second case
  // the offset of 0.05 does not stop a full-size rectangle from counting as full screen: the pixel
  // rectangle covers the whole screen, while the stored rectangle keeps the offset.
  const Case cases[] = {
      {{0, 0.0625f, 1, 0.875f}, false, {0, 67.5f, 1920, 945}},  // the height truncates to 0
      {{0.05f, 0, 1, 1}, true, {0, 0, 1920, 1080}},
      {{0, 0, 1, 1}, true, {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.y);
    MakePipeline().SetupViewport(c.rect);
    const auto& s = pipeline->State();
    EXPECT_EQ(s.shouldRenderingOnFullScreenArea, c.full);
    EXPECT_EQ(s.actuallyRenderRect, c.rect);
    EXPECT_EQ(s.actuallyRenderPixelRect, c.pixels);
    const float ratio = c.pixels.height / c.pixels.width;
    for (const auto& block : pipeline->GraphicsPipelineConfigBlocks()) {
      // Each block keeps its own width and takes a height in the viewport's proportion, with the
      // fraction cut off and not rounded. For a width of 1920 the letterbox gives 945.
      EXPECT_EQ(block.mainRTHeight, static_cast<int>(std::trunc(ratio * static_cast<float>(block.mainRTWidth))));
    }
    // The viewport has changed the pipeline's blocks, so the next case starts from a new engine.
    Restart();
  }
}

TEST_F(ScreenStagesTest, TheLetterboxedViewportReachesTheCamerasAndTheNextTier) {
  MakePipeline().SetupViewport({0, 0.0625f, 1, 0.875f});
  EXPECT_EQ(pipeline->GraphicsPipelineConfigBlocks()[1].mainRTHeight, 945);  // Tier0: 1920 wide
  // The target takes its height from the block when the tier is applied, so the tier comes after
  // the viewport.
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  Frame();
  EXPECT_EQ(pipeline->State().customMainRT->Height(), 945);
  EXPECT_THAT(LinesWith("render camera camera_ui/Camera"),
              ::testing::ElementsAre(::testing::HasSubstr("viewport (0, 0.0625, 1, 0.875)")));
}

TEST_F(ScreenStagesTest, AViewportWithoutAreaIsRefused) {
  MakePipeline();
  LogCapture log;
  // A width of 0, a negative height and an infinite width, one for each way in which a rectangle
  // can lack a usable area.
  for (const zarn::engine::Rect rect : {zarn::engine::Rect{0, 0, 0, 1}, zarn::engine::Rect{0, 0, 1, -0.5f},
                                        zarn::engine::Rect{0, 0, INFINITY, 1}}) {
    pipeline->SetupViewport(rect);
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, "viewport (0, 0, 0, 1) has no area on the screen; it is refused"));
  // The full-screen state and the block's height are the ones from before, so a refused viewport
  // leaves nothing half changed.
  EXPECT_TRUE(pipeline->State().shouldRenderingOnFullScreenArea);
  EXPECT_EQ(pipeline->GraphicsPipelineConfigBlocks()[0].mainRTHeight, 1080);
}

TEST(CameraShakeTest, TheAmplitudeFallsLinearlyFromTheRangeToZero) {
  struct Case {
    float t, amplitude;
  };
  // The amplitude is range * (1 - t / duration): at 0.25 of 1 second, 0.5 * 0.75 is 0.375. Past
  // the end it stays at 0 and does not turn negative, as the case at 3 seconds shows.
  for (const Case c : {Case{0, 0.5f}, Case{0.25f, 0.375f}, Case{0.5f, 0.25f}, Case{1, 0}, Case{3, 0}}) {
    EXPECT_FLOAT_EQ(CameraShake::Amplitude(0.5f, 1, c.t), c.amplitude) << c.t;
  }
}

TEST(CameraShakeTest, OffsetsStayWithinTheAmplitudeAlongTheCamerasAxesAndAreUndoneEachFrame) {
  zarn::engine::Engine engine{zarn::engine::EngineConfig{}};
  SceneObject& object = SceneObject::Create("camera");
  auto& t = object.GetTransform();
  t.SetPosition({1, 2, 3});
  // Turned so that the camera's axes differ from the world's; without a rotation, offsets along
  // the world's axes would pass as well.
  t.SetEulerAngles({0, 90, 0});  // right is world -z, up world +y
  zarn::engine::RandomStream random;
  // A fixed seed makes the offsets the same on every run.
  random.Seed(7, 2);
  CameraShake shake;
  shake.ShakeCamera(0.5f, 1);
  float largestX = 0;
  int frame = 0;
  // The limit keeps a shake that never ends from hanging the test.
  while (shake.IsShaking() && frame < 60) {
    ++frame;
    shake.DoShakingCamera(t, 0.02f, random);
    const Vector3 offset = t.Position() - Vector3{1, 2, 3};
    const float dx = Vector3::Dot(offset, t.Right());
    const float dy = Vector3::Dot(offset, t.Up());
    // The time is advanced before the offset is drawn, so the first frame is already bound by the
    // amplitude at 0.02 seconds and not by the full range.
    const float amplitude = CameraShake::Amplitude(0.5f, 1, 0.02f * static_cast<float>(frame));
    EXPECT_LE(std::abs(dx), amplitude + 1e-5f) << frame;
    // Vertical movement is held to half of the horizontal one.
    EXPECT_LE(std::abs(dy), amplitude / 2 + 1e-5f) << frame;
    EXPECT_NEAR(Vector3::Dot(offset, t.Forward()), 0, 1e-5f);
    largestX = std::max(largestX, std::abs(dx));
    // Has to follow each DoShakingCamera before the next, otherwise the offsets would add up and
    // the camera would drift. The position must come back exactly, not just nearly.
    shake.EndShakingCamera(t);
    EXPECT_EQ(t.Position(), (Vector3{1, 2, 3})) << frame;
  }
  // The limits above would also hold for a camera that never moved, so this asks for real
  // movement.
  EXPECT_GT(largestX, 0.1f);
  // One second in steps of 0.02 is 50 frames; one more is allowed because the summed float time
  // may fall just short of 1.
  EXPECT_LE(frame, 51);  // ends once its time has reached its second
  EXPECT_EQ(shake.shakingRange, 0);
  EXPECT_EQ(shake.shakingDuration, 0);
}

TEST(CameraShakeTest, ANewShakeRestartsAndBadValuesAreRefused) {
  CameraShake shake;
  shake.ShakeCamera(0.5f, 1);
  // Set by hand to stand in the middle of the first shake.
  shake.shakingTime = 0.6f;
  shake.ShakeCamera(0.2f, 2);
  EXPECT_EQ(shake.shakingTime, 0);
  EXPECT_EQ(shake.shakingRange, 0.2f);
  EXPECT_EQ(shake.shakingDuration, 2);
  LogCapture log;
  shake.ShakeCamera(NAN, 1);
  shake.ShakeCamera(0.5f, -1);
  shake.ShakeCamera(0.5f, INFINITY);
  // The running shake keeps its values after each refusal: NaN as range, a negative duration and
  // an infinite one.
  EXPECT_EQ(shake.shakingRange, 0.2f);
  EXPECT_EQ(shake.shakingDuration, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[Error] Calling ShakeCamera(float, float), range and duration must be"));
}

TEST_F(ScreenStagesTest, TheMainCameraRendersShakenAndIsBackAfterEveryFrame) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  // Sits on the main camera's own object, so it sees the position at the moment of rendering.
  auto* probe = pipeline->Object().AddComponent<RenderProbe>();
  auto& t = pipeline->GetTransform();
  t.SetPosition({0, 5, -10});
  pipeline->ShakeCamera(0.5f, 0.1f);
  for (int frame = 0; frame < 6; ++frame) {
    Frame();
    // After the frame the transform is back to what the game set, so other code never reads a
    // shaken position.
    EXPECT_EQ(t.Position(), (Vector3{0, 5, -10}));
  }
  EXPECT_FALSE(pipeline->Shake().IsShaking());
  ASSERT_EQ(probe->positions.size(), 6u);
  int moved = 0;
  for (const Vector3& p : probe->positions) moved += p == Vector3{0, 5, -10} ? 0 : 1;
  // Not all six renders can be expected to move, because the shake ends within these frames.
  EXPECT_GE(moved, 4);
}

TEST_F(ScreenStagesTest, InSafeModeTheShakenCameraIsPutBackToo) {
  // In this mode too, each frame that adds an offset must take it away again. One frame without
  // the undo would fail the exact comparison below.
  MakePipeline().ToggleGraphicsPipelineSafeMode(true);
  auto& t = pipeline->GetTransform();
  t.SetPosition({0, 5, -10});
  pipeline->ShakeCamera(0.5f, 1);
  for (int frame = 0; frame < 10; ++frame) {
    Frame();
    EXPECT_EQ(t.Position(), (Vector3{0, 5, -10})) << frame;
  }
}

TEST_F(ScreenStagesTest, OnlyTheOSDRigsDrawTheOSDLayerIntoTheSceneTarget) {
  struct Case {
    CameraSpaceLightingSetupFlags flag;
    bool draws;
  };
  for (const Case c : {Case{CameraSpaceLightingSetupFlags::OSDLeft, true}, Case{CameraSpaceLightingSetupFlags::OSDRight, true},
                       Case{CameraSpaceLightingSetupFlags::UICamera, false}, Case{CameraSpaceLightingSetupFlags::None, false}}) {
    SCOPED_TRACE(static_cast<int>(c.flag));
    MakePipeline();
    WithRigs();
    pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
    // The layer is on in all four cases, so the rig's flag alone decides whether anything is
    // drawn.
    pipeline->ToggleOSDLayer(true);
    pipeline->ChangeCameraSpaceLightSetup(c.flag);
    pipeline->SetExposure(1.5f, 1);
    Frame();
    const auto renders = LinesWith("render camera camera_main/auxCameraObject");
    if (!c.draws) {
      EXPECT_THAT(renders, ::testing::IsEmpty());
    } else {
      ASSERT_THAT(renders, ::testing::SizeIs(1));
      EXPECT_THAT(renders[0], ::testing::HasSubstr("into customMainRT, viewport (0, 0, 1, 1), clear nothing"));
      // The mask is 1 shifted left by 23, a single layer, so nothing else of the scene is drawn a
      // second time.
      EXPECT_THAT(renders[0], ::testing::HasSubstr("mask 8388608"));
      const auto& rig = c.flag == CameraSpaceLightingSetupFlags::OSDLeft ? pipeline->CameraSpaceLights().OSDLeftLightingSetup
                                                                         : pipeline->CameraSpaceLights().OSDRightLightingSetup;
      EXPECT_EQ(pipeline->CameraSpaceLights().OSDPrimaryLight, rig.primary);
      // No lighting exposure for the OSD models, the shading tier Tier0 for
      // them, and everything back afterwards.
      EXPECT_THAT(LinesWith("_GToneMappingParams"), ::testing::ElementsAre(::testing::HasSubstr("(1.5, "),
                                                                           ::testing::HasSubstr("(1, "),
                                                                           ::testing::HasSubstr("(1.5, ")));
      EXPECT_EQ(pipeline->State().postEffectParams.x, 1.5f);
      EXPECT_FALSE(Shader::IsKeywordEnabled("_GApplyOSDUIAmbientColor"));
      EXPECT_TRUE(Shader::IsKeywordEnabled("_GPrimaryDirSpec"));
      EXPECT_TRUE(Shader::IsKeywordEnabled("_GShadingTier0"));
    }
    Restart();
  }
}

TEST_F(ScreenStagesTest, TheUICameraRigLightsTheUIsModelsInLocalSpaceAndIsRestoredAfter) {
  MakePipeline();
  const auto lights = WithRigs();
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  // Index 4 is the primary light of the UI camera's rig.
  lights[4]->GetTransform().SetLocalEulerAngles({0, 180, 0});  // faces -z: shines along +z
  // No rig, no GI and a black ambient until the screens set them.
  const auto& rigs = pipeline->CameraSpaceLights();
  EXPECT_EQ(rigs.cameraSpaceLightingSetupFlags, CameraSpaceLightingSetupFlags::None);
  EXPECT_EQ(rigs.UICameraDynamicGIParams, (Vector4{0, 0, 0, 0}));
  EXPECT_EQ(rigs.OSDDynamicGIParams, (Vector4{0, 0, 0, 0}));
  EXPECT_EQ(rigs.OSDAndUIAmbientColor, Color::Black());
  pipeline->SetCameraSpaceLightProperties(Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0.5f, 0.5f, 1, 1},
                                          Color{0, 0, 1, 1});
  // The first colour goes to the primaries of both OSD rigs. The checks on 3 and 5 show the second
  // colour on an OSD secondary and the fourth on the UI secondary; the third is left for the UI
  // primary and is seen in the render below.
  EXPECT_EQ(lights[0]->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(lights[2]->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(lights[3]->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(lights[5]->color, (Color{0, 0, 1, 1}));
  pipeline->ChangeCameraSpaceLightSetup(CameraSpaceLightingSetupFlags::UICamera);
  const Vector4 gi{2, 0.5f, 0.3f, 0.4f};
  pipeline->SetUIDynamicGIParameters(gi);
  pipeline->SetOSDAndUIAmbientColor(Color{0.1f, 0.2f, 0.3f, 1});
  const Vector4 before{7, 7, 7, 0};
  // A value that no light here would produce, so that finding it again after the frame proves the
  // override was undone.
  Shader::SetGlobalVector(OvixPropertyHashID::GPrimaryLightColorForDynamicObj, before);
  auto* probe = SceneObject::FindByPath("camera_ui/Camera")->AddComponent<RenderProbe>();
  Frame();
  ASSERT_EQ(probe->primaryColors.size(), 1u);
  // Squared in linear space, times the primary factor; alpha the factor.
  EXPECT_EQ(probe->primaryColors[0], (Vector4{0.5f, 0.5f, 2, 2}));
  EXPECT_NEAR(probe->primaryDirections[0].z, 1, 1e-5f);
  EXPECT_EQ(probe->giParams[0], gi);
  EXPECT_TRUE(probe->ambientOn[0]);
  EXPECT_THAT(LinesWith("_GOSDUIAmbientColor"), ::testing::ElementsAre(::testing::HasSubstr("(0.1, 0.2, 0.3, 1)")));
  EXPECT_THAT(LinesWith("keyword _GLinearInputGammaOutput on"), ::testing::SizeIs(1));
  EXPECT_EQ(Shader::GetGlobalVector(OvixPropertyHashID::GPrimaryLightColorForDynamicObj), before);
  EXPECT_FALSE(Shader::IsKeywordEnabled("_GApplyOSDUIAmbientColor"));
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GPrimaryDirSpec"));
}

TEST_F(ScreenStagesTest, ARigMissingALightChangesNoColourAndAMissingUIPrimarySkipsTheOverride) {
  MakePipeline();
  LogCapture log;
  const auto lights = WithRigs(false);
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  EXPECT_TRUE(log.Contains("camera-space rig lights missing: CameraSpaceLightingSetups/UICamera/Secondary"));
  pipeline->SetCameraSpaceLightProperties(Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{0, 0, 1, 1});
  // The OSD rigs are complete, yet even their lights keep the default white: one missing light
  // makes the call change none of the rigs.
  EXPECT_EQ(lights[0]->color, Color::White());

  SceneObject::Destroy(&lights[4]->Object());  // the UI primary, gone at the frame's end
  // The light is really gone only after this frame, so the rig is chosen afterwards.
  Frame();
  pipeline->ChangeCameraSpaceLightSetup(CameraSpaceLightingSetupFlags::UICamera);
  Frame();
  // Neither keyword is touched at all. The override is skipped as a whole, so there is no
  // half-applied state to restore.
  EXPECT_THAT(LinesWith("keyword _GLinearInputGammaOutput on"), ::testing::IsEmpty());
  EXPECT_THAT(LinesWith("_GApplyOSDUIAmbientColor"), ::testing::IsEmpty());
}

}  // namespace
}  // namespace render_test
