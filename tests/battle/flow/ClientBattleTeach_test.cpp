// The hooks that reset or bend a client battle: the tutorial's reset of its
// section, the tutorial's failure told to the scripts, the revive of a hero,
// and the story's freeze and jump.
#include "BattleFieldFixture.h"

#include "battle/flow/ActorLanding.h"
#include "records/vocabulary/MapLevelTypes.h"

namespace flow_test {
namespace {

using ZarnNotification::Events;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// A unit whose resets call back when the test says, and that records its
// fights and deaths into `calls`.
struct TeachUnit : AvatarActor {
  Calls* calls = nullptr;
  std::vector<AvatarCallback> resets;
  void ResetState(AvatarCallback callBack) override {
    _isDead = false;
    _canBeAttack = false;
    resets.push_back(std::move(callBack));
  }
  void StartCheckPointBattle() override { calls->push_back("fight " + std::to_string(ActorId)); }
  void ActorIsDead() override { calls->push_back("dead " + std::to_string(ActorId)); }
  void SetDead(bool dead) { _isDead = dead; }
  // The reset's callback, once more each time it is called.
  void ResetDone() {
    ASSERT_FALSE(resets.empty()) << "unit " << ActorId << " was not reset";
    resets.back()(this);
  }
};

struct TeachUnits : FakeUnits {
  Actor* Instantiate(const std::shared_ptr<zarn::engine::TemplateAsset>&, const Vector3& position,
                     const zarn::engine::Quaternion& rotation) override {
    SceneObject& object = SceneObject::Create("unit");
    object.GetTransform().SetPositionAndRotation(position, rotation);
    auto* actor = object.AddComponent<TeachUnit>();
    actor->calls = calls;
    actor->GiveAvatar();
    return actor;
  }
};

TeachUnit& U(Actor* actor) { return *static_cast<TeachUnit*>(actor); }

class TeachTest : public FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    units = teachUnits;
    cbm->SetUnitFactory(teachUnits);
    teachUnits->calls = &calls;
    for (std::string_view event : {Events::CLEAR_ALL_BATTLE_EFFECT, Events::ACTOR_IS_BIRTH}) Listen(event);
  }
  // One section of two enemies on a path of three way points; `base` is
  // added to the level's base row. A teach level keeps every hero above 300 HP.
  void OneSection(Json base = Json::object()) {
    const Json task = Json::array({Json{{"id", 9}, {"type", 3}, {"value", Ints({300})}, {"count", 1}}});
    base.update(Json{{"mapTask", Ints({9})}});
    LoadLevel(Json{{"enemyIds", records_test::IntRows({{11, 12}})},
                   {"locations", records_test::IntRows({{1, 2}})},
                   {"sections", records_test::FloatRows({{1, 1, 0}})}},
              base, {{"map_task", task}});
    Team({kShort, kShort, kShort});
    Place(PathList({3, 2}));
    Place(EnemyLocationsScene(1, 3));
    SetUpField(BattleModules::PVE_Normal);
    for (Actor* actor : Units()) manager->InsertTargetToBattleCamp(*actor);
    for (Actor* hero : manager->PlayerTeam) SetHpPercent(*hero, 1);
    calls.clear();
  }
  // Clears the field for the next case of a table.
  void NextBattle() {
    for (const auto& [id, actor] : manager->AllActors) SceneObject::Destroy(&actor->Object());
    for (const char* name : {"enemy_locations", "FormationContainer", "path_list"}) {
      if (SceneObject* o = SceneObject::Find(name)) o->SetName("old");
    }
    manager->ClearBattleData(false);
    engine->Frame(kDt);
  }
  // The section's enemies, then the heroes.
  [[nodiscard]] std::vector<Actor*> Units() const {
    std::vector<Actor*> all = cbm->GetCurrentSectionEnemies();
    all.insert(all.end(), manager->PlayerTeam.begin(), manager->PlayerTeam.end());
    return all;
  }
  // A summon of the player's side, alive.
  TeachUnit& Summon() {
    SceneObject& object = SceneObject::Create("summon");
    object.SetTag("Player");
    auto* summon = object.AddComponent<TeachUnit>();
    summon->calls = &calls;
    summon->Side = BattleSide::Player;
    summon->ActorId = 900 + static_cast<int>(cbm->SummonTeam.size());
    cbm->SummonTeam.push_back(summon);
    return *summon;
  }

