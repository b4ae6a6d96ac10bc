// The battle-scene markers as a scene loads them: spawn groups sorted into
// sections, the air wall's memory of the turning direction, the checkpoint
// trigger, the scene animations' preview and the team follower.
#include "FlowFixture.h"

#include "battle/flow/AirWall.h"
#include "battle/flow/BattleAnimatorManager.h"
#include "battle/flow/BattleSceneHolders.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/EnemyLocations.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Template.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// Places marker components in a scene, from JSON descriptions or by hand, and checks what they
// hold and how they act on the battle. The descriptions test what loading does with authored
// fields and references, while components added in code are used where only their behaviour
// matters. The air wall and the team follower work on state shared through the battle manager: the
// recorded direction, the turning angle and the player team. Tests set that state first and then
// either call the marker directly or run frames until it reacts.
class MarkersTest : public FlowTest {
protected:
  // The description is turned into text and parsed again, so the objects are built from template
  // text instead of being put together in code. A field that refers to an object holds that
  // object's name, such as "a" for the child named a.
  static SceneObject* Place(const Json& description) {
    return zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(description.dump(), "markers"));
  }
};

// Three sections allow the numbers 0 to 2. Groups a and d go to section 0 and c to section 2,
// while b asks for section 5 and is found in none.
TEST_F(MarkersTest, SpawnGroupsOutsideTheSectionsAreLeftOut) {
  Json groups = Json::array(), names = Json::array();
  // Names and groups are filled in the same order, and each name in the list refers to the child
  // of that name.
  for (auto [name, section] : {std::pair{"a", 0}, std::pair{"b", 5}, std::pair{"c", 2}, std::pair{"d", 0}}) {
    groups.push_back(Json{{"name", name}, {"components", Json::array({Json{{"type", "EnemyLocators"}, {"fields", {{"Section", section}}}}})}});
    names.push_back(name);
  }
  SceneObject* object = Place(Json{{"name", "enemy_locations"},
                                   {"components", Json::array({Json{{"type", "EnemyLocations"},
                                                                    {"fields", {{"TotalSections", 3}, {"Locations", names}}}}})},
                                   {"children", groups}});
  const auto* locations = object->GetComponent<ZarnAux::EnemyLocations>();
  auto namesOf = [&](int section) {
    std::vector<std::string> out;
    for (const SceneObject* o : locations->EnemiesInSection(section)) out.push_back(o->Name());
    return out;
  };
  // The total counts the authored list, so b is included although no section returns it.
  EXPECT_EQ(locations->TotalEnemyNum(), 4);
  // Groups of one section keep their authored order, with a before d; the first-group lookup below
  // relies on this.
  EXPECT_EQ(namesOf(0), (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(namesOf(1).empty());
  EXPECT_EQ(namesOf(2), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(namesOf(5).empty());
  // The first group of a section, found without a list: the list's first.
  for (int section : {-1, 0, 1, 2, 3, 5}) {
    // The values -1, 3 and 5 lie outside the sections and 1 is an empty section; all four give an
    // empty list here and must give null from the single lookup.
    const std::vector<SceneObject*> all = locations->EnemiesInSection(section);
    // front() must not be called on an empty vector, so that case is compared with null instead.
    EXPECT_EQ(locations->FirstEnemiesInSection(section), all.empty() ? nullptr : all.front()) << section;
  }
  // Section infos are made from their flag in mode A unless authored.
  EXPECT_EQ(ZarnAux::SectionInfo(4).Mode, BattleModes::BattleMode_A);
}

TEST_F(MarkersTest, TheAirWallStopsTheTeamTurningTheWayItRecorded) {
  auto* cbm = SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  SceneObject& wall = SceneObject::Create("air_wall");
  auto* airWall = wall.AddComponent<AirWall>();
  // The sign of the angle gives the direction: 3 is clockwise, -3 is anticlockwise, and 0 counts
  // as anticlockwise. With nothing recorded, the wall records the current direction and stops the
  // team. With a record, it stops the team only when the direction matches: Clockwise with 3
  // stops, Clockwise with -3 passes, and the record stays as it was.
  const struct {
    const char* name;
    const char* tag;
    AroundDirection recorded;
    float angle;
    AroundDirection after;
    bool stopped;
  } cases[] = {
      {"not turning, nothing recorded", "Player", AroundDirection::None, 0, AroundDirection::Anticlockwise, true},
      {"clockwise again", "Player", AroundDirection::Clockwise, 3, AroundDirection::Clockwise, true},
      {"the other way passes", "Player", AroundDirection::Clockwise, -3, AroundDirection::Clockwise, false},
      {"anticlockwise again", "Player", AroundDirection::Anticlockwise, -3, AroundDirection::Anticlockwise, true},
      {"an enemy changes nothing", "Enemy", AroundDirection::None, 3, AroundDirection::None, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The enemy row also gets the player side, so it is the tag that makes the wall ignore an
    // actor.
    Actor* actor = MakeActor(c.tag, BattleSide::Player);
    // The collider sits on a child of the actor, so the wall has to search upwards from the
    // collider to find whom it belongs to.
    SceneObject& body = SceneObject::Create("body", &actor->Object());
    auto* collider = body.AddComponent<zarn::engine::SphereVolume>();
    manager->AirWallBlockFlag = c.recorded;
    manager->AroundAngle = c.angle;
    // Set again for each row, because a stopped row leaves it false and the next could not show
    // that its team passed.
    cbm->IsMovingTeam = true;
    // The entry is called directly, so the table needs neither positions nor frames; the next test
    // covers the real contact.
    airWall->OnZoneEntered(*collider);
    EXPECT_EQ(manager->AirWallBlockFlag, c.after);
    EXPECT_EQ(cbm->IsMovingTeam, !c.stopped);
  }
  // A collider without an actor above it changes nothing.
  auto* loose = SceneObject::Create("loose").AddComponent<zarn::engine::SphereVolume>();
  manager->AirWallBlockFlag = AroundDirection::None;
  // The angle is still 3 from the last row, so a wall that took this collider for a hero would
  // record Clockwise.
  airWall->OnZoneEntered(*loose);
  EXPECT_EQ(manager->AirWallBlockFlag, AroundDirection::None);
}

TEST_F(MarkersTest, AHeroWalkingIntoTheWallIsStoppedByTheContact) {
  auto* cbm = SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  Place(Json{{"name", "air_wall"},
             {"position", {0, 0, 3}},
             {"components", Json::array({Json{{"type", "BoxVolume"}, {"fields", {{"size", {4, 4, 1}}}}}, Json{{"type", "AirWall"}}})}});
  Actor* hero = MakeActor("Player", BattleSide::Player);
  SceneObject& body = SceneObject::Create("body", &hero->Object());
  body.AddComponent<zarn::engine::SphereVolume>();
  // A positive angle is a clockwise turn, which is what the wall should have recorded by the end.
  manager->AroundAngle = 2;
  cbm->IsMovingTeam = true;
  // This frame runs with the hero still away from the wall. It shows that the wall does not stop
  // the team merely by being there, and it makes the later move an entry.
  engine->Frame(kDt);
  EXPECT_TRUE(cbm->IsMovingTeam);
  // The actor is moved, not the body; the collider follows because it is a child.
  hero->GetTransform().SetPosition({0, 0, 3});
  Run(0.1);
  EXPECT_FALSE(cbm->IsMovingTeam);
  EXPECT_EQ(manager->AirWallBlockFlag, AroundDirection::Clockwise);
}

TEST_F(MarkersTest, ACheckpointTriggerHidesItself) {
  SceneObject* trigger = Place(Json{{"name", "checkpoint"},
                                    {"components", Json::array({Json{{"type", "CheckPointTrigger"}, {"fields", {{"CheckPointNumber", 2}}}}})}});
  // Hiding makes the object inactive but does not destroy it, so its component and number can
  // still be read below.
  EXPECT_FALSE(trigger->ActiveSelf());
  EXPECT_EQ(trigger->GetComponent<CheckPointTrigger>()->CheckPointNumber, 2);
}

TEST_F(MarkersTest, ThePreviewFiresEachSectionsTriggersAfterItsWaits) {
  // The first entry opens the door, waits 1 and closes it; the second has nothing to do; the third
  // opens the gate. Anim refers to a child by name. Keep StartBattleWiatTime spelt as it is, since
  // the description has to use the component's own field name.
  SceneObject* holder = Place(Json{
      {"name", "Battle_Animatior_Manager"},
      {"components",
       Json::array({Json{{"type", "BattleAnimatorManager"},
                         {"fields",
                          {{"AnimatorList",
                            Json::array({Json{{"StartAnimatorDataList", Json::array({Json{{"Anim", "door"}, {"Trigger", "open"}}})},
                                              {"EndAnimatorDataList", Json::array({Json{{"Anim", "door"}, {"Trigger", "close"}}})},
                                              {"StartBattleWiatTime", 1}},
                                         Json::object(),  // empty, no waits
                                         Json{{"StartAnimatorDataList", Json::array({Json{{"Anim", "gate"}, {"Trigger", "open"}}})}}})}}}}})},
      {"children", Json::array({Json{{"name", "door"}, {"components", Json::array({Json{{"type", "Animator"}}})}},
                                Json{{"name", "gate"}, {"components", Json::array({Json{{"type", "Animator"}}})}}})}});
  auto* animators = holder->GetComponent<BattleAnimatorManager>();
  // The empty entry must survive loading, as it is there to show that the preview passes over it
  // without stopping.
  ASSERT_EQ(animators->AnimatorList.size(), 3u);
  auto* door = holder->FindChild("door")->GetComponent<zarn::engine::Animator>();
  auto* gate = holder->FindChild("gate")->GetComponent<zarn::engine::Animator>();
  // The routine runs up to its first wait as soon as it is started, so the door's open trigger is
  // set before any frame.
  animators->StartRoutine(animators->PreView());
  EXPECT_TRUE(door->IsTriggerSet("open"));
  EXPECT_FALSE(door->IsTriggerSet("close"));
  // Entries play one after another: the gate belongs to the third and has to wait until the first
  // is done.
  EXPECT_FALSE(gate->IsTriggerSet("open"));
  // Just over the single wait of 1, so any further wait between the entries would most likely
  // leave the gate unopened.
  Run(1.05);
  // The first entry's end triggers and, with nothing to wait for, the next entries'.
  EXPECT_TRUE(door->IsTriggerSet("close"));
  EXPECT_TRUE(gate->IsTriggerSet("open"));
}

TEST_F(MarkersTest, TheFollowerKeepsToTheFirstActiveHero) {
  Actor* first = MakeActor("Player", BattleSide::Player);
  Actor* second = MakeActor("Player", BattleSide::Player);
  first->GetTransform().SetPosition({1, 0, 0});
  // Only the second hero is turned, so the rotation check below shows that the follower copies the
  // rotation as well as the position.
  second->GetTransform().SetPositionAndRotation({2, 0, 0}, zarn::engine::Quaternion::Euler(0, 90, 0));
  // The order of this list, not the distance, decides whom the follower picks.
  manager->PlayerTeam = {first, second};
  SceneObject& follower = SceneObject::Create("follower");
  follower.AddComponent<FollowTeamMember>();
  engine->Frame(kDt);
  EXPECT_EQ(follower.GetTransform().Position(), Vector3(1, 0, 0));
  first->Object().SetActive(false);  // the first hero died
  engine->Frame(kDt);
  EXPECT_EQ(follower.GetTransform().Position(), Vector3(2, 0, 0));
  // Compared approximately because rotations are floating-point values.
  EXPECT_TRUE(zarn::engine::Quaternion::Approximately(follower.GetTransform().Rotation(), second->GetTransform().Rotation()));
  second->Object().SetActive(false);
  // The hero is moved after being switched off. Without this, a follower that still tracked it
  // would also stand at 2 and the last check could not tell the difference.
  second->GetTransform().SetPosition({5, 0, 0});
  engine->Frame(kDt);
  EXPECT_EQ(follower.GetTransform().Position(), Vector3(2, 0, 0));  // no active hero: it stays
}

TEST_F(MarkersTest, TheHoldersKeepWhatTheSceneAuthored) {
  // One object carries all six holders, and their references share the children a and b, so each
  // check can compare with the same two pointers.
  SceneObject* holder = Place(Json{
      {"name", "holders"},
      {"components",
       Json::array({Json{{"type", "BossLocations"}, {"fields", {{"Locations", Json::array({Json{{"Index", 1}, {"Location", "a"}},
                                                                                         Json{{"Index", 2}, {"Location", "b"}}})}}}},
                    Json{{"type", "BattleFieldLocations"},
                         {"fields", {{"Locations", Json::array({Json{{"Section", 1}, {"Location", "a"}, {"Position", {1, 2, 3}}}})}}}},
                    Json{{"type", "BattlePaths"}, {"fields", {{"Paths", Json::array({Json{{"WayPointSet", {"a", "b"}}}})}}}},
                    Json{{"type", "BattleTriggerManager"}, {"fields", {{"Triggers", {"b"}}}}},
                    Json{{"type", "BattleBountyBehaviour"}, {"fields", {{"AllBattleFields", Json::array({Json{{"Locator", "a"}, {"Camera", "b"}}})}}}},
                    Json{{"type", "EnemyLocator"}, {"fields", {{"Section", 2}, {"Location", "b"}}}}})},
      {"children", Json::array({Json{{"name", "a"}}, Json{{"name", "b"}}})}});
  SceneObject* a = holder->FindChild("a");
  SceneObject* b = holder->FindChild("b");
  const auto* bosses = holder->GetComponent<ZarnAux::BossLocations>();
  // The size is asserted first, so a list that failed to load ends the test instead of being read
  // past its end.
  ASSERT_EQ(bosses->Bosses().size(), 2u);
  // Comparing pointers shows that the name was resolved to the placed child itself and not to
  // another object called b.
  EXPECT_EQ(bosses->Bosses()[1].Get(), b);
  const auto* fields = holder->GetComponent<ZarnAux::BattleFieldLocations>();
  ASSERT_EQ(fields->Locations.size(), 1u);
  EXPECT_EQ(fields->Locations[0].Location.Get(), a);
  // The description gives no radius, so 2 is the default of the entry and has to survive loading.
  EXPECT_EQ(fields->Locations[0].Radius, 2);
  EXPECT_EQ(fields->Locations[0].Position, Vector3(1, 2, 3));
  EXPECT_EQ(holder->GetComponent<ZarnAux::BattlePaths>()->Paths[0].WayPointSet.size(), 2u);
  EXPECT_EQ(holder->GetComponent<ZarnAux::BattleTriggerManager>()->Triggers[0].Get(), b);
  EXPECT_EQ(holder->GetComponent<ZarnAux::BattleBountyBehaviour>()->AllBattleFields[0].Camera.Get(), b);
  EXPECT_EQ(holder->GetComponent<ZarnAux::EnemyLocator>()->Location.Get(), b);
  // Made without a scene, the boss holder has its one empty entry.
  EXPECT_EQ(ZarnAux::BossLocations().Locations.size(), 1u);
}

}  // namespace
}  // namespace flow_test
