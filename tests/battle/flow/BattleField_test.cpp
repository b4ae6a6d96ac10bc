// The battle field's set-up: units in id order, the avatars the loading waits
// for, the enemies of every section's first wave on their spawn markers,
// later waves entering from behind and joining the fight, and the units the
// scene cannot place.
#include "BattleFieldFixture.h"

#include "battle/flow/BattleFormations.h"

#include "SourceDir.h"
#include "battle/actors/ClientActor.h"
#include "platform/engine/Asset.h"
#include "platform/engine/MemorySceneSource.h"
#include "platform/engine/Time.h"
#include "platform/io/Files.h"
#include "shell/AssetLoader.h"
#include "shell/DoOnMainThread.h"

namespace flow_test {
namespace {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// Sections of 2, 1 and 3 waves; the first waves hold 2, 1 and 1 enemies.
Json ThreeSections() {
  // Each row index is one wave, counted over all sections, and the three tables are read side by
  // side. Rows 0 and 1 belong to section 1, row 2 to section 2 and rows 3 to 5 to section 3, so
  // enemy 15 opens the third section. A locations row names one marker per enemy of the same row.
  return Json{{"enemyIds", records_test::IntRows({{11, 12}, {13}, {14}, {15}, {16, 17, 18}, {19}})},
              {"locations", records_test::IntRows({{1, 2}, {1}, {1}, {1}, {1, 2, 3}, {1}})},
              {"sections", records_test::FloatRows({{1, 1, 0}, {1, 1, 5}, {2, 1, 0}, {3, 1, 0}, {3, 1, 3}, {3, 2, 2}})}};
}

// Rounding to one decimal lets the tests compare whole vectors with plain equality although
// positions are floats. The order is that of the actors, so a swapped pair shows up as well.
std::vector<double> Zs(const std::vector<Actor*>& actors) {
  std::vector<double> zs;
  for (const Actor* actor : actors) zs.push_back(std::round(actor->GetTransform().Position().z * 10) / 10);
  return zs;
}

// Ids are handed out in birth order, so the expected strings pin both the order of the set-up
// steps and who gets which number. The second half clears the battle and sets the field up again
// to prove that the numbering restarts.
TEST_F(FieldTest, UnitsTakeTheirIdsInOrderAndTheLoadingWaitsForEveryCountedAvatar) {
  // The first number of an otherIds row picks the kind of unit and the rest are its ids: kind 1
  // makes hostages, here 30 and 31.
  LoadLevel(ThreeSections(), Json{{"otherIds", records_test::IntRows({{1, 30, 31}})}});
  Team({kShort, kShort, kLong, kLong, kLong});
  Place(PathList({2, 2, 2}));
  Place(EnemyLocationsScene(3, 3, {"Enemy", "Enemy", "Boss"}));
  // Holding must be switched on before the set-up. Otherwise the avatars would arrive during it,
  // and the moment when the panel is still closed could not be observed.
  units->held = true;
  SetUpField(BattleModules::PVE_Normal);

  // A birth reads as object name, tag, side (P or E) and id, with "effect" at the end for units
  // born with one, here the heroes alone. An enemy's name also carries its section from 0:
  // Enemy2_9 is actor 9 in the third section.
  const Calls births{"Player1 Player P 1 effect", "Player2 Player P 2 effect", "Player3 Player P 3 effect",
                     "Player4 Player P 4 effect", "Player5 Player P 5 effect", "Enemy0_6 Enemy E 6",
                     "Enemy0_7 Enemy E 7",        "Enemy1_8 Enemy E 8",        "Enemy2_9 Boss E 9",
                     "Hostage10 Hostage P 10",    "Hostage11 Hostage P 11",    "TeamSoulActor_12 Untagged P 12"};
  // 5 heroes, 4 first-wave enemies, 2 hostages and the team soul make 12 units, and all of them
  // are counted for the loading. Enemies of later waves take no id yet.
  EXPECT_EQ(units->births, births);
  EXPECT_EQ(manager->Preload_Avatar_Count, 12);
  // The later waves (1 enemy in the first section, 3 and 1 in the third) are built ahead.
  EXPECT_EQ(units->reserved, std::vector<int>{5});
  EXPECT_EQ(cbm->CurrentState, BattleStates::StandBy);
  EXPECT_EQ(manager->AllActors.size(), 12u);
  EXPECT_EQ(manager->PlayerTeam.size(), 5u);
  EXPECT_TRUE(manager->PlayerTeam[0]->IsMyActor);
  EXPECT_EQ(cbm->BattleDamageStatistics.size(), 5u);
  ASSERT_TRUE(manager->CurrentBossActor());
  EXPECT_EQ(manager->CurrentBossActor()->ActorId, 9);
  // AllActors is keyed by actor id, so key 12 is the unit born last.
  EXPECT_EQ(cbm->TeamSoulActor, manager->AllActors[12]);
  EXPECT_EQ(CallsOf("units."), Calls{"units.AwakenSoul 12 77"});
  // The mode does not follow the boss: the boss stands in the third section, while it is the
  // second that is fought in mode B.
  EXPECT_EQ(cbm->SectionBattleModes(), (std::vector<BattleModes>{BattleModes::BattleMode_A, BattleModes::BattleMode_B,
                                                                 BattleModes::BattleMode_A}));
  // Marker n of the first section stands at z n, so markers 1 and 2 give 1 and 2. Marker 1 of the
  // third section is at 41.
  EXPECT_EQ(Zs(cbm->Enemies().at(0)), (std::vector<double>{1, 2}));
  EXPECT_EQ(Zs(cbm->Enemies().at(2)), (std::vector<double>{41}));
  // The markers are read and hidden; the team centre is the coordinator's.
  EXPECT_EQ(SceneObject::Find("path_list"), nullptr);
  EXPECT_EQ(SceneObject::Find("enemy_locations"), nullptr);
  EXPECT_EQ(cbm->BattlePaths().size(), 3u);
  EXPECT_TRUE(manager->TeamCenterLocator);

  // The panel opens once, after the last counted avatar.
  EXPECT_TRUE(CallsOf("env.ShowBattlePanel").empty());
  // Delivery lets the held avatars report. The panel has to open once for the whole batch of 12,
  // not once per avatar.
  units->Deliver();
  EXPECT_EQ(CallsOf("env.ShowBattlePanel").size(), 1u);
  EXPECT_EQ(cbm->HostageTeam.size(), 2u);

  // A replay in place gives the same ids to the same units.
  const std::map<int, Actor*> first = manager->AllActors;
  // The loop runs over a copy of the map, so it stays valid whatever destroying an actor does to
  // AllActors. The frame after it lets the destruction go through before the battle data is
  // cleared.
  for (const auto& [id, actor] : first) SceneObject::Destroy(&actor->Object());
  engine->Frame(kDt);
  manager->ClearBattleData(true);
  cbm->ClearBattleData(true);
  // Only the births are cleared, so they can be compared with the full list again. The recorded
  // calls are kept, which is why the panel count below is 2 and not 1.
  units->births.clear();
  cbm->ResetBattleField();
  EXPECT_EQ(units->births, births);
  units->Deliver();
  EXPECT_EQ(CallsOf("env.ShowBattlePanel").size(), 2u);
}

// Unlike the other tests, this one goes through StartBattle, so the field is set up by the start
// routine itself and has to wait for its preloads.
TEST_F(FieldTest, TheBattleStartSetsTheFieldUpOnceItsResourcesAreIn) {
  SceneObject& daemon = *SceneObject::Find("daemon");
  daemon.AddComponent<ZarnDaemon::DoOnMainThread>();
  daemon.AddComponent<AssetBundleManagement::AssetLoader>();  // with no bundles: every base template fails, logged
  LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}})}, {"locations", records_test::IntRows({{1}})}});
  Team({kShort, kLong});
  Place(PathList({1}));
  Place(EnemyLocationsScene(1, 3));
  // With the assets held, the preloads asked for by StartBattle stay open until Flush, which makes
  // the waiting visible.
  assets->held = true;
  manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
  manager->StartBattle();
  Run(0.1);
  EXPECT_TRUE(units->births.empty());  // the preloads are still out
  assets->Flush();
  Run(0.1);
  // The units are not held here, so their avatars report at once and the same short run also
  // brings the panel and the ending resources.
  EXPECT_EQ(units->births, (Calls{"Player1 Player P 1 effect", "Player2 Player P 2 effect", "Enemy0_3 Enemy E 3",
                                  "TeamSoulActor_4 Untagged P 4"}));
  EXPECT_EQ(CallsOf("env.ShowBattlePanel").size(), 1u);
  EXPECT_EQ(CallsOf("env.EndingResourcesLoaded").size(), 1u);
  // The loader is reset through a static call, so its state is not tied to this fixture and must
  // not be carried into the next test.
  AssetBundleManagement::AssetLoader::Reset();
}