  std::shared_ptr<TeachUnits> teachUnits = std::make_shared<TeachUnits>();
};

TEST_F(TeachTest, AResetLandsEveryoneOnceAfterTheLastResetCallBack) {
  OneSection();
  Summon();
  Summon();
  const std::vector<Actor*> all = Units();
  ASSERT_EQ(all.size(), 5u);
  cbm->IsMovingTeam = true;
  cbm->ResetBattleStateForTeach();
  EXPECT_FALSE(cbm->IsMovingTeam);
  EXPECT_EQ(cbm->ResetStateCounter(), 5);
  // Summons are killed, the last made first.
  EXPECT_EQ(calls, (Calls{"event clear_all_battle_effect", "dead 901", "dead 900"}));

  // Every unit but the last calls back, the first one twice: nobody lands yet.
  calls.clear();
  U(all[0]).ResetDone();
  U(all[0]).ResetDone();
  for (std::size_t i = 1; i + 1 < all.size(); ++i) U(all[i]).ResetDone();
  EXPECT_EQ(cbm->ResetStateCounter(), 1);
  Run(3);
  EXPECT_EQ(CallsOf("fight"), Calls{});
  EXPECT_EQ(CallsOf("event actor_is_brith").size(), 4u);
  EXPECT_TRUE(all[2]->CanBeAttack());
  EXPECT_FALSE(all.back()->CanBeAttack());

  // The last one: everyone lands together and fights once.
  calls.clear();
  U(all.back()).ResetDone();
  EXPECT_EQ(CallsOf("fight"), Calls{}) << "the fight waits for the landing";
  Run(3);
  for (const Actor* actor : all) {
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fight " + std::to_string(actor->ActorId)), 1) << actor->ActorId;
  }

  // A late callback of this reset starts nothing again.
  calls.clear();
  U(all[1]).ResetDone();
  Run(3);
  EXPECT_EQ(CallsOf("fight"), Calls{});
}

TEST_F(TeachTest, AResetPutsTheLivingHeroesBackOnTheirPathsLastSlotsOrTheirBattlePositions) {
  for (const int area : {1, 2}) {
    SCOPED_TRACE("area type " + std::to_string(area));
    if (area == 2) NextBattle();
    OneSection(Json{{"areaType", area}});
    for (std::size_t i = 0; i < manager->PlayerTeam.size(); ++i) {
      manager->PlayerTeam[i]->PositionLocator->SetPosition(Vector3(static_cast<float>(i), 0, -7));
    }
    // The last section was won: the index stands past the last path.
    cbm->SetCurrentBattlePathIndex(2);
    cbm->ResetBattleStateForTeach();
    EXPECT_EQ(cbm->CurrentBattlePathIndex(), 1);
    for (std::size_t i = 0; i < manager->PlayerTeam.size(); ++i) {
      const Actor* hero = manager->PlayerTeam[i];
      const Vector3 expected = area == 2 ? Vector3(static_cast<float>(i), 0, -7)
                                         : cbm->GetPlayerPositionGuide(1, 1, static_cast<int>(i), BattleSide::Player)->Position();
      EXPECT_EQ(hero->GetTransform().Position(), expected) << "hero " << i;
    }
  }
}

