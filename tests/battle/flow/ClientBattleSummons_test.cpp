// The units a client battle brings in during the fight: summons and traps of
// skills, thieves on their schedule from the start of a checkpoint battle,
// the escorted units, and what these units ask of the battle through the
// actors' battle services.
#include "BattleFieldFixture.h"

#include "battle/actors/StratagemActor.h"
#include "battle/actors/SummonActor.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Time.h"
#include "shell/AssetLoader.h"

#include <cmath>

namespace flow_test {
namespace {

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnNotification::Events;

// Records the summon and thief births (the thief with the game time of its
// birth) and the thieves sent running.
struct SummonUnits : FakeUnits {
  // The row is kept as a copy, since BirthThief gets it by reference and the tests look at it
  // after the call has returned.
  struct Thief {
    double time;
    int id;
    std::vector<int> row;
  };
  std::vector<SummonBirth> summons;
  std::vector<Thief> thieves;
  std::vector<int> running;

  // Stands in for the real birth and fills in what the battle and the tests read afterwards:
  // number, type, owner, side, hero and position locator. The whole birth order is then stored, so
  // a test can check what the client asked for.
  void BirthSummon(Actor& actor, const SummonBirth& birth) override {
    actor.ActorId = birth.actorId;
    actor.Type = birth.type;
    actor.Owner = birth.owner;
    // The owner is dereferenced here, so a summon without a summoner cannot be born through this
    // fake.
    actor.Side = birth.isOppositeSide ? birth.owner->GetOppositeSide() : birth.owner->Side;
    actor.SetHero(std::make_shared<TestHero>(birth.heroItemId, false));
    // The locator is created but not moved. The tests expect it at the summon's place, so the
    // client battle has to put it there after the birth.
    actor.PositionLocator = &SceneObject::Create(actor.Object().Name() + "_PositionLocator").GetTransform();
    summons.push_back(birth);
  }
  // Records time, number and row, then goes on to the ordinary birth of the base fake as a client
  // unit, so the callback is passed along as for other units.
  void BirthThief(Actor& actor, BattleSide side, int id, std::shared_ptr<Hero> hero, const std::vector<int>& row,
                  CallBack callBack) override {
    thieves.push_back({zarn::engine::Time::Now(), id, row});
    Birth(BattleUnitKind::Client, actor, side, id, std::move(hero), false, std::move(callBack));
  }
  // Notes the number and leaves the thief where it is. That is why a test can still find it on its
  // first way point seconds later.
  void StartThiefMove(Actor& thief) override { running.push_back(thief.ActorId); }
};

// The tests drive the client battle with a recording unit factory in place of the real births.
// They start a fight or call a summon method, let game time run, then compare the factory's
// records with the actors the battle registered.
class SummonsTest : public FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    // The summon base template is asked of the asset loader (none is mapped here).
    SceneObject::Find("daemon")->AddComponent<AssetBundleManagement::AssetLoader>();
    // The base fixture and the client battle must share this one factory. With two, births would
    // be recorded in an object the tests do not look at.
    units = summonUnits;
    cbm->SetUnitFactory(summonUnits);
    summonUnits->calls = &calls;
  }
  // Two sections of one enemy each; thief rows {4, wave, birth time, path,
  // hero, attack type} (wave and path counted from 1 in the table) for the
  // first; one thief path entering at (-8, 0, 40).
  void ThiefLevel(const std::vector<int>& birthTimes) {
    // The thief at index i gets hero 900 + i, so its place in birthTimes can be read back from its
    // hero. Wave 1 and path 1 mean the first section and thief_0.
    std::vector<std::vector<int>> rows;
    for (std::size_t i = 0; i < birthTimes.size(); ++i) rows.push_back({4, 1, birthTimes[i], 1, 900 + static_cast<int>(i), 0});
    LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}, {12}})},
                   {"locations", records_test::IntRows({{1}, {1}})},
                   {"sections", records_test::FloatRows({{1, 1, 0}, {2, 1, 0}})}},
              Json{{"otherIds", records_test::IntRows(rows)}});
    Team({kShort});
    Place(PathList({2, 2}));
    Place(EnemyLocationsScene(2, 3));
    Place(Json::parse(R"({"name": "thief_path_list",
        "components": [{"type": "ThiefPathsBehaviour", "fields": {"Paths": ["thief_0"]}}],
        "children": [{"name": "thief_0",
          "components": [{"type": "ThiefWayPointsBehaviour", "fields": {"WayPointsList": [{"WPGo": "t0"}, {"WPGo": "t1"}]}}],
          "children": [{"name": "t0", "position": [-8, 0, 40], "rotation": [0, 90, 0]}, {"name": "t1", "position": [-20, 0, 40]}]}]})"));
    // Comes after the level, the team and the scenes are in place. Listening starts later still
    // and the log is then emptied, so the birth events a test counts are those of the fight and
    // not of the set-up.
    SetUpField(BattleModules::PVE_Normal);
    Listen(Events::ACTOR_IS_BIRTH);
    calls.clear();
  }
  // An actor of the tag at the place, turned `yaw` degrees.
  Actor* Placed(const std::string& tag, BattleSide side, const Vector3& position, float yaw = 0) {
    // Forward is +z and a yaw turns clockwise seen from above: 90 faces +x and 180 faces -z. The
    // expected places in the tests are worked out from this.
    Actor* actor = MakeActor(tag, side);
    actor->GetTransform().SetPositionAndRotation(position, Quaternion::AngleAxis(yaw, Vector3::Up()));
    return actor;
  }
  // Compares by the length of the difference, so small errors on the three axes count together.
  static void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR((actual - expected).Magnitude(), 0, 1e-4) << actual.x << ' ' << actual.y << ' ' << actual.z;
  }

  std::shared_ptr<SummonUnits> summonUnits = std::make_shared<SummonUnits>();
};

