// The pipeline's frame as the device records it: which target the scene goes
// to and in which format, the keywords and values of the frame, the cameras'
// renders with the composition, and safe mode.
#include "PipelineFixture.h"

#include "platform/engine/Camera.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace render_test {
namespace {

using ZarnRender::OvixGraphicsQualityTiers;
using zarn::engine::GraphicsDevice;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using zarn::engine::RenderTextureFormat;
using zarn::engine::RenderTextureFormatSet;

// Adds what these tests need beyond the fixture: the logs of several frames joined into one text,
// and the number of render targets the current device has created.
class PipelineFrameTest : public PipelineTest {
protected:
  // The frames' logs, each headed by its number.
  std::string Frames(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
      // The log is copied after every frame because it holds the calls of one frame, not of the
      // whole run.
      Frame();
      text += "--- frame " + std::to_string(i) + "\n";
      for (const std::string& line : FrameLog()) text += line + "\n";
    }
    return text;
  }
  static std::uint64_t Creations() { return GraphicsDevice::Current().Counters().targetCreations; }
};

// Set-up leaves the main camera's layer mask at 0 until a tier is applied, while the UI camera
// does not wait for one.
TEST_F(PipelineFrameTest, BeforeAnyTierTheSceneDrawsNoLayerAndTheUIStillDraws) {
  MakePipeline();
  ExpectGolden("no_tier", Frames(1));
}

// The tier is applied first, so the missing target comes from the content switch and not from the
// lack of a tier.
TEST_F(PipelineFrameTest, WithoutSceneContentTheMainCameraClearsToBlackWithoutATarget) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  pipeline->ToggleSceneContentRendering(false);
  ExpectGolden("scene_content_off", Frames(1));
  EXPECT_EQ(pipeline->State().currentActiveCustomMainRT, nullptr);
}

TEST_F(PipelineFrameTest, BlurredTheSceneRendersIntoTheQuarterTargetAndReportsTheFullTexelSize) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  pipeline->BlurMainCamera(true);
  ExpectGolden("blur_on", Frames(1));
  // The same texture object has to be in use, not merely one of the same size.
  EXPECT_EQ(pipeline->State().currentActiveCustomMainRT, pipeline->State().tinyBlurredCustomMainRT);
}