TEST_F(FieldTest, UnitsTheSceneCannotPlaceAreLeftOutAndTheBattleStillLoads) {
  // Each case has two enemies and three locators in the scene, if it has any. With markers {1, 9}
  // the second enemy has no locator to stand on; with {2} the second enemy has no marker at all.
  // In both cases one enemy is born.
  const struct {
    const char* name;
    bool spawnMarkers;
    std::vector<int> markers;
    std::size_t enemies;
  } cases[] = {
      {"no enemy_locations", false, {1, 2}, 0},
      {"marker past the locators", true, {1, 9}, 1},
      {"fewer markers than enemies", true, {2}, 1},
      {"every enemy placed", true, {1, 2}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadLevel(Json{{"enemyIds", records_test::IntRows({{11, 12}})}, {"locations", records_test::IntRows({c.markers})}});
    Team({kShort});
    Place(PathList({1}));
    if (c.spawnMarkers) Place(EnemyLocationsScene(1, 3));
    // The fixture is shared by the cases, so the records are emptied to make the counts below
    // belong to one case.
    calls.clear();
    units->births.clear();
    units->held = true;
    SetUpField(BattleModules::PVE_Normal);
    // Searching backwards from position 0 can match only at the start of the string, so this is a
    // prefix test. It counts enemies and passes over the hero and the soul.
    const auto enemies = std::count_if(units->births.begin(), units->births.end(),
                                       [](const std::string& b) { return b.rfind("Enemy", 0) == 0; });
    EXPECT_EQ(static_cast<std::size_t>(enemies), c.enemies);
    units->Deliver();
    // An enemy that was left out must not be waited for. If it were still counted, the panel would
    // never open.
    EXPECT_EQ(CallsOf("env.ShowBattlePanel").size(), 1u);
    // The next case builds its own scene.
    for (const char* name : {"path_list", "enemy_locations", "FormationContainer"}) {
      // The rename is what ends the loop: a destroyed object may still be found by name until the
      // frame has run, and the search would return it again and again. It also keeps the next case
      // from picking up old markers.
      while (SceneObject* o = SceneObject::Find(name)) {
        o->SetName("old");
        SceneObject::Destroy(o);
      }
    }
    manager->ClearBattleData(false);
    engine->Frame(kDt);
  }
}

// The path used is the one with the number of the current section, so the same index gives another
// point after each step to the next battle.
TEST_F(FieldTest, AWayPointIsTheCurrentPathsAndPastTheLastSectionTheFirstOfTheFirstPath) {
  LoadLevel(ThreeSections());
  Team({kShort});
  Place(PathList({2, 2, 2}));
  Place(EnemyLocationsScene(3, 3));
  SetUpField(BattleModules::PVE_Normal);
  // A missing way point and a way point without an object both come back as no value, so the
  // checks can compare positions without touching a null pointer.
  auto at = [this](int index) -> std::optional<Vector3> {
    const ZarnAux::WayPoint* point = cbm->GetWayPointByIndex(index);
    if (!point || !point->WPGo) return std::nullopt;
    return point->WPGo->GetTransform().Position();
  };
  // Each path has two way points, so index 1 is the last valid one and index 2 finds nothing.
  EXPECT_EQ(at(1), Vector3(0, 0, 5));
  EXPECT_EQ(at(2), std::nullopt) << "past the path's way points";
  cbm->SetPlayerToNextBattle();
  EXPECT_EQ(at(1), Vector3(10, 0, 5)) << "way point 1 of path 1";
  // These two steps take the section from 1 to 2 and then to 3, one past the last of the three.
  // From there the asked index no longer matters: 1 is answered with way point 0 of path 0.
  cbm->SetPlayerToNextBattle();
  cbm->SetPlayerToNextBattle();
  ASSERT_TRUE(cbm->IsLastSection());
  EXPECT_EQ(at(1), Vector3(0, 0, 0)) << "past the last section: way point 0 of path 0";
}

// A wave's row is the number of waves in the earlier sections plus the current sub-section index.
// For section 2, wave 2 that is 2 + 1 + 2 = 5. Only the level tables are needed, so no scene is
// placed.
TEST_F(FieldTest, WavesAreNumberedAcrossTheSections) {
  LoadLevel(ThreeSections());
  manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
  EXPECT_EQ(cbm->GetBattleSectionsCount(), 3);
  const struct {
    int section, wave, index;
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {2, 0, 3}, {2, 1, 4}, {2, 2, 5}};
  for (const auto& c : cases) {
    cbm->SetCurrentSubSectionIndex(c.wave);
    EXPECT_EQ(cbm->GetEnemyIndex(c.section), c.index) << c.section << " " << c.wave;
  }
  // Back on sub-section 0, the count is the first waves of the three sections together: 2 + 1 + 1
  // = 4, not the 9 enemies of the level.
  cbm->SetCurrentSubSectionIndex(0);
  EXPECT_EQ(cbm->GetPVEEnemyCount(), 4);
  // Without a battle module the row is 0 for section 2 as well, where a normal battle gave 3.
  manager->SetCurrentBattleModule(BattleModules::None);
  EXPECT_EQ(cbm->GetEnemyIndex(2), 0);
  // A level that has no section rows counts as one section, not as none.
  LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}})}});
  EXPECT_EQ(cbm->GetBattleSectionsCount(), 1);
}

