// The actor core and its avatar's birth and death.
#include "ActorFixture.h"

#include "battle/actors/ActorBindings.h"
#include "battle/actors/ActorFramesEvents.h"
#include "battle/heroes/HeroAttributes.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Transform.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>

namespace {

using namespace actors_test;
using Bits = Actor::InCheckPointBattleState;

// Records every call of the sub-state slots.
class TracingActor : public Actor {
public:
  // Holds the sign and integer value of each call in order, so a test can check the sequence as
  // well as the final bits.
  std::vector<std::pair<char, int>> calls;
  // Records first and then forwards to Actor, so the real bits still change and BattleStateBits
  // stays meaningful.
  void TurnOnBattleState(Bits s) override {
    calls.emplace_back('+', static_cast<int>(s));
    Actor::TurnOnBattleState(s);
  }
  void TurnOffBattleState(Bits s) override {
    calls.emplace_back('-', static_cast<int>(s));
    Actor::TurnOffBattleState(s);
  }
};

// TurnOffAllBattleState goes through the virtual slots, so the override sees each exit. The
// excepted bit is not skipped: it is turned off with the others and turned on again at the end,
// but only if it was on at the start.
TEST_F(ActorTest, TurnOffAllBattleStateRunsEveryExitAndKeepsTheExceptedBit) {
  auto* a = SceneObject::Create("t").AddComponent<TracingActor>();
  a->TurnOnBattleState(Bits::MovingAroundTarget | Bits::NormalAttacking);
  a->calls.clear();
  a->TurnOffAllBattleState(Bits::MovingAroundTarget);
  EXPECT_EQ(a->calls.size(), 12u);  // eleven offs, then one on
  // MovingAroundTarget has the value 8, and its re-entry must come last, after the exits have run.
  EXPECT_EQ(a->calls.back(), std::make_pair('+', 8));
  EXPECT_EQ(a->BattleStateBits(), Bits::MovingAroundTarget);
  a->calls.clear();
  a->TurnOffAllBattleState(Bits::MovingAroundTarget | Bits::None);  // now on: kept again
  a->TurnOffAllBattleState(Bits::None);
  EXPECT_EQ(a->BattleStateBits(), Bits::None);
  a->calls.clear();
  a->TurnOffAllBattleState(Bits::Idle);  // off: not turned on again
  // Idle was not on beforehand, so the final turn-on is missing and only the eleven exits remain.
  EXPECT_EQ(a->calls.size(), 11u);
  EXPECT_EQ(a->BattleStateBits(), Bits::None);
}

// The speed is 1 plus the percentage bonus, after that bonus is clamped to the two limits. A bonus
// of 0.5 is cut to 0.4 and gives 1.4, and -0.5 is raised to -0.3 and gives 0.7. For -2.0 with a
// lower limit of -1.5 the sum would be -0.5, so the floor of 0.05 applies.
TEST_F(ActorTest, AttackSpeedIsClampedAndNeverBelowTheFloor) {
  Actor* a = Make(BattleSide::Player, 0);
  Hero& hero = *a->GetHero();
  struct Case {
    float percent, minBonus, maxBonus, speed;
  };
  const Case cases[] = {{0.5f, -0.3f, 0.4f, 1.4f}, {-0.5f, -0.3f, 0.4f, 0.7f}, {0.1f, -0.3f, 0.4f, 1.1f}, {-2.0f, -1.5f, 0.4f, 0.05f}};
  for (const Case& c : cases) {
    (*hero.BattleStartAttributes)[static_cast<int>(HeroAttributes::AttackIntervalPercent)] = c.percent;
    a->SetAttackIntervalLimits(c.minBonus, c.maxBonus);
    EXPECT_NEAR(a->GetAttackSpeed(), c.speed, 1e-5) << c.percent << " " << c.minBonus;
  }
  // The last case is still in force here, with the speed at its floor, so this covers the interval
  // at the slowest speed the table reaches.
  EXPECT_TRUE(std::isfinite(a->GetAttackInterval()));
}

TEST_F(ActorTest, PlayerHeroDependsOnTheModuleAndTheKind) {
  Actor* enemy = Make(BattleSide::Enemy, 0);
  Actor* player = Make(BattleSide::Player, 0);
  EXPECT_FALSE(enemy->CheckIsPlayerHero());
  EXPECT_TRUE(player->CheckIsPlayerHero());
  // The module is read at the time of the call: the enemy built before this change gives a
  // different answer after it.
  battle->module = 13;  // PVP_Normal: both sides field heroes
  EXPECT_TRUE(enemy->CheckIsPlayerHero());
  // The kind of unit is checked as well as the side, so a summon on the player's side does not
  // count as a hero.
  player->Type = ActorType::Summon;
  EXPECT_FALSE(player->CheckIsPlayerHero());
  // A bare component that did not go through Make still has to answer, and its opposite side is
  // Player.
  Actor* none = SceneObject::Create("n").AddComponent<Actor>();
  EXPECT_EQ(none->GetOppositeSide(), BattleSide::Player);
}

// StartStandby respects a death in progress, while StartStandByForTeach sets the state whatever it
// was. That is why the same dying actor refuses the first call and accepts the second.
TEST_F(ActorTest, StandbyAndPhysicsStepByState) {
  Actor* a = Make(BattleSide::Enemy, 0);
  a->SetActorToDead();
  a->StartStandby();
  EXPECT_EQ(a->State, Actor::States::Dying);  // a dead actor does not stand by
  a->StartStandByForTeach();
  EXPECT_EQ(a->State, Actor::States::StandBy);
  Steps(3);
  EXPECT_EQ(a->State, Actor::States::StandBy);  // StandBy runs no step
}

TEST_F(ActorTest, AvatarColourCodes) {
  // The last three digits are the special effect preset and the three before them the material
  // preset, so 1005002 splits into 5 and 2. A small number such as 7 is a material preset alone,
  // with effect 0.
  EXPECT_EQ(Actor::SplitAvatarColor(1005002), std::make_pair(5, 2));
  EXPECT_EQ(Actor::SplitAvatarColor(7), std::make_pair(7, 0));
  // The look has to be set before InstantiateAvatar, since both presets are taken from it while
  // the avatar is set up.
  look.AvatarColor = 1005002;
  Actor* a = Make(BattleSide::Enemy, 0);
  a->InstantiateAvatar(1, true, nullptr, false);
  EXPECT_EQ(a->MaterialPreset(), 5);
  EXPECT_EQ(a->SpecialEffectPreset(), 2);
}

// An avatar the source has at hand sets the actor up at once, as one handed
// over through the callback does.
TEST_F(ActorTest, AnAvatarAtHandIsSetUpAsAnArrivingOneIs) {
  look.ScalingSize = 2;
  look.AvatarColor = 1005002;
  for (const bool atHand : {false, true}) {
    SCOPED_TRACE(atHand ? "at hand" : "arriving");
    // Selects the route in the fixture's avatar source: taken directly, or requested by url and
    // handed over through the callback. The lists are cleared so each pass counts only its own
    // traffic.
    avatars->atHand = atHand;
    avatars->urls.clear();
    avatars->taken.clear();
    Actor* a = Make(BattleSide::Enemy, 0);
    int calls = 0;
    // Adds one only when the callback is handed this very actor, so a wrong pointer would leave
    // the count at 0.
    a->InstantiateAvatar(1, true, [&](Actor* x) { calls += x == a; }, false);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(a->IsInstantiated());
    ASSERT_NE(a->Avatar(), nullptr);
    EXPECT_EQ(a->Avatar()->Parent(), &a->Object());
    EXPECT_EQ(a->Avatar()->Tag(), "Enemy");
    EXPECT_FLOAT_EQ(a->ActorRadius(), 1);  // 0.5 x 2
    EXPECT_FLOAT_EQ(a->Avatar()->GetTransform().LocalScale().x, 2);
    EXPECT_EQ(a->MaterialPreset(), 5);
    // The two routes exclude each other: an avatar at hand is taken without a url request, and an
    // arriving one is requested without a take.
    EXPECT_EQ(avatars->urls.size(), atHand ? 0u : 1u);
    EXPECT_EQ(avatars->taken.size(), atHand ? 1u : 0u);
  }
}

TEST_F(ActorTest, AvatarBirthRadiusAndChange) {
  look.ScalingSize = 2;
  Actor* a = Make(BattleSide::Enemy, 0);
  Actor* called = nullptr;
  a->InstantiateAvatar(1, true, [&](Actor* x) { called = x; }, false);
  EXPECT_EQ(called, a);  // everything ready at once: before the call returns
  EXPECT_TRUE(a->IsInstantiated());
  EXPECT_FLOAT_EQ(a->ActorRadius(), 1);  // 0.5 x 2
  EXPECT_EQ(a->Avatar()->Tag(), "Enemy");
  SceneObject* first = a->Avatar();
  // The old avatar goes back to the source before the check below. The radius has to be worked out
  // from the unscaled 0.5 again: scaling the current radius of 1 by 2 would give 2.
  a->ChangeAvatar("ZarnTemplates/Avatar/Sheep", true, nullptr);
  EXPECT_EQ(avatars->stored, std::vector<SceneObject*>({first}));
  EXPECT_FLOAT_EQ(a->ActorRadius(), 1);  // the size is not counted twice
  EXPECT_FLOAT_EQ(a->Avatar()->GetTransform().LocalScale().x, 2);

  // Without avatar: the skills alone, and the actor's transform as every part.
  Actor* bare = Make(BattleSide::Enemy, 0);
  bool ready = false;
  // An item of -1 asks for no avatar. The callback still has to run, or a caller waiting for the
  // birth would never go on.
  bare->InstantiateAvatar(-1, true, [&](Actor*) { ready = true; }, false);
  EXPECT_TRUE(ready);
  EXPECT_EQ(bare->Avatar(), nullptr);
  // Index 4 is the head, the part a loaded test avatar does have, so this shows the fallback for
  // an actor with no avatar at all.
  EXPECT_EQ(bare->GetActorPartByIndex(4), &bare->GetTransform());
}

// The test avatar authors only "head_2": that part is its locator, every
// other index (authored or not, in range or not) is the unit's own place.
TEST_F(ActorTest, PartsTheAvatarDoesNotAuthorAreTheUnitsOwnPlace) {
  Actor* a = Make(BattleSide::Enemy, 0);
  a->InstantiateAvatar(1, true, nullptr, false);
  ASSERT_NE(a->Avatar(), nullptr);
  const zarn::engine::Transform* head = a->Avatar()->GetTransform().Find("head_2");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(a->GetActorPartByIndex(static_cast<int>(Actor::Locators::Head)), head);
  // Index 4 is left out because it is Locators::Head. The values -1 and 99 check that an index out
  // of range falls back to the unit's transform instead of reading past the locators.
  for (const int index : {-1, 0, 1, 2, 3, 5, 6, 7, 99}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(a->GetActorPartByIndex(index), &a->GetTransform());
  }
}

TEST_F(ActorTest, AlliedAvatarsMoveBetweenTheUnitsAndThePoolLayersOnTheirEvent) {
  Actor* ally = Make(BattleSide::Player, 0);
  Actor* own = Make(BattleSide::Player, 1);
  // The flag is the only difference between the two units that matters to the event; both are on
  // the player's side.
  ally->IsAlliance = true;
  ally->InstantiateAvatar(1, true, nullptr, false);
  own->InstantiateAvatar(1, true, nullptr, false);
  // Taken before the event, so the check below compares the unit with itself and does not depend
  // on which layer it starts on.
  const int ownLayer = own->Avatar()->Layer();
  // The arguments live on the stack of this lambda, so the handlers must finish with them before
  // PostNotification returns. The layer checks straight after each post rely on the same immediate
  // delivery.
  const auto post = [](bool shown) {
    ZarnNotification::ZarnEventArgs e;
    e.Data().Add(ZarnNotification::ArgKeys::isRenderer, shown);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CHANGE_ALLIANCE_RENDERER_STATE,
                                                                         nullptr, &e);
  };
  post(false);
  // Hidden allied avatars go to layer 26 and shown ones to layer 12; the avatar object itself
  // stays with its actor.
  EXPECT_EQ(ally->Avatar()->Layer(), 26);
  EXPECT_EQ(own->Avatar()->Layer(), ownLayer) << "only allied units react";
  post(true);
  EXPECT_EQ(ally->Avatar()->Layer(), 12);
}

