// The render facade on the main camera: the pipeline it registers, the order
// in which its two connect operations push a scene's render parameters, one
// connection at a time with a re-entrant disconnect, and the operations with
// logic of their own.
#include "PipelineFixture.h"

#include "render/PellumarRenderMasterControlAgent.h"
#include "render/SceneRenderParams.h"

#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace render_test {
namespace {

using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::SceneRenderParams;
using zarn::engine::SceneObject;
using Agent = ZarnRender::PellumarRenderMasterControlAgent;

// Counts the deactivations of the object it sits on, also into a counter that
// outlives the object (read after the object is destroyed).
class DeactivationProbe : public zarn::engine::Component {
public:
  int deactivations = 0;
  std::shared_ptr<int> total = std::make_shared<int>(0);

protected:
  void OnDeactivated() override {
    ++deactivations;
    ++*total;
  }
};

class RenderFacadeTest : public PipelineTest {
protected:
  // The facade's registration and connection are static and would carry over from one test to the
  // next, so they are reset before the pipeline exists. The trace hook goes in last: what the
  // facade does while it is being added is not recorded, and each test starts with an empty trace.
  RenderFacadeTest() {
    Agent::Reset();
    SceneRenderParams::isFirstOnEnable = true;
    MakePipeline();
    camera = &pipeline->Object();
    camera->SetTag("MainCamera");
    agent = camera->AddComponent<Agent>();
    Agent::OperationTrace = [this](std::string_view op) { trace.emplace_back(op); };
  }
  ~RenderFacadeTest() override {
    // The hook captures this fixture, so it has to go before the trace it writes to is destroyed.
    Agent::OperationTrace = nullptr;
    Agent::Reset();
  }

  // An inactive object with parameters (and a deactivation probe); active
  // when told.
  SceneRenderParams& Params(const std::string& name, bool active, const std::string& tag = "Untagged") {
    // The object is switched off before its components are added, so a test that passes false can
    // still set fields before the activation reads them. With true, the activation and the
    // connection it causes have already happened when the call returns.
    SceneObject& object = SceneObject::Create(name);
    object.SetTag(tag);
    object.SetActive(false);
    // One probe for each call, in call order: probes[0] belongs to the first parameters a test
    // makes.
    probes.push_back(object.AddComponent<DeactivationProbe>());
    auto* params = object.AddComponent<SceneRenderParams>();
    if (active) object.SetActive(true);
    return *params;
  }

  [[nodiscard]] std::string Trace() const {
    std::string text;
    for (const std::string& op : trace) text += op + "\n";
    return text;
  }

  SceneObject* camera = nullptr;
  Agent* agent = nullptr;
  std::vector<std::string> trace;
  std::vector<DeactivationProbe*> probes;
};

TEST_F(RenderFacadeTest, ActivationRegistersThePipelineOfItsOwnObjectOnce) {
  EXPECT_EQ(Agent::Pipeline(), pipeline);
  // A second facade elsewhere leaves the registered pipeline alone.
  SceneObject& other = SceneObject::Create("other");
  // The pipeline component comes before the facade, so the second facade has one on its own object
  // that it could register; the first registration must still win.
  other.AddComponent<ZarnRender::PellumarL6RenderMasterControl>();
  other.AddComponent<Agent>();
  EXPECT_EQ(Agent::Pipeline(), pipeline);
}

TEST_F(RenderFacadeTest, ConnectWithScenePushesTheSceneSubsetInOrder) {
  Params("controller", true, "SceneRenderingController");
  // Activating the controller has already connected it and filled the trace. Clearing leaves only
  // what ConnectWithScene pushes by itself.
  trace.clear();
  agent->ConnectWithScene();
  ExpectGolden("facade_connect_with_scene", Trace());
}

TEST_F(RenderFacadeTest, ActivatingParametersPushesEveryParameterInOrder) {
  // Nothing is cleared here, because the activation itself is what the golden text records.
  Params("srp", true);
  ExpectGolden("facade_connect_with_scene_render_params", Trace());
}

TEST_F(RenderFacadeTest, WithoutGraphicsQualityOverrideTheTierIsLeftAlone) {
  // Made inactive, since the override flag has to be off before the activation pushes the
  // parameters.
  SceneRenderParams& params = Params("srp", false);
  params.graphicsQualityOverride = false;
  params.Object().SetActive(true);
  ASSERT_FALSE(trace.empty());
  // Looking at the first entry is enough to show that nothing, a tier change included, was pushed
  // ahead of the content switch.
  EXPECT_EQ(trace.front(), "ToggleSceneContentRendering");
}

TEST_F(RenderFacadeTest, ConnectingTheConnectedObjectAgainPushesWithoutDeactivatingIt) {
  SceneRenderParams& params = Params("controller", true, "SceneRenderingController");
  agent->ConnectWithScene();
  // This is the third connection of the same object, after its activation and the search by tag.
  // If the facade did not recognise it, the disconnect that precedes a new connection would switch
  // off the very object being connected.
  agent->ConnectWithSceneRenderParams(&params.Object(), true);
  EXPECT_EQ(probes[0]->deactivations, 0);
  EXPECT_TRUE(params.Object().ActiveSelf());
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParams.Get(), &params);
}

