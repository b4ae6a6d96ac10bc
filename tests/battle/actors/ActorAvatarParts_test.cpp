// The avatar's material presets, shadows, coin and drop effects, the boss
// introduction panel and the press receiver.
#include "ActorFixture.h"

#include "render/OvixMaterialConsole.h"

#include "battle/actors/ActorBindings.h"
#include "battle/actors/ActorFramesEvents.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/MaterialRecorder.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Transform.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "shell/bindings/ShellBindings.h"

namespace {

using namespace actors_test;
using zarn::engine::MaterialRecorder;
using zarn::engine::Presentation;

// Reads an avatar's parts through its components. Pointers that a test needs after the avatar has
// left its unit are taken beforehand, because the unit no longer leads to them then.
class AvatarPartsTest : public ActorTest {
protected:
  // The avatar is instantiated in here, so a test that wants a certain look or a decorated avatar
  // has to set look or avatars->decorate before the call.
  Actor* Born(BattleSide side, const std::string& tag) {
    Actor* a = Make(side, 0, 0, 10, tag);
    a->InstantiateAvatar(1, true, nullptr, false);
    a->SetActorState(Actor::States::InCheckPointBattle);
    return a;
  }
  // Follows the avatar and its component without a check, so it may only be called while the unit
  // has an avatar.
  static ComponentLocator& Locator(Actor& a) { return *a.Avatar()->GetComponent<ComponentLocator>(); }
  static std::pair<MaterialRecorder::State, MaterialRecorder::State> Consoles(Actor& a) {
    ComponentLocator& l = Locator(a);
    return {l.bodyMaterialConsole->Current(), l.accessoryMaterialConsole->Current()};
  }
  // Hands the event straight to the avatar's receiver, so no animation has to play; the function
  // name selects what the receiver does.
  void Event(Actor& a, const char* name) {
    zarn::engine::AnimationEvent event;
    event.function = name;
    a.Avatar()->GetComponent<ActorFramesEvents>()->OnAnimationEvent(event);
  }
};

TEST_F(AvatarPartsTest, OwnPresetsAreAppliedChangedResetAndClearedOnStore) {
  look.AvatarColor = 1005001;  // preset 5, soft silhouette
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  ComponentLocator& locator = Locator(*a);
  const auto preset = [&] { return std::make_pair(locator.bodyMaterialConsole->Current().preset, locator.accessoryMaterialConsole->Current().preset); };
  EXPECT_EQ(preset(), std::make_pair(5, 5));
  EXPECT_TRUE(Consoles(*a).first.softSilhouette);
  EXPECT_TRUE(Consoles(*a).second.softSilhouette);

  a->ChangeActorColor(0);  // the plain look even with an own preset
  EXPECT_EQ(preset(), std::make_pair(0, 0));
  a->ResetActorColor();
  EXPECT_EQ(preset(), std::make_pair(5, 5));
  // The history's count is compared rather than the state, so an entry that left the look as it
  // was would be noticed too.
  const std::size_t changes = locator.bodyMaterialConsole->History().TotalRecorded();
  a->ChangeActorSpecialEffect(2);  // no such effect: nothing
  EXPECT_EQ(locator.bodyMaterialConsole->History().TotalRecorded(), changes);

  // Taken now because the checks after StoreAvatar can no longer get to the console through the
  // actor.
  MaterialRecorder* body = locator.bodyMaterialConsole;
  a->StoreAvatar();  // back to the plain look before the pool takes it
  EXPECT_EQ(body->Current(), MaterialRecorder::State{});
  a->ChangeActorColor(3);  // no avatar: nothing
  a->ResetSpecialEffect();
  EXPECT_EQ(body->Current(), MaterialRecorder::State{});
}

// An avatar carrying character material consoles (body and accessory) gets
// the presets and the soft silhouette through them.
TEST_F(AvatarPartsTest, TheAvatarsMaterialConsolesTakeThePresetsAndTheSilhouette) {
  using ZarnRender::OvixMaterialConsole;
  // This loader never calls its callback, so no template arrives during the test and
  // materialPreset can only show the preset that was asked for.
  OvixMaterialConsole::templateLoader = [](const std::string&, const OvixMaterialConsole::AssetCallback&) {};
  OvixMaterialConsole::assetsIsLoaded = false;
  OvixMaterialConsole::LoadAssets();  // templates on their way: the wanted preset is kept
  std::vector<OvixMaterialConsole*> consoles;
  // Has to be set before Born, which creates the avatar: both consoles are then in place when the
  // unit first uses it, and the list holds two afterwards.
  avatars->decorate = [&](const std::string&, SceneObject& avatar) {
    consoles.push_back(avatar.AddComponent<OvixMaterialConsole>());
    consoles.push_back(avatar.FindChild("accessory")->AddComponent<OvixMaterialConsole>());
  };
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  ASSERT_EQ(consoles.size(), 2u);
  a->ChangeActorColor(13);
  for (const OvixMaterialConsole* console : consoles) EXPECT_EQ(console->materialPreset, ZarnRender::OvixMaterialPresets::Villain);
  a->ChangeActorColor(99);  // no such preset: the consoles keep theirs
  for (const OvixMaterialConsole* console : consoles) EXPECT_EQ(console->materialPreset, ZarnRender::OvixMaterialPresets::Villain);
  // Loader, flag and preset table are static and would outlive the test; a later one would find
  // the silent loader still in place.
  OvixMaterialConsole::templateLoader = nullptr;
  OvixMaterialConsole::assetsIsLoaded = false;
  OvixMaterialConsole::materialPresetInfo.clear();
}

TEST_F(AvatarPartsTest, ADeadUnitsAvatarGoesBackPlain) {
  look.AvatarColor = 4;
  Actor* a = Born(BattleSide::Player, "Player");
  // Fetched while the unit lives; after the steps below its state is None and the avatar has gone
  // back.
  MaterialRecorder* body = Locator(*a).bodyMaterialConsole;
  EXPECT_EQ(body->Current().preset, 4);
  a->SetActorToDead();
  Steps(2);
  EXPECT_EQ(a->State, Actor::States::None);
  EXPECT_EQ(body->Current().preset, 0);
  EXPECT_EQ(a->MaterialPreset(), 0);
}

TEST_F(AvatarPartsTest, ShadowsAreRegisteredOncePerAvatarAndLeaveWithIt) {
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  ComponentLocator& locator = Locator(*a);
  ASSERT_EQ(locator.shadowCasters.size(), 3u);  // skinned body and cape first, then the weapon
  EXPECT_EQ(locator.shadowCasters[0]->Name(), "body_mesh");
  EXPECT_EQ(locator.shadowCasters[2]->Name(), "weapon");
  EXPECT_EQ(a->SkinMeshRenders, locator.shadowCasters);
  auto& shadows = Presentation::PlanarShadows();
  // The renderer list keeps all three parts while only the visible ones get an ID: body and
  // weapon, so 3 - 1 = 2.
  ASSERT_EQ(a->PlanarShadowCasterIDs.size(), 2u);  // the hidden cape casts none
  EXPECT_EQ(shadows.Casters().size(), 2u);
  a->AddShadow();  // already registered
  EXPECT_EQ(shadows.Casters().size(), 2u);

  // Hiding the avatar has to empty both sides, the unit's ID list and the registered casters;
  // otherwise the unit would hold IDs of shadows that are gone.
  a->Avatar()->SetActive(false);  // hidden or pooled: its shadows go
  EXPECT_TRUE(a->PlanarShadowCasterIDs.empty());
  EXPECT_TRUE(shadows.Casters().empty());

  // Outside battle the model registers its own.
  auto* capsule = a->Avatar()->GetComponent<zarn::engine::CapsuleVolume>();
  // With a height of 2, half of it is 1; the capsule's centre at 0 lies below that, so the caster
  // is marked for clipping.
  capsule->height = 2;
  a->Avatar()->SetActive(true);
  locator.AddAvatarShadow();
  ASSERT_EQ(locator.PlanarShadowCasterIDs().size(), 2u);
  const auto* caster = shadows.Find(locator.PlanarShadowCasterIDs()[0]);
  ASSERT_NE(caster, nullptr);
  EXPECT_TRUE(caster->needClip);  // centre 0 below half the height
  EXPECT_FLOAT_EQ(caster->radius, 0.5f);
  EXPECT_FLOAT_EQ(caster->height, 1);
  // The casters end up empty, so the two IDs in the locator's own list were the only ones: showing
  // the avatar again did not bring back the unit's registration.
  locator.DeleteAvatarShadow();
  EXPECT_TRUE(shadows.Casters().empty());
}

TEST_F(AvatarPartsTest, UnitsBodiesTouchTriggersButNotEachOther) {
  using zarn::engine::CapsuleVolume;
  // One enemy and two players, so the pairs below cover units of opposite sides as well as of the
  // same side.
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  Actor* b = Born(BattleSide::Player, "Player");
  Actor* c = Born(BattleSide::Player, "Player");
  c->ChangeAvatar("ZarnTemplates/Avatar/Sheep", true, nullptr);  // a changed avatar's body too
  SceneObject& trigger = SceneObject::Create("trigger");
  auto* box = trigger.AddComponent<zarn::engine::BoxVolume>();
  // Made huge so that the exact place of the bodies does not matter for touching it.
  box->size = {100, 100, 100};
  Steps(2);
  const auto& physics = zarn::engine::PhysicsWorld::Current();
  const CapsuleVolume* bodies[] = {a->Avatar()->GetComponent<CapsuleVolume>(), b->Avatar()->GetComponent<CapsuleVolume>(),
                                   c->Avatar()->GetComponent<CapsuleVolume>()};
  for (const CapsuleVolume* body : bodies) {
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(physics.Touching(*body, *box));
    // The inner loop runs over all three bodies, so a body is compared with itself too, and that
    // must not count as touching either.
    for (const CapsuleVolume* other : bodies) EXPECT_FALSE(physics.Touching(*body, *other));
  }
}

TEST_F(AvatarPartsTest, AChangedAvatarCastsNewShadowsAndTheStoredOneLetsGoOfTheActor) {
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  // The old avatar and its IDs are noted before the change, after which the actor leads to the new
  // ones only.
  SceneObject* old = a->Avatar();
  const std::vector<int> oldIds = a->PlanarShadowCasterIDs;
  a->ChangeAvatar("ZarnTemplates/Avatar/Sheep", true, nullptr);  // the pool keeps the old one active
  auto& shadows = Presentation::PlanarShadows();
  ASSERT_EQ(a->PlanarShadowCasterIDs.size(), 2u);
  // New IDs together with a count of 2, not 4, show that the old shadows were removed. As the old
  // avatar stays active, that cannot have come from hiding it.
  EXPECT_NE(a->PlanarShadowCasterIDs, oldIds);
  EXPECT_EQ(shadows.Casters().size(), 2u);
  EXPECT_EQ(shadows.Casters()[0].heightLocator.Get(), &a->Object());
  // A stored avatar that still knew the actor would pass its later events and presses on to a unit
  // it no longer shows.
  EXPECT_EQ(old->GetComponent<ActorFramesEvents>()->GetActor(), nullptr);
  EXPECT_EQ(old->GetComponent<ActorMouseEvents>()->GetActor(), nullptr);
  EXPECT_EQ(a->Avatar()->GetComponent<ActorFramesEvents>()->GetActor(), a);
}

TEST_F(AvatarPartsTest, CoinsFallOnlyFromEnemiesHeads) {
  Actor* enemy = Born(BattleSide::Enemy, "Enemy");
  // The boss stands on the enemy side as well, so it is the tag and not the side that keeps the
  // coins away.
  Actor* boss = Born(BattleSide::Enemy, "Boss");
  // From here on the list holds only what the coin effect asks for, not what creating the two
  // units requested.
  avatars->urls.clear();
  boss->DisplayCoinDropParticleFX();
  EXPECT_TRUE(avatars->urls.empty());
  enemy->DisplayCoinDropParticleFX();
  ASSERT_EQ(avatars->urls, std::vector<std::string>({"ZarnTemplates/Auxiliary/coin_drop"}));
  ASSERT_EQ(avatars->stored.size(), 1u);
  // The effect has already been handed back to the pool but still hangs under the head, which is
  // how its place can be checked.
  EXPECT_EQ(avatars->stored[0]->GetTransform().Parent(), enemy->GetActorPartByIndex(static_cast<int>(Actor::Locators::Head)));
}

TEST_F(AvatarPartsTest, ADroppedUnitIsDeadAndItsAvatarFallsFiveUnitsInASecond) {
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  SceneObject* avatar = a->Avatar();
  a->SetActorDrop();
  EXPECT_TRUE(a->IsDead());
  EXPECT_EQ(a->State, Actor::States::Dying);
  // The fall is even: 5 units in 50 steps are 0.1 a step, so 25 steps give -2.5. The tolerance of
  // 0.03 is less than one step's fall.
  Steps(25);
  EXPECT_NEAR(avatar->GetTransform().LocalPosition().y, -2.5f, 0.03f);
  // Makes 55 steps in all, five more than the fall takes, so the check also shows that the avatar
  // stops at -5 and does not sink on.
  Steps(30);
  EXPECT_FLOAT_EQ(avatar->GetTransform().LocalPosition().y, -5);
}

TEST_F(AvatarPartsTest, TheBossIntroductionOpensItsPanelHalfASecondAfterItsEnd) {
  Actor* boss = Born(BattleSide::Enemy, "Boss");
  battle->stateRuns = false;
  Event(*boss, "OnActorIntroduceEnd");
  // Longer than the delay of half a second, so a panel opened by the event that came while
  // stateRuns was false would have shown by now.
  Steps(30);
  EXPECT_TRUE(panels->shown.empty());
  battle->stateRuns = true;
  Event(*boss, "OnActorIntroduceEnd");
  // A step is a fiftieth of a second, so the delay ends at step 25: after 24 steps (0.48 s)
  // nothing may show, after two more (0.52 s) the panel has to.
  Steps(24);
  EXPECT_TRUE(panels->shown.empty());
  Steps(2);
  // Exactly one entry, so the first event was dropped and not merely put off until the state ran.
  EXPECT_EQ(panels->shown, (std::vector<std::pair<std::string, int>>{{"BossIntroducePanel", boss->GetHero()->InstanceID()}}));
}

TEST_F(AvatarPartsTest, AnimationEventsOutsideBattleDoNothing) {
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  a->SetActorToDead();
  // Switched off only after the unit has died, so the events reach a dying unit whose battle is
  // over.
  battle->inBattle = false;
  Event(*a, "OnActorDead");
  Event(*a, "OnActorActionAudio");  // the one event that still plays
  // Back on before the steps, so that anything the events had wrongly started would get to play
  // out and show in the state.
  battle->inBattle = true;
  Steps(40);
  EXPECT_EQ(a->State, Actor::States::Dying);  // no sinking started
  EXPECT_EQ(battle->sounds.size(), 1u);
}

TEST_F(AvatarPartsTest, APressChoosesTheTargetOrRunsTheClickTriggersOrTellsTheServer) {
  // Notes the number of each condition it is asked about and runs no skill, so a test can tell
  // both that a press asked and what for.
  struct Triggers : ActorSkills {
    std::vector<int> checked;
    void CheckSkillByTriggerCondition(Actor& a, SkillTriggerCondition c) override { checked.push_back(static_cast<int>(c)); }
  };
  struct BuffTriggers : BuffStateCounters {
    std::vector<int> checked;
    void CheckBuffByTriggerCondition(SkillTriggerCondition c) override { checked.push_back(static_cast<int>(c)); }
  };
  struct Case {
    const char* name;
    bool inBattle, guide, choosing, client, choosable;
    bool chosen;
    bool triggers;
    bool toServer;
  };
  // The first five flags are the input, the last three the expected outcome, of which at most one
  // is true. Choosing goes before the click triggers: the third case is a client battle too, yet
  // only chooses. A refused target does not fall through to the triggers either, as the fourth
  // case shows.
  const Case cases[] = {
      {"outside battle", false, false, true, true, true, false, false, false},
      {"during the choice guide", true, true, true, true, true, false, false, false},
      {"choosing a choosable target", true, false, true, true, true, true, false, false},
      {"choosing a target that may not be chosen", true, false, true, true, false, false, false, false},
      {"client battle", true, false, false, true, true, false, true, false},
      {"server-driven battle", true, false, false, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto skills = std::make_shared<Triggers>();
    // A copy of the current services with only the skills replaced, so the other services of the
    // fixture stay in use. It is set before Born, so the unit is created with the recorder of this
    // round.
    ActorServices services = Actor::Services();
    services.Skills = skills;
    Actor::SetServices(services);
    Actor* a = Born(BattleSide::Enemy, "Enemy");
    auto buffs = std::make_shared<BuffTriggers>();
    a->SetBuffState(buffs);
    a->CanBeChoosed = c.choosable;
    battle->inBattle = c.inBattle;
    battle->chooseGuide = c.guide;
    battle->choosing = c.choosing;
    battle->clientBattle = c.client;
    // The battle object is shared by all rounds, so what the last one noted, and any sound made
    // while the unit was created, must go before the press.
    battle->chosen.clear();
    battle->clickRequests.clear();
    battle->sounds.clear();
    a->Avatar()->GetComponent<ActorMouseEvents>()->OnPressed();
    EXPECT_EQ(battle->chosen, c.chosen ? ActorList{a} : ActorList{});
    EXPECT_EQ(battle->sounds, c.chosen ? std::vector<int>{ActorMouseEvents::kChooseTargetAudio} : std::vector<int>{});
    // A press raises condition 19, once for the skills and once for the buffs; in the other cases
    // both lists have to stay empty.
    const std::vector<int> click = c.triggers ? std::vector<int>{19} : std::vector<int>{};
    EXPECT_EQ(skills->checked, click);
    EXPECT_EQ(buffs->checked, click);
    EXPECT_EQ(battle->clickRequests, c.toServer ? std::vector<int>{a->ActorId} : std::vector<int>{});
  }
}

}  // namespace

namespace {

TEST_F(AvatarPartsTest, ScriptsDriveTheMotionsLooksAndParts) {
  look.AvatarColor = 3;
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  // Together with the choosing flag this lets the script's DoChooseSkillTargetJob pick the unit,
  // as in the choosable case of the test above.
  a->CanBeChoosed = true;
  battle->choosing = true;
  zarn::script::State state;
  RegisterShellBindings(state.L());
  RegisterActorBindings(state.L());
  // The script finds its objects by these global names, so each is pushed and named before Run.
  zarn::script::Stack<Actor*>::Push(state.L(), a);
  lua_setglobal(state.L(), "actor");
  zarn::script::Stack<ComponentLocator*>::Push(state.L(), &Locator(*a));
  lua_setglobal(state.L(), "locator");
  zarn::script::Stack<ActorMouseEvents*>::Push(state.L(), a->Avatar()->GetComponent<ActorMouseEvents>());
  lua_setglobal(state.L(), "mouse");
  // A failed assert inside the script makes Run return false, so the checks in Lua count as checks
  // of this test.
  ASSERT_TRUE(state.Run(R"(
    arrived = false
    actor:Move(ZarnEngine.Vector3.New(2, 0, 0), function() arrived = true end)
    actor:ChangeActorColor(9)
    local head = actor:GetActorPartByIndex(ZarnGamePlay.ActorLocators.Head)
    assert(head.name == "head_2")
    assert(#locator.shadowCasters == 3 and #actor.PlanarShadowCasterIDs == 2)
    assert(mouse.Actor == actor)
    mouse:DoChooseSkillTargetJob()
    actor:SoarInAir(1)
    actor:Wind(1)
  )", "test"));
  // The movement does not arrive by itself here: the fixture holds the callback given to Move and
  // the test calls it. That callback is a Lua function, so the state must still be alive.
  movement->arrival();
  lua_getglobal(state.L(), "arrived");
  EXPECT_TRUE(lua_toboolean(state.L(), -1));
  lua_pop(state.L(), 1);
  EXPECT_EQ(Locator(*a).bodyMaterialConsole->Current().preset, 9);
  EXPECT_EQ(battle->chosen, ActorList{a});
  EXPECT_TRUE(a->IsSoaring());
  EXPECT_EQ(a->CurrentWindState(), Actor::WindState::WindIng);
}

}  // namespace
