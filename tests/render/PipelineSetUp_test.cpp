// The pipeline's set-up (hardware check, built-in tier blocks, the hidden
// cameras), applying a tier, preparing render targets and the scene settings.
#include "PipelineFixture.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Light.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"

#include <gmock/gmock.h>

namespace render_test {
namespace {

using ZarnRender::GraphicsPipelineConfigBlock;
using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::OvixPropertyHashID;
using ZarnRender::OvixShadingTiers;
using ZarnRender::PellumarL6RenderMasterControl;
using ZarnRender::PlanarShadowQuality;
using zarn::engine::RenderTexture;
using zarn::engine::RenderTextureFormat;
using zarn::engine::RenderTextureFormatSet;
using zarn::engine::RenderTextureMemoryless;
using zarn::engine::Shader;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class PipelineSetUpTest : public PipelineTest {};

// Each row takes one ability away from a device that has them all, so a flag that changes can be
// put down to that ability. The checks run during set-up, so every row needs its own engine and
// pipeline.
TEST_F(PipelineSetUpTest, TheHardwareCheckDecidesWhichFeaturesTheDeviceSupports) {
  using F = RenderTextureFormat;
  const auto all = RenderTextureFormatSet::All();
  struct Case {
    const char* device;
    bool fetch;
    RenderTextureFormatSet renderable, blendable;
    bool packedFloatFeatures, softTransparent, depthMap, silhouette;
    const char *depthFormat, *shadowFormat;
  };
  // HDR, bloom and planar reflections go together and need 11-11-10 float that can be blended.
  // Soft transparent objects need framebuffer fetch and blendable 16-bit float, but not the packed
  // format. The shadow mask tries R8, then RHalf; with neither, the format falls to ARGB32 and
  // silhouettes are given up.
  const Case cases[] = {
      {"everything", true, all, all, true, true, true, true, "Depth", "R8"},
      {"no framebuffer fetch", false, all, all, true, false, true, true, "Depth", "R8"},
      {"11-11-10 not blendable", true, all, all.Without(F::RGB111110Float), false, true, true, true, "Depth", "R8"},
      {"16-bit float not blendable", true, all, all.Without(F::ARGBHalf), true, false, true, true, "Depth", "R8"},
      {"no depth format", true, all.Without(F::Depth), all, true, true, false, true, "Unsupport", "R8"},
      {"R8 not blendable", true, all, all.Without(F::R8), true, true, true, true, "Depth", "RHalf"},
      {"no single channel", true, all.Without(F::R8).Without(F::RHalf), all, true, true, true, false, "Depth", "ARGB32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    zarn::engine::EngineConfig config;
    config.graphics.framebufferFetch = c.fetch;
    config.graphics.renderable = c.renderable;
    config.graphics.blendable = c.blendable;
    // The old engine and its scene go before the next are made, so the state reference taken below
    // is good only within its own row.
    engine.reset();
    engine = std::make_unique<zarn::engine::Engine>(config);
    const auto& s = MakePipeline().State();
    EXPECT_EQ(s.hdrRendering.isSupportedByHardware, c.packedFloatFeatures);
    EXPECT_EQ(s.hdrBloom.isSupportedByHardware, c.packedFloatFeatures);
    EXPECT_EQ(s.planarReflection.isSupportedByHardware, c.packedFloatFeatures);
    EXPECT_EQ(s.softTransparentObject.isSupportedByHardware, c.softTransparent);
    EXPECT_EQ(s.depthMap.isSupportedByHardware, c.depthMap);
    EXPECT_EQ(s.depthMap.isEnabledInConfig, c.depthMap);
    // Without a depth format the state still names RHalf, while the feature information further
    // down reports "Unsupport". The field alone therefore does not tell whether there is a depth
    // map.
    EXPECT_EQ(s.depthMapRTFormat, c.depthMap ? F::Depth : F::RHalf);
    EXPECT_EQ(s.dynamicSilhouetteShadow.isSupportedByHardware, c.silhouette);
    EXPECT_EQ(pipeline->FeatureInfo()["depthMapRTFormat"], c.depthFormat);
    EXPECT_EQ(pipeline->FeatureInfo()["shadowRTFormat"], c.shadowFormat);
    EXPECT_EQ(pipeline->FeatureInfo()["supportsFramebufferFetch"], c.fetch);
  }
}

// Needs no engine, as the blocks follow from the screen size alone.
TEST(DefaultConfigBlocks, TheLowerTiersShrinkTheTargetWithinTheirLimits) {
  using Q = PlanarShadowQuality;
  using S = OvixShadingTiers;
  struct Case {
    int width, height;
    int tier1Width, tier1Height, tier2Width, tier2Height;
  };
  // The first reduced width is 0.8 W but at least 1600, the second 0.5 W but at least 1280, and
  // neither exceeds W. The height keeps the screen's proportions: for 1920 x 1080, 0.8 W is 1536,
  // so 1600 is taken, and 1600 x 1080 / 1920 gives 900.
  const Case cases[] = {
      {1920, 1080, 1600, 900, 1280, 720},   // 0.8 W is under 1600, 0.5 W under 1280
      {2560, 1440, 2048, 1152, 1280, 720},  // 0.8 W is over 1600
      {2960, 1440, 2368, 1152, 1480, 720},  // 0.5 W is over 1280
      {1280, 720, 1280, 720, 1280, 720},    // never wider than the screen
  };
  for (const Case& c : cases) {
    const auto blocks = ZarnRender::DefaultConfigBlocks(c.width, c.height);
    // The blocks stand in the order of the tiers, best first. The first two differ only in
    // shading, the third mainly in target size, and the last also gives up silhouettes for blobs
    // and turns two of the three flags off.
    EXPECT_EQ(blocks[0], (GraphicsPipelineConfigBlock{c.width, c.height, 0, 7, Q::Silhouette, S::TierBest, true, true, true}));
    EXPECT_EQ(blocks[1], (GraphicsPipelineConfigBlock{c.width, c.height, 0, 7, Q::Silhouette, S::Tier0, true, true, true}));
    EXPECT_EQ(blocks[2],
              (GraphicsPipelineConfigBlock{c.tier1Width, c.tier1Height, 0, 6, Q::Silhouette, S::Tier0, true, true, true}));
    EXPECT_EQ(blocks[3], (GraphicsPipelineConfigBlock{c.tier2Width, c.tier2Height, 0, 0, Q::Blob, S::Tier1, false, true, false}));
  }
}

// One call to apply a tier reaches the pipeline's state, the shader keywords and the engine's own
// quality settings, so all three are checked for each row.
TEST_F(PipelineSetUpTest, ApplyingATierSetsTheTargetTheLayersTheFlagsAndTheEngineQuality) {
  struct Case {
    int tier;  // as asked; clamped when applied
    OvixGraphicsQualityTiers applied;
    int width, height, mask;
    bool hdr, soft, bloom;
    const char* shadingKeyword;
    PlanarShadowQuality shadows;
    zarn::engine::ShadowQuality engineShadows;
    int textureLimit;
  };
  using Q = zarn::engine::ShadowQuality;
  // Numbers outside 0 to 3 are brought to the nearest end: 9 acts as 3 and -1 as 0, with all the
  // settings of that tier.
  const Case cases[] = {
      {0, OvixGraphicsQualityTiers::TierBest, 1920, 1080, 1980435, true, true, true, "_GShadingTierBest", PlanarShadowQuality::Silhouette, Q::HardOnly, 0},
      {1, OvixGraphicsQualityTiers::Tier0, 1920, 1080, 1980435, true, true, true, "_GShadingTier0", PlanarShadowQuality::Silhouette, Q::Disable, 0},
      {2, OvixGraphicsQualityTiers::Tier1, 1600, 900, 407571, true, true, true, "_GShadingTier0", PlanarShadowQuality::Silhouette, Q::Disable, 1},
      {3, OvixGraphicsQualityTiers::Tier2, 1280, 720, 14355, false, false, false, "_GShadingTier1", PlanarShadowQuality::Blob, Q::Disable, 0},
      {9, OvixGraphicsQualityTiers::Tier2, 1280, 720, 14355, false, false, false, "_GShadingTier1", PlanarShadowQuality::Blob, Q::Disable, 0},
      {-1, OvixGraphicsQualityTiers::TierBest, 1920, 1080, 1980435, true, true, true, "_GShadingTierBest", PlanarShadowQuality::Silhouette, Q::HardOnly, 0},
  };
  // One pipeline serves all the rows, so each tier is applied over the one before and has to
  // overwrite what that left. The texture limit shows it: Tier1 sets 1, and Tier2 has to bring it
  // back to 0.
  MakePipeline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tier);
    pipeline->ApplyGraphicsQualityTier(static_cast<OvixGraphicsQualityTiers>(c.tier));
    const auto& s = pipeline->State();
    EXPECT_EQ(s.graphicsQualityTier, c.applied);
    EXPECT_EQ(s.customMainRTWidth, c.width);
    EXPECT_EQ(s.customMainRTHeight, c.height);
    EXPECT_EQ(s.mainCameraCullingMaskToBeApplied, c.mask);
    // A feature counts as on only when the tier's configuration allows it and it is wanted at the
    // moment, so both flags are combined here. For bloom they part, as the tier settles only the
    // first.
    EXPECT_EQ(s.hdrRendering.isEnabledInConfig && s.hdrRendering.shouldBeEnabledByNow, c.hdr);
    EXPECT_EQ(s.softTransparentObject.isEnabledInConfig && s.softTransparentObject.shouldBeEnabledByNow, c.soft);
    EXPECT_EQ(s.hdrBloom.isEnabledInConfig, c.bloom);
    EXPECT_FALSE(s.hdrBloom.shouldBeEnabledByNow);  // the scene asks for bloom, not the tier
    EXPECT_TRUE(s.customShadowMap.isEnabledInConfig);
    EXPECT_TRUE(Shader::IsKeywordEnabled(c.shadingKeyword));
    EXPECT_EQ(s.planarShadowQualityToBeApplied, c.shadows);
    EXPECT_EQ(s.planarShadowQuality, PlanarShadowQuality::None);  // the shadow mode is not set by a tier
    EXPECT_EQ(zarn::engine::QualitySettings::Shadows(), c.engineShadows);
    EXPECT_EQ(zarn::engine::QualitySettings::MasterTextureLimit(), c.textureLimit);
  }
  // The loop checks just the keyword that should be on. This sum shows that the others were
  // switched off again after six changes of tier.
  int lit = 0;
  for (const char* k : {"_GShadingTierBest", "_GShadingTier0", "_GShadingTier1", "_GShadingTier2"}) lit += Shader::IsKeywordEnabled(k);
  EXPECT_EQ(lit, 1);
}

TEST_F(PipelineSetUpTest, WithoutASingleChannelMaskATiersSilhouetteShadowsBecomeBlobs) {
  // Changed before the pipeline is made, because set-up reads the capabilities. TierBest asks for
  // silhouettes, but with neither R8 nor RHalf they are unsupported and the tier falls back to
  // blobs.
  Capabilities().renderable = RenderTextureFormatSet::All().Without(RenderTextureFormat::R8).Without(RenderTextureFormat::RHalf);
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::TierBest);
  EXPECT_EQ(pipeline->State().planarShadowQualityToBeApplied, PlanarShadowQuality::Blob);
}

