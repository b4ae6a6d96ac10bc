// The slot tables characters register their renderers in (soft silhouettes,
// occludees, shadow casters with their blob quads), and the command buffers
// the pipeline keeps from them.
#include "PipelineFixture.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace render_test {
namespace {

using ZarnRender::OvixGraphicsQualityTiers;
using ZarnRender::OvixPropertyHashID;
using ZarnRender::PellumarL6RenderMasterControl;
using ZarnRender::PlanarShadowMode;
using ZarnRender::PlanarShadowQuality;
using zarn::engine::CameraEvent;
using zarn::engine::Color;
using zarn::engine::Renderer;
using zarn::engine::SceneObject;
using zarn::engine::Transform;
using zarn::engine::Vector3;

// Fixture for cases that register renderers through the pipeline's calls, run a frame and read
// back slots, materials, counters and camera buffers. A registration returns its slot index, or -1
// when refused, and the delete calls take that index. A case must build its pipeline before it
// uses the camera helpers, since they go through the fixture's pipeline pointer. Buffers are
// refilled during Frame(), so their contents and refill counters are read after it.
class ShadowRegistriesTest : public PipelineTest {
protected:
  // For tests that loop over several setups. The release test reads slots 0 and 1 and the number
  // of blob entries on each pass, which needs tables that hold nothing from the pass before.
  PellumarL6RenderMasterControl& FreshPipeline() {
    RestartEngine();
    return MakePipeline();
  }
  // A renderer on its own object, its material's shader in that queue.
  static Renderer* MakeRenderer(const std::string& name, int queue = 2000) {
    // Names are labels and need not be unique: the queue test creates several renderers with one
    // name.
    auto* renderer = SceneObject::Create(name).AddComponent<zarn::engine::MeshRenderer>();
    // Each renderer gets a material and shader of its own, so a queue chosen for one does not
    // affect another. The default queue, 2000, is one the tables accept.
    renderer->sharedMaterial =
        std::make_shared<zarn::engine::Material>(std::make_shared<zarn::engine::Shader>("Body", queue), name);
    return renderer;
  }
  // Callers pass the address of the returned transform as the locator. Two locators at the same
  // position still count as two: the release test leaves both at the default position and gets two
  // blob entries.
  static Transform& MakeLocator(const std::string& name, const Vector3& position = {}) {
    Transform& t = SceneObject::Create(name).GetTransform();
    t.SetPosition(position);
    return t;
  }
  [[nodiscard]] zarn::engine::Camera& MainCamera() const { return *pipeline->State().mainCamera.Get(); }
  [[nodiscard]] zarn::engine::Camera& ShadowCamera() const { return *pipeline->State().dynamicShadowCamera.Get(); }
  // Names come in the order the camera holds its buffers. Cases that expect two buffers compare
  // without regard to order, so the order of attachment is not part of what is checked.
  [[nodiscard]] static std::vector<std::string> BufferNames(const zarn::engine::Camera& camera, CameraEvent event) {
    std::vector<std::string> names;
    for (const auto& buffer : camera.CommandBuffers(event)) names.push_back(buffer->Name());
    return names;
  }
};

// One registry as the callers see it.
struct Registry {
  const char* name;
  // Returns the slot taken, or -1 if the renderer is refused or the table is full.
  std::function<int(PellumarL6RenderMasterControl&, Renderer*)> add;
  std::function<void(PellumarL6RenderMasterControl&, int)> remove;
};

// Puts the three add and delete pairs behind one signature so that the shared slot rules are
// checked by one loop. The tint and the caster's numbers are fixed, as those rules do not depend
// on them. The caster entry keeps a reference to the locator, which must outlive the returned
// vector.
std::vector<Registry> Registries(Transform& locator) {
  return {
      {"silhouettes", [](auto& p, Renderer* r) { return p.AddSoftSilhouetteRenderer(r); },
       [](auto& p, int id) { p.DeleteSoftSilhouetteRenderer(id); }},
      {"occludees", [](auto& p, Renderer* r) { return p.AddOccludeeRenderer(r, Color{1, 0, 0, 1}); },
       [](auto& p, int id) { p.DeleteOccludeeRenderer(id); }},
      {"shadow casters", [&locator](auto& p, Renderer* r) { return p.AddPlanarShadowCaster(r, &locator, 3, 0.5f, 2.0f); },
       [](auto& p, int id) { p.DeletePlanarShadowCaster(id); }},
  };
}

TEST_F(ShadowRegistriesTest, EachTableHas128SlotsRefusesTheRestAndReusesTheLowestFreedSlot) {
  MakePipeline().SetPlanarShadowMode(PlanarShadowMode::ForceSilhouette);  // releases work under a shadow quality
  Transform& locator = MakeLocator("ground");
  // The three tables fill up in one pipeline without a restart in between. Each must hand out ids
  // from 0 although the table before it is full, so no slot is shared between them.
  for (const Registry& registry : Registries(locator)) {
    SCOPED_TRACE(registry.name);
    std::vector<Renderer*> renderers;
    for (int i = 0; i < 128; ++i) {
      renderers.push_back(MakeRenderer(std::string(registry.name) + std::to_string(i)));
      ASSERT_EQ(registry.add(*pipeline, renderers.back()), i);
    }
    // Slots 0 to 127 are taken, so the 129th renderer finds none.
    EXPECT_EQ(registry.add(*pipeline, MakeRenderer("one too many")), -1);

    // 60 is released before 5, yet 5 is handed out first below, so slots do not come back in the
    // order of their release.
    registry.remove(*pipeline, 60);
    registry.remove(*pipeline, 5);
    registry.remove(*pipeline, -1);   // out of range: ignored
    registry.remove(*pipeline, 128);
    EXPECT_EQ(registry.add(*pipeline, MakeRenderer("first back")), 5);
    EXPECT_EQ(registry.add(*pipeline, MakeRenderer("second back")), 60);
    // With 5 and 60 taken again the table is full, which also shows that the deletes of -1 and 128
    // released nothing.
    EXPECT_EQ(registry.add(*pipeline, MakeRenderer("full again")), -1);

    // A destroyed renderer leaves its slot free for the next registration.
    SceneObject::Destroy(&renderers[90]->Object());
    // No delete call is made for slot 90. The rest of the table is occupied, so after this frame
    // 90 is the one index the next registration can get.
    Frame();
    EXPECT_EQ(registry.add(*pipeline, MakeRenderer("after a destroyed one")), 90);
  }
}

TEST_F(ShadowRegistriesTest, TransparentRenderersAndNoRendererAreRefused) {
  MakePipeline();
  Transform& locator = MakeLocator("ground");
  // The limit includes 2500: that queue is still accepted and 2501 is the first one refused.
  const struct {
    int queue;
    bool accepted;
  } cases[] = {{2000, true}, {2500, true}, {2501, false}, {3000, false}};
  for (const Registry& registry : Registries(locator)) {
    SCOPED_TRACE(registry.name);
    EXPECT_EQ(registry.add(*pipeline, nullptr), -1);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.queue);
      EXPECT_EQ(registry.add(*pipeline, MakeRenderer("queue", c.queue)) >= 0, c.accepted);
    }
  }
  // The renderer has the accepted default queue, so the missing locator alone causes this refusal.
  EXPECT_EQ(pipeline->AddPlanarShadowCaster(MakeRenderer("no locator"), nullptr, 0, 1, 1), -1);
}