// During a boss introduction, initial state 2 hides the avatar with or without an animator. State
// 3 fires the trigger "Initial" and needs an animator to do so, and state 0 does neither.
TEST_F(ActorTest, TheBossIntroductionHidesOrTriggersByTheInitialState) {
  struct Case {
    int initialState;
    bool animator;
    bool hidden;
    bool triggered;
  };
  battle->bossIntroduce = true;
  for (const Case& c : {Case{2, true, true, false}, Case{2, false, true, false}, Case{3, true, false, true},
                        Case{3, false, false, false}, Case{0, true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "state " << c.initialState << (c.animator ? " with" : " without") << " animator");
    look.InitialState = c.initialState;
    avatars->withAnimator = c.animator;
    Actor* a = Make(BattleSide::Enemy, 0);
    a->InstantiateAvatar(1, true, nullptr, false);
    ASSERT_NE(a->Avatar(), nullptr);
    // Hiding is done by placing the avatar far below the scene, so the test looks at its height
    // and not at an active flag.
    EXPECT_EQ(a->Avatar()->GetTransform().LocalPosition().y < -1000, c.hidden);
    auto* animator = a->Avatar()->GetComponent<zarn::engine::Animator>();
    // The null check comes first, so a case without an animator counts as not triggered and does
    // not dereference null.
    EXPECT_EQ(animator && animator->IsTriggerSet("Initial"), c.triggered);
  }
}

TEST_F(ActorTest, AnActorThatDiesWhileItsAvatarLoadsReturnsItAtOnce) {
  // The source keeps the avatar until Release, which leaves a gap between the request and the
  // arrival in which the actor can die.
  avatars->holdBack = true;
  Actor* a = Make(BattleSide::Enemy, 0);
  bool called = false;
  a->InstantiateAvatar(1, true, [&](Actor*) { called = true; }, false);
  a->SetActorToDead();
  avatars->Release();
  // The callback runs even though the actor ends up without an avatar, so a caller must not assume
  // Avatar() is set when it is called.
  EXPECT_TRUE(called);
  EXPECT_EQ(a->Avatar(), nullptr);
  EXPECT_EQ(avatars->stored.size(), 1u);
}

// Unlike an actor that is merely dying, a destroyed one gets no callback: the late avatar goes
// straight back to the source, so it is not left without an owner. The second actor shows that one
// lost request does not disturb another.
TEST_F(ActorTest, AnAvatarArrivingAfterItsActorIsDestroyedGoesBackToTheSource) {
  avatars->holdBack = true;
  Actor* a = Make(BattleSide::Enemy, 0);
  Actor* b = Make(BattleSide::Enemy, 1);
  bool called = false;
  a->InstantiateAvatar(1, true, [&](Actor*) { called = true; }, false);
  b->InstantiateAvatar(1, true, nullptr, false);
  ASSERT_EQ(avatars->pending.size(), 2u);
  // Kept from the pending request, because after the release this pointer is the only way to tell
  // which of the two avatars was returned.
  SceneObject* late = avatars->pending[0].avatar;
  const std::size_t storedBefore = avatars->stored.size();
  a->DestorySelf();
  // The step has to come before the release: DestorySelf alone does not yet remove the object, and
  // the test is about an arrival after it is gone.
  Steps(1);  // the actor's object is gone
  avatars->Release();
  EXPECT_FALSE(called);
  EXPECT_EQ(avatars->stored.size(), storedBefore + 1);
  EXPECT_EQ(avatars->stored.back(), late);
  ASSERT_NE(b->Avatar(), nullptr);  // the living actor still takes its own
}

// Skills that complete when told: a completion of an earlier avatar set-up
// that comes after a later one began finishes neither.
TEST_F(ActorTest, AnEarlierSetUpsLateSkillsFinishNoLaterSetUp) {
  struct HeldSkills : ActorSkills {
    std::vector<std::function<void()>> held;
    // Keeps the completion instead of calling it, which leaves the set-up open until the test
    // finishes it by hand.
    void InitActorSkills(Actor&, std::function<void()> done) override { held.push_back(std::move(done)); }
  };
  auto skills = std::make_shared<HeldSkills>();
  // SetServices takes the whole set, so the current services are copied and only the skills are
  // replaced; the other fakes stay in use.
  ActorServices services = Actor::Services();
  services.Skills = skills;
  Actor::SetServices(services);
  Actor* a = Make(BattleSide::Enemy, 0);
  std::vector<int> calls = {0, 0};
  a->InstantiateAvatar(1, true, [&calls](Actor*) { ++calls[0]; }, false);
  a->InstantiateAvatar(1, true, [&calls](Actor*) { ++calls[1]; }, false);
  ASSERT_EQ(skills->held.size(), 2u);
  skills->held[0]();
  // The first completion belongs to a set-up that the second call has replaced. It must neither
  // call its own callback nor mark the actor as instantiated while the second is still waiting for
  // its skills.
  EXPECT_EQ(calls, std::vector<int>({0, 0}));
  EXPECT_FALSE(a->IsInstantiated());
  skills->held[1]();
  skills->held[1]();  // once only
  EXPECT_EQ(calls, std::vector<int>({0, 1}));
  EXPECT_TRUE(a->IsInstantiated());
}

// Counts the death notifications and keeps the id from the last one. The base set-up runs first
// and the base tear-down last, so the handler is registered only while the fixture is whole.
class DeathTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    // The handler captures this and is handed to a shared notification center, so it has to be
    // kept for removal in TearDown; otherwise a later test's death would call into a destroyed
    // fixture.
    token = ZarnNotification::EventHandler({this, nullptr}, [this](const std::any*, ZarnNotification::ZarnEventArgs* e) {
      ++posted;
      postedId = *e->Data().Get(ZarnNotification::ArgKeys::actorId);
    });
    ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(ZarnNotification::Events::ACTOR_IS_DEAD, token);
  }
  void TearDown() override {
    ZarnNotification::NotificationCenter::GetInstance().RemoveEventHandler(ZarnNotification::Events::ACTOR_IS_DEAD, token);
    ActorTest::TearDown();
  }
  // Builds a unit that is ready to die: the avatar is in place and the state is
  // InCheckPointBattle. The tag matters, since "Player", "Enemy" and "Boss" lead to different
  // deaths.
  Actor* Born(BattleSide side, const std::string& tag) {
    Actor* a = Make(side, 0, 0, 10, tag);
    a->InstantiateAvatar(1, true, nullptr, false);
    a->SetActorState(Actor::States::InCheckPointBattle);
    return a;
  }
  // Stands in for the animation clip: it passes the event by name to the avatar's own component,
  // so the avatar must still exist when this is called.
  void SendDeathEvent(Actor& a) {
    zarn::engine::AnimationEvent event;
    event.function = "OnActorDead";
    a.Avatar()->GetComponent<ActorFramesEvents>()->OnAnimationEvent(event);
  }
  ZarnNotification::EventHandler token;
  int posted = 0, postedId = 0;
};