// Set-up has to leave nothing that draws by itself: the main camera has no layers yet, and the
// other cameras are disabled so that they render only when the pipeline tells them to.
TEST_F(PipelineSetUpTest, SetUpStartsWithNoLayersAndHiddenDisabledCamerasAndTheUICameraOff) {
  MakePipeline();
  const auto& s = pipeline->State();
  EXPECT_EQ(s.mainCameraCullingMaskToBeApplied, 0);
  EXPECT_FALSE(s.mainCamera->allowMSAA);
  EXPECT_FALSE(s.UICamera->Enabled());
  for (const auto* aux : {s.auxCamera.Get(), s.dynamicShadowCamera.Get()}) {
    ASSERT_NE(aux, nullptr);
    EXPECT_FALSE(aux->Enabled());
    EXPECT_EQ(aux->cullingMask, 0);
    EXPECT_EQ(aux->clearFlags, zarn::engine::CameraClearFlags::SolidColor);
    EXPECT_FALSE(aux->useOcclusionCulling);
  }
  EXPECT_FALSE(s.inSafeMode);
  // The recommendation before any device configuration has been applied is the lowest tier.
  EXPECT_EQ(pipeline->GraphicsQualitySettingRecommend(), OvixGraphicsQualityTiers::Tier2);
  using zarn::engine::Vector2;
  using zarn::engine::Vector3;
  // The corners lie at -1 and 1, the edges of clip space, so the quad covers the screen without a
  // camera transform.
  EXPECT_THAT(s.fullScreenQuad->Vertices(),
              ::testing::ElementsAre(Vector3{-1, -1, 0}, Vector3{1, -1, 0}, Vector3{-1, 1, 0}, Vector3{1, 1, 0}));
  EXPECT_THAT(s.fullScreenQuad->UVs(), ::testing::ElementsAre(Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}));
  // Both triangles run clockwise with y pointing up and share the edge between vertices 1 and 2.
  EXPECT_THAT(s.fullScreenQuad->Triangles(), ::testing::ElementsAre(0, 2, 1, 2, 3, 1));

  // Activating again sets up again with the same hidden cameras.
  const auto* aux = s.auxCamera.Get();
  // Gives the state a layer mask and a render target first; otherwise the checks after the second
  // set-up would pass without anything having been reset.
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  Frame();
  // Switching off and on runs set-up again. It keeps the auxiliary camera but drops the mask and
  // the target, so a tier has to be applied anew before the scene draws any layer.
  pipeline->SetEnabled(false);
  pipeline->SetEnabled(true);
  EXPECT_EQ(pipeline->State().auxCamera.Get(), aux);
  EXPECT_EQ(pipeline->State().mainCameraCullingMaskToBeApplied, 0);
  EXPECT_EQ(pipeline->State().customMainRT, nullptr);
  EXPECT_EQ(pipeline->Object().Children().size(), 3u);  // the two auxiliary cameras and the reflection camera
}

