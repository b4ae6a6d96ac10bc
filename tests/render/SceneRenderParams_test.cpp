// A scene's render parameters: the scene content switch of the first and of
// later activations, the light vectors written only on change, the secondary
// point light's follow of the battle team, the GI vectors, the zero-length
// guards, and the tier console.
#include "PipelineFixture.h"

#include "render/OvixPropertyHashID.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/SceneRenderParams.h"
#include "render/SceneRenderingControllerConsole.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Light.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Template.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace render_test {
namespace {

using ZarnRender::LightsConfig;
using ZarnRender::SceneRenderingControllerConsole;
using ZarnRender::SceneRenderingControllerTiers;
using ZarnRender::SceneRenderParams;
using zarn::engine::Light;
using zarn::engine::LightType;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Shader;
using zarn::engine::Vector3;
using zarn::engine::Vector4;
using Agent = ZarnRender::PellumarRenderMasterControlAgent;

// With the facade on the main camera.
class SceneContentTest : public PipelineTest {
protected:
  // The first-activation flag is static, so without setting it here the result would depend on
  // which tests ran earlier in the process. The facade is added after the tag, on the object that
  // carries the pipeline.
  SceneContentTest() {
    Agent::Reset();
    SceneRenderParams::isFirstOnEnable = true;
    MakePipeline();
    pipeline->Object().SetTag("MainCamera");
    pipeline->Object().AddComponent<Agent>();
  }
  ~SceneContentTest() override { Agent::Reset(); }
};

TEST_F(SceneContentTest, OnlyTheFirstParametersOfTheProcessSwitchSceneContentOn) {
  // Starts from off, so that the first activation has something to change. The state then goes
  // false, true, false: the first parameters switch the content on and clear the flag, and the
  // second ones, finding the flag cleared, push the switch as off.
  pipeline->ToggleSceneContentRendering(false);
  SceneObject::Create("first").AddComponent<SceneRenderParams>();
  EXPECT_TRUE(pipeline->State().shouldRenderSceneContent);
  EXPECT_FALSE(SceneRenderParams::isFirstOnEnable);
  SceneObject::Create("second").AddComponent<SceneRenderParams>();
  EXPECT_FALSE(pipeline->State().shouldRenderSceneContent);
}

// A scene as its author describes it: the tier console on its container, the
// first tier's parameters active (connected as they come in, with their
// lights found by path from the parameters or from a root), the others
// waiting; enabling another tier's element connects it and deactivates the
// one before. Paths that name nothing are reported and left unset.
TEST_F(SceneContentTest, ADescribedSceneConnectsItsActiveParametersAndItsConsoleSwitchesThem) {
  // Capturing starts before the scene is built, because the warnings about names that lead nowhere
  // come while it is put together.
  LogCapture log;
  // Made before the scene so that the path "/fill", which starts at a root, finds it. The path
  // "sun" has no slash and is looked up below the object that holds the parameters.
  Light& fill = *SceneObject::Create("fill").AddComponent<Light>();
  const auto scene = zarn::engine::Template::Parse(R"({"name": "SceneRenderingControllerContainer",
    "components": [{"type": "SceneRenderingControllerConsole", "fields": {
      "sceneRenderingControllerSceneObjectGroupT0": ["low"], "sceneRenderingControllerSceneObjectGroupT1": ["high", "missing"]}}],
    "children": [
      {"name": "low", "tag": "SceneRenderingController", "components": [{"type": "SceneRenderParams", "fields": {
        "mainCameraNearClip": 0.5, "mainCameraFarClip": 150, "mainCameraClearColor": [0.1, 0.2, 0.3, 1],
        "lightsConfig1": "PrimaryDirSpecSecondaryDirSpec", "primaryLight": "sun", "secondaryLight": "/fill",
        "planarShadowMode": "ForceBlob", "lightingExposure": 1.25, "lightMapIntensity": 1.5}}],
       "children": [{"name": "sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "fields": {"type": 1}}]}]},
      {"name": "high", "active": false, "components": [{"type": "SceneRenderParams", "fields": {
        "mainCameraNearClip": 0.25, "primaryLight": "nowhere", "graphicsQuality": "Tier1"}}]}]})",
                                                   "container");
  // Instantiating activates "low", so its parameters are connected by the time this returns.
  // "high" is described as inactive and waits.
  SceneObject* container = zarn::engine::SceneManager::Instantiate(scene);
  ASSERT_TRUE(container);
  // Asked again each time, since the connected parameters change during the test.
  const auto connected = [] { return Agent::currentlyConnectedSceneRenderParams.Get(); };
  SceneRenderParams* low = connected();
  ASSERT_TRUE(low);
  EXPECT_EQ(low->Object().Name(), "low");
  EXPECT_EQ(low->lightsConfig1, LightsConfig::PrimaryDirSpecSecondaryDirSpec);
  EXPECT_EQ(low->planarShadowMode, ZarnRender::PlanarShadowMode::ForceBlob);
  EXPECT_EQ(low->primaryLight.Get(), container->FindChild("low")->FindChild("sun")->GetComponent<Light>());
  EXPECT_EQ(low->secondaryLight.Get(), &fill);
  const zarn::engine::Camera* camera = pipeline->State().mainCamera.Get();
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->nearClipPlane, 0.5f);
  EXPECT_EQ(camera->farClipPlane, 150.0f);
  EXPECT_EQ(pipeline->State().mainCameraBackgroundColorToBeAppliedGamma, (zarn::engine::Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(pipeline->State().lightingExposureToBeApplied, 1.25f);
  // The x component is twice the light map intensity: 1.5 gives 3.
  EXPECT_EQ(Shader::GetGlobalVector(Shader::PropertyToID("_GMainGIParams")).x, 3.0f);
  // The vector is the opposite of the light's forward. Turned 90 degrees about x, the light faces
  // down, so the vector points up.
  const Vector4 direction = Shader::GetGlobalVector(ZarnRender::OvixPropertyHashID::GPrimaryLightDirection);
  EXPECT_NEAR(direction.y, 1.0f, 1e-5f) << "the sun, turned 90 degrees about x, shines along +y";

  auto* console = container->GetComponent<SceneRenderingControllerConsole>();
  ASSERT_TRUE(console);
  ASSERT_EQ(console->sceneRenderingControllerSceneObjectGroupT1.size(), 2u);
  // The name that was not found keeps its place as a null element, so the indices of the elements
  // around it do not shift.
  EXPECT_FALSE(console->sceneRenderingControllerSceneObjectGroupT1[1]);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"missing\""));
  console->EnableSceneRenderingController(SceneRenderingControllerTiers::Tier1, 1);  // the missing one
  EXPECT_EQ(connected(), low);
  // The console only activates "high". Its activation connects it through the facade, and the
  // facade then deactivates "low".
  console->EnableSceneRenderingController(SceneRenderingControllerTiers::Tier1, 0);
  ASSERT_TRUE(connected());
  EXPECT_EQ(connected()->Object().Name(), "high");
  EXPECT_FALSE(low->Object().ActiveSelf());
  // The camera is the same one as before; its near plane has gone from 0.5 to the 0.25 of "high".
  EXPECT_EQ(camera->nearClipPlane, 0.25f);
  // A path that finds no light leaves the field null and does not stop the parameters from being
  // connected.
  EXPECT_FALSE(connected()->primaryLight.Get());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"nowhere\" is no light"));
}

