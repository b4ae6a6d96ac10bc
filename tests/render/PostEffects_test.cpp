// The post effects: the tone curve, the blur's passes and sizes, the bloom's
// steps, targets and temporal filter, and the final composition's values.
#include "PipelineFixture.h"

#include "render/OvixPropertyHashID.h"
#include "render/SeparableBlur.h"

#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace render_test {
namespace {

using ZarnRender::BlurShaderPass;
using ZarnRender::HDRBloom;
using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::OvixPropertyHashID;
using ZarnRender::SeparableBlur;
using ZarnRender::ShaderProcessingChannel;
using zarn::engine::Color;
using zarn::engine::Shader;

// Fixture for the tests that need a whole pipeline. They set a tier and options, run Frame(), then
// read the outcome from the recorded lines (LinesWith, FrameLog) and from the pipeline's own state
// and materials. A setter may only store a request that the next frame takes up, so most effects
// are checked after Frame(). The tone curve, pass choice and step count are plain functions and
// are tested without it.
class PostEffectsTest : public PipelineTest {
protected:
  // A pipeline at the tier with bloom wanted.
  ZarnRender::PellumarL6RenderMasterControl& Blooming(OvixGraphicsQualityTiers tier) {
    MakePipeline().ApplyGraphicsQualityTier(tier);
    // Tier0 alone leaves _GApplyBloom off in the composition, so bloom has to be asked for
    // explicitly.
    pipeline->ToggleBloom(true);
    return *pipeline;
  }
};

TEST(ToneCurveTest, TheDefaultsGiveTheCurvesParameters) {
  // With both exponents 1 the curve is x / (x * b + c), made to map white 4 to 1 and mid-grey 0.18
  // to 0.18. The shared divisor is (4 - 0.18) * 0.18 = 0.6876, so b = (0.72 - 0.18) / 0.6876 =
  // 0.7853 and c = (0.72 - 0.1296) / 0.6876 = 0.8586.
  const auto p = ZarnRender::LottesToneCurve(1, 1, 4, 0.18f, 0.18f);
  EXPECT_NEAR(p.c, 0.8586f, 1e-4);
  EXPECT_NEAR(p.b, 0.7853f, 1e-4);
}

TEST_F(PostEffectsTest, TheToneCurveChangesOnlyWhenARequestedValueChanges) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  // White and both mid-greys match what is in force, so nothing is recomputed even though the last
  // two arguments are 7. B and C therefore keep their starting value 1, which is not what the
  // curve would give.
  pipeline->SetupToneMappingParameters(4, 0.18f, 0.18f, 7, 7);  // the values in force
  Frame();
  EXPECT_EQ(pipeline->State().tmParameterB, 1);
  EXPECT_EQ(pipeline->State().tmParameterC, 1);

  // A new white is enough to trigger the computation. Going through 8 is also what lets the later
  // return to 4 count as a change.
  pipeline->SetupToneMappingParameters(8, 0.18f, 0.18f, 1, 1);
  Frame();
  EXPECT_EQ(pipeline->State().tmHDRMax, 8);
  EXPECT_NE(pipeline->State().tmParameterC, 1);
  // Back to the defaults: recomputed, and the frame hands them to the shaders.
  pipeline->SetupToneMappingParameters(4, 0.18f, 0.18f, 1, 1);
  pipeline->SetExposure(1.5f, 1);
  Frame();
  // The vector packs exposure, white, b and c in that order, so z and w must match the values of
  // ToneCurveTest.
  const auto params = Shader::GetGlobalVector(OvixPropertyHashID::GToneMappingParams);
  EXPECT_EQ(params.x, 1.5f);
  EXPECT_EQ(params.y, 4);
  EXPECT_NEAR(params.z, 0.7853f, 1e-4);
  EXPECT_NEAR(params.w, 0.8586f, 1e-4);
}