TEST_F(PipelineSetUpTest, SetUpTakesTheScreenInFullHalfAndQuarterAndTheMainCamerasViewport) {
  // The screen size and the camera's viewport are in place before the pipeline is added, since
  // set-up copies both. MakePipeline would not do here, as it adds the camera and the pipeline in
  // one go.
  zarn::engine::Application::SetFacts({.screenWidth = 2340, .screenHeight = 1080});
  auto& main = zarn::engine::SceneObject::Create("camera_main");
  // Leaves a strip of one sixteenth of the height free at the top and at the bottom, so the
  // viewport cannot be mistaken for the full screen.
  main.AddComponent<zarn::engine::Camera>()->rect = {0, 0.0625f, 1, 0.875f};
  const auto& s = main.AddComponent<PellumarL6RenderMasterControl>()->State();
  EXPECT_EQ(s.fullScreenWidth, 2340);
  EXPECT_EQ(s.fullScreenHeight, 1080);
  EXPECT_EQ(s.halfScreenWidth, 1170);
  EXPECT_EQ(s.halfScreenHeight, 540);
  EXPECT_EQ(s.quarterScreenWidth, 585);
  EXPECT_EQ(s.quarterScreenHeight, 270);
  EXPECT_EQ(s.fullScreenPixelRect, (zarn::engine::Rect{0, 0, 2340, 1080}));
  EXPECT_FLOAT_EQ(s.fullScreenHWRatio, 1080.0f / 2340.0f);
  // Before any tier is applied the scene target's size is that of the full screen, not that of the
  // viewport.
  EXPECT_EQ(s.customMainRTWidth, 2340);
  EXPECT_EQ(s.customMainRTHeight, 1080);
  // The viewport is the camera's; its pixels and ratio start as the full screen's.
  EXPECT_EQ(s.actuallyRenderRect, (zarn::engine::Rect{0, 0.0625f, 1, 0.875f}));
  EXPECT_EQ(s.actuallyRenderPixelRect, s.fullScreenPixelRect);
  EXPECT_FLOAT_EQ(s.actuallyRenderRectHWRatio, s.fullScreenHWRatio);
}