TEST_F(FieldTest, EnemiesTakeTheRowOfTheirMarkerNumber) {
  // The numbers are both ends of each band of seven: 1 to 7, 8 to 14, 15 to 21 and 22 to 28. An
  // error of one at a border would move an enemy to the wrong row. 29 starts the back row, and 0
  // belongs to no row.
  const std::vector<int> markers{1, 7, 8, 14, 15, 21, 22, 28, 29, 0};
  // All ten enemies share the id 11, so a difference between them can come only from their marker.
  LoadLevel(Json{{"enemyIds", records_test::IntRows({std::vector<int>(markers.size(), 11)})},
                 {"locations", records_test::IntRows({markers})}});
  Team({kShort});
  Place(PathList({1}));
  // Ten groups in the section, so marker 0 of enemy 9 has its group object.
  Json scene = EnemyLocationsScene(1, 29);
  // A group has to be present twice: as a child object and by name in the Locations list of the
  // first component. The nine extra groups stand at x 5 with the Boss tag, which tells them from
  // the group the scene already has.
  for (int g = 1; g < 10; ++g) {
    const std::string name = "extra_" + std::to_string(g);
    scene["children"].push_back(Json{{"name", name}, {"tag", "Boss"}, {"position", {5, 0, 0}},
                                     {"components", Json::array({Json{{"type", "EnemyLocators"}, {"fields", {{"Section", 0}}}}})}});
    scene["components"][0]["fields"]["Locations"].push_back(name);
  }
  Place(scene);
  SetUpField(BattleModules::PVE_Normal);

  const std::vector<Actor*>& enemies = cbm->Enemies().at(0);
  ASSERT_EQ(enemies.size(), markers.size());
  std::vector<std::string> rows;
  for (const Actor* enemy : enemies) rows.push_back(enemy->FormationSequence);
  EXPECT_EQ(rows, (std::vector<std::string>{"FrontRow", "FrontRow", "MiddleRow", "MiddleRow", "MiddleRowA", "MiddleRowA",
                                            "MiddleRowB", "MiddleRowB", "BackRow", ""}));
  // Marker 0 puts enemy k on the k-th spawn group of the section, with its tag.
  EXPECT_EQ(enemies.back()->GetTransform().Position().x, 5);
  EXPECT_EQ(enemies.back()->Object().Tag(), "Boss");
  // An ordinary marker is looked up by its number, not by the enemy's place in the wave: the third
  // enemy has marker 8 and stands at z 8.
  EXPECT_EQ(enemies[2]->GetTransform().Position().z, 8);
}