// The format is settled from the device's abilities, so each case needs an engine of its own with
// the abilities in place before the pipeline is made. Comparing the format and the created state
// as well as the log tells a wrong choice from a change elsewhere in the frame.
TEST_F(PipelineFrameTest, TheSceneTargetsFormatFollowsWhatTheDeviceCanDo) {
  struct Case {
    const char* golden;
    bool framebufferFetch;
    RenderTextureFormatSet renderable;
    RenderTextureFormat format;
  };
  const auto all = RenderTextureFormatSet::All();
  const Case cases[] = {
      // Linear rendering with depth-aware particles: 16-bit float.
      {"target_argbhalf", true, all, RenderTextureFormat::ARGBHalf},
      // No framebuffer fetch, so no soft transparent objects: packed 11-11-10 float.
      {"target_rgb111110float", false, all, RenderTextureFormat::RGB111110Float},
      // No packed float: no floating-point target, 8 bits a channel.
      {"target_argb32", true, all.Without(RenderTextureFormat::RGB111110Float), RenderTextureFormat::ARGB32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // Built by hand because RestartEngine has no parameter for framebuffer fetch. The screen size
    // is therefore the engine's default and not one set here.
    engine.reset();
    pipeline = nullptr;
    zarn::engine::EngineConfig config;
    config.graphics.framebufferFetch = c.framebufferFetch;
    config.graphics.renderable = c.renderable;
    engine = std::make_unique<zarn::engine::Engine>(config);
    MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
    ExpectGolden(c.golden, Frames(1));
    ASSERT_NE(pipeline->State().customMainRT, nullptr);
    EXPECT_EQ(pipeline->State().customMainRT->Format(), c.format);
    EXPECT_TRUE(pipeline->State().customMainRT->IsCreated());
  }
}

// Walks through safe mode, out of it and back, and compares the three frames as one golden text.
// Linear rendering is off at first, comes on with the device configuration and the tier, and stays
// on when safe mode returns.
TEST_F(PipelineFrameTest, SafeModeDrawsStraightToTheScreenUntilTheDeviceConfigurationEndsIt) {
  MakePipeline().ToggleGraphicsPipelineSafeMode(true);  // as the start-up object's first frame does
  std::string text = Frames(1);
  EXPECT_FALSE(pipeline->RenderingInLinearColorSpace());
  // An empty configuration is enough to end safe mode; the tier applied next then takes effect in
  // the following frame.
  pipeline->ApplyDeviceSpecificGraphicsConfig({});
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier2);
  Frame();
  EXPECT_TRUE(pipeline->RenderingInLinearColorSpace());
  text += "--- the device configuration, tier Tier2\n";
  for (const std::string& line : FrameLog()) text += line + "\n";
  pipeline->ToggleGraphicsPipelineSafeMode(true);
  Frame();
  text += "--- safe mode again\n";
  for (const std::string& line : FrameLog()) text += line + "\n";
  ExpectGolden("safe_mode", text);
  // Safe mode leaves the tier, the lights and linear rendering as they were.
  EXPECT_THAT(LinesWith("_GShadingTier"), ::testing::IsEmpty());
  EXPECT_THAT(LinesWith("_GPrimaryDir"), ::testing::IsEmpty());
  EXPECT_TRUE(pipeline->RenderingInLinearColorSpace());
}

// Creating a target is expensive, so the count must stand still while nothing changes: 1 after the
// first frame, still 1 after three more, and 2 once the tier has changed the size.
TEST_F(PipelineFrameTest, InSteadyStateNoTargetIsCreatedAndAChangedSizeRecreatesItOnce) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  Frame();
  const auto afterFirst = Creations();
  EXPECT_EQ(afterFirst, 1u);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Creations(), afterFirst);
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier2);  // 1280 x 720
  Frame();
  // The order matters: the old target is released before the new one is created. Tier2 also
  // switches HDR off, so the format turns to ARGB32 in the same step instead of costing a second
  // creation. The last filter line belongs to the composition, which has to enlarge 1280 x 720.
  EXPECT_THAT(LinesWith(" target customMainRT"),
              ::testing::ElementsAre("release target customMainRT", "filter target customMainRT Bilinear",
                                     "create target customMainRT 1280x720, depth 24, ARGB32, memoryless Depth",
                                     "filter target customMainRT Bilinear"));
  Frame();
  EXPECT_EQ(Creations(), afterFirst + 1);
}

// At full size each texel falls on one pixel and needs no interpolation. At 1600 x 900 the picture
// is enlarged 1.2 times to 1920 x 1080, so it is filtered. The last filter line of the frame
// counts, as a new target is given a filter when it is made too.
TEST_F(PipelineFrameTest, ATargetOnlyAFullScreenOneIsPointFilteredForTheComposition) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  Frame();
  EXPECT_THAT(LinesWith("filter target customMainRT"), ::testing::Contains("filter target customMainRT Point"));
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier1);  // 1600 x 900
  Frame();
  EXPECT_EQ(LinesWith("filter target customMainRT").back(), "filter target customMainRT Bilinear");
}