// These numbers are a contract with data outside the code, so an enumerator that is inserted or
// moved would change the meaning of stored values without any compile error. Selected values are
// checked, among them the first and last quality tier.
TEST(PipelineEnumerations, CarryTheNumbersTheTablesAndScriptsUse) {
  using namespace ZarnRender;
  const std::pair<int, int> numbers[] = {
      {static_cast<int>(OvixGraphicsQualityTiers::TierBest), 0}, {static_cast<int>(OvixGraphicsQualityTiers::Tier2), 3},
      {static_cast<int>(OvixShadingTiers::Tier0), 1},            {static_cast<int>(ShaderIOMode::GammaInputGammaOutput), 3},
      {static_cast<int>(ShaderIOMode::ShadingDebug), 4},         {static_cast<int>(LightsConfig::PrimaryDirSpecSecondaryDirSpec), 2},
      {static_cast<int>(PlanarShadowMode::Off), 0},              {static_cast<int>(PlanarShadowMode::Auto), 1},
      {static_cast<int>(PlanarShadowMode::ForceBlob), 2},        {static_cast<int>(PlanarShadowMode::ForceSilhouette), 3},
      {static_cast<int>(PlanarShadowQuality::None), 0},          {static_cast<int>(PlanarShadowQuality::Blob), 1},
      {static_cast<int>(PlanarShadowQuality::Silhouette), 2},    {static_cast<int>(CameraSpaceLightingSetupFlags::UICamera), 3},
      {static_cast<int>(Aux1LayerMaskEffect::None), 999},        {static_cast<int>(ShaderProcessingChannel::A), 6},
  };
  for (const auto& [value, number] : numbers) EXPECT_EQ(value, number);
}