// A wave of the Time or LeftCount type enters behind its marker by 10 less the heroes' advance.
// With the hero at 4 that is 6, so 1 - 6 = -5; with the hero at -4 it is 14, so 1 - 14 = -13. A
// LocalBattle wave ignores the advance.
TEST_F(FieldTest, LaterWavesEnterBehindTheirMarkersByHowFarTheHeroesAdvanced) {
  const struct {
    SubSectionType type;
    float heroZ;
    float enemyZ;  // marker 1 stands at z 1, the section's reference at 0
  } cases[] = {
      {SubSectionType::Time, 4, -5},        // 4 ahead: 6 behind the marker
      {SubSectionType::Time, -4, -13},      // 4 short: 14 behind
      {SubSectionType::LeftCount, 4, -5},
      {SubSectionType::LocalBattle, 4, 1},  // on the marker
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}, {12}})},
                   {"locations", records_test::IntRows({{1}, {1}})},
                   {"sections", records_test::FloatRows({{1, 1, 0}, {1, 1, 5}})}});
    Team({kShort});
    Place(PathList({1}));
    Place(EnemyLocationsScene(1, 3));
    SetUpField(BattleModules::PVE_Normal);
    cbm->BattleDirection = cbm->GetDirection(0);
    // The state of a running fight is made by hand before the wave is called. The hero's z gives
    // the advance of the case, and sub-section index 1 selects the second row, enemy 12.
    manager->PlayerTeam[0]->GetTransform().SetPosition({0, 0, c.heroZ});
    cbm->SetCurrentSubSectionIndex(1);
    cbm->InstantiateEnemies(0, c.type);
    // A new wave is appended to its section's list, so the last entry is the arrival and the first
    // wave's enemy stays in front of it.
    const Actor* arrived = cbm->Enemies().at(0).back();
    EXPECT_NEAR(arrived->GetTransform().Position().z, c.enemyZ, 1e-4);
    // The enemies of a later wave are born with an effect, unlike those of the first wave. This
    // holds for all the types in the table, also where the enemy appears right on its marker.
    EXPECT_EQ(units->births.back().substr(units->births.back().size() - 6), "effect");
    for (const auto& [id, actor] : manager->AllActors) SceneObject::Destroy(&actor->Object());
    // After the rename, a search by name in the next case finds that case's own objects instead of
    // these.
    for (const char* name : {"enemy_locations", "FormationContainer"}) {
      if (SceneObject* o = SceneObject::Find(name)) o->SetName("old");
    }
    manager->ClearBattleData(false);
    engine->Frame(kDt);
  }
}

