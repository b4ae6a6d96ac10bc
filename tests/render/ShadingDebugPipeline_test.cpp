// The shading-debug pipeline: where it differs from the game's pipeline
// (debug selectors, its device configuration and tiers, temporary targets,
// the record target, the AR camera, the screen-grab data).
#include "PipelineFixture.h"

#include "render/PellumarV6LightingControl_ART.h"
#include "render/PipelineShaders.h"

#include "platform/engine/Camera.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

namespace render_test {
namespace {

using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::OvixScreenGrabSize;
using ZarnRender::OvixScreenSize;
using ZarnRender::OvixShadingDebugMode;
using ZarnRender::PellumarV6LightingControl_ART;
using ZarnRender::PlanarShadowQuality;
using zarn::engine::GraphicsDevice;
using zarn::engine::RenderTextureFormat;
using zarn::engine::RenderTextureFormatSet;
using zarn::engine::SceneObject;
using zarn::engine::Shader;
using zarn::engine::Vector4;

// Tests here must call MakeVariant before they use `variant`, which is null until then. A second
// call in the same test restarts the engine and repoints `variant`, so references taken from the
// earlier component, such as its State(), have to be taken again.
class ShadingDebugPipelineTest : public PipelineTest {
protected:
  // Builds the smallest scene the pipeline runs in: a UI camera, a main camera and the pipeline on
  // the main camera's object. The two format sets decide which capabilities the pipeline finds, so
  // they go to the restart, ahead of the component that is to see them.
  PellumarV6LightingControl_ART& MakeVariant(RenderTextureFormatSet renderable = RenderTextureFormatSet::All(),
                                             RenderTextureFormatSet blendable = RenderTextureFormatSet::All()) {
    RestartEngine(renderable, blendable);
    // Read after the restart, so that the shaders are registered with the device the new pipeline
    // will look them up on.
    auto& device = GraphicsDevice::Current();
    for (const std::string& name : ZarnRender::AllPipelineShaderNames()) device.AddShader(name);
    SceneObject& ui = SceneObject::Create("camera_ui");
    // As a child of camera_ui this camera is logged as camera_ui/Camera, the path the recording
    // test searches for.
    SceneObject::Create("Camera", &ui).AddComponent<zarn::engine::Camera>()->depth = 1;
    SceneObject& main = SceneObject::Create("camera_main");
    // 4097 is 4096 + 1, layers 12 and 0. The tier test expects exactly this value after its
    // frames, so change both together.
    main.AddComponent<zarn::engine::Camera>()->cullingMask = 4097;  // the scene's own layers
    variant = main.AddComponent<PellumarV6LightingControl_ART>();
    return *variant;
  }
  static Vector4 Global(const char* name) { return Shader::GetGlobalVector(Shader::PropertyToID(name)); }