TEST_F(SummonsTest, ThievesEnterAtTheirBirthTimesCountedFromTheStartOfTheFight) {
  ThiefLevel({5, 5, 12});
  // Taken directly before the fight starts, because the birth times count from that moment and not
  // from the loading of the level.
  const double start = zarn::engine::Time::Now();
  cbm->AllActorsStartCheckPointBattle();
  // The runs add up to 4.9, 5.1, 11.8 and 12.1 seconds, so each birth time is checked shortly
  // before and shortly after it is due.
  Run(4.9);
  EXPECT_TRUE(summonUnits->thieves.empty());
  Run(0.2);
  ASSERT_EQ(summonUnits->thieves.size(), 2u);
  // Both due at 5 s enter in the same frame.
  EXPECT_NEAR(summonUnits->thieves[0].time - start, 5, 2 * kDt);
  // Exact equality is meant: both times come from the clock of one frame.
  EXPECT_EQ(summonUnits->thieves[1].time, summonUnits->thieves[0].time);
  Run(6.7);
  EXPECT_EQ(summonUnits->thieves.size(), 2u);
  Run(0.3);
  ASSERT_EQ(summonUnits->thieves.size(), 3u);
  EXPECT_NEAR(summonUnits->thieves[2].time - start, 12, 3 * kDt);

  // Each enters on its path's first way point as an enemy "Npc", runs, joins
  // the camps and is announced.
  std::vector<int> ids;
  for (const auto& thief : summonUnits->thieves) {
    ids.push_back(thief.id);
    const Actor* actor = manager->AllActors.at(thief.id);
    EXPECT_EQ(actor->Object().Name(), "Npc" + std::to_string(thief.id));
    EXPECT_EQ(actor->Object().Tag(), "Npc");
    EXPECT_EQ(actor->Side, BattleSide::Enemy);
    ExpectNear(actor->GetTransform().Position(), {-8, 0, 40});
    // The loop variable is a reference into the vector, so its address less the start gives the
    // index. A copy would break this. The first thief is 20900 and the third 20902.
    EXPECT_EQ(actor->GetHero()->InstanceID(), 20900 + static_cast<int>(&thief - summonUnits->thieves.data()));
  }
  EXPECT_EQ(summonUnits->running, ids);
  EXPECT_EQ(CallsOf("event actor_is_brith").size(), 3u);
  EXPECT_EQ(manager->GetBattleCampTargetsBySide(BattleSide::Player, BattleSide::Enemy).size(), 3u);
  EXPECT_EQ(cbm->CurrentSectionThiefBirthCount(), 3);
}

TEST_F(SummonsTest, ThievesComeOncePerSectionAndAWonSectionStopsThem) {
  ThiefLevel({5, 5, 12});
  cbm->AllActorsStartCheckPointBattle();
  Run(1);
  // A second start one second in must neither release the thieves twice nor begin the count again.
  // At 6 seconds the two due at 5 are there once.
  cbm->AllActorsStartCheckPointBattle();  // the same fight started again
  Run(5);
  ASSERT_EQ(summonUnits->thieves.size(), 2u);
  // Won at 6 seconds, before the third thief is due at 12.
  cbm->ReadyToSetPlayerToNextBattle();  // the section is won
  EXPECT_EQ(cbm->CurrentBattlePathIndex(), 1);
  // Brings the clock to 14 seconds, past the time of the third thief, who must not come any more.
  Run(8);
  EXPECT_EQ(summonUnits->thieves.size(), 2u);
  // The second section's fight releases nobody; the two born stay.
  cbm->AllActorsStartCheckPointBattle();
  // Longer than the latest birth time, so a schedule wrongly restarted with the second section
  // would show up here.
  Run(13);
  EXPECT_EQ(summonUnits->thieves.size(), 2u);
  EXPECT_EQ(manager->AllActors.count(summonUnits->thieves[1].id), 1u);
}

