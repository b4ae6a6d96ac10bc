/*
 * Checks that presentation calls leave inspectable state and a history of records instead of
 * needing a renderer. The first test exercises the bounded log on its own; the fixture tests then
 * drive components on scene objects and the recorders reached through Presentation's static
 * accessors, comparing current state with logged entries. Exact totals and ids assume those shared
 * recorders start each test empty.
 */
#include "EngineFixture.h"

#include "platform/engine/LineDrawer.h"
#include "platform/engine/MaterialRecorder.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;

namespace {

TEST(RecorderLog, KeepsTheNewestEntriesOldestFirst) {
  RecorderLog<int> log(3);
  EXPECT_EQ(log.Last(), nullptr);
  for (int i = 1; i <= 5; ++i) log.Record(i);
  // Capacity is 3, so recording 1 to 5 drops 1 and 2, while TotalRecorded still counts the dropped
  // entries.
  EXPECT_THAT(log.Entries(), ElementsAre(3, 4, 5));
  EXPECT_EQ(*log.Last(), 5);
  EXPECT_EQ(log.TotalRecorded(), 5u);
  log.Clear();
  EXPECT_EQ(log.Size(), 0u);
}

class PresentationTest : public EngineTest {};

TEST_F(PresentationTest, LocalLinePointsFollowTheirObject) {
  SceneObject& beam = SceneObject::Create("beam");
  auto* line = beam.AddComponent<LineDrawer>();
  line->SetUseWorldSpace(false);
  line->SetPositions({{0, 0, 0}, {0, 0, 4}});
  beam.GetTransform().SetPosition({1, 0, 0});
  beam.GetTransform().SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  std::vector<Vector3> world = line->WorldPositions();
  ASSERT_EQ(world.size(), 2u);
  // The 90 degree turn about up takes (0, 0, 4) to (4, 0, 0), then the object's position adds 1 on
  // x. Rotation must come before translation.
  EXPECT_TRUE(Vector3::Approximately(world[1], {5, 0, 0}));
  line->SetPosition(5, {});  // no such point: an error, nothing recorded
  EXPECT_EQ(line->History().TotalRecorded(), 2u);
  EXPECT_FALSE(line->History().Last()->worldSpace);
}

TEST_F(PresentationTest, MaterialsShadowsParticlesAndCameraAreRecorded) {
  SceneObject& avatar = SceneObject::Create("avatar");
  auto* material = avatar.AddComponent<MaterialRecorder>();
  material->ChangeMaterial(12);
  material->EnableSoftSilhouette();
  material->ChangeMaterial(0);
  EXPECT_EQ(material->Current().preset, 0);
  // Switching to preset 0 must not reset the silhouette flag set earlier.
  EXPECT_TRUE(material->Current().softSilhouette);
  EXPECT_EQ(material->History().Entries()[0].preset, 12);

  ShadowCasterRecorder& shadows = Presentation::PlanarShadows();
  int first = shadows.Add(&avatar, &avatar, true, 0.5f, 1.0f);
  int second = shadows.Add(&avatar, &avatar, false, 0.4f, 2.0f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_TRUE(shadows.Delete(first));
  EXPECT_FALSE(shadows.Delete(first));
  // Deleting the first caster leaves the second reachable under its original id.
  ASSERT_EQ(shadows.Casters().size(), 1u);
  EXPECT_FLOAT_EQ(shadows.Find(second)->radius, 0.4f);
  shadows.DeleteAll();
  EXPECT_TRUE(shadows.Casters().empty());
  // Two adds, one successful delete and DeleteAll make 4; the repeated delete adds nothing.
  EXPECT_EQ(shadows.History().TotalRecorded(), 4u);

  SceneObject& effect = SceneObject::Create("fx");
  Presentation::Particles().Show(effect, {"Effects/Death", {1, 2, 3}, 1.8f, 0.5f});
  EXPECT_EQ(effect.GetTransform().Position(), Vector3(1, 2, 3));
  // The single 1.8 scale is applied to all three axes.
  EXPECT_EQ(effect.GetTransform().LocalScale(), Vector3(1.8f, 1.8f, 1.8f));
  EXPECT_EQ(Presentation::Particles().History().Last()->templateName, "Effects/Death");

  Frames(2);
  Presentation::Camera().RecordShake(0.3f, 0.5f);
  Presentation::Camera().RecordTransferUpdate();
  // The stamp is an absolute frame number, so further Frames calls before RecordShake would change
  // it.
  EXPECT_EQ(Presentation::Camera().Shakes().Last()->frame, 2);
  EXPECT_EQ(Presentation::Camera().TransferUpdates().Size(), 1u);
}

}  // namespace