// The result tells whether a target had to be created. The lambda works on one shared pointer
// throughout, so each call meets the target that the call before it left.
TEST_F(PipelineSetUpTest, PrepareRenderTextureMakesATargetOnlyWhenItIsMissingOrDiffers) {
  using M = RenderTextureMemoryless;
  std::shared_ptr<RenderTexture> rt;
  auto prepare = [&](int w, int h, int depth, RenderTextureFormat f, M m, bool sRGB) {
    return PellumarL6RenderMasterControl::PrepareRenderTexture(rt, w, h, depth, f, m, sRGB, "rt");
  };
  EXPECT_TRUE(prepare(64, 32, 24, RenderTextureFormat::ARGBHalf, M::Depth, false));
  EXPECT_TRUE(rt->IsCreated());
  EXPECT_EQ(rt->GetFilterMode(), zarn::engine::FilterMode::Bilinear);
  EXPECT_EQ(rt->hideFlags, zarn::engine::HideFlags::HideAndDontSave | zarn::engine::HideFlags::DontUnloadUnusedAsset);
  const auto first = rt;
  // Set to something other than the bilinear filter a new target gets, so that a second call which
  // touched the target would show.
  rt->SetFilterMode(zarn::engine::FilterMode::Point);
  EXPECT_FALSE(prepare(64, 32, 24, RenderTextureFormat::ARGBHalf, M::Depth, false));
  EXPECT_EQ(rt, first);
  EXPECT_EQ(rt->GetFilterMode(), zarn::engine::FilterMode::Point);  // left untouched
  struct Change {
    const char* what;
    int w, h, depth;
    RenderTextureFormat f;
    M m;
    bool sRGB;
  };
  // The rows build on each other: each repeats the values of the row before and changes only the
  // property it names. A property left out of the comparison would make its row return false.
  const Change changes[] = {
      {"width", 65, 32, 24, RenderTextureFormat::ARGBHalf, M::Depth, false},
      {"height", 65, 33, 24, RenderTextureFormat::ARGBHalf, M::Depth, false},
      {"depth", 65, 33, 16, RenderTextureFormat::ARGBHalf, M::Depth, false},
      {"format", 65, 33, 16, RenderTextureFormat::ARGB32, M::Depth, false},
      {"tile memory", 65, 33, 16, RenderTextureFormat::ARGB32, M::None, false},
      {"sRGB", 65, 33, 16, RenderTextureFormat::ARGB32, M::None, true},
  };
  for (const Change& c : changes) {
    // This second owner keeps the old target alive after it is replaced, so its released state can
    // still be read and the new one cannot turn up at the same address.
    const auto before = rt;
    EXPECT_TRUE(prepare(c.w, c.h, c.depth, c.f, c.m, c.sRGB)) << c.what;
    EXPECT_NE(rt, before) << c.what;
    EXPECT_FALSE(before->IsCreated()) << c.what;  // the old one is released
    EXPECT_EQ(rt->TextureName(), "rt");
  }
  rt->Release();  // as when the device loses it
  // The properties still match and only the device's copy is gone, so the same object is created
  // again and whoever holds it keeps a valid target.
  const auto lost = rt;
  EXPECT_TRUE(prepare(65, 33, 16, RenderTextureFormat::ARGB32, M::None, true));
  EXPECT_EQ(rt, lost);
  EXPECT_TRUE(rt->IsCreated());
  // One for the first call, six for the changes and one after the loss make 8; the repeated call
  // with equal values adds none.
  EXPECT_EQ(zarn::engine::GraphicsDevice::Current().Counters().targetCreations, 8u);
}