// The first wave is already on the field, and the second is called in by hand. The test follows
// its three enemies from the call over each joining to the single retarget event.
TEST_F(FieldTest, AWaveLandsEnemyByEnemyAndRetargetsOnceAllHaveJoined) {
  LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}, {12, 13, 14}})},
                 {"locations", records_test::IntRows({{1}, {1, 2, 3}})},
                 {"sections", records_test::FloatRows({{1, 1, 0}, {1, 3, 0}})}});
  Team({kShort});
  Place(PathList({1}));
  Place(EnemyLocationsScene(1, 3));
  SetUpField(BattleModules::PVE_Normal);
  // The handler stores the time of each event, so both the number of events and their distance
  // from the last joining can be checked.
  std::vector<double> retargets;
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      ZarnNotification::Events::RETARGET_ACTOR_DEFAULT_TARGET,
      ZarnNotification::EventHandler({&retargets, "retarget"}, [&retargets](const std::any*, ZarnNotification::ZarnEventArgs*) {
        retargets.push_back(zarn::engine::Time::Now());
      }));

  cbm->SetCurrentSubSectionIndex(1);
  const double start = zarn::engine::Time::Now();
  cbm->InstantiateEnemies(0, SubSectionType::LocalBattle);
  // The total is known as soon as the wave is called, while the loaded count reaches 3 only when
  // the enemies are in.
  EXPECT_EQ(cbm->CurrentSubSectionEnemyTotalCount(), 3);
  // Three seconds cover the whole course: the last enemy joins after about 1.25 + 2 * 0.2 = 1.65
  // s, and the retarget follows 0.3 s later.
  Run(3);

  ASSERT_EQ(units->joined.size(), 3u);
  EXPECT_EQ(units->joined[0].second, 4);  // after the hero, the first wave and the soul
  // Handed to the landing 0.2 s apart; each joins 0.1 + 0.15 + 0.5 + 0.5 s
  // after its delay (each wait ends on a frame).
  EXPECT_NEAR(units->joined[0].first - start, 1.25, 4 * kDt);
  for (std::size_t k = 1; k < 3; ++k) {
    EXPECT_NEAR(units->joined[k].first - units->joined[k - 1].first, 0.2, 2 * kDt) << k;
  }
  // One event for three enemies: retargeting waits for the last of them and does not run at each
  // joining.
  ASSERT_EQ(retargets.size(), 1u);
  EXPECT_NEAR(retargets[0] - units->joined[2].first, 0.3, 2 * kDt);
  // The camp's targets are the three enemies that joined. The first wave's enemy was only set up
  // and never joined a fight here, so it is not among them.
  EXPECT_EQ(manager->GetBattleCampTargetsBySide(BattleSide::Player, BattleSide::Enemy).size(), 3u);
  EXPECT_EQ(cbm->CurrentSubSectionEnemyLoadedCount(), 3);
}

