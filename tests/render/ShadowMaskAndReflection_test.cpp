// What the shadow stages render each frame: the shadow and silhouette mask
// with its blurred results, the depth map, and the planar reflection with
// its mirror and clip-plane matrices.
#include "PipelineFixture.h"

#include "render/OvixPropertyHashID.h"
#include "render/PlanarReflection.h"

#include "platform/engine/Camera.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

#include <string>

namespace render_test {
namespace {

using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::OvixPropertyHashID;
using ZarnRender::PellumarL6RenderMasterControl;
using ZarnRender::PlanarReflection;
using ZarnRender::PlanarShadowMode;
using zarn::engine::Color;
using zarn::engine::Matrix4x4;
using zarn::engine::RenderTexture;
using zarn::engine::RenderTextureFormat;
using zarn::engine::RenderTextureFormatSet;
using zarn::engine::SceneObject;
using zarn::engine::Shader;
using zarn::engine::Vector3;
using zarn::engine::Vector4;

// Adds helpers for building casters and checking targets. Tests that loop over cases use
// FreshPipeline, which restarts the engine, so that casters, targets and global textures of one
// case cannot satisfy the checks of the next.
class ShadowStagesTest : public PipelineTest {
protected:
  PellumarL6RenderMasterControl& FreshPipeline(RenderTextureFormatSet renderable = RenderTextureFormatSet::All()) {
    RestartEngine(renderable);
    return MakePipeline();
  }
  // Gives each renderer a material of its own, with a "Body" shader, so that the pipeline has
  // something to draw it with. The name also becomes the material's name.
  static zarn::engine::Renderer* MakeRenderer(const std::string& name) {
    auto* renderer = SceneObject::Create(name).AddComponent<zarn::engine::MeshRenderer>();
    renderer->sharedMaterial = std::make_shared<zarn::engine::Material>(std::make_shared<Shader>("Body"), name);
    return renderer;
  }
  // Needs a pipeline to exist already. Each call creates another caster and another ground object.
  void AddCaster() {
    pipeline->AddPlanarShadowCaster(MakeRenderer("caster"), &SceneObject::Create("ground").GetTransform(), 0, 1, 1);
  }
  static void ExpectTarget(const std::shared_ptr<RenderTexture>& target, int width, int height, int depth,
                           RenderTextureFormat format) {
    // A fatal assertion in a helper returns from the helper alone. It protects the dereferences
    // below, but the calling test carries on after a null target.
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width(), width);
    EXPECT_EQ(target->Height(), height);
    EXPECT_EQ(target->Descriptor().depthBufferBits, depth);
    EXPECT_EQ(target->Format(), format);
  }
};

// Compares with a tolerance because the values pass through camera rotations and matrix products
// in float, where exact equality would be brittle.
void ExpectNear(const Vector4& actual, const Vector4& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
  EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

TEST_F(ShadowStagesTest, TheMaskRendersAtHalfAndItsBlurredShadowAndSilhouettesAtAnEighth) {
  struct Case {
    const char* name;
    bool casters, silhouettes;
    RenderTextureFormat maskFormat;
    // With shadows alone the mask needs neither a depth buffer nor a layer of its own, hence 0 and
    // 0. Silhouettes bring a 16-bit depth buffer and layer 11, that is 1 << 11 = 2048.
    int maskDepth, cullingMask;
  };
  const Case cases[] = {
      {"shadows", true, false, RenderTextureFormat::R8, 0, 0},
      {"silhouettes", false, true, RenderTextureFormat::ARGB32, 16, 1 << 11},
      {"both", true, true, RenderTextureFormat::ARGB32, 16, 1 << 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tier is applied first because the other sizes derive from its target: 1920 x 1080 gives
    // a mask of 960 x 540 and blurred results of 240 x 135.
    FreshPipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);  // a 1920 x 1080 scene target
    pipeline->SetPlanarShadowMode(PlanarShadowMode::ForceSilhouette);
    if (c.casters) AddCaster();
    if (c.silhouettes) pipeline->AddSoftSilhouetteRenderer(MakeRenderer("outlined"));
    Frame();
    const auto& t = pipeline->MaskTargets();
    ExpectTarget(t.MPRT, 960, 540, c.maskDepth, c.maskFormat);
    const std::string render = "render camera camera_main/dynamicShadowCameraObject into MPRT";
    // One render per frame is expected even with casters and silhouettes together: they share the
    // mask, which then needs the four channels of ARGB32 instead of R8.
    ASSERT_THAT(LinesWith(render), ::testing::SizeIs(1));
    EXPECT_THAT(LinesWith(render)[0], ::testing::HasSubstr("mask " + std::to_string(c.cullingMask)));
    EXPECT_THAT(LinesWith(render)[0], ::testing::HasSubstr("background (0, 0, 0, 0)"));
    // Compares two booleans, so the test fails both when the replacement shader is missing with
    // silhouettes and when it is used without them.
    EXPECT_EQ(LinesWith(render)[0].find("Replacement_DepthSS") != std::string::npos, c.silhouettes);
    if (c.casters) {
      ExpectTarget(t.shadowRT, 240, 135, 0, RenderTextureFormat::R8);
      EXPECT_EQ(Shader::GetGlobalTexture(OvixPropertyHashID::GDynamicShadowMark), t.shadowRT);
    } else {
      // Without casters the global must be the black texture. Otherwise the ground would go on
      // sampling whatever shadow an earlier frame had bound.
      EXPECT_EQ(Shader::GetGlobalTexture(OvixPropertyHashID::GDynamicShadowMark), zarn::engine::Texture::Black());
    }
    if (c.silhouettes) {
      ExpectTarget(t.specialRT, 240, 135, 0, RenderTextureFormat::ARGB32);
      // The silhouettes reach the screen through the combine material's main texture, whereas the
      // shadow is handed over as a global.
      EXPECT_EQ(pipeline->Silhouettes().CombineMaterial()->GetTexture(OvixPropertyHashID::MainTex), t.specialRT);
    }
  }
}

TEST_F(ShadowStagesTest, WithoutASingleChannelMaskTheShadowIsNotBlurredAndTheGroundReadsNone) {
  FreshPipeline(RenderTextureFormatSet::All().Without(RenderTextureFormat::R8).Without(RenderTextureFormat::RHalf))
      .ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  pipeline->SetPlanarShadowMode(PlanarShadowMode::Auto);
  // Auto falls back to blobs on such a device, so the next line has to force silhouettes to get a
  // mask rendered at all.
  EXPECT_EQ(pipeline->State().planarShadowQuality, ZarnRender::PlanarShadowQuality::Blob);
  pipeline->SetPlanarShadowMode(PlanarShadowMode::ForceSilhouette);
  AddCaster();
  Frame();
  // The mask is still made at half size, in ARGB32 for want of a single-channel format, but
  // without a blurred shadow the ground is given black.
  ExpectTarget(pipeline->MaskTargets().MPRT, 960, 540, 0, RenderTextureFormat::ARGB32);
  EXPECT_EQ(Shader::GetGlobalTexture(OvixPropertyHashID::GDynamicShadowMark), zarn::engine::Texture::Black());
}

TEST_F(ShadowStagesTest, TheMaskFollowsTheQuarterTargetOfABlurredSceneAndTheScreenWithoutATarget) {
  FreshPipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  pipeline->SetPlanarShadowMode(PlanarShadowMode::ForceSilhouette);
  AddCaster();
  pipeline->BlurMainCamera(true);
  Frame();
  // The blurred scene renders at a quarter, 480 x 270, and the mask at half of that, 240 x 135.
  ExpectTarget(pipeline->MaskTargets().MPRT, 240, 135, 0, RenderTextureFormat::R8);
  // An eighth of 480 x 270 is 60 x 33.75, and the height is cut down to 33. Sizes are whole
  // pixels, rounded down.
  ExpectTarget(pipeline->MaskTargets().shadowRT, 60, 33, 0, RenderTextureFormat::R8);
  // In safe mode the scene goes straight to the screen.
  pipeline->BlurMainCamera(false);
  pipeline->ToggleGraphicsPipelineSafeMode(true);
  Frame();
  // The casters are still registered; the mask camera stays idle because there is no scene target
  // to take a size from.
  EXPECT_THAT(LinesWith("dynamicShadowCameraObject"), ::testing::IsEmpty());
}

// Covers three conditions on the depth map: the scene asks for it, the tier sets its scale, and
// the device must offer the Depth format.
TEST_F(ShadowStagesTest, TheDepthMapIsTheTargetsSizeHalvedForTheLowerTiersAndOffWithoutADepthFormat) {
  struct Case {
    OvixGraphicsQualityTiers tier;
    bool wanted;
    int width, height;
  };
  const Case cases[] = {
      {OvixGraphicsQualityTiers::Tier0, true, 1920, 1080},
      {OvixGraphicsQualityTiers::Tier1, true, 800, 450},  // of a 1600 x 900 target
      {OvixGraphicsQualityTiers::Tier2, true, 640, 360},  // of a 1280 x 720 target
      {OvixGraphicsQualityTiers::Tier0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tier));
    FreshPipeline().ApplyGraphicsQualityTier(c.tier);
    // Just the first argument varies between cases; it is the scene's request for a depth map.
    pipeline->SetupSceneGeneralParameters(c.wanted, false, false, Color{}, 0, 0);
    Frame();
    if (!c.wanted) {
      // The last case has the same tier as the first, so the null target can come only from the
      // request being false.
      EXPECT_EQ(pipeline->MaskTargets().depthMapRT, nullptr);
      continue;
    }
    ExpectTarget(pipeline->MaskTargets().depthMapRT, c.width, c.height, 16, RenderTextureFormat::Depth);
    EXPECT_EQ(Shader::GetGlobalTexture(OvixPropertyHashID::GDepthMap), pipeline->MaskTargets().depthMapRT);
    const auto renders = LinesWith("render camera camera_main/auxCameraObject into depthMapRT");
    ASSERT_THAT(renders, ::testing::SizeIs(1));
    // 6145 is 4096 + 2048 + 1: layers 12, 11 and 0.
    EXPECT_THAT(renders[0], ::testing::HasSubstr("mask 6145"));
    EXPECT_THAT(renders[0], ::testing::HasSubstr("Hidden/PELLUMAR/Miscellaneous/Replacement_Depth"));
    EXPECT_THAT(renders[0], ::testing::HasSubstr("RenderType"));
  }
  FreshPipeline(RenderTextureFormatSet::All().Without(RenderTextureFormat::Depth))
      .ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  // The map is asked for, so the missing format alone has to keep both the target and its camera's
  // render away.
  pipeline->SetupSceneGeneralParameters(true, false, false, Color{}, 0, 0);
  Frame();
  EXPECT_EQ(pipeline->MaskTargets().depthMapRT, nullptr);
  EXPECT_THAT(LinesWith("auxCameraObject"), ::testing::IsEmpty());
}

// A plane is given as (n, d) with n·p + d = 0, and a point goes to p - 2(n·p + d)n. For y = 2, d
// is -2 and the y row becomes (0, -1, 0, 4), so y = 5 goes to -5 + 4 = -1.
TEST(PlanarReflectionMatrices, TheMirrorAndTheClipPlaneMatchWorkedNumbers) {
  // The plane y = 2.
  const Matrix4x4 r = PlanarReflection::CalculatePlanarReflectionMatrix({0, 1, 0, -2});
  EXPECT_EQ(r.Row(0), (Vector4{1, 0, 0, 0}));
  EXPECT_EQ(r.Row(1), (Vector4{0, -1, 0, 4}));
  EXPECT_EQ(r.Row(2), (Vector4{0, 0, 1, 0}));
  EXPECT_EQ(r.Row(3), (Vector4{0, 0, 0, 1}));
  EXPECT_EQ(r.MultiplyPoint({3, 5, 7}), (Vector3{3, -1, 7}));
  // The plane z = 3, and x = -1.
  EXPECT_EQ(PlanarReflection::CalculatePlanarReflectionMatrix({0, 0, 1, -3}).MultiplyPoint({1, 2, 5}), (Vector3{1, 2, 1}));
  // For x = -1, d is +1: x = 1 goes to 1 - 2(1 + 1) = -3. This catches a sign error in d that a
  // plane through the origin would hide.
  EXPECT_EQ(PlanarReflection::CalculatePlanarReflectionMatrix({1, 0, 0, 1}).MultiplyPoint({1, 2, 5}), (Vector3{-3, 2, 5}));
  // A tilted unit plane: x + y = 0 scaled to unit length.
  const float k = 1.0f / std::sqrt(2.0f);
  // The formula needs a unit normal. With k² = 0.5 the x row starts with 1 - 2k² = 0 and the y row
  // with -2k² = -1, so (1, 0, 0) goes to (0, -1, 0).
  const Matrix4x4 tilted = PlanarReflection::CalculatePlanarReflectionMatrix({k, k, 0, 0});
  const Vector3 mirrored = tilted.MultiplyPoint({1, 0, 0});
  EXPECT_NEAR(mirrored.x, 0, 1e-6f);
  EXPECT_NEAR(mirrored.y, -1, 1e-6f);
}

// The plane comes back as a view-space normal with the distance in w. The camera is at height 5
// and the plane at 1, so the plane lies at -4 in view space and w is 4.
TEST_F(ShadowStagesTest, TheClipPlaneIsTheMirrorPlaneInTheCamerasViewSpace) {
  MakePipeline();
  auto& camera = *SceneObject::Create("viewer").AddComponent<zarn::engine::Camera>();
  camera.GetTransform().SetPosition({0, 5, -10});
  // The plane y = 1 seen from 4 above it, and raised by an offset of 0.5.
  ExpectNear(PlanarReflection::CameraSpacePlane(camera, {0, 1, 0}, {0, 1, 0}, 1, 0), {0, 1, 0, 4});
  // The offset moves the plane along its normal, from 1 to 1.5, which leaves 5 - 1.5 = 3.5.
  ExpectNear(PlanarReflection::CameraSpacePlane(camera, {0, 1, 0}, {0, 1, 0}, 1, 0.5f), {0, 1, 0, 3.5f});
  // A sign of -1 turns the whole plane round, w included; flipping the normal alone would describe
  // a different plane.
  ExpectNear(PlanarReflection::CameraSpacePlane(camera, {0, 1, 0}, {0, 1, 0}, -1, 0), {0, -1, 0, -4});
  // Turned half round about the vertical the view's z flips, the plane does not.
  camera.GetTransform().SetRotation(zarn::engine::Quaternion::Euler(0, 180, 0));
  ExpectNear(PlanarReflection::CameraSpacePlane(camera, {0, 1, 0}, {0, 1, 0}, 1, 0), {0, 1, 0, 4});
}

TEST_F(ShadowStagesTest, TheReflectionCameraMirrorsTheMainCameraIntoAQuarterTarget) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  auto& main = *pipeline->State().mainCamera.Get();
  // Set before the frame, because the reflection camera takes its position from the main camera
  // while the frame renders.
  main.GetTransform().SetPosition({0, 5, -10});
  pipeline->TogglePlanarReflection(false, true, true, false, 0, 1.5f, 0);
  Frame();
  const auto& reflection = pipeline->Reflection();
  ExpectTarget(reflection.ReflectionRT(), 480, 270, 16, RenderTextureFormat::RGB111110Float);
  EXPECT_EQ(Shader::GetGlobalTexture(OvixPropertyHashID::GReflectionMap), reflection.ReflectionRT());
  const auto renders = LinesWith("render camera camera_main/reflectionCameraObject into reflectionRT");
  ASSERT_THAT(renders, ::testing::SizeIs(1));
  // The expected layers are 24, 12, 1 and 0, for the second and third flags of the call above
  // being on.
  EXPECT_THAT(renders[0], ::testing::HasSubstr("mask " + std::to_string(1 << 24 | 1 | 2 | 1 << 12)));
  EXPECT_THAT(renders[0], ::testing::HasSubstr("clear solid colour"));
  EXPECT_THAT(renders[0], ::testing::HasSubstr("viewport (0, 0, 1, 1)"));
  // Mirroring reverses the winding of triangles, so culling has to be inverted for that render. If
  // it stayed inverted, the cameras that follow would cull the wrong faces.
  EXPECT_FALSE(zarn::engine::Graphics::InvertCulling());  // restored after the mirror
  EXPECT_THAT(LinesWith("_GForcePlanarReflectionOff"), ::testing::Contains("keyword _GForcePlanarReflectionOff off"));