TEST_F(PipelineSetUpTest, TheSceneSettingsReachTheCameraTheShadersAndTheFog) {
  MakePipeline();
  pipeline->SetMainCameraClearColor({0.5f, 0.25f, 1, 0.5f});
  EXPECT_EQ(pipeline->State().mainCameraBackgroundColorToBeAppliedGamma, (zarn::engine::Color{0.5f, 0.25f, 1, 0.5f}));
  // Linear values are the squares of the gamma ones, 0.5 giving 0.25 and 0.25 giving 0.0625, while
  // alpha is carried over as it is.
  EXPECT_EQ(pipeline->State().mainCameraBackgroundColorToBeAppliedLinear, (zarn::engine::Color{0.25f, 0.0625f, 1, 0.5f}));
  pipeline->SetMainCameraClipPlane(0.5f, 300);
  pipeline->SetMainCameraFOV(40);
  EXPECT_EQ(pipeline->State().mainCamera->nearClipPlane, 0.5f);
  EXPECT_EQ(pipeline->State().mainCamera->farClipPlane, 300);
  EXPECT_EQ(pipeline->State().mainCamera->fieldOfView, 40);

  pipeline->ToggleSimpleTerrainShadingMode(true);
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GForceSimpleShading"));
  pipeline->ToggleSimpleTerrainShadingMode(false);
  EXPECT_FALSE(Shader::IsKeywordEnabled("_GForceSimpleShading"));

  // Without the override the engine's fog colour is taken; with it the fog is set.
  zarn::engine::FogSettings fog;
  fog.color = {0.5f, 0.5f, 0.5f, 1};
  zarn::engine::RenderSettings::SetFog(fog);
  // The red passed in is ignored here: the shaders get the engine's grey, squared from 0.5 to
  // 0.25. The engine's fog itself stays off, and the first argument asks for the depth map.
  pipeline->SetupSceneGeneralParameters(true, false, true, {1, 0, 0, 1}, 1, 2);
  EXPECT_EQ(Shader::GetGlobalVector(OvixPropertyHashID::GFogColor), (zarn::engine::Vector4{0.25f, 0.25f, 0.25f, 1}));
  EXPECT_TRUE(pipeline->State().depthMap.shouldBeEnabledByNow);
  EXPECT_FALSE(zarn::engine::RenderSettings::Fog().enabled);
  // Now the colour and distances passed in are used and the engine's linear fog is switched on
  // from 10 to 80. Again the colour is squared and alpha kept, and the depth map request is
  // withdrawn.
  pipeline->SetupSceneGeneralParameters(false, true, true, {0.5f, 1, 0, 0.5f}, 10, 80);
  const auto set = zarn::engine::RenderSettings::Fog();
  EXPECT_TRUE(set.enabled);
  EXPECT_EQ(set.mode, zarn::engine::FogMode::Linear);
  EXPECT_EQ(set.startDistance, 10);
  EXPECT_EQ(set.endDistance, 80);
  EXPECT_EQ(Shader::GetGlobalVector(OvixPropertyHashID::GFogColor), (zarn::engine::Vector4{0.25f, 1, 0, 0.5f}));
  EXPECT_FALSE(pipeline->State().depthMap.shouldBeEnabledByNow);
}