TEST_F(FieldTest, CrusadeMonsterBattlesRecordTheirEnemyIds) {
  // The heroes take ids 1 and 2, so the two enemies are actors 3 and 4.
  const struct {
    BattleModules module;
    std::vector<int> ids;
  } cases[] = {{BattleModules::PVE_Crusade_Monster, {3, 4}}, {BattleModules::PVE_Normal, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.module));
    // Two waves: a crusade map counts both, and only the first is made.
    LoadLevel(Json{{"enemyIds", records_test::IntRows({{11, 12}, {13}})}, {"locations", records_test::IntRows({{1, 2}, {1}})}});
    Team({kShort, kLong});
    Place(PathList({1}));
    Place(EnemyLocationsScene(1, 3));
    calls.clear();
    units->held = true;
    SetUpField(c.module);
    // The normal battle runs second on the same coordinator and must show an empty list, so the
    // ids of the crusade battle before it may not linger.
    EXPECT_EQ(cbm->CrusadeEnemyActorIDs(), c.ids);
    units->Deliver();
    // Enemy 13 of the second wave is counted by the map but not made, and the loading must still
    // finish without its avatar.
    EXPECT_EQ(CallsOf("env.ShowBattlePanel").size(), 1u);
    for (const char* name : {"path_list", "enemy_locations", "FormationContainer"}) {
      if (SceneObject* o = SceneObject::Find(name)) o->SetName("old");
    }
    manager->ClearBattleData(false);
  }
}

// Two kinds of npc are told apart: the story hero from npcIds is born before the enemies, and the
// boss's allies from npcData after them, because their places are reckoned from the boss.
TEST_F(FieldTest, BossAlliesStandAroundTheBossAndStoryHeroesWaitHidden) {
  // An npcData row is an id, an angle and a distance. Row {61, 90, 2} puts the ally 2 units from
  // the boss at 90 degrees, which is along x.
  LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}})}, {"locations", records_test::IntRows({{1}})}},
            Json{{"npcIds", Ints({5})}, {"npcData", records_test::FloatRows({{61, 90, 2}, {62}})}});
  Team({kShort});
  Place(PathList({1}));
  Place(EnemyLocationsScene(1, 3, {"Boss"}));
  SetUpField(BattleModules::PVE_Normal);

  EXPECT_EQ(units->births, (Calls{"Player1 Player P 1 effect", "Npc2 Untagged P 2", "Enemy0_3 Boss E 3", "Npc4 Npc P 4",
                                  "Npc5 Npc P 5", "TeamSoulActor_6 Untagged P 6"}));
  const Vector3 boss = manager->CurrentBoss()->GetTransform().Position();
  const zarn::engine::Transform& ally = manager->AllActors[4]->GetTransform();
  EXPECT_NEAR(ally.Position().x - boss.x, 2, 1e-4);
  EXPECT_NEAR(ally.Position().z - boss.z, 0, 1e-4);
  EXPECT_NEAR(ally.Forward().x, -1, 1e-4);  // facing the boss
  // Cutting to one decimal can lose almost 0.1: a distance of 1.99999 becomes 1.9. The tolerance
  // is therefore just above that.
  EXPECT_NEAR(manager->AllActors[4]->AroundRadius(), 2, 0.11);  // cut down to one decimal
  // The second row names no angle and distance: that ally stays where it was made.
  EXPECT_EQ(manager->AllActors[5]->GetTransform().Position(), Vector3());
  // The ally without a place is still a member of the team.
  EXPECT_EQ(cbm->BossBattleHostageTeam.size(), 2u);
  // The story hero is kept under its hero's config id and waits hidden.
  ASSERT_EQ(manager->NPCActors.size(), 1u);
  EXPECT_EQ(manager->NPCActors.begin()->second, manager->AllActors[2]);
  EXPECT_FALSE(manager->AllActors[2]->Object().ActiveSelf());
}