TEST_F(PostEffectsTest, AToneCurveRequestWithoutACurveIsRefused) {
  MakePipeline();
  zarn::engine::LogCapture log;
  // White equal to mid-grey makes the divisor (0.18 - 0.18) * 0.18 zero. The next request gets the
  // same result from a mid-grey out of 0.
  pipeline->SetupToneMappingParameters(0.18f, 0.18f, 0.18f, 1, 1);  // white equal to mid-grey
  pipeline->SetupToneMappingParameters(4, 0.18f, 0, 1, 1);
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "white 0.18, mid-grey in 0.18 and out 0.18 give no curve"));
  // A refused request leaves the earlier values waiting to be applied, so neither the 0.18 white
  // nor the zero mid-grey out gets through.
  EXPECT_EQ(pipeline->ToneMapping().tmHDRMaxToBeApplied, 4);
  EXPECT_EQ(pipeline->ToneMapping().tmMidOutToBeApplied, 0.18f);
}

TEST(SeparableBlurTest, PassesFollowTheChannelsAndTaps) {
  using C = ShaderProcessingChannel;
  using P = BlurShaderPass;
  struct Case {
    C in, out;
    int taps;
    // The order is the first vertical pass, the vertical pass of later layers, then the horizontal
    // pass. The first one stands apart because it alone reads the source's channels, while the
    // others work on the output's.
    SeparableBlur::Passes passes;
  };
  // The input picks the first pass and the output the other two. One-channel outputs share the R
  // passes, which stay at 3 taps even when 9 are asked for. Only an A input has its own first
  // pass, since it must fetch alpha: A to A gives A_V_3Tap, then R passes. Inputs without a pass
  // of their own, such as RG and B, fall back to RGBA_V_9Tap whatever the tap count.
  const Case cases[] = {
      {C::RGBA, C::RGBA, 3, {P::RGBA_V_3Tap, P::RGBA_V_3Tap, P::RGBA_H_3Tap}},
      {C::RGBA, C::RGBA, 9, {P::RGBA_V_9Tap, P::RGBA_V_9Tap, P::RGBA_H_9Tap}},
      {C::RGB, C::RGB, 3, {P::RGB_V_3Tap, P::RGB_V_3Tap, P::RGB_H_3Tap}},
      {C::RGB, C::RGB, 9, {P::RGB_V_9Tap, P::RGB_V_9Tap, P::RGB_H_9Tap}},
      {C::R, C::R, 9, {P::R_V_3Tap, P::R_V_3Tap, P::R_H_3Tap}},
      {C::A, C::A, 3, {P::A_V_3Tap, P::R_V_3Tap, P::R_H_3Tap}},
      {C::RG, C::G, 3, {P::RGBA_V_9Tap, P::R_V_3Tap, P::R_H_3Tap}},
      {C::B, C::RGBA, 9, {P::RGBA_V_9Tap, P::RGBA_V_9Tap, P::RGBA_H_9Tap}},
      {C::RGBA, C::RGB, 9, {P::RGBA_V_9Tap, P::RGB_V_9Tap, P::RGB_H_9Tap}},
      {C::RGB, C::A, 9, {P::RGB_V_9Tap, P::R_V_3Tap, P::R_H_3Tap}},
  };
  for (const Case& c : cases) {
    // Packs the input, output and taps into one number so that a failure shows which row it came
    // from.
    SCOPED_TRACE(static_cast<int>(c.in) * 100 + static_cast<int>(c.out) * 10 + c.taps);
    EXPECT_EQ(SeparableBlur::PassesFor(c.in, c.out, c.taps), c.passes);
  }
}