// Without a main camera: the status steps and the frames alone.
class SceneRenderParamsTest : public testing::Test {
protected:
  // No facade is added, so activation has nothing to connect to, and the flag is set as if an
  // earlier scene had already been active. The team's centre is served from a field, so a test can
  // set or change it at any time; an empty value stands for no battle.
  SceneRenderParamsTest() {
    Agent::Reset();
    SceneRenderParams::isFirstOnEnable = false;
    SceneRenderParams::BattleTeamCenterPosition = [this] { return teamCentre; };
  }
  // The callback is static and captures this fixture. It is cleared in the destructor's body,
  // which runs before the engine member is torn down, so nothing in the teardown can call into a
  // dying fixture.
  ~SceneRenderParamsTest() override { SceneRenderParams::BattleTeamCenterPosition = nullptr; }

  Light& MakeLight(const std::string& name, LightType type) {
    auto* light = SceneObject::Create(name).AddComponent<Light>();
    light->type = type;
    return *light;
  }
  // Inactive parameters with both lights; active once Activate is called.
  SceneRenderParams& Make(LightsConfig config) {
    // Inactive while the fields are filled in, because activation reads the configuration and the
    // lights.
    SceneObject& object = SceneObject::Create("srp");
    object.SetActive(false);
    params = object.AddComponent<SceneRenderParams>();
    params->lightsConfig1 = config;
    primary = &MakeLight("primary", LightType::Directional);
    // Every configuration other than the one with two directional lights gets a secondary point
    // light, even the one that uses the primary alone. The test that expects no secondary globals
    // relies on that light being present.
    secondary = &MakeLight("secondary", config == LightsConfig::PrimaryDirSpecSecondaryDirSpec ? LightType::Directional
                                                                                               : LightType::Point);
    params->primaryLight = primary;
    params->secondaryLight = secondary;
    return *params;
  }
  void Activate() { params->Object().SetActive(true); }
  void Frame(double dt = 0.02) { engine.Frame(dt); }
  // Returns the lines of the current frame log that set this global. The space after the name
  // keeps a longer name with the same beginning from matching. An empty result means the global
  // was not written, which its value alone cannot tell.
  [[nodiscard]] static std::vector<std::string> GlobalsWritten(const std::string& name) {
    std::vector<std::string> lines;
    for (const std::string& line : zarn::engine::GraphicsDevice::Current().FrameLog()) {
      if (line.find("global " + name + " ") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  // The value as it stands now, whichever frame or activation wrote it.
  [[nodiscard]] static Vector4 Global(const char* name) { return Shader::GetGlobalVector(Shader::PropertyToID(name)); }

  // Owns the scene, so the plain pointers below are borrowed and must not be deleted.
  zarn::engine::Engine engine;
  std::optional<Vector3> teamCentre;
  SceneRenderParams* params = nullptr;
  Light* primary = nullptr;
  Light* secondary = nullptr;
};

TEST_F(SceneRenderParamsTest, ActivationGivesBothLightsTheCullingMask) {
  Make(LightsConfig::PrimaryDirSpecSecondaryPointSpec);
  // No frame runs here: the activation alone must set the mask.
  Activate();
  EXPECT_EQ(primary->cullingMask, 1980419);
  EXPECT_EQ(secondary->cullingMask, 1980419);
}

TEST_F(SceneRenderParamsTest, PrimaryLightVectorsFollowTheLight) {
  Make(LightsConfig::PrimaryDirSpec);
  primary->color = {0.5f, 1.0f, 0.25f, 1};
  primary->intensity = 2.0f;
  params->dynamicObjectPrimaryLightIntensityAdjustment = 3.0f;
  Activate();
  // Colour times intensity gives the static value: 0.5, 1 and 0.25 times 2 are 1, 2 and 0.5. The
  // dynamic value is multiplied by the adjustment of 3 as well, which gives 3, 6 and 1.5.
  EXPECT_EQ(Global("_GPrimaryLightColorForDynamicObj"), (Vector4{3.0f, 6.0f, 1.5f, 0}));
  EXPECT_EQ(Global("_GPrimaryLightColorForStaticObj"), (Vector4{1.0f, 2.0f, 0.5f, 0}));
  // A light without rotation faces +z and the global holds the opposite direction.
  EXPECT_EQ(Global("_GPrimaryLightDirection"), (Vector4{0, 0, -1, 0}));
}

TEST_F(SceneRenderParamsTest, UnchangedLightsWriteNothingAndARotationOnlyTheDirection) {
  Make(LightsConfig::PrimaryDirSpecSecondaryDirSpec);
  Activate();
  Frame();  // the first frame still pushes everything
  Frame();
  for (const char* name : {"_GPrimaryLightColorForDynamicObj", "_GPrimaryLightColorForStaticObj", "_GPrimaryLightDirection",
                           "_GSecondaryLightColorForDynamicObj", "_GSecondaryLightPos"}) {
    EXPECT_TRUE(GlobalsWritten(name).empty()) << name;
  }
  // Turning 90 degrees about y moves the light's forward from +z to +x, so the direction written
  // becomes -x. Colour and intensity are untouched, and their globals must stay out of the log.
  primary->GetTransform().SetRotation(Quaternion::Euler({0, 90, 0}));
  Frame();
  EXPECT_EQ(GlobalsWritten("_GPrimaryLightDirection").size(), 1u);
  EXPECT_TRUE(GlobalsWritten("_GPrimaryLightColorForDynamicObj").empty());
  EXPECT_TRUE(GlobalsWritten("_GSecondaryLightPos").empty());
  const Vector4 d = Global("_GPrimaryLightDirection");
  EXPECT_NEAR(d.x, -1.0f, 1e-5f);
  EXPECT_NEAR(d.z, 0.0f, 1e-5f);
}

TEST_F(SceneRenderParamsTest, ReactivationPushesEveryVectorAgain) {
  Make(LightsConfig::PrimaryDirSpec);
  Activate();
  // This frame uses up the full push that follows the first activation. Without it, the write
  // counted below could be a leftover of that push and not the work of the second activation.
  Frame();
  params->Object().SetActive(false);
  params->Object().SetActive(true);
  Frame();
  EXPECT_EQ(GlobalsWritten("_GPrimaryLightDirection").size(), 1u);
}

TEST_F(SceneRenderParamsTest, WithOnlyThePrimaryLightNoSecondaryGlobalIsWritten) {
  Make(LightsConfig::PrimaryDirSpec);
  // A battle is going on and the secondary light exists, so only the configuration can be what
  // keeps the secondary globals from being written.
  teamCentre = Vector3{1, 0, 1};
  Activate();
  // Covers both kinds of frame: the first, which pushes everything, and the later ones, which push
  // only changes.
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_TRUE(GlobalsWritten("_GSecondaryLightPos").empty());
    EXPECT_TRUE(GlobalsWritten("_GSecondaryLightColorForDynamicObj").empty());
    EXPECT_TRUE(GlobalsWritten("_GSecondaryLightColorForStaticObj").empty());
  }
}

TEST_F(SceneRenderParamsTest, TheSecondaryPointLightSnapsToTheTeamThenRisesAtTheFollowRate) {
  Make(LightsConfig::PrimaryDirSpecSecondaryPointSpec);
  secondary->range = 4.0f;
  teamCentre = Vector3{10, 0, 5};
  Activate();
  // Activation places the light at once, with no gradual approach. The height of 3.5 is left out
  // here and is reached over the following frames.
  EXPECT_EQ(secondary->GetTransform().Position(), (Vector3{10, 0, 5})) << "the team's centre, without the height";
  Frame(0.1);
  // Toward centre + (0, 3.5, 0) by 0.1 s x 2 per second.
  EXPECT_NEAR(secondary->GetTransform().Position().y, 3.5f * 0.2f, 1e-5f);
  const Vector4 pos = Global("_GSecondaryLightPos");
  EXPECT_NEAR(pos.y, 0.7f, 1e-5f);
  // The range goes to the shader as its inverse: 1 / 4 is 0.25.
  EXPECT_FLOAT_EQ(pos.w, 0.25f) << "1 / range";
  Frame(0.1);
  // Each step covers a fifth of what is left, not a fixed distance: 2.8 remain after the first
  // frame, a fifth of that is 0.56, and the height becomes 1.26.
  EXPECT_NEAR(secondary->GetTransform().Position().y, 0.7f + (3.5f - 0.7f) * 0.2f, 1e-5f);
}

TEST_F(SceneRenderParamsTest, AFreeSecondaryLightIsReadWhereTheSceneMovesIt) {
  Make(LightsConfig::PrimaryDirSpecSecondaryPointSpec);
  params->secondaryLightFreeMove = true;
  teamCentre = Vector3{10, 0, 5};
  Activate();
  // The team's centre is set, yet the activation leaves the light at the origin, because free
  // movement turns off the snap as well as the follow.
  EXPECT_EQ(secondary->GetTransform().Position(), Vector3{});
  secondary->GetTransform().SetPosition({-2, 3, 4});
  Frame();
  const Vector4 pos = Global("_GSecondaryLightPos");
  EXPECT_EQ((Vector3{pos.x, pos.y, pos.z}), (Vector3{-2, 3, 4}));
  // The stored position follows the transform too, so that code reading the field sees where the
  // scene put the light.
  EXPECT_EQ(params->secondaryLightCurrentPosition, (Vector3{-2, 3, 4}));
}

TEST_F(SceneRenderParamsTest, WithoutABattleTheSecondaryLightStays) {
  Make(LightsConfig::PrimaryDirSpecSecondaryPointSpec);
  // The team's centre stays empty in this test, so there is nothing to snap to and nothing to
  // follow. A position away from the origin makes any move visible.
  secondary->GetTransform().SetPosition({1, 2, 3});
  Activate();
  Frame();
  EXPECT_EQ(secondary->GetTransform().Position(), (Vector3{1, 2, 3}));
}

TEST_F(SceneRenderParamsTest, GIVectorsCarryTheLightmapGroundAndHeightFog) {
  Make(LightsConfig::PrimaryDirSpec);
  params->lightMapIntensity = 1.5f;
  params->dynamicObjectIndirectLightDiffuseIntensity = 0.4f;
  params->dynamicObjectIndirectLightSpecularIntensity = 3.0f;
  params->reflectionPlainHeight = 2.0f;
  params->heightBasedFogStart = -10.0f;
  params->heightBasedFogEnd = 10.0f;
  params->useCombinedLightmap = true;
  Activate();
  // The intensity of 1.5 is doubled to 3 in x, while the diffuse and specular intensities go
  // unchanged into z and w.
  EXPECT_EQ(Global("_GMainGIParams"), (Vector4{3.0f, 0, 0.4f, 3.0f}));
  // With no ground reference set, z is the reflection plane's height. The last component is 1 /
  // (end - start): 1 / (10 + 10) is 0.05.
  EXPECT_EQ(Global("_GExtraGIParams"), (Vector4{0, 0, 2.0f, 0.05f}));
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GUseCombinedLightmaps"));
}

TEST_F(SceneRenderParamsTest, ByDefaultTheCombinedLightmapKeywordIsOff) {
  // Switched on beforehand, so that finding it off proves the activation clears it and does not
  // merely leave it alone. Keywords are global and could otherwise stay on from an earlier scene.
  Shader::EnableKeyword("_GUseCombinedLightmaps");
  Make(LightsConfig::PrimaryDirSpec);
  Activate();
  EXPECT_FALSE(Shader::IsKeywordEnabled("_GUseCombinedLightmaps"));
}

// Scene data with a zero length gives a 0 (and a warning about the content),
// never an infinite shader value.
TEST_F(SceneRenderParamsTest, ZeroLengthsGiveZeroWithAWarning) {
  // Both warnings come from the activation; no frame is needed to reach the guards.
  LogCapture log;
  Make(LightsConfig::PrimaryDirSpecSecondaryPointSpec);
  secondary->range = 0.0f;
  params->heightBasedFogStart = 5.0f;
  // An end equal to the start makes the fog's length 0, which would otherwise be the divisor of
  // its last component.
  params->heightBasedFogEnd = 5.0f;
  Activate();
  EXPECT_EQ(Global("_GSecondaryLightPos").w, 0.0f);
  EXPECT_EQ(Global("_GExtraGIParams").w, 0.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "secondary point light's range"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "height fog"));
}

class ConsoleTest : public testing::Test {
protected:
  // Builds three groups of two elements, all inactive, so whatever is active later was activated
  // by the console. The elements carry no parameters and there is no facade, which leaves the
  // console's own choice of group and element as the only thing tested.
  ConsoleTest() {
    console = SceneObject::Create("SceneRenderingControllerContainer").AddComponent<SceneRenderingControllerConsole>();
    for (auto* group : {&console->sceneRenderingControllerSceneObjectGroupT0, &console->sceneRenderingControllerSceneObjectGroupT1,
                        &console->sceneRenderingControllerSceneObjectGroupT2}) {
      for (int i = 0; i < 2; ++i) {
        SceneObject& element = SceneObject::Create("element");
        element.SetActive(false);
        group->emplace_back(&element);
      }
    }
  }
  [[nodiscard]] int ActiveCount() const {
    int active = 0;
    for (const auto* group : {&console->sceneRenderingControllerSceneObjectGroupT0, &console->sceneRenderingControllerSceneObjectGroupT1,
                              &console->sceneRenderingControllerSceneObjectGroupT2}) {
      // The handle is tested first, since a group may hold a null element, as one of the tests
      // arranges.
      for (const auto& element : *group) active += element && element->ActiveSelf();
    }
    return active;
  }
  zarn::engine::Engine engine;
  SceneRenderingControllerConsole* console = nullptr;
};

TEST_F(ConsoleTest, TheTierChoosesTheGroupAndTheIndexTheElement) {
  console->EnableSceneRenderingController(SceneRenderingControllerTiers::Tier1, 1);
  EXPECT_TRUE(console->sceneRenderingControllerSceneObjectGroupT1[1]->ActiveSelf());
  EXPECT_EQ(ActiveCount(), 1);
  // Two elements stay active after this. In a real scene the earlier one goes inactive because its
  // parameters are disconnected, not because the console does it.
  console->EnableSceneRenderingController(SceneRenderingControllerTiers::Tier2, 0);
  EXPECT_TRUE(console->sceneRenderingControllerSceneObjectGroupT2[0]->ActiveSelf());
  EXPECT_EQ(ActiveCount(), 2) << "nothing is deactivated here";
}

TEST_F(ConsoleTest, AnUnknownTierAnIndexPastTheEndOrAMissingElementActivateNothing) {
  console->sceneRenderingControllerSceneObjectGroupT0[1] = nullptr;
  // The valid tier values start at 1, which selects the T0 group. So 0 and 4 name no group, the
  // indices 2 and -1 lie outside its two elements, and {1, 1} is the slot set to null just above.
  const std::pair<int, int> cases[] = {{0, 0}, {4, 0}, {1, 2}, {1, -1}, {1, 1}};
  for (const auto& [tier, index] : cases) {
    console->EnableSceneRenderingController(static_cast<SceneRenderingControllerTiers>(tier), index);
    EXPECT_EQ(ActiveCount(), 0) << tier << "/" << index;
  }
}

}  // namespace
}  // namespace render_test