TEST_F(FieldTest, AProfessionChallengeBringsItsAlliesOnceTheBossIsIn) {
  // Allies are long-range heroes, placed their attack range from the boss.
  struct AllySource : FakeHeroSource {
    // The allies are built through the same call as enemy heroes, so the override gives them a
    // long-range character and attributes of their own.
    HeroPtr MakeEnemyHero(int id) const override {
      HeroPtr hero = FakeHeroSource::MakeEnemyHero(id);
      hero->CharacterItem = HeroCharacterItem(kLong);
      hero->BattleAttributes = MakeAttributeArray();
      return hero;
    }
  };
  auto allies = std::make_shared<AllySource>();
  // The team is given through this source, which replaces the fixture's, so the hero, its
  // attributes and its cache entry have to be in place before the field is set up.
  allies->team = {1};
  auto own = std::make_shared<TestHero>(1, true);
  own->BattleStartAttributes = MakeAttributeArray();  // the allies' bonus reads the team's attributes
  allies->cache[1] = own;
  cbm->SetHeroSource(allies);
  // A professionNPC row holds an id and an angle but no distance; the distance comes from the
  // ally's attack range.
  LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}})}, {"locations", records_test::IntRows({{1}})},
                 {"professionNPC", records_test::IntRows({{70, 90}, {71, 180}})}},
            Json{{"type", 17}}, {}, "map_profession");
  Place(PathList({1}));
  Place(EnemyLocationsScene(1, 3, {"Boss"}));
  units->held = true;
  SetUpField(BattleModules::PVE_ProfessionChallenge);
  // The boss exists by now, but its avatar is still held, so no ally may have been made.
  EXPECT_TRUE(manager->AllianceTeam.empty());
  units->Deliver();  // the boss's avatar is in

  EXPECT_EQ(units->births, (Calls{"Player1 Player P 1 effect", "Enemy0_2 Boss E 2", "TeamSoulActor_3 Untagged P 3",
                                  "Alliance4 Alliance P 4", "Alliance5 Alliance P 5"}));
  ASSERT_EQ(manager->AllianceTeam.size(), 2u);
  const Vector3 boss = manager->CurrentBoss()->GetTransform().Position();
  // With a range of 3, the angle 90 gives an offset of 3 along x, and 180 gives 3 along negative
  // z.
  const Vector3 right = manager->AllianceTeam[0]->GetTransform().Position() - boss;
  const Vector3 behind = manager->AllianceTeam[1]->GetTransform().Position() - boss;
  EXPECT_NEAR(right.x, 3, 1e-4);
  EXPECT_NEAR(right.z, 0, 1e-4);
  EXPECT_NEAR(behind.z, -3, 1e-4);
  EXPECT_NEAR(manager->AllianceTeam[0]->GetTransform().Forward().x, -1, 1e-4);  // facing the boss
  EXPECT_EQ(manager->AllianceTeam[0]->PositionLocator->Position(), manager->AllianceTeam[0]->GetTransform().Position());
  // The allies report no avatar: the panel opened once, with the others.
  EXPECT_EQ(CallsOf("env.ShowBattlePanel").size(), 1u);
}

// The other tests put a recording factory in this place. Here the real one is used, first with a
// template and then without.
TEST_F(FieldTest, TheDefaultFactoryBearsClientUnitsAsClientActors) {
  BattleUnitFactory factory;
  auto base = std::make_shared<zarn::engine::TemplateAsset>(
      "HeroBase", zarn::engine::Template::Parse(R"({"name": "HeroBase", "components": [{"type": "ClientActor"}]})", "HeroBase"));
  Actor* actor = factory.Instantiate(base, {1, 0, 2}, zarn::engine::Quaternion::Identity());
  ASSERT_TRUE(dynamic_cast<ClientActor*>(actor));
  EXPECT_EQ(actor->GetTransform().Position(), Vector3(1, 0, 2));
  // Instantiate only makes and places the object; id and side are set by Birth, so they are
  // checked after it.
  factory.Birth(BattleUnitKind::Client, *actor, BattleSide::Enemy, 7, std::make_shared<TestHero>(1, false), false, nullptr);
  EXPECT_EQ(actor->ActorId, 7);
  EXPECT_EQ(actor->Side, BattleSide::Enemy);
  EXPECT_TRUE(SceneObject::Find("actor_move_7"));  // the client actor's own birth
  // Without a template the unit is a plain actor on a new object.
  Actor* plain = factory.Instantiate(nullptr, {}, zarn::engine::Quaternion::Identity());
  EXPECT_FALSE(dynamic_cast<ClientActor*>(plain));
}