  const auto& camera = *reflection.ReflectionCamera();
  // The mirrored height is 2 x 1.5 - 5 = -2; x and z do not change.
  EXPECT_EQ(camera.GetTransform().Position(), (Vector3{0, -2, -10}));  // mirrored in y = 1.5
  // The order matters: a world point is mirrored first and then taken into the main camera's view.
  // Here d is -1.5, the negated height of the plane.
  const Matrix4x4 expected =
      main.WorldToCameraMatrix() * PlanarReflection::CalculatePlanarReflectionMatrix({0, 1, 0, -1.5f});
  EXPECT_EQ(camera.WorldToCameraMatrix(), expected);

  // A locator sets the plane's height; a blur draws into the eighth target.
  SceneObject& water = SceneObject::Create("water");
  water.GetTransform().SetPosition({0, 3, 0});
  // The locator takes precedence over the 1.5 that is still passed below: with the plane at 3 the
  // camera lands at 2 x 3 - 5 = 1.
  pipeline->SetReflectionPlainHeightLocator(&water.GetTransform());
  pipeline->TogglePlanarReflection(true, false, false, false, 2, 1.5f, 0);
  Frame();
  EXPECT_EQ(camera.GetTransform().Position(), (Vector3{0, 1, -10}));
  ExpectTarget(reflection.BlurredReflectionRT(), 240, 135, 0, RenderTextureFormat::RGB111110Float);
  // With blur on, the shaders must get the blurred target. Binding the sharp quarter-size one
  // would leave the blur without effect.
  EXPECT_EQ(Shader::GetGlobalTexture(OvixPropertyHashID::GReflectionMap), reflection.BlurredReflectionRT());
  EXPECT_THAT(LinesWith("reflectionCameraObject").at(0), ::testing::HasSubstr("clear skybox"));
}

// The four flags choose what the reflection shows. One is enough to enable it; with all of them
// false it counts as off, whatever the blur and height arguments say.
TEST_F(ShadowStagesTest, AReflectionShowingNothingIsOff) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  pipeline->TogglePlanarReflection(true, false, false, false, 4, 0, 0);
  EXPECT_TRUE(pipeline->State().planarReflection.shouldBeEnabledByNow);
  pipeline->TogglePlanarReflection(false, false, false, false, 4, 0, 0);
  EXPECT_FALSE(pipeline->State().planarReflection.shouldBeEnabledByNow);
  Frame();
  EXPECT_THAT(LinesWith("reflectionCameraObject"), ::testing::IsEmpty());
  // No step of the frame may log the keyword as off while there is no reflection to show.
  EXPECT_THAT(LinesWith("_GForcePlanarReflectionOff"), ::testing::Each("keyword _GForcePlanarReflectionOff on"));
}

}  // namespace
}  // namespace render_test
