// The camp lists, the precedence lists, the damage-sharing link counts and a
// unit's move around the boss.
#include "FlowFixture.h"
#include "platform/engine/ScopedAllocationCount.h"

#include "battle/flow/CoordinatorServices.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

using List = std::vector<Actor*>;
constexpr BattleSide P = BattleSide::Player, E = BattleSide::Enemy, A = BattleSide::AllSide;

// The four actors come from four different sources: the player team, the alliance team, the client
// battle's hostages and its section enemies. A list that misses or misorders a source therefore
// shows up by name.
class BattleCampsTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);
    hero = MakeActor("Player", P);
    hostage = MakeActor("Hostage", P);
    ally = MakeActor("Alliance", P);
    enemy = MakeActor("Enemy", E);
    manager->PlayerTeam = {hero};
    manager->AllianceTeam = {ally};
    client->hostages = {hostage};
    client->sectionEnemies = {enemy};
  }
  // The side is seen from the viewer: Player means the viewer's own camp and Enemy its opponents,
  // so Camp(E, E) holds the heroes and Camp(E, P) the enemies. The reference is returned as it is,
  // because some tests compare the address of a list or of its storage.
  const List& Camp(BattleSide view, BattleSide side) const { return manager->GetBattleCampTargetsBySide(view, side); }

  Actor* hero = nullptr;
  Actor* hostage = nullptr;
  Actor* ally = nullptr;
  Actor* enemy = nullptr;
};

TEST_F(BattleCampsTest, RebuildFillsBothViewsAndOneSharedAllSideList) {
  manager->ConfigBattleCampTargetsBySide();
  // Order matters in these comparisons: player team, hostages, then alliance, and in the all-side
  // list the enemies come before them.
  EXPECT_EQ(Camp(P, P), (List{hero, hostage, ally}));
  EXPECT_EQ(Camp(P, E), (List{enemy}));
  EXPECT_EQ(Camp(P, A), (List{enemy, hero, hostage, ally}));
  EXPECT_EQ(Camp(E, E), (List{hero, hostage, ally}));
  EXPECT_EQ(Camp(E, P), (List{enemy}));
  // Both views give the very same list object for AllSide, so a change made through one view shows
  // in the other.
  EXPECT_EQ(&Camp(E, A), &Camp(P, A));

  // A multi-player battle: allies first, enemies from the server battle.
  manager->SetCurrentBattleType(BattleTypes::MPVE);
  Actor* boss = MakeActor("Boss", E);
  server->enemies = {boss};
  manager->ConfigBattleCampTargetsBySide();
  // The client still has its hostage, but this battle type does not take it into the list.
  EXPECT_EQ(Camp(P, P), (List{ally, hero}));
  EXPECT_EQ(Camp(E, P), (List{boss}));
  // A plot battle is the client's, like a PVE one; without a battle type
  // nobody is an enemy.
  manager->SetCurrentBattleType(BattleTypes::PLOT);
  // EnemyTeam is asked without a rebuild in between: it follows the current battle type by itself,
  // while the camp lists change with ConfigBattleCampTargetsBySide.
  EXPECT_EQ(manager->EnemyTeam(), (List{enemy}));
  manager->SetCurrentBattleType(BattleTypes::None);
  EXPECT_TRUE(manager->EnemyTeam().empty());
}

TEST_F(BattleCampsTest, JoiningAndLeavingActorsReachTheListsOfTheirSide) {
  manager->ConfigBattleCampTargetsBySide();
  // Making an actor puts it in no camp list; that takes the insert below.
  Actor* summon = MakeActor("Enemy", E);
  Actor* neutral = MakeActor("Summon", A);
  manager->InsertTargetToBattleCamp(*summon);
  manager->InsertTargetToBattleCamp(*neutral);
  EXPECT_EQ(Camp(P, E), (List{enemy, summon}));  // the heroes' foes
  EXPECT_EQ(Camp(E, P), (List{enemy, summon}));  // the other enemies' friends
  // An actor of side AllSide goes to the end of the shared list only. The heroes' and the enemies'
  // foes lists keep their three entries, as the next two checks show.
  EXPECT_EQ(Camp(E, A).back(), neutral);
  EXPECT_EQ(Camp(P, P).size(), 3u);
  EXPECT_EQ(Camp(E, E).size(), 3u);

  manager->DeleteTargetFromBattleCamp(*summon);
  manager->DeleteTargetFromBattleCamp(*neutral);
  EXPECT_EQ(Camp(P, E), (List{enemy}));
  EXPECT_EQ(Camp(E, P), (List{enemy}));
  // Before the two deletions this list ended in summon, neutral. Taking them out leaves the others
  // in their old order.
  EXPECT_EQ(Camp(P, A), (List{enemy, hero, hostage, ally}));

  // The reset empties every list.
  manager->ClearBattleData(false);
  for (BattleSide view : {P, E})
    for (BattleSide side : {P, E, A}) EXPECT_TRUE(Camp(view, side).empty());
}

