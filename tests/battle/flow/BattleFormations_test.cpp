// The formations: the slot geometry of each layout, the layout a way point
// gets from its side's short-range members, the groups built path by path,
// the members placed on them, and the spacing of heroes around a boss.
#include "BattleFieldFixture.h"

#include "battle/flow/BattleFormations.h"

#include <algorithm>
#include <cmath>

namespace flow_test {
namespace {

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

struct Slot {
  Vector3 position;
  std::string tag;
};

void ExpectSlots(const std::vector<FormationSlot>& slots, const std::vector<Slot>& expected) {
  ASSERT_EQ(slots.size(), expected.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(slots[i].Position.x, expected[i].position.x, 1e-4);
    EXPECT_NEAR(slots[i].Position.y, expected[i].position.y, 1e-4);
    EXPECT_NEAR(slots[i].Position.z, expected[i].position.z, 1e-4);
    EXPECT_EQ(slots[i].Tag, expected[i].tag);
  }
}

TEST(FormationLayoutsTest, SlotsStandWhereTheirLayoutPutsThem) {
  const Vector3 p{};
  const Quaternion r = Quaternion::Identity();  // forward +z, right +x
  const struct {
    const char* name;
    std::vector<FormationSlot> slots;
    std::vector<Slot> expected;
  } cases[] = {
      {"2-2-1 of six",
       FormationLayouts::TwoTwoOne(p, r, 6),
       {{{1.5f, 0, 0}, "FrontRow"}, {{-1.5f, 0, 0}, "FrontRow"}, {{2.3f, 0, -1.9f}, "MiddleRow"},
        {{-2.3f, 0, -1.9f}, "MiddleRow"}, {{0, 0, -3.8f}, "MiddleRowA"}, {{1.5f, 0, -5.7f}, "MiddleRowA"}}},
      {"echelon with two more",
       FormationLayouts::Echelon(p, r, 2),
       {{{0, 0, 0}, "FrontRow"}, {{2.5f, 0, -2.2f}, "MiddleRow"}, {{-2.5f, 0, -2.2f}, "MiddleRow"},
        {{1.8f, 0, -4.4f}, "MiddleRowA"}, {{-1.8f, 0, -4.4f}, "MiddleRowA"}, {{-1.8f, 0, -6.6f}, "MiddleRowB"},
        {{1.8f, 0, -6.6f}, "MiddleRowB"}}},
      {"3-2 of six",
       FormationLayouts::ThreeTwo(p, r, 6),
       {{{0, 0, 0}, "FrontRow"}, {{2.4f, 0, 0}, "FrontRow"}, {{-2.4f, 0, 0}, "FrontRow"}, {{1.5f, 0, -2.2f}, "MiddleRow"},
        {{-1.5f, 0, -2.2f}, "MiddleRow"}, {{0, 0, -4.4f}, "MiddleRowA"}}},
      {"PVP rows of three and one",
       FormationLayouts::PvpRows(p, r, {3, 1, 0, 0}, 3, [](int n) { return n == 3 ? 2.0f : 99.0f; }),
       {{{-2, 0, 0}, "FrontRow"}, {{0, 0, 0}, "FrontRow"}, {{2, 0, 0}, "FrontRow"}, {{0, 0, -3}, "MiddleRow"}}},
      {"single", FormationLayouts::Single({1, 0, 1}), {{{1, 0, 1}, "FrontRow"}}},
      {"stacked", FormationLayouts::Stacked({1, 0, 1}, 2), {{{1, 0, 1}, ""}, {{1, 0, 1}, ""}}},
      // A layout written over the storage of another keeps nothing of it.
      {"2-2-1 of two over nine old slots", FormationLayouts::TwoTwoOne(p, r, 2, std::vector<FormationSlot>(9, {{9, 9, 9}, "Old"})),
       {{{1.5f, 0, 0}, "FrontRow"}, {{-1.5f, 0, 0}, "FrontRow"}}},
      {"stacked over tagged slots", FormationLayouts::Stacked({1, 0, 1}, 1, FormationLayouts::Single({}, {})),
       {{{1, 0, 1}, ""}}},
      {"echelon over old slots", FormationLayouts::Echelon(p, r, 0, std::vector<FormationSlot>(7, {{9, 9, 9}, "Old"})),
       {{{0, 0, 0}, "FrontRow"}, {{2.5f, 0, -2.2f}, "MiddleRow"}, {{-2.5f, 0, -2.2f}, "MiddleRow"},
        {{1.8f, 0, -4.4f}, "MiddleRowA"}, {{-1.8f, 0, -4.4f}, "MiddleRowA"}}},
      {"3-2 of one over old slots", FormationLayouts::ThreeTwo(p, r, 1, std::vector<FormationSlot>(3, {{9, 9, 9}, "Old"})),
       {{{0, 0, 0}, "FrontRow"}}},
      {"single over old slots", FormationLayouts::Single({1, 0, 1}, std::vector<FormationSlot>(3, {{9, 9, 9}, "Old"})),
       {{{1, 0, 1}, "FrontRow"}}},
      {"2-2-1 turned to +x", FormationLayouts::TwoTwoOne(p, Quaternion::Euler(0, 90, 0), 5),
       {{{0, 0, -1.5f}, "FrontRow"}, {{0, 0, 1.5f}, "FrontRow"}, {{-1.9f, 0, -2.3f}, "MiddleRow"},
        {{-1.9f, 0, 2.3f}, "MiddleRow"}, {{-3.8f, 0, 0}, "MiddleRowA"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSlots(c.slots, c.expected);
  }
}

class FormationTest : public FieldTest {
protected:
  // The player's team and hostages as actors, heroes of the given ranges.
  void Members(const std::vector<int>& ranges, int hostages = 0) {
    manager->PlayerTeam.clear();
    cbm->HostageTeam.clear();
    for (int range : ranges) {
      Actor* actor = MakeActor("Player", BattleSide::Player);
      actor->GetHero()->CharacterItem = HeroCharacterItem(range);
      manager->PlayerTeam.push_back(actor);
    }
    for (int i = 0; i < hostages; ++i) cbm->HostageTeam.push_back(MakeActor("Hostage", BattleSide::Player));
  }
  // The slots of way point 0 of path 0, built now.
  std::vector<FormationSlot> Slots(bool needFormation = true) {
    Place(PathList({1}, needFormation));
    cbm->SetupBattlePaths();
    cbm->SetupFormationLocators(0);
    std::vector<FormationSlot> slots;
    const zarn::engine::Transform* group = cbm->GetPlayerPositionGuide(0, 0, -1, BattleSide::Player);
    if (!group) return slots;
    for (int i = 0; i < group->ChildCount(); ++i) {
      const SceneObject& slot = group->GetChild(i)->Object();
      EXPECT_EQ(slot.Name(), std::to_string(i));
      slots.push_back({slot.GetTransform().Position(), slot.Tag() == "Untagged" ? "" : slot.Tag()});
    }
    return slots;
  }
};

TEST_F(FormationTest, TheSideDecidesTheLayoutAndEveryMemberHasASlot) {
  LoadLevel(Json::object());
  manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
  const Vector3 p{};
  const Quaternion r = Quaternion::Identity();
  const struct {
    const char* name;
    std::vector<int> ranges;
    int hostages;
    bool needFormation;
    std::vector<FormationSlot> expected;
  } cases[] = {
      {"two short of five", {kShort, kShort, kLong, kLong, kLong}, 0, true, FormationLayouts::TwoTwoOne(p, r, 5)},
      {"one short, two hostages", {kShort, kLong, kLong, kLong, kLong}, 2, true, FormationLayouts::Echelon(p, r, 2)},
      {"three short", {kShort, kShort, kShort, kLong, kLong}, 0, true, FormationLayouts::ThreeTwo(p, r, 5)},
      {"one hero", {kLong}, 0, true, FormationLayouts::Single(p)},
      {"no formation", {kShort, kLong}, 0, false, FormationLayouts::Stacked(p, 5)},
      // No layout is defined for more than five short-range members.
      {"six short", std::vector<int>(6, kShort), 0, true, FormationLayouts::TwoTwoOne(p, r, 6)},
      // The 3-2 layout sized for five cannot hold seven with the hostages.
      {"three short, seven with hostages", {kShort, kShort, kShort, kLong, kLong}, 2, true,
       FormationLayouts::ThreeTwo(p, r, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Members(c.ranges, c.hostages);
    ExpectSlots(Slots(c.needFormation), [&] {
      std::vector<Slot> expected;
      for (const FormationSlot& s : c.expected) expected.push_back({s.Position, s.Tag});
      return expected;
    }());
    SceneObject::Find("FormationContainer")->SetName("old");
    cbm->ClearBattleData(false);
  }
}

// Only living short-range members count: with one of three dead the side
// takes the 2-2-1 layout, not the 3-2 one.
TEST_F(FormationTest, ADeadShortRangeMemberLeavesTheLayoutToTheLiving) {
  LoadLevel(Json::object());
  manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
  Members({kShort, kShort, kShort, kLong, kLong});
  EXPECT_EQ(cbm->GetTeamShortActorNumber(BattleSide::Player), 3);
  manager->PlayerTeam[1]->SetActorToDead();
  EXPECT_EQ(cbm->GetTeamShortActorNumber(BattleSide::Player), 2);
  std::vector<Slot> expected;
  for (const FormationSlot& s : FormationLayouts::TwoTwoOne({}, Quaternion::Identity(), 5)) expected.push_back({s.Position, s.Tag});
  ExpectSlots(Slots(), expected);
}

TEST_F(FormationTest, PathsAreBuiltInOrderAndTheMembersTakeTheirSlots) {
  LoadLevel(Json::object());
  manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
  Members({kShort, kShort, kLong}, 1);
  Place(PathList({2, 3}));
  cbm->SetupBattlePaths();
  // Asking for path 1 first builds path 0 too, so each path keeps its place.
  cbm->SetupFormationLocators(1);
  ASSERT_TRUE(cbm->GetPlayerPositionGuide(1, 2, -1, BattleSide::Player));
  EXPECT_EQ(cbm->GetPlayerPositionGuide(1, 2, -1, BattleSide::Player)->Position(), Vector3(10, 0, 10));
  EXPECT_EQ(cbm->GetPlayerPositionGuide(0, 1, -1, BattleSide::Player)->Position(), Vector3(0, 0, 5));
  EXPECT_EQ(cbm->GetPlayerPositionGuide(0, 0, 0, BattleSide::Enemy), nullptr);  // the enemy side has none

  // The actors walk them through their battle services.
  const ActorBattleServices& battle = *Actor::Services().Battle;
  EXPECT_EQ(battle.PatrolWayPointCount(1), 3);
  EXPECT_EQ(battle.PatrolWayPointCount(2), 0);
  ASSERT_TRUE(battle.PatrolWayPoint(1, 2));
  EXPECT_EQ(battle.PatrolWayPoint(1, 2)->Position(), Vector3(10, 0, 10));
  EXPECT_EQ(battle.PatrolWayPoint(1, 3), nullptr);
  EXPECT_EQ(battle.PlayerPositionGuide(1, 0, 2, BattleSide::Player), cbm->GetPlayerPositionGuide(1, 0, 2, BattleSide::Player));

  cbm->SetPlayerMembersPosition(1);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(manager->PlayerTeam[i]->GetTransform().Position(),
              cbm->GetPlayerPositionGuide(1, 0, static_cast<int>(i), BattleSide::Player)->Position());
  }
  cbm->SetHostageNpcMembersPosition(-1);  // the current path, 0: behind the heroes
  EXPECT_EQ(cbm->HostageTeam[0]->GetTransform().Position(), cbm->GetPlayerPositionGuide(0, 0, 3, BattleSide::Player)->Position());

  // A replay builds the groups again from path 0.
  cbm->ClearBattleData(true);
  EXPECT_EQ(cbm->GetPlayerPositionGuide(0, 0, -1, BattleSide::Player), nullptr);
  cbm->SetupFormationLocators(0);
  EXPECT_TRUE(cbm->GetPlayerPositionGuide(0, 0, 0, BattleSide::Player));
}

// What the members find of the paths built so far: each group's path and
// name, and each slot's name, pose, tag and activity, in child order.
std::vector<std::string> SeenSlots(const ClientBattleManager& cbm) {
  std::vector<std::string> seen;
  const auto text = [](const Vector3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
  };
  for (const auto& path : cbm.GetPatrollingPaths()) {
    for (const auto& handle : path) {
      const SceneObject* group = handle.Get();
      if (!group) {
        seen.emplace_back("gone");
        continue;
      }
      seen.push_back(group->Parent()->Name() + "/" + group->Name() + " at " + text(group->GetTransform().Position()) +
                     (group->ActiveInHierarchy() ? "" : " inactive"));
      for (const SceneObject* slot : group->Children()) {
        const Quaternion r = slot->GetTransform().Rotation();
        seen.push_back("  " + slot->Name() + " at " + text(slot->GetTransform().Position()) + " turned " +
                       text({r.x, r.y, r.z}) + " " + slot->Tag() + (slot->ActiveInHierarchy() ? "" : " inactive"));
      }
    }
  }
  return seen;
}

// Paths made before the battle's clock for the team as it stood are laid out
// again for the team that moves on: the members find exactly what a path
// built on moving on holds (slots added or removed as the layout needs), and
// nothing of the later paths before the team reaches them.
TEST_F(FormationTest, APathMadeAheadIsLaidOutLikeOneMadeOnMovingOn) {
  const struct {
    const char* name;
    std::vector<int> before;  // the team when the paths are made ahead
    int hostagesBefore;
    std::vector<int> after;   // the team that moves on
    int hostagesAfter;
  } cases[] = {
      {"the same team", {kShort, kShort, kLong, kLong, kLong}, 0, {kShort, kShort, kLong, kLong, kLong}, 0},
      {"more members", {kShort, kLong}, 0, {kShort, kShort, kLong, kLong, kLong}, 2},
      {"one left of seven", {kShort, kShort, kShort, kLong, kLong}, 2, {kLong}, 0},
      {"echelon to 3-2", {kShort, kLong, kLong, kLong, kLong}, 0, {kShort, kShort, kShort, kLong, kLong}, 0},
  };
  const Json sections{{"sections", records_test::FloatRows({{1, 1, 0}, {2, 1, 0}, {3, 1, 0}})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> seen[2];
    for (const bool ahead : {false, true}) {
      LoadLevel(sections);
      manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
      Members(c.before, c.hostagesBefore);
      Place(PathList({2, 3, 2}));
      cbm->SetupBattlePaths();
      cbm->SetupFormationLocators(0);
      if (ahead) {
        cbm->ReserveFormationPaths();
        EXPECT_EQ(cbm->GetPatrollingPaths().size(), 1u);
        EXPECT_EQ(cbm->GetPlayerPositionGuide(1, 0, -1, BattleSide::Player), nullptr);
        EXPECT_EQ(SceneObject::Find("FormationContainer")->Children().size(), 3u);  // paths 1 and 2 made, out of sight
      }
      Members(c.after, c.hostagesAfter);
      cbm->SetupFormationLocators(1);
      cbm->SetupFormationLocators(2);
      engine->Frame(kDt);  // slots the layout no longer holds go at the frame's end
      seen[ahead] = SeenSlots(*cbm);
      // Moving on took the paths made ahead: the container holds no others.
      EXPECT_EQ(SceneObject::Find("FormationContainer")->Children().size(), 3u);
      SceneObject::Find("FormationContainer")->SetName("old");
      cbm->ClearBattleData(false);
    }
    EXPECT_EQ(seen[1], seen[0]);
    // The groups of the three paths' seven way points, all active.
    EXPECT_EQ(std::count_if(seen[1].begin(), seen[1].end(), [](const std::string& line) { return line[0] != ' '; }), 7);
    EXPECT_EQ(std::count_if(seen[1].begin(), seen[1].end(),
                            [](const std::string& line) { return line.find("inactive") != std::string::npos; }),
              0);
  }
}

TEST_F(FormationTest, AnEnemyTeamLargerThanTheLayoutTakesSlotsOnItsOwnPath) {
  LoadLevel(Json::object());
  Team({kShort, kShort, kLong, kLong, kLong});
  Json heroes = Json::array();
  for (int cid = 500; cid < 508; ++cid) heroes.push_back(Json{{"cid", cid}});
  cbm->CrusadeGridID = 3;
  source->playerData["crusadeData&&sceneInfo&&3&&data&&player&&user_hero"] = JsonNode::FromJson(heroes);
  Place(PathList({1}));
  Place(PathList({1}, true, "crusade_path_list"));
  SetUpField(BattleModules::PVE_Crusade_Hero);

  const std::vector<Actor*>& enemies = cbm->Enemies().at(0);
  ASSERT_EQ(enemies.size(), 8u);
  EXPECT_EQ(enemies[0]->Object().Name(), "Enemy6");
  EXPECT_EQ(cbm->CrusadeEnemyActorIDs().front(), 6);
  EXPECT_EQ(cbm->BattleDamageStatistics.size(), 13u);  // the heroes' and the enemies'
  cbm->SetCrusadeEnemiesPosition();
  const std::vector<FormationSlot> slots = FormationLayouts::TwoTwoOne({}, Quaternion::Identity(), 8);
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    EXPECT_NEAR((enemies[i]->GetTransform().Position() - slots[i].Position).Magnitude(), 0, 1e-4) << i;
  }
  // The battle faces the last way point of the enemy team's path.
  ASSERT_TRUE(cbm->GetDirection(0));
  EXPECT_EQ(cbm->GetDirection(0)->Parent()->Parent()->Name(), "crusade_path_list");
  EXPECT_EQ(cbm->GetDirection(1), nullptr);
}

TEST_F(FormationTest, HeroesAroundABossShareTheGapOfItsStation) {
  LoadLevel(Json::object(), Json::object(),
            {{"station_boss", Json::array({Json{{"id", 1}, {"gap2", 11}, {"gap5", 15}}, Json{{"id", 2}, {"gap4", 24}},
                                           Json{{"id", 3}, {"gap3", 33}}, Json{{"id", 4}, {"gap2", 42}}})}});
  const struct {
    float radius;
    int count;
    float gap;
  } cases[] = {{6.5f, 4, 24}, {7, 3, 33}, {10, 2, 42}, {3.9f, 5, 15}, {0, 2, 11}, {6.5f, 1, 0}, {6.5f, 6, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ClientBattleManager::GetSeprationAngleInModeB(c.radius, c.count), c.gap) << c.radius << " " << c.count;
  }
}

// Reading the boss stations ahead puts those its table has into the record
// cache and passes over a missing one, which is reported only where it is
// used (its gap is then 0); the gaps read are the table's.
TEST_F(FormationTest, ReadingTheBossStationsAheadCachesThoseTheTableHas) {
  LoadLevel(Json::object(), Json::object(),
            {{"station_boss", Json::array({Json{{"id", 1}, {"gap2", 11}}, Json{{"id", 2}, {"gap4", 24}}, Json{{"id", 4}, {"gap2", 42}}})}});
  StaticConfigManager& records = StaticConfigManager::GetInstance();
  const std::size_t before = records.CachedRecordCount();
  EXPECT_NO_THROW(ClientBattleManager::ReadBossStations());
  EXPECT_EQ(records.CachedRecordCount(), before + 3) << "stations 1, 2 and 4";
  EXPECT_NO_THROW(ClientBattleManager::ReadBossStations());
  EXPECT_EQ(records.CachedRecordCount(), before + 3) << "read once";
  EXPECT_EQ(ClientBattleManager::GetSeprationAngleInModeB(0, 2), 11);
  EXPECT_EQ(ClientBattleManager::GetSeprationAngleInModeB(4, 4), 24);
  EXPECT_EQ(ClientBattleManager::GetSeprationAngleInModeB(7, 2), 0) << "station 3 is missing";
  EXPECT_EQ(ClientBattleManager::GetSeprationAngleInModeB(10, 2), 42);
}

TEST_F(FormationTest, SimulatedPvpRowsComeFromTheScriptsAndTheSettings) {
  LoadLevel(Json::object(), Json::object(),
            {{"global_setting", Json::array({Json{{"id", "pvpFormationHorizontalSpacing"}, {"value", 3}},
                                             Json{{"id", "pvpFormationVerticalSpacing3"}, {"value", 2}}})}});
  manager->SetCurrentBattleModule(BattleModules::PVP_Simulator);
  Members({kShort, kShort, kShort, kLong});
  cbm->PVPSimulatorPlayerPositionCIds = {std::vector<int>{1, 2, 3}, std::vector<int>{4}, {}, {}};
  ExpectSlots(Slots(), {{{-2, 0, 0}, "FrontRow"}, {{0, 0, 0}, "FrontRow"}, {{2, 0, 0}, "FrontRow"}, {{0, 0, -3}, "MiddleRow"}});
}

}  // namespace
}  // namespace flow_test
