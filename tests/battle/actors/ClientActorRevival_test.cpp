// A revival that makes the avatar anew gives the earlier floating-number
// widget back before the new avatar's set-up binds another.
#include "UnitKindsFixture.h"

#include "battle/actors/ClientActor.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

TEST_F(UnitKindsTest, ARevivalThatRemakesTheAvatarReturnsTheEarlierFloatingNumbers) {
  const struct {
    Actor::States before;
    bool remade;
  } cases[] = {{Actor::States::Dead, true}, {Actor::States::None, true}, {Actor::States::Dying, false}};
  for (const auto& c : cases) {
    SceneObject& object = SceneObject::Create("client");
    object.SetTag("Player");
    auto* actor = object.AddComponent<ClientActor>();
    const int id = nextId++;
    actor->Birth(BattleSide::Player, id, InstanceDataObject::Create<Hero>(id), false, nullptr);
    hud->calls.clear();
    actor->State = c.before;
    actor->ResetState(nullptr);
    const std::vector<std::string> removed{"remove numbers " + std::to_string(actor->ActorId)};
    EXPECT_EQ(hud->calls, c.remade ? removed : std::vector<std::string>{}) << "state " << static_cast<int>(c.before);
  }
}

}  // namespace
}  // namespace actors_test
