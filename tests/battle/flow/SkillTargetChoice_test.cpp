// The manual choice of a skill target: candidates marked and refreshed every
// 0.1 s, the tap test through the two rays, and the end of the choice.
#include "FlowFixture.h"

#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/flow/CoordinatorServices.h"
#include "battle/flow/SkillTargetRays.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ScriptedInput.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// Follows a manual target choice from opening to end. ReadyToChooseSkillTarget opens it and marks
// the enemies within the skill's range, a timed refresh keeps the marks current, and a tap or a
// call to EndChooseSkillTarget closes it. The fixture puts a caster at the origin with one enemy
// inside the range and one outside. Stubs stand in for the rays and the HUD, and the caster notes
// the targets it was told to release on, so each test can see both the state and its effects.
constexpr BattleSide P = BattleSide::Player, E = BattleSide::Enemy;
constexpr int kSkill = 5, kCharacter = 10;

// Overrides the release so that no skill is really cast; the list shows whether the choice reached
// the caster, and with which target.
struct CastingActor : Actor {
  std::vector<int> releasedOn;
  void ReleaseSkillToChoosedTarget(Actor& target) override { releasedOn.push_back(target.ActorId); }
};

// The scene result has three states: nullopt when the ray hits nothing, a null pointer when it
// hits something without a scene object, such as the ground, and otherwise the object hit. The ui
// flag tells whether a HUD element lies under the finger.
struct StubRays : SkillTargetRays {
  std::optional<zarn::engine::SceneObject*> scene;
  bool ui = false;
  std::optional<zarn::engine::SceneObject*> CastSceneRay(zarn::engine::Vector2) const override { return scene; }
  bool CastUIRay(zarn::engine::Vector2) const override { return ui; }
};

// Reports a status bar for every actor, so a missing bar cannot be the reason that a hit point
// display was not asked for.
struct CountingHud : ActorHud {
  int hpDisplays = 0;
  bool HasStatusInfoBar(const Actor&) const override { return true; }
  void SetHPDisplay(Actor&) override { ++hpDisplays; }
};