TEST(PostEffectPassesTest, PassNumbersAreTheShadersOwn) {
  using P = BlurShaderPass;
  const P blur[] = {P::RGBA_V_9Tap, P::RGBA_H_9Tap, P::RGB_V_9Tap, P::RGB_H_9Tap, P::RGBA_V_3Tap, P::RGBA_H_3Tap,
                    P::RGB_V_3Tap,  P::RGB_H_3Tap,  P::R_V_3Tap,   P::R_H_3Tap,   P::A_V_3Tap,    P::A_H_3Tap};
  // The enumerators are used as pass indices, so reordering them would draw with another pass
  // without any compile error. The logs below show the same numbers: RGB_V_9Tap is pass 2 and
  // RGB_H_9Tap is pass 3.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<int>(blur[i]), i);
  using B = ZarnRender::BloomShaderPass;
  const B bloom[] = {B::ExtractTypeA, B::ExtractTypeACut, B::ExtractTypeB, B::ExtractTypeBCut,
                     B::DownSample,   B::UpSample,        B::Final,        B::FinalWithLensDirt};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<int>(bloom[i]), i);
}

TEST_F(PostEffectsTest, TheBlurredSceneRunsAtHalfAndQuarterSizeIntoAQuarterScreenTargetAndSkipsBloom) {
  Blooming(OvixGraphicsQualityTiers::Tier0).BlurMainCamera(true);
  Frame();
  // The quarter-size scene target (480 x 270) blurred at half and quarter of it.
  EXPECT_THAT(LinesWith("blit "),
              ::testing::ElementsAre(
                  "blit tinyBlurredCustomMainRT to blurRT01 with Hidden/PELLUMAR/Miscellaneous/PostEffect_Blur pass 2",
                  "blit blurRT01 to blurRT02 with Hidden/PELLUMAR/Miscellaneous/PostEffect_Blur pass 3",
                  "blit blurRT02 to blurRT03 with Hidden/PELLUMAR/Miscellaneous/PostEffect_Blur pass 2",
                  "blit blurRT03 to frameBlurRT with Hidden/PELLUMAR/Miscellaneous/PostEffect_Blur pass 3"));
  // A quarter of 480 x 270 is 120 x 67.5, and the height is cut to 67.
  EXPECT_THAT(LinesWith("create target"),
              ::testing::IsSupersetOf({"create target frameBlurRT 480x270, depth 0, ARGB32, memoryless None",
                                       "create target blurRT01 240x135, depth 0, ARGB32, memoryless None",
                                       "create target blurRT03 120x67, depth 0, ARGB32, memoryless None"}));
  // Blur size 4: half of it times each layer's spread.
  EXPECT_THAT(LinesWith("_BlurSize"), ::testing::ElementsAre(::testing::EndsWith("_BlurSize = 1.2"),
                                                             ::testing::EndsWith("_BlurSize = 1.18")));
  // Bloom was switched on above, yet the blurred scene takes its place: no bloom draw is recorded
  // and the composition reads the blur target as its main texture.
  EXPECT_THAT(LinesWith("PostEffect_Bloom"), ::testing::Not(::testing::Contains(::testing::HasSubstr("draw"))));
  const auto& compose = *pipeline->FinalComposeMaterial();
  EXPECT_EQ(compose.GetTexture(OvixPropertyHashID::MainTex), pipeline->FrameBlurRT());
  EXPECT_FALSE(compose.IsKeywordEnabled("_GApplyBloom"));
}

TEST(HDRBloomTest, StepsHalveDownToFourPixelsWithinTheTiersSteps) {
  struct Case {
    int th, tierSteps, steps;
  };
  // The rows fit trunc(log2(th) + 7 - 8), held between 1 and the smaller of the tier's steps and
  // 7. For 225 that is trunc(7.81 - 1) = 6, and for 8 it is trunc(3 - 1) = 2. The 7 in the sum is
  // fixed, as using the tier's 6 instead would give 5 for 225. Heights and step counts of zero
  // still yield one step.
  const Case cases[] = {
      {270, 7, 7},   // a 1080-high source: trunc(8.08 + 7 - 8)
      {270, 6, 6},   // the Tier1 block's steps
      {225, 6, 6},   // a 900-high source
      {7, 7, 1},     // below 8 pixels: one step
      {8, 7, 2},
      {1024, 7, 7},  // never more than the tier's steps
      {1024, 12, 7}, // nor than the chains hold
      {270, 0, 1},
      {0, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.th) + " at " + std::to_string(c.tierSteps));
    EXPECT_EQ(HDRBloom::StepCount(c.th, c.tierSteps), c.steps);
  }
}