TEST_F(PipelineSetUpTest, ThePrimaryLightGivesTheShadersItsDirectionAndTheShadowsItsSlope) {
  MakePipeline();
  auto& sunObject = zarn::engine::SceneObject::Create("sun");
  sunObject.GetTransform().SetRotation(zarn::engine::Quaternion::Euler(0, 0, 0));
  // Replaces the rotation set just above, so the light is tilted by 30 degrees about the x axis
  // alone.
  sunObject.GetTransform().SetRotation(zarn::engine::Quaternion::AngleAxis(-30, zarn::engine::Vector3::Right()));
  auto* sun = sunObject.AddComponent<zarn::engine::Light>();
  pipeline->SetLights(sun, nullptr);
  const auto direction = Shader::GetGlobalVector(OvixPropertyHashID::GPrimaryLightDirection);
  // The shaders are given the light's backward axis, its rotation applied to (0, 0, -1), and not
  // its forward one. A w of 0 marks the vector as a direction and not a position.
  const zarn::engine::Vector3 expected = sunObject.GetTransform().Rotation() * zarn::engine::Vector3{0, 0, -1};
  EXPECT_NEAR(direction.x, expected.x, 1e-6);
  EXPECT_NEAR(direction.y, expected.y, 1e-6);
  EXPECT_NEAR(direction.z, expected.z, 1e-6);
  EXPECT_EQ(direction.w, 0);
  EXPECT_NEAR(pipeline->State().primaryLightShadowAngleTangent, std::tan(30 * 0.017453292), 1e-5);  // 30 degrees off the ground

  // Without a primary light only the lights are stored.
  pipeline->SetLights(nullptr, sun);
  EXPECT_EQ(pipeline->State().primaryLight.Get(), nullptr);
  EXPECT_EQ(pipeline->State().secondaryLight.Get(), sun);
  EXPECT_NEAR(pipeline->State().primaryLightShadowAngleTangent, std::tan(30 * 0.017453292), 1e-5);
}

}  // namespace
}  // namespace render_test