  PellumarV6LightingControl_ART* variant = nullptr;
};

// Checks all 20 numbers, five groups of four, for each mode. WorldSpaceNormal, for example, is
// group 0 component 2, so G0 must be (0, 0, 1, 0) and the other four vectors zero. No row names
// group 1, which is how the table demands that G1 stays zero.
TEST(ShadingDebugSelectors, EachModeSelectsOneComponentAndG1NeverAny) {
  using M = OvixShadingDebugMode;
  const struct {
    M mode;
    // The loop's group index starts at 0, so -1 matches no group and all 20 values are expected to
    // be zero; the component of such a row has no effect. The value 15, cast to the mode type,
    // must behave like OFF.
    int group, component;  // -1: none
  } cases[] = {
      {M::OFF, -1, 0},
      {M::DiffuseColor, 0, 0},          {M::SpecularColor, 0, 1},
      {M::WorldSpaceNormal, 0, 2},      {M::Glossiness, 0, 3},
      {M::DirectLight, 2, 0},           {M::DirectDiffuseLitUp, 2, 1},
      {M::DirectSpecularLitUp, 2, 2},   {M::DirectLitUp, 2, 3},
      {M::IndirectDiffuseLight, 3, 0},  {M::IndirectDiffuseLitUp, 3, 1},
      {M::IndirectSpecularLight, 3, 2}, {M::IndirectSpecularLitUp, 3, 3},
      {M::AllIndirectLight, 4, 0},      {M::AllIndirectLitUp, 4, 1},
      {static_cast<M>(15), -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const auto selectors = ZarnRender::ShadingDebugSelectorsFor(c.mode);
    for (int group = 0; group < 5; ++group) {
      const Vector4& v = selectors[static_cast<std::size_t>(group)];
      const float values[] = {v.x, v.y, v.z, v.w};
      for (int component = 0; component < 4; ++component) {
        // && binds tighter than ?:, so 1 is expected just where both group and component match.
        // The comparison is exact because selectors are plain zeros and ones.
        EXPECT_EQ(values[component], group == c.group && component == c.component ? 1.0f : 0.0f)
            << "G" << group << " component " << component;
      }
    }
  }
}

TEST_F(ShadingDebugPipelineTest, ADebugModeSwitchesTheShadingDebugModeAndWritesItsSelectors) {
  // The mode is a field of the component and reaches the shaders during Frame(), so the globals
  // are read after the frame.
  MakeVariant().shadingDebugMode = OvixShadingDebugMode::WorldSpaceNormal;
  variant->debugModeToneMapping = true;
  Frame();
  EXPECT_EQ(Global("shadingDebug_ComponentSelector_G0"), (Vector4{0, 0, 1, 0}));
  for (const char* other : {"shadingDebug_ComponentSelector_G1", "shadingDebug_ComponentSelector_G2",
                            "shadingDebug_ComponentSelector_G3", "shadingDebug_ComponentSelector_G4"}) {
    // The groups that are not selected are checked as well: a selector left over from another mode
    // would show a second component on top of the chosen one.
    EXPECT_EQ(Global(other), Vector4{}) << other;
  }
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(Shader::PropertyToID("shadingDebug_ToneMappingSwitch")), 1);
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GShadingDebug"));
  EXPECT_FALSE(Shader::IsKeywordEnabled("_GLinearInputGammaOutput"));

  variant->shadingDebugMode = OvixShadingDebugMode::OFF;
  // Keywords are global state that outlasts a frame. This second frame on the same pipeline shows
  // that switching the mode off clears _GShadingDebug, which a fresh pipeline could not show.
  Frame();
  EXPECT_FALSE(Shader::IsKeywordEnabled("_GShadingDebug"));
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GLinearInputGammaOutput"));  // the UI's mode after the frame
}

TEST_F(ShadingDebugPipelineTest, TheDeviceConfigurationReadsNoTableAndReturnsAFreshDocument) {
  // Safe mode is switched on first so that the later check of inSafeMode proves the configuration
  // call switched it off.
  MakeVariant().ToggleGraphicsPipelineSafeMode(true);
  const auto first = variant->ApplyDeviceSpecificGraphicsConfig(std::vector<int>{1, 640, 0, 0, 1, 0, 0, 0, 0});
  EXPECT_EQ(first["Editor Mode"], true);
  EXPECT_EQ(first["Manually Override"], false);
  for (const char* key : {"gpuDetectedInConfig", "perfRatingFoundInConfig", "gfxConfigIDT0FoundInConfig",
                          "gfxConfigIDT1FoundInConfig", "gfxConfigIDT2FoundInConfig", "gfxConfigIDT3FoundInConfig"}) {
    EXPECT_EQ(first[key], true) << key;
  }
  // Two editor flags and six "found" flags make eight; the size check rules out further keys that
  // the lookups above would not notice.
  EXPECT_EQ(first.size(), 8u);
  EXPECT_FALSE(variant->State().inSafeMode);
  EXPECT_EQ(variant->GraphicsQualitySettingRecommend(), OvixGraphicsQualityTiers::Tier0);
  for (const auto& block : variant->GraphicsPipelineConfigBlocks()) {
    // All blocks carry the same size, which is why a change of tier leaves this pipeline's scene
    // target at 1920 x 1080.
    EXPECT_EQ(block.mainRTWidth, 1920);
    EXPECT_EQ(block.mainRTHeight, 1080);
  }
  // An empty list gives the same document as the nine numbers above, so the result does not depend
  // on the input.
  EXPECT_EQ(variant->ApplyDeviceSpecificGraphicsConfig({}), first);
  // Held as the game's pipeline (as the start-up steps find it) it is still itself.
  ZarnRender::PellumarL6RenderMasterControl& asGamePipeline = *variant;
  // Calling through the base reference gives the same document only if the call is dispatched to
  // the derived class. If the function stopped being virtual, this line would reach the game
  // pipeline's version.
  EXPECT_EQ(asGamePipeline.ApplyDeviceSpecificGraphicsConfig({}), first);
  EXPECT_EQ(PellumarV6LightingControl_ART::GPUPerformancePoint(), 999);
  // The ratio is performance points per 1048576 pixels: 1920 x 1080 is 2073600 pixels, or about
  // 1.978 of those units, and 999 / 1.978 is about 505.
  EXPECT_FLOAT_EQ(variant->GetDevicePerformanceResolutionRatio(), 999.0f / (1920.0f * 1080.0f / 1048576.0f));
}

TEST_F(ShadingDebugPipelineTest, TiersTakeTheBlocksShadowQualityAsItIsAndLeaveTheTextureLimitAndLayers) {
  // Without a single-channel format the game pipeline would fall back to blobs.
  MakeVariant(RenderTextureFormatSet::All().Without(RenderTextureFormat::R8).Without(RenderTextureFormat::RHalf));
  Frame();  // the first frame applies Tier0
  EXPECT_EQ(variant->State().graphicsQualityTier, OvixGraphicsQualityTiers::Tier0);
  EXPECT_EQ(variant->State().planarShadowQualityToBeApplied, PlanarShadowQuality::Silhouette);
  variant->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier1);
  EXPECT_EQ(GraphicsDevice::Current().masterTextureLimit, 0);
  // The game pipeline's Tier1 target is 1600 wide; here the width stays 1920 because the blocks do
  // not differ in size.
  EXPECT_EQ(variant->State().customMainRTWidth, 1920);
  Frame();
  // Checked after another frame, so that a mask changed while rendering would be caught too, not
  // just one changed by the tier call.
  EXPECT_EQ(variant->State().mainCamera->cullingMask, 4097);
}

// Separates two needs: HDR rendering is content with ARGBHalf, while bloom and the planar
// reflection are reported as unsupported once RGB111110Float is gone.
TEST_F(ShadingDebugPipelineTest, WithoutPackedFloatButWithHalfFloatTheSceneIsLinearWithoutBloomOrReflection) {
  const auto noPacked = RenderTextureFormatSet::All().Without(RenderTextureFormat::RGB111110Float);
  // The set is passed twice because renderable and blendable formats are separate limits; the
  // missing format must be absent from both.
  MakeVariant(noPacked, noPacked);
  const auto& s = variant->State();
  EXPECT_TRUE(s.hdrRendering.isSupportedByHardware);
  EXPECT_FALSE(s.hdrBloom.isSupportedByHardware);
  EXPECT_FALSE(s.planarReflection.isSupportedByHardware);
  Frame();
  EXPECT_TRUE(variant->RenderingInLinearColorSpace());
  // Without either float format the scene is gamma.
  const auto noFloat = noPacked.Without(RenderTextureFormat::ARGBHalf);
  MakeVariant(noFloat, noFloat);
  Frame();
  EXPECT_FALSE(variant->RenderingInLinearColorSpace());
}

TEST_F(ShadingDebugPipelineTest, FrameTargetsComeFromThePoolAndGoBackInTheSameFrame) {
  // The first argument asks for the depth map. It is false here, yet the map is expected to be on,
  // unlike in the game pipeline, where false leaves it without a target.
  MakeVariant().SetupSceneGeneralParameters(false, false, false, {}, 0, 0);
  EXPECT_TRUE(variant->State().depthMap.shouldBeEnabledByNow);  // always wanted here
  auto* body = SceneObject::Create("outlined").AddComponent<zarn::engine::MeshRenderer>();
  body->sharedMaterial = std::make_shared<zarn::engine::Material>(std::make_shared<Shader>("Body"), "body");
  // The same renderer is outlined and casts a shadow, so one frame has to produce the mask, the
  // blurred shadow and the blurred silhouettes that are looked up in the pool below.
  variant->AddSoftSilhouetteRenderer(body);
  variant->SetPlanarShadowMode(ZarnRender::PlanarShadowMode::ForceSilhouette);
  variant->AddPlanarShadowCaster(body, &body->GetTransform(), 0, 1, 1);
  Frame();
  Frame();
  const auto& pool = GraphicsDevice::Current().temporaries;
  // Without this check the loop below would pass on an empty pool and prove nothing.
  EXPECT_FALSE(pool.empty());
  for (const auto& entry : pool) EXPECT_FALSE(entry.lent) << entry.target->TextureName();
  EXPECT_EQ(variant->State().customMainRT, nullptr);  // no persistent scene target
  EXPECT_EQ(variant->SceneTarget(), nullptr);
  EXPECT_EQ(variant->recordGrabRenderTexture, nullptr);  // recording is off unless asked
  EXPECT_FALSE(variant->State().mainCamera->allowHDR);
  // The depth map renders with the float target and the far clear.
  const auto depth = LinesWith("auxCameraObject");
  ASSERT_THAT(depth, ::testing::SizeIs(1));
  EXPECT_THAT(depth[0], ::testing::HasSubstr("background (65000, 0, 0, 1)"));
  // The mask at half the scene target, its blurred shadow and silhouettes at an eighth.
  const auto pooled = [&pool](int width, int height, RenderTextureFormat format) {
    return std::any_of(pool.begin(), pool.end(), [&](const auto& entry) {
      return entry.target->Width() == width && entry.target->Height() == height && entry.target->Format() == format;
    });
  };
  EXPECT_TRUE(pooled(960, 540, RenderTextureFormat::ARGB32));
  EXPECT_TRUE(pooled(240, 135, RenderTextureFormat::ARGB32));
  EXPECT_TRUE(pooled(240, 135, RenderTextureFormat::R8));
  // A changed list is refilled every frame from then on.
  EXPECT_EQ(variant->Silhouettes().SoftSilhouetteRefills(), 2);
}

TEST_F(ShadingDebugPipelineTest, RecordingDrawsTheCompositionAndOnlyTheUILayerIntoTheRecordTarget) {
  // Set before the first frame, since the record target does not exist until a frame is rendered
  // with recording on.
  MakeVariant().enableGrabRenderTexture = true;
  Frame();
  ASSERT_NE(variant->recordGrabRenderTexture, nullptr);
  EXPECT_EQ(variant->recordGrabRenderTexture->Width(), 1920);
  EXPECT_EQ(variant->recordGrabRenderTexture->Descriptor().depthBufferBits, 0);
  const auto ui = LinesWith("render camera camera_ui/Camera");
  ASSERT_THAT(ui, ::testing::SizeIs(1));
  EXPECT_THAT(ui[0], ::testing::StartsWith("render camera camera_ui/Camera into recordGrabRenderTexture"));
  // 256 is 1 << 8, a single layer. Together with "clear nothing" this lets the UI be drawn over
  // the composition already in the record target; a colour clear here would erase it.
  EXPECT_THAT(ui[0], ::testing::HasSubstr("mask 256"));
  EXPECT_THAT(ui[0], ::testing::HasSubstr("clear nothing"));
  EXPECT_THAT(LinesWith("clear"), ::testing::Contains("clear depth"));  // the record target keeps its colour
  variant->enableGrabRenderTexture = false;
  Frame();
  // Index 0 is the new frame's line although the previous frame drew the same camera into the
  // record target: LinesWith covers the latest frame.
  EXPECT_THAT(LinesWith("render camera camera_ui/Camera")[0], ::testing::HasSubstr("into screen"));
}

TEST_F(ShadingDebugPipelineTest, AnEnabledARCameraRendersFirstIntoTheSceneTargetAndTheSceneClearsNothing) {
  MakeVariant();
  auto* ar = SceneObject::Create("ar").AddComponent<zarn::engine::Camera>();
  ar->SetEnabled(false);
  variant->SetARCamera(ar, true);
  Frame();
  const auto renders = LinesWith("render camera");
  // Stops the test before renders[0] is read from a list that is too short.
  ASSERT_GE(renders.size(), 2u);
  EXPECT_THAT(renders[0], ::testing::StartsWith("render camera ar into "));
  EXPECT_THAT(renders[0], ::testing::HasSubstr("clear solid colour, background (0, 0, 0, 1)"));
  // The trailing "into" keeps out the cameras parented to camera_main, whose logged paths continue
  // with a slash.
  const auto main = LinesWith("render camera camera_main into");
  ASSERT_THAT(main, ::testing::SizeIs(1));
  // The AR picture is already in the scene target, so a clear by the main camera would wipe it.
  // The AR camera, drawing first, does the clearing for both.
  EXPECT_THAT(main[0], ::testing::HasSubstr("clear nothing"));
  EXPECT_THAT(main[0], ::testing::HasSubstr("depth texture on"));
  variant->ToggleARCamera(false);
  Frame();
  EXPECT_THAT(LinesWith("render camera ar"), ::testing::IsEmpty());
}

TEST(ScreenGrabData, SizesAndLayerMasksByKind) {
  const auto sizes = ZarnRender::DefaultScreenGrabSizes();
  const struct {
    OvixScreenGrabSize size;
    OvixScreenSize expected;
  } cases[] = {
      {OvixScreenGrabSize::_4096x2304, {4096, 2304}}, {OvixScreenGrabSize::_8192x4608, {8192, 4608}},
      {OvixScreenGrabSize::_iPhone8Plus, {1920, 1080}}, {OvixScreenGrabSize::_iPhoneXR, {1792, 828}},
      {OvixScreenGrabSize::_iPhoneXS, {2436, 1125}},  {OvixScreenGrabSize::_iPhoneXSMax, {2688, 1242}},
      {OvixScreenGrabSize::_iPadPro10, {2048, 1536}}, {OvixScreenGrabSize::_iPadPro11, {2388, 1668}},
      {OvixScreenGrabSize::_iPadPro13, {2732, 2048}},
  };
  for (const auto& c : cases) EXPECT_EQ(sizes[static_cast<std::size_t>(c.size)], c.expected) << static_cast<int>(c.size);
  // Both ends are included: entries 2 to 10 exist in the table but hold a zero size, so code that
  // indexes it must cope with 0 x 0.
  for (std::size_t i = 2; i <= 10; ++i) EXPECT_EQ(sizes[i], (OvixScreenSize{0, 0})) << i;
  // The masks differ in two bits. 1980435 - 8192 = 1972243 drops layer 13, and taking off 4096
  // more gives 1968147, without layer 12. The last, 12288 = 8192 + 4096, is just those two layers.
  EXPECT_THAT(ZarnRender::kScreenGrabCameraMasks, ::testing::ElementsAre(1980435, 1980435, 1972243, 1968147, 12288));
}

}  // namespace
}  // namespace render_test