TEST_F(PostEffectsTest, ABloomFrameExtractsFiltersHalvesAddsUpAndFinishes) {
  Blooming(OvixGraphicsQualityTiers::Tier0);
  pipeline->SetBloomThreshold(2);
  pipeline->SetBloomIntensity(0.7f);
  pipeline->SetLensDirtIntensity(0.3f);
  Frame();
  const HDRBloom& bloom = pipeline->Bloom();
  EXPECT_EQ(bloom.LastStepCount(), 7);
  const std::string shader = "Hidden/PELLUMAR/Miscellaneous/PostEffect_Bloom";
  std::vector<std::string> draws;
  // LinesWith also matches the text inside longer lines, so the prefix check keeps just the direct
  // draws.
  for (const std::string& line : LinesWith("draw fullScreenQuad")) {
    if (line.starts_with("draw ")) draws.push_back(line);  // not the composition buffer's
  }
  // The bright parts are extracted with ExtractTypeACut (pass 1) and go through the temporal
  // filter before any halving.
  std::vector<std::string> want = {"draw fullScreenQuad with " + shader + " pass 1",
                                   "draw fullScreenQuad with Hidden/PELLUMAR/Miscellaneous/PostEffect_TAA pass 0"};
  for (int i = 0; i < 7; ++i) want.push_back("draw fullScreenQuad with " + shader + " pass 4");
  // Up-sampling joins neighbouring levels, so seven levels need six draws.
  for (int i = 0; i < 6; ++i) want.push_back("draw fullScreenQuad with " + shader + " pass 5");
  want.push_back("draw fullScreenQuad with " + shader + " pass 6");
  EXPECT_EQ(draws, want);
  // A quarter of the 1920 x 1080 scene target, then halved.
  EXPECT_THAT(LinesWith("create target"),
              ::testing::IsSupersetOf({"create target downSample1 480x270, depth 16, RGB111110Float, memoryless None",
                                       "create target TAAHistoryBuffer0 480x270, depth 0, RGB111110Float, memoryless None",
                                       "create target bloomBuffer1 480x270, depth 0, RGB111110Float, memoryless None",
                                       "create target blurBufferChain1 240x135, depth 0, RGB111110Float, memoryless None",
                                       "create target blurBufferChain1 3x2, depth 0, RGB111110Float, memoryless None"}));
  const auto& m = *bloom.BloomMaterial();
  const auto control = m.GetVector(OvixPropertyHashID::BloomControl);
  EXPECT_EQ(control.x, 2);
  EXPECT_EQ(control.y, 0.7f);
  EXPECT_EQ(control.z, 0.3f);
  // An intensity of 0.3 does not turn lens dirt on by itself. No dirt texture was set, so the last
  // draw is the plain Final, pass 6.
  EXPECT_FALSE(m.IsKeywordEnabled("_ApplyLensDirt"));
  EXPECT_EQ(Shader::GetGlobalTexture(OvixPropertyHashID::GBloomRT), bloom.BloomRT());
  // The first frame finishes in buffer 1, because the index flips from 0 before it is used.
  EXPECT_EQ(bloom.BloomRT(), bloom.bloomBuffers[1]);
  const auto& compose = *pipeline->FinalComposeMaterial();
  EXPECT_EQ(compose.GetTexture(OvixPropertyHashID::AuxTex), bloom.BloomRT());
  EXPECT_TRUE(compose.IsKeywordEnabled("_GApplyBloom"));
  EXPECT_TRUE(compose.IsKeywordEnabled("_GLinearHDRPostProcess"));
}