// Room made for a number of units: every list keeps what it held, and the
// rebuilds and joins of that many units fill the lists in place.
TEST_F(BattleCampsTest, ListsWithRoomForTheUnitsKeepTheirContentsAndFillInPlace) {
  // The lists are filled before room is made, so the reservation has contents to carry over.
  manager->ConfigBattleCampTargetsBySide();
  manager->ReserveCampLists(40);
  EXPECT_EQ(Camp(P, P), (List{hero, hostage, ally}));
  EXPECT_EQ(Camp(E, P), (List{enemy}));
  // Five pairs cover all six views, since {E, A} is the same list as {P, A}.
  const BattleSide lists[][2] = {{P, P}, {P, E}, {P, A}, {E, E}, {E, P}};
  std::vector<Actor* const*> storage;
  // Taken after the reservation: from here on a list that had to grow would get new storage and a
  // different data pointer.
  for (const auto& list : lists) storage.push_back(Camp(list[0], list[1]).data());
  List joined;
  for (int i = 0; i < 30; ++i) joined.push_back(MakeActor("Enemy", E));
  // Ten units arrive through the rebuild and the other twenty one by one, so both ways of filling
  // are held to the reserved room.
  client->sectionEnemies.insert(client->sectionEnemies.end(), joined.begin(), joined.begin() + 10);
  manager->ConfigBattleCampTargetsBySide();
  for (auto it = joined.begin() + 10; it != joined.end(); ++it) manager->InsertTargetToBattleCamp(**it);
  // 1 enemy from the set-up + 10 + 20 = 31. The all-side list adds hero, hostage and ally for 34,
  // still below the 40 reserved.
  EXPECT_EQ(Camp(P, E).size(), 31u);
  EXPECT_EQ(Camp(E, P).size(), 31u);
  EXPECT_EQ(Camp(P, A).size(), 34u);
  EXPECT_EQ(Camp(P, E).back(), joined.back());
  for (std::size_t k = 0; k < storage.size(); ++k) {
    EXPECT_EQ(Camp(lists[k][0], lists[k][1]).data(), storage[k]) << "list " << k << " moved";
  }
}

using CampsBeforeTheFirstBattleTest = FlowTest;

// This fixture makes no InitBattleData call, so the camp call is what creates the lists. It must
// not do so by resetting the battle: the team, the actor map and the used time set beforehand
// serve as witnesses.
TEST_F(CampsBeforeTheFirstBattleTest, ACampCallMakesTheListsAndLeavesTheBattlesDataAlone) {
  manager->SetCurrentBattleType(BattleTypes::PVE);
  Actor* hero = MakeActor("Player", P);
  Actor* enemy = MakeActor("Enemy", E);
  Actor* summon = MakeActor("Enemy", E);
  manager->PlayerTeam = {hero};
  manager->AllActors = {{1, hero}, {2, enemy}};
  manager->BattleUsedTime = 7;
  client->sectionEnemies = {enemy};
  manager->ConfigBattleCampTargetsBySide();
  EXPECT_EQ(manager->PlayerTeam, (List{hero}));
  EXPECT_EQ(manager->AllActors.size(), 2u);
  EXPECT_FLOAT_EQ(manager->BattleUsedTime, 7);
  EXPECT_EQ(manager->GetBattleCampTargetsBySide(P, E), (List{enemy}));
  // Joining after the lists exist adds to them and must not create them anew, or enemy would be
  // gone.
  manager->InsertTargetToBattleCamp(*summon);
  EXPECT_EQ(manager->GetBattleCampTargetsBySide(P, E), (List{enemy, summon}));
  EXPECT_EQ(manager->PlayerTeam, (List{hero}));
}