// Every shader here belongs to a feature the frame can do without, so its absence costs a warning
// and that feature, not the pipeline. Bloom depends on two of them and goes off when either is
// missing.
TEST_F(PipelineFrameTest, AMissingShaderSwitchesItsFeatureOffInsteadOfBeingUsed) {
  using S = ZarnRender::PipelineState;
  struct Case {
    const char* shader;
    // A pointer to a member, so that one loop can look at a different feature for each shader.
    ZarnRender::Gfx_FeatureCondition S::*condition;
    const char* warning;
  };
  const Case cases[] = {
      {"Hidden/PELLUMAR/Miscellaneous/PostEffect_Bloom", &S::hdrBloom, "PostEffect_Bloom\" not found; bloom is off"},
      {"Hidden/PELLUMAR/Miscellaneous/PostEffect_TAA", &S::hdrBloom, "PostEffect_TAA\" not found; bloom is off"},
      {"Hidden/PELLUMAR/Miscellaneous/Replacement_Depth", &S::depthMap, "Replacement_Depth\" not found; the depth map is off"},
      {"PELLUMAR/Miscellaneous/PlanarShadow", &S::dynamicSilhouetteShadow,
       "PlanarShadow\" not found; silhouette shadows are off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    engine.reset();
    engine = std::make_unique<zarn::engine::Engine>();
    // Assigned and not appended, so that the shader missing in the case before is known again.
    missingShaders = {c.shader};
    // Has to exist before the pipeline is made, because the warning is logged during set-up.
    LogCapture capture;
    MakePipeline();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.warning));
    EXPECT_FALSE((pipeline->State().*c.condition).isSupportedByHardware);
  }
  // Without the bloom shader a tier with bloom steps and a scene asking for
  // bloom still has none.
  pipeline = nullptr;
  engine.reset();
  engine = std::make_unique<zarn::engine::Engine>();
  missingShaders = {"Hidden/PELLUMAR/Miscellaneous/PostEffect_Bloom"};
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  // Both the tier and the scene now want bloom, so only the missing shader can keep it off. The
  // keyword has the opposite sense: it is on when there is no bloom output.
  pipeline->ToggleBloom(true);
  Frame();
  EXPECT_FALSE(pipeline->State().bloomValidated);
  EXPECT_THAT(LinesWith("_GForceHDRBloomOutputOFF"), ::testing::Contains("keyword _GForceHDRBloomOutputOFF on"));
}

// Takes the same steps as the end of the test above but with the shader present, which shows that
// the shader alone made the difference there.
TEST_F(PipelineFrameTest, WithTheBloomShaderAWantedBloomIsValidated) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  pipeline->ToggleBloom(true);
  Frame();
  EXPECT_TRUE(pipeline->State().bloomValidated);
  EXPECT_THAT(LinesWith("_GForceHDRBloomOutputOFF"), ::testing::Contains("keyword _GForceHDRBloomOutputOFF off"));
}

// Nothing else could bring an off-screen target to the screen, so none is created and the main
// camera draws there directly, once.
TEST_F(PipelineFrameTest, WithoutTheCompositionShaderTheSceneRendersStraightToTheScreen) {
  WithoutShader("Hidden/PELLUMAR/Miscellaneous/PostEffect_FinalCompose");
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  Frame();
  EXPECT_EQ(pipeline->State().currentActiveCustomMainRT, nullptr);
  EXPECT_EQ(Creations(), 0u);
  EXPECT_THAT(LinesWith("render camera camera_main"),
              ::testing::ElementsAre(::testing::StartsWith("render camera camera_main into screen")));
}

TEST_F(PipelineFrameTest, WithoutAUICameraTheFrameGoesOnWithoutIt) {
  LogCapture capture;
  // Built by hand because MakePipeline would add the UI camera. It adds no shaders to the device
  // either, and the main camera still has to render exactly once.
  zarn::engine::SceneObject& main = zarn::engine::SceneObject::Create("camera_main");
  main.AddComponent<zarn::engine::Camera>();
  pipeline = main.AddComponent<ZarnRender::PellumarL6RenderMasterControl>();
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no UI camera at \"camera_ui/Camera\""));
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  Frame();
  EXPECT_THAT(LinesWith("render camera"), ::testing::ElementsAre(::testing::StartsWith("render camera camera_main")));
}

}  // namespace
}  // namespace render_test