TEST_F(RenderFacadeTest, ASecondParametersObjectDeactivatesTheFirstOnceAndTakesBothFields) {
  SceneRenderParams& first = Params("first", true);
  // Activating the second connects it, which deactivates the first. That deactivation asks for a
  // disconnect of its own while the outer one is still running, so both fields must end up naming
  // the second and not null.
  SceneRenderParams& second = Params("second", true);
  EXPECT_FALSE(first.Object().ActiveSelf());
  EXPECT_EQ(probes[0]->deactivations, 1) << "the re-entrant disconnect deactivates it only once";
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParamsObject.Get(), &second.Object());
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParams.Get(), &second);
}

TEST_F(RenderFacadeTest, DisconnectDeactivatesTheConnectedObjectOnceAndClearsBothFields) {
  SceneRenderParams& params = Params("srp", true);
  agent->DisconnectWithCurrentSceneRenderParams();
  EXPECT_FALSE(params.Object().ActiveSelf());
  EXPECT_EQ(probes[0]->deactivations, 1);
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParamsObject.Get(), nullptr);
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParams.Get(), nullptr);
  // The second call finds both fields empty, so the count stays at 1.
  agent->DisconnectWithCurrentSceneRenderParams();  // nothing connected: nothing happens
  EXPECT_EQ(probes[0]->deactivations, 1);
}

TEST_F(RenderFacadeTest, DeactivatingTheParametersThemselvesDisconnectsThem) {
  SceneRenderParams& params = Params("srp", true);
  // Here the disconnect starts from the object and not from the facade. The count of 1 shows that
  // it does not deactivate the object a second time.
  params.Object().SetActive(false);
  EXPECT_EQ(probes[0]->deactivations, 1);
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParams.Get(), nullptr);
}

TEST_F(RenderFacadeTest, DestroyingTheConnectedObjectClearsTheConnection) {
  SceneRenderParams& params = Params("srp", true);
  // The probe goes away with its object, so the shared counter is copied out first.
  const std::shared_ptr<int> deactivations = probes[0]->total;
  SceneObject::Destroy(&params.Object());
  // Destruction is carried out by the frame, so the results can be read only after it.
  Frame();
  EXPECT_EQ(*deactivations, 1);
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParamsObject.Get(), nullptr);
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParams.Get(), nullptr);
}

TEST_F(RenderFacadeTest, ConnectWithSceneWithoutAControllerChangesNothing) {
  // These parameters keep the default tag, so the search for a controller cannot find them,
  // although they are connected.
  SceneRenderParams& params = Params("srp", true);
  trace.clear();
  agent->ConnectWithScene();
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParams.Get(), &params);
  // A tagged object without parameters is no controller either.
  SceneObject::Create("bare").SetTag("SceneRenderingController");
  agent->ConnectWithScene();
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParams.Get(), &params);
  // A null object is ignored as well, and does not count as a request to disconnect.
  agent->ConnectWithSceneRenderParams(nullptr, true);
  EXPECT_EQ(Agent::currentlyConnectedSceneRenderParams.Get(), &params);
}