// The full path of an ordinary enemy is Dying, a wait of about half a second after the death
// event, sinking to -2, Dead, and then None with the avatar returned. The notification goes out at
// the start, within SetActorToDead.
TEST_F(DeathTest, ANonPlayerUnitDiesSinksAndReturnsItsAvatar) {
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  SceneObject* avatar = a->Avatar();
  a->SetActorToDead();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(postedId, a->ActorId);
  EXPECT_EQ(a->State, Actor::States::Dying);
  Steps(1);
  EXPECT_TRUE(a->ActorAnimator()->GetBool("Isdead"));
  SendDeathEvent(*a);
  Steps(24);  // 0.48 s: the corpse waits
  EXPECT_FLOAT_EQ(avatar->GetTransform().LocalPosition().y, 0);
  // These steps cross the end of the wait. At most two of them can sink the corpse, which gives
  // -0.02 at the lowest and stays above the bound of -0.03.
  Steps(2);
  const float y = avatar->GetTransform().LocalPosition().y;
  EXPECT_LT(y, 0);
  EXPECT_GT(y, -0.03f);  // 0.01 a step
  int steps = 0;
  // Sinking 2 units at 0.01 a step takes about 200 steps; the limit of 400 only stops the loop
  // from running forever if the state does not change.
  while (a->State == Actor::States::Dying && steps < 400) {
    Steps(1);
    ++steps;
  }
  EXPECT_EQ(a->State, Actor::States::Dead);
  EXPECT_NEAR(avatar->GetTransform().LocalPosition().y, -2, 0.011);
  // Dead lasts one step with the avatar still held; the return to the source comes on the next
  // step, together with None.
  EXPECT_TRUE(avatars->stored.empty());
  Steps(1);
  EXPECT_EQ(a->State, Actor::States::None);
  EXPECT_EQ(avatars->stored, std::vector<SceneObject*>({avatar}));
  EXPECT_EQ(a->Avatar(), nullptr);
}