TEST_F(ShadowRegistriesTest, ASlotKeepsItsMaterialAcrossRegistrationsAndAnOccludeeTakesItsTint) {
  MakePipeline();
  const int id = pipeline->AddOccludeeRenderer(MakeRenderer("a"), Color{0.5f, 0.25f, 1, 1});
  // A reference into the table, read again after the delete and the second registration, so the
  // slot has to stay in place through both.
  const auto& slot = pipeline->Silhouettes().OccludeeSlots()[0];
  // A copy of the slot's pointer, kept to compare with what the slot holds after its next
  // registration.
  const auto material = slot.material;
  // An occludee's tint is in the material as soon as it is registered, without a frame. Silhouette
  // tints wait for the next one.
  EXPECT_EQ(material->GetVector(OvixPropertyHashID::TintColor), (zarn::engine::Vector4{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(material->ShaderName(), "Hidden/PELLUMAR/Miscellaneous/Replacement_SilhouetteExtrusive");
  pipeline->DeleteOccludeeRenderer(id);
  EXPECT_EQ(pipeline->AddOccludeeRenderer(MakeRenderer("b"), Color{0, 1, 0, 1}), id);
  // The second registration reuses the material object and overwrites its tint, so a reference
  // taken during the first registration sees the second one's colour.
  EXPECT_EQ(slot.material, material);
  EXPECT_EQ(material->GetVector(OvixPropertyHashID::TintColor), (zarn::engine::Vector4{0, 1, 0, 1}));
}

TEST_F(ShadowRegistriesTest, ASkinnedRendererDrawsEverySubMeshOfItsMesh) {
  MakePipeline();
  auto* skinned = SceneObject::Create("body").AddComponent<zarn::engine::SkinnedMeshRenderer>();
  skinned->sharedMesh = std::make_shared<zarn::engine::Mesh>("bodyMesh");
  skinned->sharedMesh->SetSubMeshCount(3);
  auto* plain = SceneObject::Create("sword").AddComponent<zarn::engine::MeshRenderer>();
  plain->sharedMesh = skinned->sharedMesh;  // a plain renderer draws one
  // A skinned renderer without a mesh has no submesh count to take and is registered with one
  // draw.
  auto* meshless = SceneObject::Create("cape").AddComponent<zarn::engine::SkinnedMeshRenderer>();
  pipeline->AddSoftSilhouetteRenderer(skinned);
  pipeline->AddSoftSilhouetteRenderer(plain);
  pipeline->AddSoftSilhouetteRenderer(meshless);
  // The ids are not kept: in an empty table the three registrations take slots 0, 1 and 2 in
  // order.
  const auto& slots = pipeline->Silhouettes().SilhouetteSlots();
  EXPECT_EQ(slots[0].subMeshCount, 3);
  EXPECT_EQ(slots[1].subMeshCount, 1);
  EXPECT_EQ(slots[2].subMeshCount, 1);
  Frame();
  // Three draws of the body, one each of the others.
  const auto& draws = ShadowCamera().CommandBuffers(CameraEvent::AfterForwardOpaque).at(0)->Commands();
  ASSERT_EQ(draws.size(), 5u);
  // The body is in slot 0, so its submeshes 0, 1 and 2 fill the first three draws, and index 2 is
  // its last.
  EXPECT_EQ(draws[2].subMesh, 2);
}

TEST_F(ShadowRegistriesTest, CastersOnOneLocatorShareOneBlobQuadThatGoesWithEitherOfThem) {
  MakePipeline().SetPlanarShadowMode(PlanarShadowMode::ForceBlob);
  Transform& shared = MakeLocator("shared ground", {1, 2, 3});
  Transform& own = MakeLocator("own ground", {10, 0, 0});
  // The first caster on a locator sets the size of the quad. The second brings a radius of 5,
  // which would give a scale of 10, but the entry keeps the 2 from a radius of 1.
  const int a = pipeline->AddPlanarShadowCaster(MakeRenderer("a"), &shared, 0, 1.0f, 1);
  const int b = pipeline->AddPlanarShadowCaster(MakeRenderer("b"), &shared, 0, 5.0f, 1);
  pipeline->AddPlanarShadowCaster(MakeRenderer("c"), &own, 0, 0.5f, 1);
  const auto& blobs = pipeline->Shadows().BlobShadowCasters();
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_FLOAT_EQ(blobs[0].radiusScale, 2.0f);  // twice the first caster's radius
  EXPECT_FLOAT_EQ(blobs[1].radiusScale, 1.0f);
  // The second caster holds the index of the first one's entry, which is how the two share a quad.
  EXPECT_EQ(pipeline->Shadows().CasterSlots()[static_cast<std::size_t>(b)].blobShadowCasterIndex, 0);

  // The first argument is the bias that lifts the quads above their locators, here 0.5.
  pipeline->SetPlanarShadowParameters(0.5f, 0.2f, 1, 4);
  Frame();
  const auto& mesh = *pipeline->Shadows().BlobShadowMesh();
  // Four vertices for each of the two quads, although three casters are registered.
  ASSERT_EQ(mesh.Vertices().size(), 8u);
  // Half-extent 0.7 x radius scale around the locator, raised by the bias.
  EXPECT_EQ(mesh.Vertices()[0], (Vector3{1 - 1.4f, 2.5f, 3 - 1.4f}));
  // Corner 2 is diagonally opposite corner 0. With a half-extent of 0.7 x 2 = 1.4 around (1, 2, 3)
  // the corners are (-0.4, 2.5, 1.6) and (2.4, 2.5, 4.4).
  EXPECT_EQ(mesh.Vertices()[2], (Vector3{1 + 1.4f, 2.5f, 3 + 1.4f}));
  // The second quad starts at vertex 4. Its radius scale is 1, so its half-extent is 0.7.
  EXPECT_EQ(mesh.Vertices()[4], (Vector3{10 - 0.7f, 0.5f, -0.7f}));
  // Texture coordinates are centred on the quad and run from -0.5 to 0.5, not from 0 to 1.
  EXPECT_EQ(mesh.UVs()[0], (zarn::engine::Vector2{-0.5f, -0.5f}));
  EXPECT_EQ(mesh.UVs()[2], (zarn::engine::Vector2{0.5f, 0.5f}));
  // Two triangles per quad, and the second quad repeats the pattern with 4 added to each index.
  EXPECT_THAT(std::vector<int>(mesh.Triangles().begin(), mesh.Triangles().end()),
              ::testing::ElementsAre(0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4));
  EXPECT_THAT(BufferNames(MainCamera(), CameraEvent::AfterForwardOpaque), ::testing::ElementsAre("BlobShadow"));

  // Taken as a baseline so that the check below counts just the refill caused by the delete.
  const int refills = pipeline->Shadows().BlobShadowRefills();
  pipeline->DeletePlanarShadowCaster(a);
  Frame();
  EXPECT_EQ(pipeline->Shadows().BlobShadowRefills(), refills + 1);
  ASSERT_EQ(pipeline->Shadows().BlobShadowMesh()->Vertices().size(), 4u);  // b's quad went with a's
  // The remaining quad moves to the front of the mesh: the corner that was vertex 4 is now vertex
  // 0.
  EXPECT_EQ(pipeline->Shadows().BlobShadowMesh()->Vertices()[0], (Vector3{10 - 0.7f, 0.5f, -0.7f}));

  // The locator is free again: a new caster on it gets a quad of its own,
  // which releasing b (still on the old quad) leaves to the casters after it.
  pipeline->AddPlanarShadowCaster(MakeRenderer("d"), &shared, 0, 1.0f, 1);
  Frame();
  EXPECT_EQ(pipeline->Shadows().BlobShadowMesh()->Vertices().size(), 8u);
  // b still refers to the entry that went with a. Its release must not touch the newer entry on
  // the same locator, or the quad of d would vanish from the mesh.
  pipeline->DeletePlanarShadowCaster(b);
  pipeline->AddPlanarShadowCaster(MakeRenderer("e"), &shared, 0, 1.0f, 1);
  // A vacated entry stays in the list, so there are three entries: the old shared one, the one for
  // c and the one for d. Two of them are drawn, hence 8 vertices below. A caster's index therefore
  // stays valid when another entry is vacated.
  EXPECT_EQ(blobs.size(), 3u);  // e shares d's quad
  Frame();
  EXPECT_EQ(pipeline->Shadows().BlobShadowMesh()->Vertices().size(), 8u);
}

TEST_F(ShadowRegistriesTest, ReleasingWorksOnTheQualityInForceAndDoesNothingWithShadowsOff) {
  struct Case {
    PlanarShadowMode mode;
    bool released;
    // Two casters on two locators make two entries in every mode, also with shadows off. Releasing
    // all of them empties the list under blob quality and leaves both entries in the other two
    // cases.
    std::size_t blobEntriesAfterReleasingAll;
  };
  const Case cases[] = {
      {PlanarShadowMode::Off, false, 2},
      {PlanarShadowMode::ForceBlob, true, 0},
      {PlanarShadowMode::ForceSilhouette, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    FreshPipeline().SetPlanarShadowMode(c.mode);
    Transform& ground = MakeLocator("ground");
    const int id = pipeline->AddPlanarShadowCaster(MakeRenderer("a"), &ground, 0, 1, 1);
    pipeline->AddPlanarShadowCaster(MakeRenderer("b"), &MakeLocator("other"), 0, 1, 1);
    // The first caster is released by id and the second by the call for all, so both ways are
    // checked against the same expectation.
    pipeline->DeletePlanarShadowCaster(id);
    const auto& slots = pipeline->Shadows().CasterSlots();
    // An empty renderer in the slot is what marks it as released.
    EXPECT_EQ(!slots[0].renderer, c.released);
    pipeline->DeleteAllPlanarShadowCasters();
    EXPECT_EQ(!slots[1].renderer, c.released);
    EXPECT_EQ(pipeline->Shadows().BlobShadowCasters().size(), c.blobEntriesAfterReleasingAll);
    // Under silhouette quality the caster gives up its link to the blob entry although the entry
    // itself stays in the list.
    if (c.mode == PlanarShadowMode::ForceSilhouette) {
      EXPECT_EQ(slots[1].blobShadowCasterIndex, -1);
    }
  }
}

// Setting the mode is what turns Auto into a concrete quality, so a caller has to apply the tier
// first and set the mode afterwards.
TEST_F(ShadowRegistriesTest, AutoTakesTheAppliedTiersQualityOnlyWhenTheModeIsSet) {
  const struct {
    OvixGraphicsQualityTiers tier;
    PlanarShadowQuality quality;
  } cases[] = {
      {OvixGraphicsQualityTiers::Tier2, PlanarShadowQuality::Blob},
      {OvixGraphicsQualityTiers::Tier1, PlanarShadowQuality::Silhouette},
      {OvixGraphicsQualityTiers::TierBest, PlanarShadowQuality::Silhouette},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tier));
    FreshPipeline().ApplyGraphicsQualityTier(c.tier);
    EXPECT_EQ(pipeline->State().planarShadowQuality, PlanarShadowQuality::None);  // applying a tier sets no mode
    pipeline->SetPlanarShadowMode(PlanarShadowMode::Auto);
    EXPECT_EQ(pipeline->State().planarShadowQuality, c.quality);
  }
  const struct {
    PlanarShadowMode mode;
    PlanarShadowQuality quality;
  } modes[] = {{PlanarShadowMode::Off, PlanarShadowQuality::None},
               {PlanarShadowMode::ForceBlob, PlanarShadowQuality::Blob},
               {PlanarShadowMode::ForceSilhouette, PlanarShadowQuality::Silhouette}};
  // These run on the last pipeline of the loop above, whose tier gives Silhouette under Auto.
  // ForceBlob still yields Blob there, so a forced mode does not depend on the tier.
  for (const auto& m : modes) {
    pipeline->SetPlanarShadowMode(m.mode);
    EXPECT_EQ(pipeline->State().planarShadowQuality, m.quality);
  }
}

TEST_F(ShadowRegistriesTest, BuffersAreRefilledOnceForAnyNumberOfChangesAndOnlyWhenSomethingChanged) {
  MakePipeline().SetPlanarShadowMode(PlanarShadowMode::ForceSilhouette);
  Transform& ground = MakeLocator("ground");
  const auto& shadows = pipeline->Shadows();
  const auto& silhouettes = pipeline->Silhouettes();
  // Three changes to each of three tables before the first frame. Each buffer is then refilled
  // once, not three times.
  for (int i = 0; i < 3; ++i) {
    pipeline->AddPlanarShadowCaster(MakeRenderer("caster"), &ground, 0, 1, 1);
    pipeline->AddSoftSilhouetteRenderer(MakeRenderer("outlined"));
    pipeline->AddOccludeeRenderer(MakeRenderer("hidden"), Color{});
  }
  Frame();
  EXPECT_EQ(shadows.PlanarShadowRefills(), 1);
  EXPECT_EQ(silhouettes.SoftSilhouetteRefills(), 1);
  EXPECT_EQ(silhouettes.OccludeeRefills(), 1);
  EXPECT_EQ(shadows.PlanarShadowCasterCount(), 3);
  EXPECT_EQ(silhouettes.SoftSilhouetteRendererCount(), 3);
  EXPECT_EQ(silhouettes.OccludeeRendererCount(), 3);
  // Shadows and silhouettes are drawn on the shadow camera. The combine step and the occludees are
  // on the main camera, after its transparent objects.
  EXPECT_THAT(BufferNames(ShadowCamera(), CameraEvent::AfterForwardOpaque),
              ::testing::UnorderedElementsAre("PlanarShadow", "SoftSilhouette"));
  EXPECT_THAT(BufferNames(MainCamera(), CameraEvent::AfterForwardAlpha),
              ::testing::UnorderedElementsAre("SoftSilhouetteCombine", "Occludee"));

  // Frames without a registration or release must leave the counters as they are.
  Frame();
  Frame();
  EXPECT_EQ(shadows.PlanarShadowRefills(), 1);
  EXPECT_EQ(silhouettes.SoftSilhouetteRefills(), 1);
  EXPECT_EQ(silhouettes.OccludeeRefills(), 1);

  // One release refills the silhouette buffer alone. The count falls to 2 although slots 1 and 2
  // are the ones still in use, so it counts renderers and not the highest slot.
  pipeline->DeleteSoftSilhouetteRenderer(0);
  Frame();
  EXPECT_EQ(silhouettes.SoftSilhouetteRefills(), 2);
  EXPECT_EQ(silhouettes.SoftSilhouetteRendererCount(), 2);
  EXPECT_EQ(shadows.PlanarShadowRefills(), 1);

  // Emptied tables leave their buffers off the cameras.
  pipeline->DeleteAllSoftSilhouetteRenderers();
  pipeline->DeleteAllOccludeeRenderers();
  // This takes effect because silhouette quality is in force. With shadows off the call would
  // release nothing and the casters would stay registered.
  pipeline->DeleteAllPlanarShadowCasters();
  Frame();
  EXPECT_THAT(BufferNames(ShadowCamera(), CameraEvent::AfterForwardOpaque), ::testing::IsEmpty());
  EXPECT_THAT(BufferNames(MainCamera(), CameraEvent::AfterForwardAlpha), ::testing::IsEmpty());
}

TEST_F(ShadowRegistriesTest, AShadowBufferIsAttachedOnlyWithSomethingToDrawAndTheSceneContentOn) {
  MakePipeline().SetPlanarShadowMode(PlanarShadowMode::ForceBlob);
  Frame();
  EXPECT_FALSE(pipeline->Shadows().IsBlobShadowCommandBufferAttachedToCamera());  // no blob entry yet
  // The caster is registered while the scene content is off, so the entry exists and the toggle
  // alone keeps the buffer off the camera.
  pipeline->ToggleSceneContentRendering(false);
  pipeline->AddPlanarShadowCaster(MakeRenderer("a"), &MakeLocator("ground"), 0, 1, 1);
  Frame();
  EXPECT_FALSE(pipeline->Shadows().IsBlobShadowCommandBufferAttachedToCamera());
  // Turning the content back on is enough: the next frame attaches the buffer without a new
  // registration.
  pipeline->ToggleSceneContentRendering(true);
  Frame();
  EXPECT_TRUE(pipeline->Shadows().IsBlobShadowCommandBufferAttachedToCamera());
  // Switching shadows off takes both buffers off.
  pipeline->SetPlanarShadowMode(PlanarShadowMode::Off);
  // Checked without a frame in between, so the detaching happens inside the mode call.
  EXPECT_FALSE(pipeline->Shadows().IsBlobShadowCommandBufferAttachedToCamera());
  EXPECT_THAT(BufferNames(MainCamera(), CameraEvent::AfterForwardOpaque), ::testing::IsEmpty());
}

TEST_F(ShadowRegistriesTest, CasterMaterialsTakeTheGroundTheStandingPointTheSlopeAndTheMaskChannel) {
  MakePipeline().SetPlanarShadowMode(PlanarShadowMode::ForceSilhouette);
  Renderer* body = MakeRenderer("body");
  body->GetTransform().SetPosition({4, 1, -2});
  // The y scale of 1.5 comes back as the y component of the receiver vector.
  body->GetTransform().SetLocalScale({1, 1.5f, 1});
  pipeline->AddPlanarShadowCaster(body, &MakeLocator("ground", {0, 0.25f, 0}), 0, 1, 4.0f);
  Frame();
  // The reference is read after each later frame as well, so the slot's material has to be updated
  // in place and not replaced.
  const auto& m = *pipeline->Shadows().CasterSlots()[0].material;
  // Before any parameters: no bias, intensity 0.125, length scaler 1.
  EXPECT_EQ(m.GetVector(OvixPropertyHashID::World2Receiver), (zarn::engine::Vector4{0, 1.5f, 0, -0.25f}));
  // The position of the body fills x, y and z. The last component is the slope 1 / (4 x 1) = 0.25,
  // from the caster's height of 4.
  EXPECT_EQ(m.GetVector(OvixPropertyHashID::StandPos), (zarn::engine::Vector4{4, 1, -2, 0.25f}));
  EXPECT_FLOAT_EQ(m.GetFloat(OvixPropertyHashID::PlanarShadowIntensity), 0.125f);
  pipeline->SetPlanarShadowParameters(0.25f, 0.3f, 0.5f, 4);
  Frame();
  // The last component is minus the sum of ground height and bias: -(0.25 + 0.25) = -0.5, where it
  // was -0.25 without a bias.
  EXPECT_EQ(m.GetVector(OvixPropertyHashID::World2Receiver), (zarn::engine::Vector4{0, 1.5f, 0, -0.5f}));
  // The light's slope 1 over height 4 x length scaler 0.5.
  EXPECT_EQ(m.GetVector(OvixPropertyHashID::StandPos), (zarn::engine::Vector4{4, 1, -2, 0.5f}));
  EXPECT_FLOAT_EQ(m.GetFloat(OvixPropertyHashID::PlanarShadowIntensity), 0.3f);
  // Alone in a single-channel mask the shadow adds into red.
  EXPECT_FLOAT_EQ(m.GetFloat(OvixPropertyHashID::SrcBlendRGB), 1);
  EXPECT_FLOAT_EQ(m.GetFloat(OvixPropertyHashID::SrcBlendAlpha), 0);
  // Destination factors of 1 keep what the mask already holds, so the shadow is added to it. The
  // source factors choose the channels it goes into.
  EXPECT_FLOAT_EQ(m.GetFloat(OvixPropertyHashID::DstBlendRGB), 1);
  EXPECT_FLOAT_EQ(m.GetFloat(OvixPropertyHashID::DstBlendAlpha), 1);
  EXPECT_FALSE(m.IsKeywordEnabled("_GOutputToAlphaChannel"));

  // Sharing the mask with silhouettes it adds into alpha.
  pipeline->AddSoftSilhouetteRenderer(MakeRenderer("outlined"));
  // The caster itself has not changed: registering a silhouette is enough to move the shadow to
  // the other channel in this frame.
  Frame();
  EXPECT_FLOAT_EQ(m.GetFloat(OvixPropertyHashID::SrcBlendRGB), 0);
  EXPECT_FLOAT_EQ(m.GetFloat(OvixPropertyHashID::SrcBlendAlpha), 1);
  // The keyword and the source factors switch together, so the shader writes to the channel that
  // the blend lets through.
  EXPECT_TRUE(m.IsKeywordEnabled("_GOutputToAlphaChannel"));
}

TEST_F(ShadowRegistriesTest, EveryCasterMaterialFollowsItsBodyWhicheverSlotItTakes) {
  MakePipeline().SetPlanarShadowMode(PlanarShadowMode::ForceSilhouette);
  Transform& ground = MakeLocator("ground");
  // Looks the slot up again on each call, so it reads the material the slot has at that moment.
  const auto standing = [&](int id) {
    return pipeline->Shadows().CasterSlots()[static_cast<std::size_t>(id)].material->GetVector(
        OvixPropertyHashID::StandPos);
  };
  std::vector<Renderer*> bodies;
  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) {
    bodies.push_back(MakeRenderer("body" + std::to_string(i)));
    bodies.back()->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
    ids.push_back(pipeline->AddPlanarShadowCaster(bodies.back(), &ground, 0, 1, 4.0f));
  }
  Frame();
  // Body i stands at x = i, so a material that followed the wrong body would show a different
  // number.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(standing(ids[i]).x, static_cast<float>(i)) << i;

  // A freed slot taken again, and a slot above every one taken before.
  pipeline->DeletePlanarShadowCaster(ids[1]);
  Renderer* again = MakeRenderer("again");
  again->GetTransform().SetPosition({7, 0, 0});
  EXPECT_EQ(pipeline->AddPlanarShadowCaster(again, &ground, 0, 1, 4.0f), ids[1]);
  Renderer* later = MakeRenderer("later");
  later->GetTransform().SetPosition({9, 0, 0});
  const int above = pipeline->AddPlanarShadowCaster(later, &ground, 0, 1, 4.0f);
  EXPECT_EQ(above, 3);
  // This body stays registered and just moves, while the slots around it change hands.
  bodies[2]->GetTransform().SetPosition({5, 0, 0});
  Frame();
  // A material left over from the slot's previous caster would still say 1 here.
  EXPECT_EQ(standing(ids[1]).x, 7);
  EXPECT_EQ(standing(ids[2]).x, 5);
  EXPECT_EQ(standing(above).x, 9);
  // Three casters, less the released one, plus two new ones.
  EXPECT_EQ(pipeline->Shadows().PlanarShadowCasterCount(), 4);
}

TEST_F(ShadowRegistriesTest, SilhouetteTintsReachTheirMaterialsWhileTheBufferIsAttached) {
  MakePipeline();
  const int id = pipeline->AddSoftSilhouetteRenderer(MakeRenderer("outlined"));
  // The colour is kept with the registration and copied to the material during a frame, which is
  // why the material is still all zero below.
  pipeline->SetSoftSilhouetteRendererColor(id, Color{0, 0.5f, 1, 1});
  // 300 lies beyond the 128 slots.
  pipeline->SetSoftSilhouetteRendererColor(300, Color{1, 1, 1, 1});  // ignored
  const auto& material = *pipeline->Silhouettes().SilhouetteSlots()[0].material;
  EXPECT_EQ(material.GetVector(OvixPropertyHashID::TintColor), (zarn::engine::Vector4{}));  // until the frame
  Frame();
  EXPECT_EQ(material.GetVector(OvixPropertyHashID::TintColor), (zarn::engine::Vector4{0, 0.5f, 1, 1}));
}

}  // namespace
}  // namespace render_test
