// The planar shadows of the battle's actors and the reflection plane's
// height marker.
#include "FlowFixture.h"

#include "battle/flow/ActorShadows.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/ShadowCasterRecorder.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

class ActorShadowsTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    manager->InitBattleData();
    zarn::engine::Presentation::PlanarShadows().DeleteAll();
  }
  // An actor with one active and one hidden renderer.
  Actor* WithRenderers(const std::string& tag, BattleSide side) {
    Actor* actor = MakeActor(tag, side);
    auto& shown = zarn::engine::SceneObject::Create("shown", &actor->Object());
    auto& hidden = zarn::engine::SceneObject::Create("hidden", &actor->Object());
    hidden.SetActive(false);
    actor->SkinMeshRenders = {&shown, &hidden};
    manager->AllActors[actor->ActorId] = actor;
    return actor;
  }
};

TEST_F(ActorShadowsTest, ActiveRenderersCastAndTheFirstPlayerSetsTheHeightMarkerOnce) {
  Actor* enemy = WithRenderers("Enemy", BattleSide::Enemy);
  Actor* first = WithRenderers("Player", BattleSide::Player);
  Actor* second = WithRenderers("Player", BattleSide::Player);
  manager->Shadows().AddShadowToAllActors();
  for (Actor* actor : {enemy, first, second}) EXPECT_EQ(actor->PlanarShadowCasterIDs.size(), 1u);
  EXPECT_EQ(zarn::engine::Presentation::PlanarShadows().Casters().size(), 3u);
  EXPECT_EQ(CallsOf("env.SSRHeight"), (Calls{"env.SSRHeight " + first->Object().Name()}));

  // Registering again replaces the ids; removal empties the list.
  manager->Shadows().AddShadowToSingleActor(*second);
  EXPECT_EQ(second->PlanarShadowCasterIDs.size(), 1u);
  ActorShadows::DeleteSingleActorShadow(second->PlanarShadowCasterIDs);
  EXPECT_TRUE(second->PlanarShadowCasterIDs.empty());
  EXPECT_EQ(CallsOf("env.SSRHeight").size(), 1u);

  // A new battle sets the marker again.
  manager->ClearBattleData(false);
  manager->Shadows().AddShadowToSingleActor(*second);
  EXPECT_EQ(CallsOf("env.SSRHeight").size(), 2u);
  ActorShadows::DeleteAllActorsShadow();
  EXPECT_TRUE(zarn::engine::Presentation::PlanarShadows().Casters().empty());
}

}  // namespace
}  // namespace flow_test