// A player hero needs no death event and does not sink, so two steps after the death its avatar is
// already back with the source.
TEST_F(DeathTest, APlayerHeroIsDeadOnTheFirstStepAndNoneOnTheSecond) {
  Actor* a = Born(BattleSide::Player, "Player");
  SceneObject* avatar = a->Avatar();
  a->SetActorToDead();
  avatars->stored.clear();  // the death effect, returned after 5 s
  Steps(1);
  EXPECT_EQ(a->State, Actor::States::Dead);
  Steps(1);
  EXPECT_EQ(a->State, Actor::States::None);
  EXPECT_EQ(avatars->stored, std::vector<SceneObject*>({avatar}));
}

TEST_F(DeathTest, ABossKeepsItsCorpse) {
  Actor* a = Born(BattleSide::Enemy, "Boss");
  a->SetActorToDead();
  Steps(1);
  SendDeathEvent(*a);
  // For a boss the death event itself ends Dying, with no wait and no sinking, so the state is
  // checked before a further step.
  EXPECT_EQ(a->State, Actor::States::Dead);
  Steps(1);
  EXPECT_EQ(a->State, Actor::States::None);
  EXPECT_NE(a->Avatar(), nullptr);
  EXPECT_TRUE(avatars->stored.empty());
}

TEST_F(DeathTest, DeathEffectByQualityOnlyForPlayerHeroesAndDeathSound) {
  // Quality and sound belong to the look, so they are set before Born creates the avatars that
  // take them.
  look.Quality = 4;
  look.DeathAudio = 31;
  Actor* hero = Born(BattleSide::Player, "Player");
  Actor* enemy = Born(BattleSide::Enemy, "Enemy");
  // Drops the requests for the avatars themselves, so what remains below is the effect alone. One
  // url for two deaths shows that the enemy asked for none.
  avatars->urls.clear();
  hero->SetActorToDead();
  enemy->SetActorToDead();
  EXPECT_EQ(avatars->urls, std::vector<std::string>({"ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Violet"}));
  EXPECT_EQ(battle->sounds, std::vector<int>({31, 31}));
  EXPECT_EQ(posted, 2);
  look.DeadParticleFX = "ZarnTemplates/Fx/Own";
  Actor* own = Born(BattleSide::Enemy, "Enemy");
  // Even an effect named in the unit's own look is not requested once this flag is off.
  own->IsDisplayDeadFx = false;
  avatars->urls.clear();
  own->SetActorToDead();
  EXPECT_TRUE(avatars->urls.empty());
}

