// The device graphics configuration: the GPU score, the performance rating,
// the rating's configuration rows, the corrections for particular devices,
// the server's nine override values and the feature-information document.
#include "PipelineFixture.h"

#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Log.h"

#include <gmock/gmock.h>

namespace render_test {
namespace {

using ZarnRender::GraphicsPipelineConfigBlock;
using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::OvixShadingTiers;
using ZarnRender::PlanarShadowQuality;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;

// Adds a device description to the pipeline fixture. The screen is 1920 x 1080 here, which is what
// the expected widths, heights and ratings rest on.
class DeviceConfigTest : public PipelineTest {
protected:
  // The pipeline on a device of that GPU, model and system, then the device
  // configuration with the override given.
  Json Configure(std::vector<int> overrideSettings = {}, std::string gpu = "Adreno (TM) 640",
                 std::string model = "SM-G9700", std::string system = "Android OS 9 / API-28") {
    auto& caps = Capabilities();
    caps.graphicsDeviceName = std::move(gpu);
    caps.graphicsDeviceType = 11;
    caps.deviceModel = std::move(model);
    caps.operatingSystem = std::move(system);
    // A pipeline the test has already made is kept, so state set beforehand, such as safe mode, is
    // still there when the configuration runs.
    if (!pipeline) MakePipeline();
    return pipeline->ApplyDeviceSpecificGraphicsConfig(overrideSettings);
  }
  // Needs a pipeline to exist and a tier from 0 to 3; neither is checked. The result refers to the
  // pipeline's own block, so it shows the values current at the time of the call.
  [[nodiscard]] const GraphicsPipelineConfigBlock& Block(int tier) const {
    return pipeline->GraphicsPipelineConfigBlocks()[static_cast<std::size_t>(tier)];
  }
};

// One row of the GPU table. With op 1 both keywords must match, with 0 either is enough; the match
// modes are those of KeywordMatch. An empty gpuName accepts any GPU, and the graphics interface
// must equal apiType.
Json Gpu(const char* gpuName, const char* keyword1, int mode1, int op, const char* keyword2, int mode2, int api,
         int score) {
  return Json{{"gpuName", gpuName}, {"modelKeyword1", keyword1}, {"matchMode1", mode1}, {"op", op},
              {"modelKeyword2", keyword2}, {"matchMode2", mode2}, {"apiType", api}, {"score1", score}};
}

// One configuration row, in table numbers and not enumeration values. Shadow 1 becomes Blob and 2
// Silhouette. Shading 0 becomes TierBest and higher numbers sit one above the tier's name, so 2
// becomes Tier1. The last three are switches that only 1 turns on.
Json Config(int id, int width, int mask, int bloom, int shadow, int shading, int hdr, int reflection, int soft) {
  return Json{{"id", id},         {"mainRTWidth", width},  {"mainCamCullingMask", mask}, {"hdrBloomIteration", bloom},
              {"planarShadow", shadow}, {"shadingTier", shading}, {"hdrRendering", hdr},       {"planarReflection", reflection},
              {"softTransparentObj", soft}};
}

// A correction row: the three tests, then the eight values (-1 leaves a field).
Json Correction(const char* gpu, int gpuMode, const char* model, int modelMode, const char* system, int systemMode,
                std::array<int, 8> v) {
  // The values in v stand in the same order as Config's arguments after the id, and as the
  // server's list after its leading switch. A change to one order has to be made in all three.
  return Json{{"gpuName", gpu},         {"gpuNameMatchMode", gpuMode},
              {"deviceModel", model},   {"deviceModelMatchMode", modelMode},
              {"systemVersion", system}, {"systemVersionMatchMode", systemMode},
              {"mainRTWidth", v[0]},    {"mainCamCullingMask", v[1]},
              {"hdrBloomIteration", v[2]}, {"planarShadow", v[3]},
              {"shadingTier", v[4]},    {"hdrRendering", v[5]},
              {"planarReflection", v[6]}, {"softTransparentObj", v[7]}};
}

// Matching is case-sensitive in both modes, as the two mali-g76 rows show. The star is accepted
// whatever the mode, even 7, and an empty keyword matches an empty name.
TEST(KeywordMatch, StarMatchesAnythingModeZeroLooksForThePartAndOtherModesForTheWhole) {
  struct Case {
    const char* original;
    int mode;
    const char* keyword;
    bool match;
  };
  const Case cases[] = {
      {"Mali-G76 MP10", 0, "G76", true},  {"Mali-G76 MP10", 1, "G76", false}, {"Mali-G76", 1, "Mali-G76", true},
      {"mali-g76", 1, "Mali-G76", false}, {"mali-g76", 0, "G76", false},      {"anything", 7, "*", true},
      {"", 0, "", true},                  {"", 0, "G76", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZarnRender::KeywordMatch(c.original, c.mode, c.keyword), c.match)
        << c.original << " / " << c.mode << " / " << c.keyword;
  }
}

// The expected ratings equal score / 50000 x (1920 x 1080) / (width x height). For 68000 at 2560 x
// 1440 that is 1.36 x 0.5625 = 0.765, cut to 76 hundredths and not rounded to 77. Hundredths are
// held between 1 and 290. The id names the tenth below and the tenth above: 136 lies between 13
// and 14, giving 1013014.
TEST_F(DeviceConfigTest, TheScoreAndScreenGiveTheRatingClampedToItsEnds) {
  struct Case {
    int score, width, height;
    double rating;
    int clamped, ratingID;
  };
  // The 1.14 row guards against a rounding slip: in double arithmetic 1.14 x 100 falls just under
  // 114, and plain truncation would give 113.
  const Case cases[] = {
      {68000, 1920, 1080, 1.36, 136, 1013014},  // the worked example
      {57000, 1920, 1080, 1.14, 114, 1011012},  // a rating whose hundredths are whole
      {68000, 2560, 1440, 0.765, 76, 1007008},
      {400, 1920, 1080, 0.008, 1, 1000001},     // below 0.01
      {145000, 1920, 1080, 2.9, 290, 1029030},  // 2.9 and above
      {500000, 1920, 1080, 10.0, 290, 1029030},
  };
  for (const Case& c : cases) {
    Json info = Json::object();
    EXPECT_EQ(ZarnRender::PerformanceRatingID(c.score, c.width, c.height, info), c.ratingID) << c.score;
    EXPECT_EQ(info["clampedRating"], c.clamped) << c.score;
    // The document keeps the rating before clamping, so the last case reports 10.0 here beside 290
    // above.
    EXPECT_NEAR(info["gpuPerformanceRating"].get<double>(), c.rating, 1e-9) << c.score;
  }
}

// Row order decides. The MP10 chip fits both Mali rows and takes 90000 from the first; MP12 fails
// the first row's second keyword and falls to 30000. Adreno 640 misses "nope" but contains "640",
// which is enough in the third row. When no row fits, the score is 68000 and the document says the
// GPU was not detected.
TEST_F(DeviceConfigTest, TheFirstMatchingGpuRowGivesTheScore) {
  LoadDeviceTables({.gpus = Json::array({
                        Gpu("Mali", "G76", 0, 1, "MP10", 0, 11, 90000),  // both model tests
                        Gpu("Mali", "*", 0, 0, "", 0, 11, 30000),
                        Gpu("", "nope", 1, 0, "640", 0, 11, 75000),        // any GPU, either test
                        Gpu("Adreno", "Adreno (TM) 650", 1, 0, "x", 1, 21, 120000),
                    })});
  struct Case {
    const char* gpu;
    int api;
    int score;
    bool detected;
  };
  const Case cases[] = {
      {"Mali-G76 MP10", 11, 90000, true}, {"Mali-G76 MP12", 11, 30000, true}, {"Adreno (TM) 640", 11, 75000, true},
      {"Adreno (TM) 650", 21, 120000, true}, {"Adreno (TM) 650", 11, 68000, false},  // wrong graphics interface
      {"PowerVR", 11, 68000, false},
  };
  for (const Case& c : cases) {
    ZarnRender::DeviceFacts device;
    device.systemGPUName = c.gpu;
    device.systemGraphicsAPIType = c.api;
    Json info = Json::object();
    EXPECT_EQ(ZarnRender::GPUPerformancePoint(device, info), c.score) << c.gpu;
    EXPECT_EQ(info["gpuDetectedInConfig"], c.detected) << c.gpu;
  }
}

// The matching rating sits at index 0, so a lookup that took index 0 for "not found" would fail
// here.
TEST_F(DeviceConfigTest, TheRatingRowNamesABlockPerTierAndARatingInTheFirstRowCounts) {
  // 68000 (no GPU row) on 1920 x 1080 rates 1013014, which the first row holds.
  LoadDeviceTables({.ratings = Json::array({Json{{"id", 1013014}, {"gfxConfigID_T0", 5001}, {"gfxConfigID_T1", 0},
                                                 {"gfxConfigID_T2", -3}, {"gfxConfigID_T3", 5004},
                                                 {"recommendedTier", 2}},
                                            Json{{"id", 1012012}, {"recommendedTier", 0}}}),
                    .configs = Json::array({Config(5001, 2400, 123, 5, 1, 2, 1, 0, 2),
                                            Config(101301410, 1280, 0, 6, 2, 0, 0, 1, 1)})});
  const Json info = Configure();
  EXPECT_EQ(info["perfRatingFoundInConfig"], true);
  EXPECT_EQ(pipeline->GraphicsQualitySettingRecommend(), OvixGraphicsQualityTiers::Tier1);
  // A column below 1 names the rating's own row: rating id x 100 + 10 x tier.
  EXPECT_EQ(info["gfxConfigID_T0"], 5001);
  // The column holds 0, so the id is built: 1013014 x 100 + 10 x 1. The next column holds -3 and
  // is treated the same way, ending in 20.
  EXPECT_EQ(info["gfxConfigID_T1"], 101301410);
  EXPECT_EQ(info["gfxConfigID_T2"], 101301420);
  EXPECT_EQ(info["gfxConfigID_T3"], 5004);
  EXPECT_EQ(info["gfxConfigIDT0FoundInConfig"], true);
  EXPECT_EQ(info["gfxConfigIDT1FoundInConfig"], true);
  // The table has rows 5001 and 101301410 alone, so the other two ids are reported but not found.
  EXPECT_EQ(info["gfxConfigIDT2FoundInConfig"], false);
  EXPECT_EQ(info["gfxConfigIDT3FoundInConfig"], false);
  // The width is capped at the screen's; a switch other than 1 is off.
  EXPECT_EQ(Block(0), (GraphicsPipelineConfigBlock{1920, 1080, 123, 5, PlanarShadowQuality::Blob, OvixShadingTiers::Tier1,
                                                   true, false, false}));
  // The height follows the width at the screen's proportions: 1280 x 1080 / 1920 = 720.
  EXPECT_EQ(Block(1), (GraphicsPipelineConfigBlock{1280, 720, 0, 6, PlanarShadowQuality::Silhouette,
                                                   OvixShadingTiers::TierBest, false, true, true}));
  const auto builtIn = ZarnRender::DefaultConfigBlocks(1920, 1080);
  EXPECT_EQ(Block(2), builtIn[2]);  // rows the table lacks leave their blocks
  EXPECT_EQ(Block(3), builtIn[3]);
}

// The configuration table does hold a row, but without a rating row nothing names it, so it must
// have no effect. The column ids are then left out of the document altogether.
TEST_F(DeviceConfigTest, ARatingNoRowHoldsKeepsTheBlocksAndTheRecommendation) {
  LoadDeviceTables({.ratings = Json::array({Json{{"id", 1012012}, {"recommendedTier", 0}}}),
                    .configs = Json::array({Config(5001, 1280, 0, 6, 2, 0, 0, 1, 1)})});
  const Json info = Configure();
  EXPECT_EQ(info["ratingID"], 1013014);
  EXPECT_EQ(info["perfRatingFoundInConfig"], false);
  EXPECT_FALSE(info.contains("gfxConfigID_T0"));
  EXPECT_EQ(pipeline->GraphicsPipelineConfigBlocks(), ZarnRender::DefaultConfigBlocks(1920, 1080));
  EXPECT_EQ(pipeline->GraphicsQualitySettingRecommend(), OvixGraphicsQualityTiers::Tier2);
  EXPECT_FALSE(pipeline->State().inSafeMode);
}

// The first row matches by part of the model name and the third by the whole system text. Both set
// the shading tier, 2 and then 3, and the later one stands. Indices in the document count from 0
// and include the skipped Mali row, hence 0 and 2.
TEST_F(DeviceConfigTest, CorrectionRowsThatMatchTheDeviceWriteOverEveryBlockTheLaterOneWinning) {
  LoadDeviceTables({.corrections = Json::array({
                        Correction("*", 0, "SM-G9", 0, "*", 0, {3000, -1, -1, -1, 2, -1, -1, -1}),
                        Correction("Mali", 0, "*", 0, "*", 0, {640, 1, 1, 1, 1, 1, 1, 1}),  // another GPU
                        Correction("Adreno", 0, "*", 0, "Android OS 9 / API-28", 1, {-1, -1, -1, -1, 3, 0, -1, -1}),
                    })});
  const Json info = Configure();
  EXPECT_EQ(info["gfxConfigOverrideItemIndexInConfig"], Json::array({0, 2}));
  for (int tier = 0; tier < 4; ++tier) {
    EXPECT_EQ(Block(tier).mainRTWidth, 1920) << tier;  // 3000 capped at the screen
    EXPECT_EQ(Block(tier).mainRTHeight, 1080) << tier;
    EXPECT_EQ(Block(tier).shadingTier, OvixShadingTiers::Tier2) << tier;  // the later row's 3
    EXPECT_FALSE(Block(tier).enableHDRRendering) << tier;
  }
  const auto builtIn = ZarnRender::DefaultConfigBlocks(1920, 1080);
  EXPECT_EQ(Block(3).hdrBloomIteration, builtIn[3].hdrBloomIteration);  // -1 leaves a field
  EXPECT_EQ(Block(0).enableSoftTransparentObject, builtIn[0].enableSoftTransparentObject);
  // A flag is true when either matching row supplies a value other than -1: width from the first,
  // HDR from the third, shading from both.
  const std::pair<const char*, bool> flags[] = {
      {"gfxConfigOverrideMainRTWidth", true},       {"gfxConfigOverrideCullingMask", false},
      {"gfxConfigOverrideBloomIteration", false},   {"gfxConfigOverridePlanarShadow", false},
      {"gfxConfigOverrideShadingTier", true},       {"gfxConfigOverrideHDRRendering", true},
      {"gfxConfigOverridePlanarReflection", false}, {"gfxConfigOverrideSoftTransparentObj", false}};
  for (const auto& [key, changed] : flags) EXPECT_EQ(info[key], changed) << key;

  // A second configuration starts from these blocks and lists only its own rows.
  const Json again = pipeline->ApplyDeviceSpecificGraphicsConfig({});
  // The list must start empty on each run; if it were carried over it would read 0, 2, 0, 2.
  EXPECT_EQ(again["gfxConfigOverrideItemIndexInConfig"], Json::array({0, 2}));
}

// The nine values are the switch, width, mask, bloom, shadow, shading, HDR, reflection and soft
// transparency. The correction row fits any device and would set the width to 640, so 1280 in the
// blocks shows that it was passed over.
TEST_F(DeviceConfigTest, TheServersNineValuesGoIntoEveryBlockAndEndSafeMode) {
  LoadDeviceTables({.corrections = Json::array({Correction("*", 0, "*", 0, "*", 0, {640, 1, 1, 1, 1, 1, 1, 1})})});
  // Safe mode has to be on beforehand, or the check that it ended would prove nothing.
  MakePipeline().ToggleGraphicsPipelineSafeMode(true);
  const Json info = Configure({1, 1280, 0, 6, 2, 1, 1, 1, 1});
  for (int tier = 0; tier < 4; ++tier) {
    EXPECT_EQ(Block(tier), (GraphicsPipelineConfigBlock{1280, 720, 0, 6, PlanarShadowQuality::Silhouette,
                                                        OvixShadingTiers::Tier0, true, true, true}))
        << tier;
  }
  EXPECT_EQ(pipeline->GraphicsQualitySettingRecommend(), OvixGraphicsQualityTiers::Tier0);
  EXPECT_FALSE(pipeline->State().inSafeMode);
  // These read true although no GPU or rating rows were loaded: under an override they do not
  // report a table lookup.
  for (const char* key : {"Manually Override", "gpuDetectedInConfig", "perfRatingFoundInConfig",
                          "gfxConfigIDT0FoundInConfig", "gfxConfigIDT3FoundInConfig"}) {
    EXPECT_EQ(info[key], true) << key;
  }
  EXPECT_FALSE(info.contains("gfxConfigOverrideItemIndexInConfig"));  // no correction is read
  // Mask 0 means each tier's own default.
  pipeline->ApplyGraphicsQualityTier(OvixGraphicsQualityTiers::Tier1);
  EXPECT_EQ(pipeline->State().mainCameraCullingMaskToBeApplied, 407571);
}

// Lists of two and ten values bring a warning, while nine values led by 0 and an empty list are
// ordinary ways to ask for the automatic path. The cases share one pipeline, so a width of 1280
// taken from a refused list would show in the blocks.
TEST_F(DeviceConfigTest, AnOverrideOfAnyOtherLengthMeansTheAutomaticConfiguration) {
  struct Case {
    std::vector<int> values;
    bool warned;
  };
  const Case cases[] = {
      {{1, 1280}, true},
      {{1, 1280, 0, 6, 2, 1, 1, 1, 1, 1}, true},
      {{0, 1280, 0, 6, 2, 1, 1, 1, 1}, false},  // nine values, switched off
      {{}, false},                              // none
  };
  MakePipeline();
  for (const Case& c : cases) {
    // A new capture for each case, so an earlier warning cannot satisfy a later check.
    LogCapture capture;
    const Json info = pipeline->ApplyDeviceSpecificGraphicsConfig(c.values);
    EXPECT_EQ(info["Manually Override"], false) << c.values.size();
    EXPECT_EQ(capture.Contains(LogLevel::Warning, "instead of 9"), c.warned) << c.values.size();
    EXPECT_EQ(pipeline->GraphicsPipelineConfigBlocks(), ZarnRender::DefaultConfigBlocks(1920, 1080));
  }
}

// Having no tables is a normal state: the score falls back to 68000 and the rating is still worked
// out from it. The correction list is present but empty, unlike under an override, where the key
// is missing.
TEST_F(DeviceConfigTest, WithoutTablesTheDefaultsRemainWithoutAWarning) {
  LogCapture capture;
  const Json info = Configure();
  EXPECT_EQ(info["gpuDetectedInConfig"], false);
  EXPECT_EQ(info["systemGPUScore"], 68000);
  EXPECT_EQ(info["ratingID"], 1013014);
  EXPECT_EQ(info["perfRatingFoundInConfig"], false);
  EXPECT_EQ(info["gfxConfigOverrideItemIndexInConfig"], Json::array());
  EXPECT_EQ(pipeline->GraphicsPipelineConfigBlocks(), ZarnRender::DefaultConfigBlocks(1920, 1080));
  // Relies on the log levels being ordered by severity.
  for (const auto& line : capture.Lines()) EXPECT_LT(line.level, LogLevel::Warning) << line.text;
}

// The rows are chained so that each stage finds something: the GPU row gives 90000, which rates
// 1.8 and so 1018019; that rating row names configuration 7000, and the correction then replaces
// its bloom count of 7 with 5. Two formats are taken out of the blendable set so that the format
// check has something missing to describe.
TEST_F(DeviceConfigTest, TheFeatureInformationDescribesTheDeviceTheCheckAndTheConfiguration) {
  auto& caps = Capabilities();
  caps.deviceName = "Galaxy S10";
  caps.graphicsMemorySize = 2048;
  caps.framebufferFetch = true;
  caps.blendable = zarn::engine::RenderTextureFormatSet::All()
                       .Without(zarn::engine::RenderTextureFormat::Depth)
                       .Without(zarn::engine::RenderTextureFormat::R8);
  LoadDeviceTables({.gpus = Json::array({Gpu("Adreno", "640", 0, 0, "", 0, 11, 90000)}),
                    .ratings = Json::array({Json{{"id", 1018019}, {"gfxConfigID_T0", 7000}, {"recommendedTier", 1}}}),
                    .configs = Json::array({Config(7000, 1920, 0, 7, 2, 0, 1, 1, 1)}),
                    .corrections = Json::array({Correction("Adreno", 0, "*", 0, "*", 0, {-1, -1, 5, -1, -1, -1, -1, -1})})});
  // The whole text is compared, so a renamed key or a change of indentation fails as surely as a
  // wrong value.
  ExpectGolden("gfx_feature_info", Configure().dump(2) + "\n");
}

}  // namespace
}  // namespace render_test