// Units added in entries made ahead end up in AllActors as with
// AllActors[id] = actor, and take nothing from the heap.
TEST_F(CampsBeforeTheFirstBattleTest, ActorsAddedInEntriesMadeAheadAreAsIfSetById) {
  Actor* a = MakeActor("Enemy", E);
  Actor* b = MakeActor("Enemy", E);
  Actor* c = MakeActor("Enemy", E);
  manager->AllActors = {{5, a}};
  manager->ReserveActorEntries(2);
  {
    // The counter lives only in this block, around the two adds. The calls after it may allocate
    // and must stay outside.
    const zarn::engine::testing::ScopedAllocationCount heap;
    // Ids 9 and 1 sort after and before the existing 5, so the prepared entries have to work at
    // either end of the map.
    manager->AddActor(9, b);
    manager->AddActor(1, c);
    EXPECT_EQ(heap.Count(), 0u);
  }
  manager->AddActor(5, c);  // an id already there: its actor replaced, no second entry
  // The two prepared entries went to ids 9 and 1, and id 5 needed none, so this add has to make
  // its own.
  manager->AddActor(7, a);  // past the entries made ahead: added all the same
  EXPECT_EQ(manager->AllActors, (std::map<int, Actor*>{{1, c}, {5, c}, {7, a}, {9, b}}));
}

TEST_F(CampsBeforeTheFirstBattleTest, MakingRoomIsAFirstCallThatLeavesTheListsEmpty) {
  manager->SetCurrentBattleType(BattleTypes::PVE);
  Actor* hero = MakeActor("Player", P);
  manager->PlayerTeam = {hero};
  manager->ReserveCampLists(8);
  // Making room creates the lists but does not fill them: hero is in PlayerTeam and still appears
  // in no camp until it is inserted.
  for (BattleSide view : {P, E})
    for (BattleSide side : {P, E, A}) EXPECT_TRUE(manager->GetBattleCampTargetsBySide(view, side).empty());
  EXPECT_EQ(manager->PlayerTeam, (List{hero}));
  manager->InsertTargetToBattleCamp(*hero);
  EXPECT_EQ(manager->GetBattleCampTargetsBySide(P, P), (List{hero}));
}

TEST_F(CampsBeforeTheFirstBattleTest, AJoiningActorIsTheFirstCallAndKeepsTheBattlesData) {
  manager->SetCurrentBattleType(BattleTypes::PVE);
  Actor* hero = MakeActor("Player", P);
  manager->PlayerTeam = {hero};
  manager->IsChoosingTarget = true;
  manager->InsertTargetToBattleCamp(*hero);
  // Exactly one hero: the first call creates empty lists and adds the joining actor. Had it also
  // filled them from PlayerTeam, hero would stand here twice.
  EXPECT_EQ(manager->GetBattleCampTargetsBySide(P, P), (List{hero}));
  EXPECT_EQ(manager->PlayerTeam, (List{hero}));
  EXPECT_TRUE(manager->IsChoosingTarget);
}

TEST_F(BattleCampsTest, PrecedenceQueriesByAttackerAndAttackSide) {
  Actor* marked = MakeActor("Enemy", E);
  manager->AddPrecedenceCampTargets(*hero);
  manager->AddPrecedenceCampTargets(*enemy);
  manager->AddPrecedenceCampTargets(*marked);
  manager->AddPrecedenceCampTargets(*MakeActor("Summon", A));  // no list of its own
  const List players{hero}, enemies{enemy, marked}, both{enemy, marked, hero};
  struct Case {
    BattleSide attacker, attack;
    // A reference, so the lists of expected actors must outlive the cases; they are locals of the
    // test.
    const List& expected;
  };
  // For an attacker of side Player or Enemy the attack side is relative: Enemy picks the
  // opponents' list and Player its own, so {E, E} gives the players. AllSide joins both, enemies
  // first. An attacker of side AllSide gets the players whatever it asks for.
  for (const Case& c : {Case{P, E, enemies}, Case{P, P, players}, Case{P, A, both}, Case{E, E, players}, Case{E, P, enemies},
                        Case{E, A, both}, Case{A, P, players}, Case{A, E, players}, Case{A, A, players}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.attacker) << " " << static_cast<int>(c.attack));
    EXPECT_EQ(manager->GetPrecedenceCampTargets(c.attacker, c.attack), c.expected);
  }
  // One result list, refilled by every query; the target search reads it
  // through its seam.
  const List* first = &manager->GetPrecedenceCampTargets(P, E);
  EXPECT_EQ(&manager->GetPrecedenceCampTargets(P, P), first);
  // The pointer came from the query for enemies and now shows players: a caller must finish with a
  // result, or copy it, before the next query.
  EXPECT_EQ(*first, players);
  CoordinatorActorServices seam;
  EXPECT_EQ(seam.GetPrecedenceCampTargets(P, E), enemies);

  manager->RemovePrecedenceCampTargets(*marked);
  EXPECT_EQ(manager->GetPrecedenceCampTargets(E, P), (List{enemy}));
}