// No death event is sent here, so only the fallback time can end the wait. Without it the unit
// would stay in Dying and keep its avatar.
TEST_F(DeathTest, AMissingDeathEventEndsDyingAfterTheFallbackTime) {
  Actor* a = Born(BattleSide::Enemy, "Enemy");
  SceneObject* avatar = a->Avatar();
  EXPECT_FLOAT_EQ(a->DeathFallbackSeconds(), Actor::kDefaultDeathFallback);  // no death clip
  a->SetActorToDead();
  Steps(140);  // 2.8 s
  EXPECT_FLOAT_EQ(avatar->GetTransform().LocalPosition().y, 0);
  int steps = 0;
  // The limit of 600 steps is 12 s, enough for the rest of the fallback and about 4 s of sinking.
  while (a->State != Actor::States::None && steps < 600) {
    Steps(1);
    ++steps;
  }
  EXPECT_EQ(a->State, Actor::States::None);
  EXPECT_EQ(avatars->stored, std::vector<SceneObject*>({avatar}));
}

// The death event describes the unit as it is when it dies, whether its
// arguments were made ahead (the battle's reserve), prepared before its fight
// or filled again from an earlier death, and whatever the listeners of an
// earlier death did to them.
TEST_F(DeathTest, TheDeathEventDescribesTheUnitAsItIsWhenItDies) {
  // A copy of what one listener call was shown. The strings are copied because the arguments can
  // be filled again for the next death.
  struct Seen {
    int id = 0;
    std::string name, tag;
    ActorType type = ActorType::None;
    std::size_t count = 0;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  bool addKey = false;
  const ZarnNotification::EventHandler look({&seen, nullptr}, [&](const std::any*, ZarnNotification::ZarnEventArgs* e) {
    using ZarnNotification::ArgKeys;
    // The type is read through std::any and may be absent, in which case None is recorded and the
    // comparison fails.
    const std::any* type = e->Data().Get(ArgKeys::actorType);
    seen.push_back({*e->Data().Get(ArgKeys::actorId), *e->Data().Get(ArgKeys::gameObjectName),
                    *e->Data().Get(ArgKeys::tag), type ? std::any_cast<ActorType>(*type) : ActorType::None,
                    e->Data().Count()});
    // A listener may add to the arguments it is shown.
    if (addKey) e->Data().Add(ArgKeys::flag, "seen");
  });
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  center.AddEventHandler(ZarnNotification::Events::ACTOR_IS_DEAD, look);
  struct Case {
    const char* what;
    bool reserved;   // its arguments made ahead, before it was named
    bool prepared;   // prepared before its fight, then renamed
    bool listenerAdds;
  };
  const Case cases[] = {
      {"made at the death", false, false, false},
      {"made ahead", true, false, false},
      {"made ahead and prepared", true, true, false},
      {"prepared, then renamed", false, true, false},
      {"after a listener added to them", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Actor* a = Make(BattleSide::Enemy, 0, 0, 10, "Enemy");
    if (c.reserved) a->ReserveForBirth();
    // A name this long needs heap storage, so the shorter names that follow also test refilling
    // arguments that held a long one.
    a->Object().SetName("enemy_with_a_name_longer_than_any_small_buffer_" + std::to_string(a->ActorId));
    a->InstantiateAvatar(1, true, nullptr, false);
    a->SetActorState(Actor::States::InCheckPointBattle);
    if (c.prepared) a->PrepareDeathArgs();
    // Name, tag and type change after any preparation, so arguments filled earlier would show old
    // values unless the death fills them again.
    a->Object().SetName("renamed_" + std::to_string(a->ActorId));
    a->Object().SetTag("Boss");
    a->Type = ActorType::Summon;
    addKey = c.listenerAdds;
    seen.clear();
    a->SetActorToDead();
    // Born again under another id and name, it dies once more.
    a->ActorId += 100;
    a->Object().SetName("again");
    a->Object().SetTag("Enemy");
    a->Type = ActorType::Actor;
    addKey = false;
    a->PrepareDeathArgs();
    a->SetActorToDead();
    // The id was raised by 100 after the first death, hence the subtraction. A count of 4 both
    // times shows that a key added by a listener does not last into the next death.
    const std::vector<Seen> expected = {{a->ActorId - 100, "renamed_" + std::to_string(a->ActorId - 100), "Boss", ActorType::Summon, 4},
                                        {a->ActorId, "again", "Enemy", ActorType::Actor, 4}};
    EXPECT_EQ(seen, expected);
  }
  // The handler refers to locals of this test and must be removed before they go out of scope.
  center.RemoveEventHandler(ZarnNotification::Events::ACTOR_IS_DEAD, look);
}

TEST_F(ActorTest, ScriptsReadAndDriveAnActor) {
  Actor* a = Make(BattleSide::Player, 0);
  zarn::script::State state;
  RegisterActorBindings(state.L());
  zarn::script::Stack<Actor*>::Push(state.L(), a);
  lua_setglobal(state.L(), "actor");
  // A failed assert inside the script makes Run return false, so the checks in Lua count as checks
  // of this test.
  ASSERT_TRUE(state.Run(R"(
    local B = ZarnGamePlay.ActorInCheckPointBattleState
    actor:TurnOnBattleState(B.NormalAttacking)
    assert(actor:IsTurnedOn(B.NormalAttacking))
    assert(actor.Side == 2 and actor:GetOppositeSide() == 1)
    actor.ActorId = 77
    actor:SetActorState(ZarnGamePlay.ActorStates.Pose)
  )", "test"));
  // Read back from C++ to show that the script changed this actor and not a copy of it.
  EXPECT_EQ(a->ActorId, 77);
  EXPECT_EQ(a->State, Actor::States::Pose);
  EXPECT_TRUE(a->IsTurnedOn(Bits::NormalAttacking));
}

}  // namespace