TEST_F(RenderFacadeTest, ShadowCastersReplaceAndClearTheConnectedGroundReference) {
  SceneRenderParams& params = Params("srp", true);
  // The two heights differ so that the source shows: 2.5 comes from the locator, -3 from the
  // reflection plane when there is no reference.
  params.reflectionPlainHeight = -3.0f;
  SceneObject& locator = SceneObject::Create("locator");
  locator.GetTransform().SetPosition({0, 2.5f, 0});
  SceneObject& model = SceneObject::Create("model");
  auto* renderer = model.AddComponent<zarn::engine::SkinnedMeshRenderer>();
  for (const bool needClip : {true, false}) {
    const int id = Agent::AddPlanarShadowCaster(renderer, &locator.GetTransform(), needClip, 0.5f, 1.0f);
    EXPECT_GE(id, 0) << needClip;
    EXPECT_EQ(params.currentMainTerrainFieldHeightReferenceTransform.Get(), &locator);
    // The height is worked out from the reference inside SetGIParameters, so it has to be called
    // again after each change of the reference.
    params.SetGIParameters();
    EXPECT_FLOAT_EQ(params.currentMainTerrainFieldHeight, 2.5f);
    Agent::DeletePlanarShadowCaster(id);
  }
  Agent::DeleteAllPlanarShadowCasters();
  EXPECT_EQ(params.currentMainTerrainFieldHeightReferenceTransform.Get(), nullptr);
  params.SetGIParameters();
  EXPECT_FLOAT_EQ(params.currentMainTerrainFieldHeight, -3.0f) << "back to the reflection plane's height";
}

TEST_F(RenderFacadeTest, TerrainHeightOperationsNeedConnectedParameters) {
  Agent::SetCurrentMainTerrainFieldHeight(7.0f);  // nothing connected: nothing happens
  SceneRenderParams& params = Params("srp", true);
  Agent::SetCurrentMainTerrainFieldHeight(7.0f);
  EXPECT_FLOAT_EQ(params.currentMainTerrainFieldHeight, 7.0f);
}

TEST_F(RenderFacadeTest, TheRecommendedTierIsTheStoredOneEvenAfterAnotherIsChosen) {
  const OvixGraphicsQualityTiers recommended = pipeline->GraphicsQualitySettingRecommend();
  // Picks a tier that is sure to differ from the recommended one: Tier0 if that is Tier2,
  // otherwise Tier2. With the same tier the test could not tell a stored recommendation from the
  // current setting.
  agent->SetGraphicsQuality(recommended == OvixGraphicsQualityTiers::Tier2 ? OvixGraphicsQualityTiers::Tier0
                                                                          : OvixGraphicsQualityTiers::Tier2);
  EXPECT_EQ(agent->GraphicsQualitySettingRecommend(), recommended);
  EXPECT_TRUE(agent->IsDeviceSpecificGraphicsConfigOverridesEnabled());
}

TEST_F(RenderFacadeTest, ShakeCameraDuringAShakeRestartsIt) {
  agent->ShakeCamera(1.0f, 2.0f);
  // Two frames move the shake's time away from 0, so the 0 expected below can come only from the
  // restart.
  Frame();
  Frame();
  agent->ShakeCamera(0.25f, 0.5f);
  const auto& shake = pipeline->Shake();
  EXPECT_TRUE(shake.IsShaking());
  EXPECT_FLOAT_EQ(shake.shakingRange, 0.25f);
  EXPECT_FLOAT_EQ(shake.shakingDuration, 0.5f);
  EXPECT_FLOAT_EQ(shake.shakingTime, 0.0f);
}

TEST_F(RenderFacadeTest, ToneMappingTakesOnlyTheFirstThreeValues) {
  // The last two arguments, 9 and 0.1, differ from the 1 that contrast and shoulder keep, so a
  // value passed through would show.
  agent->SetupToneMappingParameters(6.0f, 0.2f, 0.25f, 9.0f, 0.1f);
  const auto& curve = pipeline->ToneMapping();
  EXPECT_FLOAT_EQ(curve.tmHDRMaxToBeApplied, 6.0f);
  EXPECT_FLOAT_EQ(curve.tmMidInToBeApplied, 0.2f);
  EXPECT_FLOAT_EQ(curve.tmMidOutToBeApplied, 0.25f);
  EXPECT_FLOAT_EQ(curve.tmContrast, 1.0f);
  EXPECT_FLOAT_EQ(curve.tmShoulder, 1.0f);
}

TEST_F(RenderFacadeTest, WithoutARegisteredPipelineTheOperationsDoNothing) {
  // Only the registration is dropped. The pipeline object lives on, which is why its shake can
  // still be read at the end to show that the call never reached it. The add operations answer -1
  // in place of an id.
  Agent::Reset();
  EXPECT_EQ(Agent::AddSoftSilhouetteRenderer(nullptr), -1);
  EXPECT_EQ(Agent::AddOccludeeRenderer(nullptr, {}), -1);
  EXPECT_TRUE(agent->ApplyDeviceSpecificGraphicsConfig({}).empty());
  agent->ShakeCamera(1.0f, 1.0f);
  EXPECT_FALSE(pipeline->Shake().IsShaking());
}

}  // namespace
}  // namespace render_test
