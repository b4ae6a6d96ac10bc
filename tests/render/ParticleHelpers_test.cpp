// The particle and material helpers: relative particle scaling, the grouped
// highlight ring, the water offset's wrap, the unpaused effects and the bloom
// marker's facade.
#include "render/EffectHelpers.h"
#include "render/GroupedValueControl.h"
#include "render/MaterialAnimators.h"
#include "render/ParticleScaler.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PellumarRenderMasterControlAgent.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"
#include "platform/engine/TrailRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using zarn::engine::Material;
using zarn::engine::ParticleSystem;
using zarn::engine::SceneObject;
using zarn::engine::Shader;
using zarn::engine::TrailRenderer;
using zarn::engine::Vector3;

// gtest builds a new fixture for each test, so the engine exists before the test body makes its
// first object and is destroyed after it.
struct ParticleHelpersTest : testing::Test {
  zarn::engine::Engine engine;
};

// Plain pointers into the scene that MakeEffect builds; nothing is freed through them. The first
// system sits on the root itself and the other components on children, so the tests also show that
// scaling one root reaches down the tree.
struct Effect {
  SceneObject* root;
  ParticleSystem* system;
  ParticleSystem* hierarchy;
  ParticleSystem* pair;
  TrailRenderer* trail;
};

// Makes one effect with a component for each way the scaler has to treat its target. The hierarchy
// system keeps its default start speed and size, which the tests expect to read back as 5 and 1.
Effect MakeEffect() {
  SceneObject& root = SceneObject::Create("effect");
  Effect e{&root, root.AddComponent<ParticleSystem>(), nullptr, nullptr, nullptr};
  e.system->startSpeed = 4;
  e.system->startSize = 0.5f;
  e.system->gravityModifier = 0.2f;
  e.system->shapeScale = {1, 2, 3};
  SceneObject& child = SceneObject::Create("child", &root);
  e.hierarchy = child.AddComponent<ParticleSystem>();
  e.hierarchy->scalingMode = ParticleSystem::ScalingMode::Hierarchy;
  SceneObject& hidden = SceneObject::Create("hidden", &root);
  // Switched off so that only a search that includes inactive children finds the two-constant
  // system.
  hidden.SetActive(false);
  e.pair = hidden.AddComponent<ParticleSystem>();
  // In this mode the size is a range, so both ends have to be scaled: 3 to 5 becomes 6 to 10 at
  // scale 2.
  e.pair->startSizeTwoConstants = true;
  e.pair->startSizeMin = 3;
  e.pair->startSizeMax = 5;
  e.trail = SceneObject::Create("trail", &root).AddComponent<TrailRenderer>();
  e.trail->startWidth = 0.4f;
  e.trail->endWidth = 0.1f;
  return e;
}

