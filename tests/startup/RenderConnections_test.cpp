// The running client's render pipeline: the start-up object puts it into safe
// mode on its first frame and keeps the main camera through scene changes;
// the player data store's fill applies the server's override through it.
#include "render/PellumarL6RenderMasterControl.h"
#include "startup/Daemon.h"
#include "startup/ClientNetWorkHost.h"
#include "startup/RenderConnections.h"

#include "net/data/DataCenterManager.h"
#include "render/OvixMaterialConsole.h"
#include "render/ParticleScaler.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/AssetLoader.h"
#include "shell/CtrlUtilities.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MemorySceneSource.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zarn::engine;
using ZarnDaemon::Daemon;
using ZarnDaemon::Seam;
using ZarnRender::OvixGraphicsQualityTiers;

namespace {

// Starts the client from an in-memory scene and checks that calls made elsewhere reach the render
// pipeline on the main camera. The fixture tests look at the pipeline's state after start-up,
// after the player data store is filled and after calls through the render seams. The last two
// tests do without that scene and use the connection classes directly. Pipeline handles and
// material presets are static, so the tests reset what they touch.
constexpr const char* kStartup = R"({"objects": [
  {"name": "daemon", "components": [{"type": "Daemon"}, {"type": "TimeManager"}]},
  {"name": "camera_main", "components": [{"type": "Camera"}, {"type": "PellumarL6RenderMasterControl"}]},
  {"name": "camera_ui", "children": [
    {"name": "Camera", "components": [{"type": "Camera", "fields": {"orthographic": true, "depth": 1}}]},
    {"name": "DoNotDestroyed"}, {"name": "CanBeDestroyed"}]}]})";

// Stops after the start-up object's first frame, before the login scene is awaited, so a test sees
// the pipeline as that frame left it.
struct RenderStartUp : testing::Test {
  void SetUp() override {
    Daemon::ResetRegistry();
    // The application's resources, with its built-in shader list.
    EngineConfig config;
    config.resourcesFolder = std::string(ZARN_CONTENT_DIR) + "/Resources";
    engine = std::make_unique<Engine>(config);
    auto source = std::make_shared<MemorySceneSource>();
    source->AddScene("Startup", kStartup);
    source->AddScene("LoginScene", R"({"objects": [{"name": "login"}]})");
    SceneManager::AddSource(source);
    ASSERT_TRUE(SceneManager::LoadScene("Startup"));
    engine->Frame(1.0 / 60);  // Startup comes in
    engine->Frame(1.0 / 60);  // the start-up object's first frame
  }
  LogCapture capture;
  void TearDown() override {
    // The engine's objects go before the registry that refers to them is cleared.
    engine.reset();
    Daemon::ResetRegistry();
  }
  std::unique_ptr<Engine> engine;
};

TEST_F(RenderStartUp, TheFirstFramePutsThePipelineIntoSafeModeAndItLivesThroughTheLoginScene) {
  ZarnRender::PellumarL6RenderMasterControl* pipeline = ZarnDaemon::MainRenderPipeline();
  ASSERT_NE(pipeline, nullptr);
  EXPECT_TRUE(pipeline->State().inSafeMode);
  // The capture has been recording since before the engine was made, so a shader missed during
  // start-up would show here too.
  EXPECT_FALSE(capture.Contains(LogLevel::Warning, "not found")) << "the built-in list holds every pipeline shader";
  for (int i = 0; i < 10 && !SceneObject::Find("login"); ++i) engine->Frame(1.0 / 60);
  ASSERT_NE(SceneObject::Find("login"), nullptr);
  // The same pointer means that the camera object survived the scene change and was not built
  // anew.
  EXPECT_EQ(ZarnDaemon::MainRenderPipeline(), pipeline);
  EXPECT_TRUE(pipeline->State().inSafeMode);
}

TEST_F(RenderStartUp, TheGameDataApplyTheServersOverrideThroughThePipelineAndEndSafeMode) {
  ZarnRender::PellumarL6RenderMasterControl* pipeline = ZarnDaemon::MainRenderPipeline();
  ASSERT_NE(pipeline, nullptr);
  const auto reply = zarn::io::ParseJson(
      R"({"tableDataKeys__": [], "extra_data": {"gfxConfigOverride": [1, 1280, 0, 6, 2, 1, 1, 1, 1]}})");
  // The override travels inside the ordinary game data reply, under "extra_data"; the test never
  // calls the pipeline's own override function.
  ASSERT_TRUE(ZarnGamePlay::DataCenterManager::GetInstance().InitGameData(*reply));
  EXPECT_FALSE(pipeline->State().inSafeMode);
  EXPECT_EQ(pipeline->GraphicsQualitySettingRecommend(), OvixGraphicsQualityTiers::Tier0);
  // The 1280 from the reply arrives as the render target width of the block at index 3, and the
  // tier recommended is Tier0.
  EXPECT_EQ(pipeline->GraphicsPipelineConfigBlocks()[3].mainRTWidth, 1280);
  EXPECT_EQ(pipeline->FeatureInfo()["Manually Override"], true);
}