TEST_F(PostEffectsTest, TheTemporalFilterAlternatesItsTargetsAndRestartsFromBlackOnANewSize) {
  Blooming(OvixGraphicsQualityTiers::Tier0);
  Frame();
  const HDRBloom& bloom = pipeline->Bloom();
  // Threshold 4, intensity 0.5 and no lens dirt until the scene sets them.
  EXPECT_EQ(bloom.BloomMaterial()->GetVector(OvixPropertyHashID::BloomControl), (zarn::engine::Vector4{4, 0.5f, 0, 0}));
  EXPECT_EQ(bloom.TAAMaterial()->GetFloat(OvixPropertyHashID::FeedbackMin), 0.99f);
  // Kept so that the replacement after the size change can be told from the old target.
  const auto first = bloom.TAAHistoryBuffers[0];
  EXPECT_EQ(bloom.historyBufferPointer, 1);
  Frame();
  EXPECT_EQ(bloom.historyBufferPointer, 0);
  EXPECT_EQ(bloom.BloomRT(), bloom.bloomBuffers[0]);
  // The index is now 0, so this frame writes to entry 0 and reads entry 1, which the first frame
  // wrote. Reading and writing the same target would lose the history.
  EXPECT_EQ(pipeline->Bloom().TAAMaterial()->GetTexture(OvixPropertyHashID::PrevTex), bloom.TAAHistoryBuffers[1]);
  // At an unchanged size the history targets must be kept, or the filter would have nothing to
  // blend with.
  EXPECT_THAT(LinesWith("TAAHistoryBuffer"), ::testing::Not(::testing::Contains(::testing::StartsWith("create"))));

  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier1);  // 1600 x 900
  Frame();
  EXPECT_NE(bloom.TAAHistoryBuffers[0], first);
  // A quarter of 1600 x 900.
  EXPECT_EQ(bloom.TAAHistoryBuffers[0]->Width(), 400);
  EXPECT_EQ(bloom.TAAHistoryBuffers[0]->Height(), 225);
  EXPECT_EQ(bloom.historyBufferPointer, 1);
  const auto log = FrameLog();
  // History 0 is what the first frame at a new size reads as its previous image, so it is cleared
  // before use. Without that the filter would blend in undefined contents.
  const auto black = std::find(log.begin(), log.end(), "set target TAAHistoryBuffer0");
  ASSERT_NE(black, log.end());
  EXPECT_EQ(*std::next(black), "clear colour to (0, 0, 0, 1)");
  EXPECT_EQ(bloom.LastStepCount(), 6);
}

TEST_F(PostEffectsTest, ASmallSourceBloomsInOneStepWithoutUpSampling) {
  // A quarter of the 28-pixel height is 7, which is under the 8-pixel limit and gives one step.
  MakePipeline().ApplyDeviceSpecificGraphicsConfig(std::vector<int>{1, 50, 0, 7, 2, 1, 1, 1, 1});  // 50 x 28
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  pipeline->ToggleBloom(true);
  pipeline->SetLensDirtTexture(zarn::engine::Texture::Black());
  Frame();
  const HDRBloom& bloom = pipeline->Bloom();
  EXPECT_EQ(bloom.LastStepCount(), 1);
  // The second chain holds up-sampling results, and one step has none. The final draw therefore
  // reads the single down-sampled level directly.
  EXPECT_EQ(bloom.blurBufferChain2[0], nullptr);
  EXPECT_EQ(bloom.BloomMaterial()->GetTexture(OvixPropertyHashID::MainTex), bloom.blurBufferChain1[0]);
  // Setting a dirt texture selects FinalWithLensDirt, pass 7, where the earlier test without one
  // ends in pass 6.
  EXPECT_THAT(LinesWith("draw fullScreenQuad with Hidden/PELLUMAR/Miscellaneous/PostEffect_Bloom").back(),
              ::testing::EndsWith("PostEffect_Bloom pass 7"));
  EXPECT_EQ(bloom.BloomMaterial()->GetTexture(OvixPropertyHashID::LensDirtTex), zarn::engine::Texture::Black());
}