// Scaling is relative to the last scale applied: start speed 4 is doubled to 8, and going back to
// 1 halves it. Asking for 2 a second time must not double again, which would give 16 and make the
// way back end at 8.
TEST_F(ParticleHelpersTest, ScalingToTwoAndBackToOneRestoresEveryValue) {
  Effect e = MakeEffect();
  auto* scaler = e.root->AddComponent<ParticleScaler>();
  scaler->SetParticleScale(2);
  EXPECT_FLOAT_EQ(e.system->startSpeed, 8);
  EXPECT_FLOAT_EQ(e.system->startSize, 1);
  EXPECT_FLOAT_EQ(e.system->gravityModifier, 0.4f);
  EXPECT_EQ(e.system->shapeScale, (Vector3{2, 4, 6}));
  EXPECT_FLOAT_EQ(e.pair->startSizeMin, 6) << "inactive children are scaled too";
  EXPECT_FLOAT_EQ(e.pair->startSizeMax, 10);
  EXPECT_FLOAT_EQ(e.trail->startWidth, 0.8f);
  EXPECT_FLOAT_EQ(e.trail->endWidth, 0.2f);
  EXPECT_EQ(e.root->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
  scaler->SetParticleScale(2);  // the same scale changes nothing
  EXPECT_FLOAT_EQ(e.system->startSpeed, 8);
  scaler->SetParticleScale(1);
  EXPECT_FLOAT_EQ(e.system->startSpeed, 4);
  EXPECT_FLOAT_EQ(e.system->startSize, 0.5f);
  EXPECT_FLOAT_EQ(e.system->gravityModifier, 0.2f);
  EXPECT_EQ(e.system->shapeScale, (Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(e.pair->startSizeMin, 3);
  EXPECT_FLOAT_EQ(e.trail->startWidth, 0.4f);
  EXPECT_EQ(e.root->GetTransform().LocalScale(), (Vector3{1, 1, 1}));
}

// A system in hierarchy scaling mode already follows its transforms, so multiplying its values as
// well would scale it twice.
TEST_F(ParticleHelpersTest, HierarchySystemsKeepTheirValuesAndAScaleOfZeroOnlyScalesTheObject) {
  Effect e = MakeEffect();
  auto* scaler = e.root->AddComponent<ParticleScaler>();
  scaler->SetParticleScale(3);
  EXPECT_FLOAT_EQ(e.hierarchy->startSpeed, 5);
  EXPECT_FLOAT_EQ(e.hierarchy->startSize, 1);
  // Zero cannot serve as the base of a later relative step, which would divide by it. The particle
  // values therefore stay at 4 x 3 = 12 and the remembered scale at 3, though the object itself
  // shrinks to nothing.
  scaler->SetParticleScale(0);
  EXPECT_FLOAT_EQ(e.system->startSpeed, 12);
  EXPECT_FLOAT_EQ(scaler->PrevScale(), 3);
  EXPECT_EQ(e.root->GetTransform().LocalScale(), (Vector3{0, 0, 0}));
  scaler->AlsoScaleGameobject = false;
  // From the remembered 3 to 1 is a factor of 1/3, so 12 returns to 4. With the object's scaling
  // switched off, its transform keeps the zero from the call before.
  scaler->SetParticleScale(1);
  EXPECT_FLOAT_EQ(e.system->startSpeed, 4);
  EXPECT_EQ(e.root->GetTransform().LocalScale(), (Vector3{0, 0, 0}));
}

// The materials are shared with the control, so a test can read back what the control wrote into
// them.
struct Ring {
  GroupedValueControl* control;
  std::shared_ptr<Material> first;
  std::shared_ptr<Material> second;
};

// The control is added to an inactive object and given its group count and materials first, so
// whatever it does on becoming active already finds them filled in.
Ring MakeRing(int groups) {
  SceneObject& object = SceneObject::Create("ring");
  object.SetActive(false);
  Ring ring{object.AddComponent<GroupedValueControl>(), std::make_shared<Material>(std::make_shared<Shader>("Ring")),
            std::make_shared<Material>(std::make_shared<Shader>("Ring"))};
  ring.control->groupNum = groups;
  ring.control->groupedMaterials = {ring.first, ring.second};
  object.SetActive(true);
  return ring;
}

// Twelve groups stand 30 degrees apart, and a distance of 10 degrees counts as one radian of the
// cosine, so the light ends about 15.7 degrees from the pointer. The pointed group is 11
// nevertheless: 350 degrees is 11.67 steps, and that is not rounded up into group 0.
TEST_F(ParticleHelpersTest, TwelveGroupsAtThreeHundredFiftyDegreesLightGroupZeroAcrossTheWrap) {
  Ring ring = MakeRing(12);
  ASSERT_EQ(ring.control->Values().size(), 16u);
  ring.control->SetPointer(350);
  ring.control->ComputeRotateValues();
  const auto& v = ring.control->Values();
  EXPECT_NEAR(v[0], std::cos(1.0f), 1e-5f) << "10 degrees to group 0, over the wrap";
  EXPECT_NEAR(v[0], 0.54f, 0.005f);
  EXPECT_NEAR(v[11], 0.0f, 1e-6f) << "group 11, 20 degrees away, is beyond the lobe (10 x pi/2 degrees)";
  EXPECT_EQ(ring.control->CurrentPointedGroup(), 11);
  // Exactly half a group before the wrap, group 0 still counts from 0 degrees.
  ring.control->SetPointer(345);
  // Measured over the wrap, the 15 degrees would give cos(1.5), about 0.07; the expected zero
  // shows that they are not measured that way here.
  ring.control->ComputeRotateValues();
  EXPECT_NEAR(ring.control->Values()[0], 0.0f, 1e-6f);
}

// Group 3 lies at 90 degrees and two whole turns add 720, so the pointer runs to 810 and reports
// 90 once it has arrived. The 200 frames make 4 seconds, well over the 2.5 asked for.
TEST_F(ParticleHelpersTest, SetRotateAddsWholeTurnsForWholeSecondsAndWritesBothMaterials) {
  Ring ring = MakeRing(12);
  ring.control->SetRotate(3, 2.5f);
  EXPECT_FLOAT_EQ(ring.control->PointerEnd(), 30.0f * 3 + 2 * 360.0f) << "2 turns for 2.5 s, not 2.5";
  for (int i = 0; i < 200; ++i) engine.Frame(0.02);  // past the duration
  EXPECT_NEAR(ring.control->Pointer(), 90.0f, 1e-2f);
  EXPECT_EQ(ring.control->CurrentPointedGroup(), 3);
  static const int group0 = Shader::PropertyToID("groupControl0");
  static const int group1 = Shader::PropertyToID("groupControl1");
  // The 16 values fill the materials in order, four to a vector and two vectors to a material:
  // value 3 is w of the first material's first vector, value 12 is x of the second material's
  // second.
  EXPECT_NEAR(ring.first->GetVector(group0).w, 1.0f, 1e-4f) << "group 3 is under the pointer";
  EXPECT_NEAR(ring.second->GetVector(group1).x, ring.control->Values()[12], 1e-6f);
  ring.control->SetAllTheSame(0.25f);
  engine.Frame(0.02);
  EXPECT_FLOAT_EQ(ring.first->GetVector(group0).x, 0.25f);
  EXPECT_FLOAT_EQ(ring.second->GetVector(group0).w, 0.25f);
  EXPECT_FLOAT_EQ(ring.second->GetVector(group1).w, 0.0f) << "values past groupNum stay 0";
}

// The range is half open, so 60 itself has to come back as 0. Negative input matters because a
// plain fmod keeps the sign and would leave -1 below the range.
TEST_F(ParticleHelpersTest, WaterOffsetsStayWithinZeroToSixty) {
  for (const float value : {0.0f, 59.9f, 60.0f, 125.5f, -1.0f, -120.0f}) {
    const float wrapped = PellumarWaterBasic::Wrap(value);
    EXPECT_GE(wrapped, 0.0f) << value;
    EXPECT_LT(wrapped, 60.0f) << value;
  }
  EXPECT_FLOAT_EQ(PellumarWaterBasic::Wrap(125.5f), 5.5f);
}

// With the time scale at 0 an ordinary system would stand still. The helper has to start the
// stopped system again and move it on by the frame's real 0.05 seconds.
TEST_F(ParticleHelpersTest, PausedEffectsRunOnUnscaledTime) {
  SceneObject& root = SceneObject::Create("effect");
  auto* system = root.AddComponent<ParticleSystem>();
  root.AddComponent<UnpauseParticleSystem>();
  engine.Frame(0.02);  // first frame: the systems are collected
  zarn::engine::Time::SetTimeScale(0);
  system->Stop();
  // Read after the stop, so that only the time gained in the next frame is compared.
  const double before = system->SimulatedTime();
  engine.Frame(0.05);
  EXPECT_TRUE(system->IsPlaying());
  EXPECT_NEAR(system->SimulatedTime() - before, 0.05, 1e-6);
  // The time scale is set through a static call, so it is put back instead of being left at 0.
  zarn::engine::Time::SetTimeScale(1);
}

// The marker is handed nothing: it has to come upon the agent by itself within one frame. It keeps
// it in a static member, so the result is read from the class and not from the object.
TEST_F(ParticleHelpersTest, TheBloomMarkerRemembersTheFacadeOnTheMainCamera) {
  SceneObject& camera = SceneObject::Create("camera_main");
  camera.SetTag("MainCamera");
  auto* facade = camera.AddComponent<ZarnRender::PellumarRenderMasterControlAgent>();
  SceneObject::Create("glow").AddComponent<BloomObjectIdentifier>();
  engine.Frame(0.02);
  EXPECT_EQ(BloomObjectIdentifier::renderMasterControlAgent.Get(), facade);
  ZarnRender::PellumarRenderMasterControlAgent::Reset();
}

}  // namespace