TEST_F(BattleCampsTest, DamageLinkCountsNeverGoBelowZero) {
  CoordinatorBuffServices buffs;
  manager->AddAverageDamageLinkByKey(7);
  manager->AddAverageDamageLinkByKey(7);
  // Read through the buff seam, the count is the one the manager keeps: two adds for key 7 give 2.
  EXPECT_EQ(buffs.GetAverageDamageLinkActorsCountByBuffKey(7), 2);
  manager->RemoveAverageDamageLinkByKey(7);
  EXPECT_EQ(manager->GetAverageDamageLinkActorsCountByBuffKey(7), 1);
  // Removed twice from 1: the entry goes at 0 and stays gone.
  manager->RemoveAverageDamageLinkByKey(7);
  manager->RemoveAverageDamageLinkByKey(7);
  EXPECT_EQ(manager->GetAverageDamageLinkActorsCountByBuffKey(7), 0);
  // The entry is erased at 0 and not merely set to 0, so the third removal finds nothing to lower.
  EXPECT_FALSE(manager->AverageDamageLinkedCount.contains(7));
  EXPECT_EQ(manager->GetAverageDamageLinkActorsCountByBuffKey(8), 0);
}

TEST_F(BattleCampsTest, TransferAroundTheBoss) {
  Actor* boss = MakeActor("Boss", E);
  // The boss stands away from the origin, so a result that forgets to add or subtract its position
  // fails.
  boss->GetTransform().SetPosition({2, 0, 3});
  manager->SetCurrentBossActor(boss);
  struct Case {
    int type;
    float angle;
    zarn::engine::Vector3 offset, expected;
  };
  // Type 1 turns the offset; any other type puts the target at its floored
  // ground distance on the world bearing.
  for (const Case& c : {Case{1, 90, {0, 0, 4}, {4, 0, 0}}, Case{1, -90, {0, 1, 4}, {-4, 1, 0}},
                        Case{0, 90, {0, 0, 4.27f}, {4.2f, 0, 0}}, Case{2, 0, {3, 0, 0}, {0, 0, 3}}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " angle " << c.angle);
    zarn::engine::Transform& target = MakeActor("Player", P)->GetTransform();
    target.SetPosition(zarn::engine::Vector3(2, 0, 3) + c.offset);
    // Type 1 with 90 degrees turns (0, 0, 4) into (4, 0, 0), and height is kept, as the y of 1
    // shows. Type 0 floors the distance 4.27 to 4.2 and puts it at bearing 90, which is +x. Type 2
    // with angle 0 moves (3, 0, 0) to (0, 0, 3): the old direction plays no part.
    manager->TransferSingle(c.type, c.angle, target);
    const zarn::engine::Vector3 moved = target.Position() - zarn::engine::Vector3(2, 0, 3);
    EXPECT_NEAR(moved.x, c.expected.x, 1e-4);
    EXPECT_NEAR(moved.y, c.expected.y, 1e-4);
    EXPECT_NEAR(moved.z, c.expected.z, 1e-4);
    // Facing the boss: forward points back along the offset.
    const zarn::engine::Vector3 forward = target.Forward();
    // Divided by the ground length only, so the facing is level: for (-4, 1, 0) the length is 4
    // and forward.x is 1, although the target stands one unit higher than the boss.
    EXPECT_NEAR(forward.x, -c.expected.x / std::hypot(c.expected.x, c.expected.z), 1e-4);
    EXPECT_NEAR(forward.z, -c.expected.z / std::hypot(c.expected.x, c.expected.z), 1e-4);
  }
}

TEST_F(BattleCampsTest, SceneDarkeningAndTheStorySplash) {
  manager->MakeBattleSceneDark(true);
  manager->MakeBattleSceneDark(false);
  EXPECT_EQ(CallsOf("env.Aux1"), (Calls{"env.Aux1 on 0", "env.Aux1 off 999"}));

  manager->ConfigBattleSceneRender();  // the fake scene has a render console
  // Drops what was recorded so far, so the comparison below covers the splash alone, call by call
  // and in order.
  calls.clear();
  manager->SplashScreenInBattle(2);
  EXPECT_EQ(manager->SceneRenderIndex, 1);
  EXPECT_EQ(calls, (Calls{"env.Take ZarnTemplates/UI/KestroSplashScreenEffect/KestroSplashScreenEffect",
                          "env.EnableSceneRender 1 1", "env.Audio 2026", "env.Store 2"}));
}

}  // namespace
}  // namespace flow_test