TEST_F(SummonsTest, ASummonIsBornWhereItsRowSaysAndCarriesItsSummonersTag) {
  // The boss stands off the origin and is turned, so places taken from the origin, the target or
  // the projectile cannot be confused.
  Actor* boss = Placed("Boss", BattleSide::Enemy, {0, 0, 10}, 180);
  Actor* hero = Placed("Player", BattleSide::Player, {1, 0, 0});
  const Vector3 warhead{4, 0, 4};
  // In a row, the second value is the hero, the third and fourth are distance and angle, the fifth
  // the duration and the sixth the kind of place. Missing seventh and eighth values leave both
  // flags false. The boss's summon is tagged "Enemy" and not "Boss", while the hero's keeps
  // "Player" even when it fights for the other side.
  const struct {
    const char* name;
    Actor* summoner;
    std::vector<double> row;
    const char* tag;
    Vector3 position;
    bool hideHp, opposite;
  } cases[] = {
      {"a boss's summon of kind 0 is an enemy at the origin", boss, {701, 31, 0, 0, 8, 0}, "Enemy", {0, 0, 0}, false, false},
      // 2 units from the boss at 90 degrees from its facing (180): 270 in all.
      {"kind 1 stands by the target", hero, {701, 32, 2, 90, 0, 1, 1, 1}, "Player", {-2, 0, 10}, true, true},
      {"kind 2 stands at the projectile", hero, {701, 33, 0, 0, 0, 2, 0}, "Player", warhead, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The level 3 and the closing true are not part of the row. They must arrive unchanged in the
    // birth order checked below.
    cbm->InstantiateSummonTeam(c.summoner, boss, c.row, warhead, 3, true);
    ASSERT_FALSE(cbm->SummonTeam.empty());
    Actor* summon = cbm->SummonTeam.back();
    const SummonBirth& birth = summonUnits->summons.back();
    EXPECT_EQ(summon->Object().Name(), "Summon_" + std::to_string(birth.actorId));
    EXPECT_EQ(manager->AllActors.at(birth.actorId), summon);
    EXPECT_EQ(summon->Object().Tag(), c.tag);
    // For the second case, a turn of 270 points to -x, so 2 units from the boss at (0, 0, 10)
    // gives (-2, 0, 10).
    ExpectNear(summon->GetTransform().Position(), c.position);
    ExpectNear(summon->PositionLocator->Position(), c.position);
    EXPECT_EQ(birth.owner, c.summoner);
    EXPECT_EQ(birth.heroItemId, static_cast<int>(c.row[1]));
    EXPECT_EQ(birth.type, ActorType::Summon);
    EXPECT_FLOAT_EQ(birth.duration, static_cast<float>(c.row[4]));
    EXPECT_EQ(birth.isHideHp, c.hideHp);
    EXPECT_EQ(birth.isOppositeSide, c.opposite);
    EXPECT_EQ(birth.skillLevel, 3);
    EXPECT_TRUE(birth.isAffectBattleEnd);
  }
  // A row of five values is outside the format: nothing is summoned.
  cbm->InstantiateSummonTeam(hero, boss, {701, 34, 0, 0, 8}, warhead, 1, false);
  EXPECT_EQ(cbm->SummonTeam.size(), 3u);
}

TEST_F(SummonsTest, ASummonTurnsByItsRowAndOtherwiseAsItsSummoner) {
  Actor* hero = Placed("Player", BattleSide::Player, {0, 0, 0}, 30);
  // The tenth value is the turn and the ninth says what it is measured from: 0 for the world, 1
  // for the look toward the summoner. Rows that end earlier take over the summoner's 30 degrees.
  const struct {
    const char* name;
    std::vector<double> row;
    float yaw;
  } cases[] = {
      {"no turn in the row: the summoner's", {701, 31, 0, 0, 0, 2}, 30},
      {"an absolute turn", {701, 31, 0, 0, 0, 2, 0, 0, 0, 90}, 90},
      // Born at (0, 0, 5): facing the summoner is 180, then 10 more.
      {"relative to the look at the summoner", {701, 31, 0, 0, 0, 2, 0, 0, 1, 10}, 190},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No target is given, which is fine here because kind 2 takes its place from the projectile.
    cbm->InstantiateSummonTeam(hero, nullptr, c.row, {0, 0, 5}, 1, false);
    // Directions are compared instead of angles, since 190 and -170 degrees are the same turn.
    const Vector3 facing = cbm->SummonTeam.back()->GetTransform().Rotation() * Vector3::Forward();
    const float rad = c.yaw * 3.14159265f / 180;
    ExpectNear(facing, {std::sin(rad), 0, std::cos(rad)});
  }
}

TEST_F(SummonsTest, ATrapFacesItsSummonerJoinsTheCampsAndKeepsTheEffectsOfItsRow) {
  Actor* hero = Placed("Player", BattleSide::Player, {0, 0, 0});
  // A trap's row is shorter than a summon's: code, hero, duration, then effect ids. An effect of
  // 7.9 becomes 7, cut and not rounded.
  const struct {
    const char* name;
    std::vector<double> row;
    std::vector<int> effects;
  } cases[] = {
      {"a row of three values applies no effect", {706, 50, 6}, {}},
      {"the values from the fourth on are its effects", {706, 51, 6, 7.9, 8}, {7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cbm->InstantiateSummonTrap(hero, {0, 0, 4}, c.row);
    Actor* trap = cbm->SummonTeam.back();
    const SummonBirth& birth = summonUnits->summons.back();
    EXPECT_EQ(birth.type, ActorType::Trap);
    EXPECT_EQ(birth.heroItemId, static_cast<int>(c.row[1]));
    EXPECT_FLOAT_EQ(birth.duration, 6);
    EXPECT_FALSE(birth.isHideHp || birth.isOppositeSide || birth.isAffectBattleEnd);
    EXPECT_EQ(birth.skillLevel, 0);
    EXPECT_EQ(trap->Object().Tag(), "Player");
    ExpectNear(trap->GetTransform().Position(), {0, 0, 4});
    // From (0, 0, 4) the summoner at the origin lies toward -z.
    ExpectNear(trap->GetTransform().Rotation() * Vector3::Forward(), {0, 0, -1});
    EXPECT_EQ(trap->GetHero()->SummonTrapEffectIds, c.effects);
    // The trap stands in its summoner's own camp, so it is found when the player's side asks for
    // its own units.
    const auto& camp = manager->GetBattleCampTargetsBySide(BattleSide::Player, BattleSide::Player);
    EXPECT_NE(std::find(camp.begin(), camp.end(), trap), camp.end());
  }
  cbm->InstantiateSummonTrap(hero, {}, {706, 52});  // too short: logged, nothing placed
  EXPECT_EQ(cbm->SummonTeam.size(), 2u);
}

TEST_F(SummonsTest, TheDistanceFromTheEscortedUnitToTheNearestLivingHero) {
  // 10000 is the answer whenever there is no pair to measure, here for want of an escorted unit
  // and at the end for want of a living hero.
  EXPECT_FLOAT_EQ(cbm->GetPlayerThroughPathDistance(), 10000);  // nobody escorted yet
  Actor* escorted = Placed("Npc", BattleSide::Enemy, {0, 0, 0});
  cbm->Stratagem.push_back(escorted);
  // A 3-4-5 triangle puts this hero 5 away. The farther one, at 8, is first in the team, so taking
  // the first hero would give the wrong answer.
  Actor* near = Placed("Player", BattleSide::Player, {3, 0, 4});
  Actor* far = Placed("Player", BattleSide::Player, {0, 0, 8});
  manager->PlayerTeam = {far, near};
  // Measured between the edges of the two units, so both radii come off the distance of 5.
  EXPECT_FLOAT_EQ(cbm->GetPlayerThroughPathDistance(), 5 - near->ActorRadius() - escorted->ActorRadius());
  // Both heroes stay in the team list, so it is their death that takes them out of the measure.
  for (Actor* hero : manager->PlayerTeam) hero->SetActorToDead();
  EXPECT_FLOAT_EQ(cbm->GetPlayerThroughPathDistance(), 10000);
}

TEST_F(SummonsTest, TheActorsBattleServicesAnswerFromTheClientBattle) {
  LoadLevel(Json{{"enemyIds", records_test::IntRows({{11}})},
                 {"locations", records_test::IntRows({{1}})},
                 {"sections", records_test::FloatRows({{1, 1, 0}})}},
            Json{{"otherIds", records_test::IntRows({{4, 1, 1, 1, 900, 0}})}});
  Team({kShort});
  Place(PathList({2}));
  Place(EnemyLocationsScene(1, 3));
  Place(Json::parse(R"({"name": "stratagem_path_list",
      "components": [{"type": "StratagemWayPointsBehaviour", "fields": {"WayPointsList": [{"WPGo": "s0"}, {"WPGo": "s1"}, {"WPGo": "s2"}]}}],
      "children": [{"name": "s0", "position": [8, 0, 5]}, {"name": "s1", "position": [8, 0, -10]}, {"name": "s2", "position": [0, 0, -10]}]})"));
  Place(Json::parse(R"({"name": "thief_path_list",
      "components": [{"type": "ThiefPathsBehaviour", "fields": {"Paths": ["thief_0"]}}],
      "children": [{"name": "thief_0",
        "components": [{"type": "ThiefWayPointsBehaviour", "fields": {"WayPointsList": [{"WPGo": "t0"}, {"WPGo": "t1"}]}}],
        "children": [{"name": "t0", "position": [-8, 0, 40]}, {"name": "t1", "position": [-20, 0, 40]}]}]})"));
  SetUpField(BattleModules::PVE_Normal);
  // Fetched through the actors' own services, the way the units reach the battle, so the wiring is
  // tested along with the answers.
  ActorBattleServices& battle = *Actor::Services().Battle;

  const std::vector<zarn::engine::Transform*> escort = battle.BattleStratagemPath();
  ASSERT_EQ(escort.size(), 3u);
  ExpectNear(escort[2]->Position(), {0, 0, -10});
  // Paths are counted from 0 here, while the level's rows count them from 1.
  ASSERT_EQ(battle.BattleThiefPath(0).size(), 2u);
  EXPECT_TRUE(battle.BattleThiefPath(1).empty());  // a path the scene lacks (logged)
  EXPECT_EQ(battle.LocalPlayerUID(), 77);

  // Escapes count over the battle and refresh the stars.
  battle.AddEscapeThiefCount();
  battle.AddEscapeThiefCount();
  EXPECT_EQ(cbm->GetEscapeThiefCount(), 2);

  // Beside the owner: 1.5 to its left and 1 ahead along its facing (here +x).
  Actor* owner = Placed("Player", BattleSide::Player, {2, 0, 2}, 90);
  // Facing +x, the left side is +z: from (2, 0, 2), 1 ahead and 1.5 to the left is (3, 0, 3.5).
  ExpectNear(battle.GetSummonActorPosition(*owner), {3, 0, 3.5f});
  // In mode B from its position locator.
  manager->CurrentBattleMode = BattleModes::BattleMode_B;
  owner->PositionLocator = &SceneObject::Create("owner_locator").GetTransform();
  owner->PositionLocator->SetPosition({10, 0, 0});
  // The place starts from the locator at (10, 0, 0), but the turn is still the owner's. By the
  // locator's own unturned facing, the result would be (8.5, 0, 1).
  ExpectNear(battle.GetSummonActorPosition(*owner), {11, 0, 1.5f});

  // A real escorted unit takes that path: 15 + 8 units long.
  auto* unit = SceneObject::Create("escorted").AddComponent<StratagemActor>();
  unit->BirthStratagemPlayer(BattleSide::Enemy, 90, std::make_shared<TestHero>(90, false), nullptr);
  // From z = 5 to z = -10 is 15, then from x = 8 to x = 0 is 8.
  EXPECT_FLOAT_EQ(unit->GetTotalDistance(), 23);
}

TEST_F(SummonsTest, ASummonCountsForTheEndOfTheBattleOnlyWhenBornToCount) {
  auto* counting = SceneObject::Create("counting").AddComponent<SummonActor>();
  counting->IsAffectBattleEnd = true;
  auto* plain = SceneObject::Create("plain").AddComponent<SummonActor>();
  Actor* hero = MakeActor("Player", BattleSide::Player);
  // This is a callable that can be unset, so its presence is asserted before it is called.
  ASSERT_TRUE(cbm->SummonAffectsBattleEnd);
  EXPECT_TRUE(cbm->SummonAffectsBattleEnd(*counting));
  EXPECT_FALSE(cbm->SummonAffectsBattleEnd(*plain));
  // An actor that is not a summon gets false and needs no flag of its own.
  EXPECT_FALSE(cbm->SummonAffectsBattleEnd(*hero));
}

}  // namespace
}  // namespace flow_test