TEST_F(TeachTest, TheScriptsHearOfAFailedTutorialOnceAndNotAfterTheEndHasStarted) {
  OneSection();
  // Every hero above 300 HP and not beaten: nothing.
  cbm->OnActorDead();
  EXPECT_EQ(CallsOf("env.CallScript"), Calls{});
  // One hero at 300: the scripts hear (the dying actor's call reaches the
  // client battle through the actors' battle services).
  SetHpPercent(*manager->PlayerTeam[0], 0.3f);
  Actor::Services().Battle->OnActorDead();
  EXPECT_EQ(CallsOf("env.CallScript"), Calls{"env.CallScript TeachPlayAgain"});

  // Beaten heroes call the scripts even with the hit points held, once.
  calls.clear();
  SetHpPercent(*manager->PlayerTeam[0], 1);
  manager->SetCurrentBattleModule(BattleModules::PVE_Teach);
  for (Actor* hero : manager->PlayerTeam) U(hero).SetDead(true);
  (void)cbm->WinOrLose();
  ASSERT_TRUE(cbm->IsTeachDefeated());
  for (Actor* hero : manager->PlayerTeam) U(hero).SetDead(false);
  cbm->OnActorDead();
  cbm->OnActorDead();
  EXPECT_EQ(CallsOf("env.CallScript"), Calls{"env.CallScript TeachPlayAgain"});
  EXPECT_FALSE(cbm->IsTeachDefeated());

  // Once the end request has started, deaths no longer reach the scripts.
  calls.clear();
  SetHpPercent(*manager->PlayerTeam[0], 0.3f);
  cbm->MissionAccomplished(false);
  cbm->OnActorDead();
  EXPECT_EQ(CallsOf("env.CallScript"), Calls{});
}

TEST_F(TeachTest, ARevivedHeroDropsInAloneAtTheTeamCentreInModeAAndWhereItStandsInModeB) {
  OneSection();
  manager->PlayerTeam[1]->GetTransform().SetPosition(Vector3(2, 0, 0));
  manager->PlayerTeam[2]->GetTransform().SetPosition(Vector3(4, 0, 6));
  for (const BattleModes mode : {BattleModes::BattleMode_A, BattleModes::BattleMode_B}) {
    SCOPED_TRACE(static_cast<int>(mode));
    calls.clear();
    TeachUnit& hero = U(manager->PlayerTeam[0]);
    hero.SetDead(true);
    hero.SetActorCanBeAttack(false);
    hero.GetTransform().SetPosition(Vector3(-5, 0, -5));
    manager->CurrentBattleMode = mode;
    manager->ReviveActor(hero);
    EXPECT_EQ(hero.GetTransform().Position(), mode == BattleModes::BattleMode_A ? Vector3(3, 0, 3) : Vector3(-5, 0, -5));
    hero.ResetDone();
    EXPECT_EQ(CallsOf("fight"), Calls{});
    Run(ActorLanding::kSingleDelaySpread + 1);
    EXPECT_EQ(calls, (Calls{"env.Take " + std::string(ActorLanding::kBirthParticle), "env.Store 1", "event actor_is_brith",
                            "fight " + std::to_string(hero.ActorId)}));
    EXPECT_TRUE(hero.CanBeAttack());
  }
}

TEST_F(TeachTest, AStoryFreezesTheBattleOrPutsTheHeroesOnTheNextPath) {
  OneSection();
  cbm->FlashBattleToNextWaypoint();
  for (std::size_t i = 0; i < manager->PlayerTeam.size(); ++i) {
    EXPECT_EQ(manager->PlayerTeam[i]->GetTransform().Position(),
              cbm->GetPlayerPositionGuide(1, 0, static_cast<int>(i), BattleSide::Player)->Position());
    EXPECT_EQ(manager->PlayerTeam[i]->State, Actor::States::StandBy);
  }

  cbm->CurrentState = BattleStates::CheckPointBattle;
  for (Actor* actor : Units()) actor->State = Actor::States::InCheckPointBattle;
  cbm->TerminateBattleByPlot();
  EXPECT_EQ(cbm->CurrentState, BattleStates::StandBy);
  for (Actor* actor : Units()) EXPECT_EQ(actor->State, Actor::States::StandBy) << actor->ActorId;
}

}  // namespace
}  // namespace flow_test