TEST_F(PostEffectsTest, WithoutItsMaterialsTheBloomDrawsNothingAndSaysSo) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  // Run first so that the scene target and quad passed below are real ones, which leaves the
  // missing materials as the reason for the false result.
  Frame();
  HDRBloom bloom;  // never set up
  EXPECT_FALSE(bloom.DoHDRBloom(pipeline->State().customMainRT, HDRBloom::Frame{pipeline->State().fullScreenQuad}));
  EXPECT_EQ(bloom.BloomRT(), nullptr);
}

TEST_F(PostEffectsTest, TheExtraPassRendersTheUnitsIntoTheBrightPartsWithoutShadows) {
  Blooming(OvixGraphicsQualityTiers::TierBest).ToggleBloomExtraPass(true);  // hard shadows
  Frame();
  const auto log = FrameLog();
  // The search gives the position of the render, so that the lines right before and after it can
  // be checked as well.
  const auto render = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.starts_with("render camera camera_main/auxCameraObject into downSample1");
  });
  ASSERT_NE(render, log.end());
  // The bright parts start from black, as the units are drawn over them.
  const auto cleared = std::find(log.begin(), log.end(), "set target downSample1");
  ASSERT_NE(cleared, log.end());
  EXPECT_EQ(*std::next(cleared, 2), "clear colour and depth to (0, 0, 0, 1)");
  // The extra camera must not clear, or it would wipe the bright parts already in the target.
  EXPECT_THAT(*render, ::testing::HasSubstr("clear nothing"));
  EXPECT_THAT(*render, ::testing::HasSubstr("mask 4096"));
  EXPECT_THAT(*render, ::testing::HasSubstr("Replacement_BloomExtra"));
  // The shadow setting is switched off just for this render and put back to the tier's own value
  // straight after, so later renders keep their hard shadows.
  EXPECT_EQ(*std::prev(render), "quality shadows Disable");
  EXPECT_EQ(*std::next(render), "quality shadows HardOnly");
}

TEST_F(PostEffectsTest, TheLerpColourAndTheFinalExposureReachTheCompositionAtItsNextRun) {
  MakePipeline().ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier0);
  const Color lerp{0.2f, 0.4f, 0.6f, 0.5f};
  pipeline->SetFinalLerpColor(lerp);
  pipeline->SetExposure(1, 2);
  // The setter only stores a request; State() shows the new colour once the composition has run.
  EXPECT_EQ(pipeline->State().currentFinalLerpColor.a, 0);  // the colour in force until the composition
  Frame();
  const auto& compose = *pipeline->FinalComposeMaterial();
  EXPECT_EQ(pipeline->State().currentFinalLerpColor.a, 0.5f);
  EXPECT_EQ(compose.GetVector(OvixPropertyHashID::FinalLerpColor).z, 0.6f);
  EXPECT_TRUE(compose.IsKeywordEnabled("_GFinalLerpColor"));
  EXPECT_EQ(compose.GetFloat(OvixPropertyHashID::GFinalExposure), 2);
  EXPECT_TRUE(compose.IsKeywordEnabled("_GExposureAdjustment"));
  EXPECT_FALSE(compose.IsKeywordEnabled("_GApplyBloom"));

  // Alpha 0 and a final exposure of 1 change nothing in the picture, so both keywords must go off
  // again. The compose reference from above still serves, as the material is kept between frames.
  pipeline->SetFinalLerpColor({0.2f, 0.4f, 0.6f, 0});
  pipeline->SetExposure(1, 1);
  Frame();
  EXPECT_FALSE(compose.IsKeywordEnabled("_GFinalLerpColor"));
  EXPECT_FALSE(compose.IsKeywordEnabled("_GExposureAdjustment"));
}

}  // namespace
}  // namespace render_test
