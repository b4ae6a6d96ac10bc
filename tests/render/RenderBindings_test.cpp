// The scripts' view of rendering: the facade's operations on the main
// camera's pipeline, the preset enumeration and the particle scaler.
#include "PipelineFixture.h"

#include "render/ParticleScaler.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/RenderBindings.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace render_test {
namespace {

using Agent = ZarnRender::PellumarRenderMasterControlAgent;

// Runs Lua snippets against a real pipeline and checks the results on the C++ side. The
// constructor puts an agent on the pipeline's object and publishes it as the global "facade";
// tests call Run, then read script results through Global and the effects from the pipeline or
// component itself.
class RenderBindingsTest : public PipelineTest {
protected:
  RenderBindingsTest() {
    // The agent's static state outlives a single test, so it is reset both before and after each
    // one.
    Agent::Reset();
    MakePipeline();
    agent = pipeline->Object().AddComponent<Agent>();
    ZarnRender::RegisterRenderBindings(L);
    zarn::script::Stack<zarn::engine::Handle<Agent>>::Push(L, agent);
    lua_setglobal(L, "facade");
  }
  ~RenderBindingsTest() override { Agent::Reset(); }
  void Run(std::string_view code) {
    zarn::engine::LogCapture log;
    // The last captured log line is added to the failure text. ASSERT_TRUE leaves only this
    // helper, so the calling test goes on to its own checks.
    ASSERT_TRUE(state.Run(code, "test")) << (log.Lines().empty() ? "" : log.Lines().back().text);
  }
  bool Global(const char* name) {
    lua_getglobal(L, name);
    // An unset global is nil and reads as false, so a script that stopped before assigning "ok"
    // fails the check. The pop keeps the Lua stack balanced.
    const bool value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
  }
  // Must stay declared before L, whose initialiser calls state.L().
  zarn::script::State state;
  lua_State* L = state.L();
  Agent* agent = nullptr;
};

TEST_F(RenderBindingsTest, TheScriptsSteerThePipelineThroughTheFacade) {
  // Colon calls act on the agent, while dot calls reach static functions. A nil renderer gets the
  // id -1, and the preset table answers both ways, by name and by number. All conditions join into
  // one "ok", so a failure does not tell which was wrong.
  Run(R"(
    facade:ShakeCamera(0.5, 2)
    facade:ToggleOSDLayer(true)
    facade:ChangeCameraSpaceLightSetup(ZarnRender.CameraSpaceLightingSetupFlags.OSDRight)
    facade.alwaysConnectWithScene = true
    id = ZarnRender.PellumarRenderMasterControlAgent.AddSoftSilhouetteRenderer(nil)
    ok = id == -1 and facade:IsDeviceSpecificGraphicsConfigOverridesEnabled()
      and ZarnRender.LightsConfig.PrimaryDirSpecSecondaryPointSpec == 1
      and ZarnRender.LightsConfig.PrimaryDirSpecSecondaryDirSpec == 2
      and ZarnRender.OvixMaterialPresets.Frozen == 14 and ZarnRender.OvixMaterialPresets[6] == "RimRedFlash"
      and ZarnRender.OvixMaterialConsole.IntToPreset(12) == ZarnRender.OvixMaterialPresets.Petrified
  )");
  EXPECT_TRUE(Global("ok"));
  EXPECT_TRUE(pipeline->Shake().IsShaking());
  EXPECT_FLOAT_EQ(pipeline->Shake().shakingRange, 0.5f);
  EXPECT_TRUE(pipeline->State().shouldRenderOSDLayer);
  EXPECT_EQ(pipeline->CameraSpaceLights().cameraSpaceLightingSetupFlags, ZarnRender::CameraSpaceLightingSetupFlags::OSDRight);
  EXPECT_TRUE(agent->alwaysConnectWithScene);
}

TEST_F(RenderBindingsTest, TheScriptsScaleAnEffect) {
  auto* scaler = zarn::engine::SceneObject::Create("effect").AddComponent<ParticleScaler>();
  zarn::script::Stack<zarn::engine::Handle<ParticleScaler>>::Push(L, scaler);
  lua_setglobal(L, "scaler");
  // AlsoScaleGameobject is turned off before scaling, so the scale of 3 reaches the particles
  // while the object's transform stays at 1.
  Run(R"(
    scaler.AlsoScaleGameobject = false
    scaler:SetParticleScale(3)
    ok = scaler.ParticleScale == 3
  )");
  EXPECT_TRUE(Global("ok"));
  EXPECT_FLOAT_EQ(scaler->PrevScale(), 3.0f);
  EXPECT_EQ(scaler->GetTransform().LocalScale().x, 1.0f);
}

}  // namespace
}  // namespace render_test