// The skill reaches 3 units, so the enemy at z 2 is a candidate and the one at z 5 is not. The
// caster is built by hand because MakeActor gives a plain Actor, which would not record releases.
class SkillTargetChoiceTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", kCharacter}, {"heroType", 2}}})},
                              {"skill_base", Json::array({Json{{"id", kSkill}, {"targetSide", 1}, {"attackRange", 3}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    Cache().InitConfigData();
    ActorServices services;
    services.Battle = std::make_shared<CoordinatorActorServices>();
    services.Hud = hud;
    Actor::SetServices(std::move(services));
    env->panel = std::make_shared<RecordingBattleMainUI>();
    manager->SetSkillTargetRays(rays);
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);

    zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create("caster");
    object.SetTag("Player");
    caster = object.AddComponent<CastingActor>();
    object.AddComponent<FindAttackTargetsAI>()->SetAttacker(caster);
    Dress(*caster, P);
    near = Dress(*MakeActor("Enemy", E), E, 2);
    far = Dress(*MakeActor("Enemy", E), E, 5);
    manager->PlayerTeam = {caster};
    client->sectionEnemies = {near, far};
    // Builds the camp lists from the teams, so it has to come after both the player's team and the
    // section's enemies are set.
    manager->ConfigBattleCampTargetsBySide();
    skill = InstanceDataObject::Create<Skill>(kSkill);
    skill->Item = Cache().GetSkillItemByItemID(kSkill);
  }
  // Gives an actor what the target search reads: side, type, a unique id, a hero with a character,
  // and a place. The z value doubles as the distance from the caster, which stands at 0.
  Actor* Dress(Actor& actor, BattleSide side, float z = 0) {
    actor.Side = side;
    actor.Type = ActorType::Actor;
    actor.ActorId = nextId++;
    if (!actor.GetHero()) actor.SetHero(InstanceDataObject::Create<Hero>(actor.ActorId));
    actor.GetHero()->CharacterItem = HeroCharacterItem(kCharacter);
    actor.GetTransform().SetPosition({0, 0, z});
    return &actor;
  }
  // The press is only scripted input until a frame runs, so the frame belongs to the tap.
  void Tap() {
    zarn::engine::ScriptedInput::PrimaryButtonDown({10, 10});
    engine->Frame(kDt);
  }

  std::shared_ptr<CountingHud> hud = std::make_shared<CountingHud>();
  std::shared_ptr<StubRays> rays = std::make_shared<StubRays>();
  CastingActor* caster = nullptr;
  Actor* near = nullptr;
  Actor* far = nullptr;
  std::shared_ptr<Skill> skill;
};

TEST_F(SkillTargetChoiceTest, CandidatesInRangeAreMarkedAndKeptUpToDate) {
  manager->ReadyToChooseSkillTarget(*caster, skill);
  EXPECT_TRUE(manager->IsChoosingTarget);
  EXPECT_TRUE(near->CanBeChoosed);
  EXPECT_FALSE(far->CanBeChoosed);
  EXPECT_EQ(hud->hpDisplays, 1);
  EXPECT_EQ(env->panel->Calls, (Calls{"RefreshMemberButtons", "ShowReleaseSkillHint",
                                      "DisableSkillButtons " + std::to_string(skill->InstanceID())}));

  // The near one walks out of range, the far one in: the next 0.1 s refresh
  // swaps their marks.
  near->GetTransform().SetPosition({0, 0, 6});
  far->GetTransform().SetPosition({0, 0, 1});
  // Only 0.05 s has passed, so the refresh is not yet due and the near enemy keeps its mark
  // although it now stands at 6. The run that follows takes the time past 0.1 s.
  engine->Frame(0.05);
  EXPECT_TRUE(near->CanBeChoosed);
  Run(0.1, 0.05);
  EXPECT_FALSE(near->CanBeChoosed);
  EXPECT_TRUE(far->CanBeChoosed);
  EXPECT_EQ(manager->CanBeChoosedActors(), (std::vector<Actor*>{far}));
}

TEST_F(SkillTargetChoiceTest, TapTestThroughTheSceneAndUIRays) {
  zarn::engine::SceneObject& ground = zarn::engine::SceneObject::Create("rock");
  struct Case {
    const char* name;
    std::optional<zarn::engine::SceneObject*> scene;
    bool hud, guide, ends;
  };
  // A tap ends the choice only when it hits the ground or an object that is no actor, with no HUD
  // element over it and no guide running. The sky and an actor's avatar leave it open.
  for (const Case& c : {Case{"sky", std::nullopt, false, false, false},
                        Case{"ground", nullptr, false, false, true},
                        Case{"scene object", &ground, false, false, true},
                        Case{"ground under a HUD element", nullptr, true, false, false},
                        Case{"an actor's avatar", &near->Object(), false, false, false},
                        Case{"ground during the guide", nullptr, false, true, false}}) {
    SCOPED_TRACE(c.name);
    manager->ReadyToChooseSkillTarget(*caster, skill);
    rays->scene = c.scene;
    rays->ui = c.hud;
    manager->IsInChooseTargetGuide = c.guide;
    // Runs a frame with the rays already set, which shows that the tap ends the choice and not
    // merely what lies under the finger.
    engine->Frame(kDt);  // no tap, nothing ends
    ASSERT_TRUE(manager->IsChoosingTarget);
    Tap();
    EXPECT_EQ(manager->IsChoosingTarget, !c.ends);
    if (c.ends) {
      EXPECT_FALSE(near->CanBeChoosed);
    }
    // Closes the choice where the tap left it open, so the next case starts afresh. A null target
    // releases nothing, as the check after the loop confirms.
    manager->EndChooseSkillTarget(nullptr);
  }
  EXPECT_TRUE(caster->releasedOn.empty());
}

TEST_F(SkillTargetChoiceTest, EndingOnATargetReleasesOnlyWhenTheCasterCanCast) {
  for (bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "caster blocked" : "caster free");
    caster->CanNotCastSkill = blocked;
    caster->releasedOn.clear();
    manager->ReadyToChooseSkillTarget(*caster, skill);
    // Drops the calls made while opening, so the comparison below covers the end alone.
    env->panel->Calls.clear();
    manager->EndChooseSkillTarget(near);
    // A blocked caster releases on nobody, yet the marks, the flag and the panel are put back just
    // as for a free one.
    EXPECT_EQ(caster->releasedOn, blocked ? std::vector<int>{} : std::vector<int>{near->ActorId});
    EXPECT_FALSE(manager->IsChoosingTarget);
    EXPECT_FALSE(near->CanBeChoosed);
    EXPECT_EQ(env->panel->Calls, (Calls{"SetSkillHintAlpha 0", "EnableSkillButtons", "RefreshMemberButtons"}));
    EXPECT_EQ(manager->SkillCaster(), caster);
  }
}

}  // namespace
}  // namespace flow_test