// The start-up object finds (or adds) the render facade next to the pipeline
// and connects the scene flow, the presets' unloading, the stories and the
// shared helpers' particle scale through it.
TEST_F(RenderStartUp, TheFacadeOnTheMainCameraFillsTheRenderSeams) {
  auto* facade = Daemon::RenderMasterControlAgent.Get();
  ASSERT_NE(facade, nullptr);
  // The scene description gives the camera no facade, so the start-up object must have added it to
  // the main camera's own object.
  EXPECT_EQ(&facade->Object(), Daemon::MainCamera.Get());
  EXPECT_EQ(ZarnRender::PellumarRenderMasterControlAgent::Pipeline(), ZarnDaemon::MainRenderPipeline());
  for (const Seam seam : {Seam::SceneFlowRender, Seam::UnloadMaterialPresets, Seam::StoryRender, Seam::HelperParticleScale,
                          Seam::RenderBattleTeamCenter}) {
    EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(seam)) << static_cast<int>(seam);
  }
  // The scene flow's scene content switch reaches the pipeline.
  ZarnDaemon::SceneFlowSeams::Render().SetSceneRendering(false);
  // Switched off and then on again, since a single direction could match the state the pipeline
  // already had.
  EXPECT_FALSE(ZarnDaemon::MainRenderPipeline()->State().shouldRenderSceneContent);
  ZarnDaemon::SceneFlowSeams::Render().SetSceneRendering(true);
  EXPECT_TRUE(ZarnDaemon::MainRenderPipeline()->State().shouldRenderSceneContent);
  // An online update's unload marks the presets for loading again.
  ZarnRender::OvixMaterialConsole::assetsIsLoaded = true;
  // The flag is set to true by hand just before, so the false afterwards can only come from this
  // call reaching the material console.
  AssetBundleManagement::AssetLoader::UnloadMaterialPresets();
  EXPECT_FALSE(ZarnRender::OvixMaterialConsole::assetsIsLoaded);
  // The shared helpers scale an effect through its particle scaler.
  SceneObject& effect = SceneObject::Create("effect");
  ZarnAux::CtrlUtilities::ChangeSceneObjectScale(effect, 2.0f);
  // The effect was created without a ParticleScaler, so the helper must have added one before
  // handing it the factor 2.
  ASSERT_NE(effect.GetComponent<ParticleScaler>(), nullptr);
  EXPECT_FLOAT_EQ(effect.GetComponent<ParticleScaler>()->PrevScale(), 2.0f);
}

TEST(RenderConnections, TheNetworkStartUpsPresetStepRequestsTheTemplatesOnce) {
  using ZarnRender::OvixMaterialConsole;
  Engine engine;
  int requests = 0;
  OvixMaterialConsole::assetsIsLoaded = false;
  OvixMaterialConsole::templateLoader = [&](const std::string&, const OvixMaterialConsole::AssetCallback&) { ++requests; };
  ZarnDaemon::ClientNetWorkHost host("", false);
  host.LoadMaterialPresets();
  // The second call finds the presets marked as loaded and requests nothing, so the count stays at
  // 24 and does not reach 48.
  host.LoadMaterialPresets();
  EXPECT_TRUE(OvixMaterialConsole::assetsIsLoaded);
  EXPECT_EQ(requests, 24);
  // The loader is static but captures the local counter by reference, so it has to be cleared
  // before this test returns. The flag and the preset table are reset for later tests as well.
  OvixMaterialConsole::templateLoader = nullptr;
  OvixMaterialConsole::assetsIsLoaded = false;
  OvixMaterialConsole::materialPresetInfo.clear();
}

TEST(RenderConnections, WithoutAPipelineTheConfigurationIsAnEmptyDocumentAndAWarning) {
  // With the registry empty there is no main camera to look for a pipeline on, and no engine is
  // needed.
  Daemon::ResetRegistry();
  LogCapture capture;
  ZarnDaemon::DeviceGraphicsPlayerDataServices services;
  // The result is an empty JSON object rather than null, so a caller can still treat it as a
  // document.
  EXPECT_EQ(services.ApplyDeviceSpecificGraphicsConfig(std::vector<int>{1, 2}), zarn::io::Json::object());
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no render pipeline on the main camera"));
}

}  // namespace