TEST_F(FieldTest, TheSampleBattleSceneSetsUpAWholeField) {
  // The third section has two waves, rows 2 and 3. Only the first is made with the field, which
  // leaves enemy 17 for later.
  LoadLevel(Json{{"enemyIds", records_test::IntRows({{11, 12, 13}, {14, 15}, {16}, {17}})},
                 {"locations", records_test::IntRows({{1, 2, 3}, {4, 5}, {1}, {2}})},
                 {"sections", records_test::FloatRows({{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 1}})}},
            Json{{"otherIds", records_test::IntRows({{1, 30}, {2, 40}})}});
  Team({kShort, kShort, kLong, kLong, kLong});
  auto scenes = std::make_shared<zarn::engine::MemorySceneSource>();
  const auto text = zarn::io::Files::ReadText(zarn::testing::SourceDir() / "content/bundles/scenes/BattleScene_1001.json");
  ASSERT_TRUE(text);
  scenes->AddScene("BattleScene_1001", *text);
  zarn::engine::SceneManager::AddSource(scenes);
  // Loading the scene clears away the objects of the old one, so the object that carries the
  // managers has to be kept explicitly.
  SceneObject::DontDestroyOnLoad(*SceneObject::Find("daemon"));
  ASSERT_TRUE(zarn::engine::SceneManager::LoadScene("BattleScene_1001"));
  engine->Frame(kDt);
  SetUpField(BattleModules::PVE_Normal);
  // The source was added to the static scene manager and would stay registered after the test.
  zarn::engine::SceneManager::RemoveSource(scenes.get());

  EXPECT_EQ(units->births.size(), 14u);  // 5 heroes, 3 + 2 + 1 enemies, a hostage, a stratagem unit, the soul
  EXPECT_EQ(units->reserved, std::vector<int>{1});  // the third section's second wave
  EXPECT_EQ(cbm->SectionBattleModes(), (std::vector<BattleModes>{BattleModes::BattleMode_A, BattleModes::BattleMode_A,
                                                                 BattleModes::BattleMode_B}));
  ASSERT_TRUE(manager->CurrentBossActor());
  EXPECT_EQ(manager->CurrentBossActor(), cbm->Enemies().at(2).front());
  // Enemies face the heroes on their markers: group 0 at z 22, turned round.
  const Vector3 first = cbm->Enemies().at(0).front()->GetTransform().Position();
  EXPECT_NEAR(first.x, 3, 1e-4);
  EXPECT_NEAR(first.z, 22, 1e-4);
  ASSERT_EQ(cbm->Stratagem.size(), 1u);
  EXPECT_EQ(cbm->Stratagem[0]->GetTransform().Position(), Vector3(8, 0, 5));
  ASSERT_TRUE(cbm->SceneBattleAnimator());
  EXPECT_EQ(cbm->SceneBattleAnimator()->AnimatorList.size(), 3u);
  EXPECT_EQ(cbm->BattlePaths().size(), 3u);
  EXPECT_TRUE(cbm->GetBattleStratagemPath());
  EXPECT_TRUE(cbm->GetBattleThiefPath(0));
  EXPECT_EQ(cbm->GetBattleThiefPath(1), nullptr);  // a thief row naming a path the scene lacks
  ASSERT_TRUE(cbm->GetDirection(2));
  EXPECT_EQ(cbm->GetDirection(2)->Parent()->Name(), "group_2");

  // The first way point stacks the team; the next path's first way point forms it up.
  cbm->SetupFormationLocators(1);
  // Position 0 puts all the heroes on one point, the origin. Position 1 uses the locators prepared
  // by the call above.
  cbm->SetPlayerMembersPosition(0);
  for (const Actor* hero : manager->PlayerTeam) EXPECT_EQ(hero->GetTransform().Position(), Vector3());
  cbm->SetPlayerMembersPosition(1);
  // The expected places are worked out by the layout itself, with the centre on the second path's
  // first way point at z 30. Five slots in rows of two, two and one match the five heroes in team
  // order.
  const std::vector<FormationSlot> slots = FormationLayouts::TwoTwoOne({0, 0, 30}, zarn::engine::Quaternion::Identity(), 6);
  for (std::size_t i = 0; i < manager->PlayerTeam.size(); ++i) {
    EXPECT_NEAR((manager->PlayerTeam[i]->GetTransform().Position() - slots[i].Position).Magnitude(), 0, 1e-4) << i;
  }
}

}  // namespace
}  // namespace flow_test
