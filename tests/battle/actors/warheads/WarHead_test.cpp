// Warheads: the launch from a ranged action, the base's end and events, the
// launcher's settings and bullet keys, and the contact, timed, distance,
// position and spread kinds, flown frame by frame through the engine.
#include "WarheadFixture.h"

#include "battle/actors/LongRangeSkill.h"
#include "battle/actors/warheads/WarHeadBaseOnCollider.h"
#include "battle/actors/warheads/WarHeadBaseOnDistance.h"
#include "battle/actors/warheads/WarHeadBaseOnEject.h"
#include "battle/actors/warheads/WarHeadBaseOnLink.h"
#include "battle/actors/warheads/WarHeadBaseOnPosition.h"
#include "battle/actors/warheads/WarHeadBaseOnSpread.h"
#include "battle/actors/warheads/WarHeadBaseOnTime.h"
#include "platform/engine/Animator.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/Presentation.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <memory>

namespace actors_test {
namespace {

using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

// A negative id leaves its key out of the arguments, so Post(Events::PLAY_AGAIN) sends an empty
// set and not a null pointer. The handlers run before this returns.
void Post(std::string_view event, int skillId = -1, int actorId = -1) {
  ZarnEventArgs args;
  if (skillId >= 0) args.Data().Add(ArgKeys::skillId, skillId);
  if (actorId >= 0) args.Data().Add(ArgKeys::actorId, actorId);
  NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
}

class WarHeadKindsTest : public WarheadTest {
protected:
  // Injected fixed frames until `w` ends, at most `limit`; the game time
  // (the sum of those frames) from now to the end.
  float GameSecondsUntilEnded(WarHead& w, int limit = 500) {
    const double start = zarn::engine::Time::Now();
    // The end is checked before each step, so a warhead that has already ended costs no time and
    // gives 0.
    for (int i = 0; i < limit && !w.IsEnded(); ++i) Frames(1);
    return static_cast<float>(zarn::engine::Time::Now() - start);
  }
};

TEST_F(WarHeadKindsTest, AContactWarheadFliesThroughOthersAndEndsOnItsTargetWithItsReturnDelayed) {
  Body(*target);
  Actor* bystander = Caster(BattleSide::Player, 0, 5);
  Body(*bystander);
  // For a contact warhead this value is the delay of its return to the pool after a hit, and it
  // shows up as 0.4 in the list of returns below.
  Template<WarHeadBaseOnCollider>("bolt", DamageJudgeTypes::BaseOnCollider, [](AttackBehaviour& b) { b.DestroyWarHeadTimePoint = 0.4f; });
  WarHead& w = Launch("bolt");
  // Thirty frames are 0.6 s and bring the warhead to 6 units. Some 4 units are left to the target,
  // at most 0.4 s more.
  Frames(30);  // past the bystander at 5 units, 10 units a second
  EXPECT_FALSE(w.IsEnded());
  EXPECT_TRUE(Offers(100).empty());
  const float gameSeconds = GameSecondsUntilEnded(w);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_LT(gameSeconds, 0.5f) << "the target is reached, and the warhead ends, within the return delay of game time";
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});
  EXPECT_EQ(Offers(101), std::vector<int>{attacker->ActorId});  // the disappear effect on the caster
  std::vector<std::pair<std::string, float>> returns;
  for (const auto& r : pool->returns) returns.emplace_back(r.name, r.delay);
  // The order matters as well as the delays: first the explosion with a delay of its own, then the
  // visual and the warhead, both with the template's 0.4 s.
  const std::vector<std::pair<std::string, float>> expected = {{"boom", 2.5f}, {"fx", 0.4f}, {"bolt", 0.4f}};
  EXPECT_EQ(returns, expected);
}

TEST_F(WarHeadKindsTest, AContactWarheadAimedAtAPointThatTouchesNobodyEndsAfterItsFlightAndReturnDelay) {
  Body(*target);
  Template<WarHeadBaseOnCollider>("bolt", DamageJudgeTypes::BaseOnCollider, [](AttackBehaviour& b) { b.DestroyWarHeadTimePoint = 0.4f; });
  WarHead& w = Launch("bolt", false);  // aimed at (0, 0, 10), reached after 1 s
  // The aimed point was taken at the launch, so moving the target now leaves that point empty
  // without changing the flight.
  target->GetTransform().SetPosition({5, 0, 10});
  // 10 units at 10 a second take 1 s, and 0.4 s follow. Without a hit the end itself waits for the
  // delay; after a hit the warhead ends at once and just its return is delayed.
  EXPECT_NEAR(GameSecondsUntilEnded(w), 1.4f, 0.021f);
  EXPECT_TRUE(Offers(100).empty());
  EXPECT_EQ(Offers(101), std::vector<int>{attacker->ActorId});
}

// The time already passed is taken off both clocks. With 0.6 s passed, the life of 1 s has 0.4 s
// left and the effect time of 0.5 s is already behind, so that effect is skipped and not sent
// late.
TEST_F(WarHeadKindsTest, ATimedWarheadSendsAtItsTimeAndEndsAtItsLifeShortenedByTheTimeAlreadyPassed) {
  struct Case {
    const char* name;
    float damageAt, life, existed;
    bool sent;
    float endsAt;
  };
  const Case cases[] = {
      {"effect at 0.5, end at 1", 0.5f, 1.0f, 0, true, 1.0f},
      {"0.6 of 1 s already passed: end at 0.4, no effect", 0.5f, 1.0f, 0.6f, false, 0.4f},
      {"more than its life passed: the next frame", 0.5f, 1.0f, 1.5f, false, 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The attacker keeps its offers between cases; clearing them lets the counts below stand for
    // this launch alone.
    Effects(*attacker).offers.clear();
    Template<WarHeadBaseOnTime>(c.name, DamageJudgeTypes::BaseOnTime, [c](AttackBehaviour& b) {
      b.DamageTimePoint = c.damageAt;
      b.DestroyWarHeadTimePoint = c.life;
      b.ExistedDuration = c.existed;
    });
    WarHead& w = Launch(c.name);
    const float gameSeconds = GameSecondsUntilEnded(w);
    EXPECT_NEAR(gameSeconds, c.endsAt, 0.021f);
    EXPECT_EQ(Offers(100).size(), c.sent ? 1u : 0u);
    // The disappear effect is sent once in all three cases, also where the life was over before
    // the launch.
    EXPECT_EQ(Offers(101).size(), 1u);
    // Another 0.8 s is longer than the 0.5 s effect time, so a timer left running after the end
    // would show up in the next count.
    Frames(40);
    EXPECT_EQ(Offers(100).size(), c.sent ? 1u : 0u);  // a stopped clock sends nothing later
  }
}

// 20 units at 10 a second are 2 s or 100 frames. One send per six frames gives 16, with four
// frames left over at the end.
TEST_F(WarHeadKindsTest, ADistanceWarheadFliesStraightSendingEveryTenthOfASecondAndABlockableOneStopsAtItsFirstHit) {
  struct Case {
    const char* name;
    bool blockable;
    std::size_t effects;
    float endsAt;
  };
  const Case cases[] = {
      // Six frames of 0.02 s pass before each effect: five add up to just under 0.1 s.
      {"flies its whole distance", false, 16, 2.0f},
      {"blockable: ends at its first hit, 0.1 s in", true, 1, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Effects(*attacker).offers.clear();
    Template<WarHeadBaseOnDistance>(c.name, DamageJudgeTypes::BaseOnCollider_Distance, [c](AttackBehaviour& b) {
      b.MoveDistance = 20;
      b.IsCanBeBlocked = c.blockable;
    });
    WarHead& w = Launch(c.name, true);
    EXPECT_FALSE(w.Guidance()->IsGuidance);  // never homing
    // One frame runs before the target moves, so the flight has begun toward the old place. The
    // 0.02 s added to the measured time below accounts for this frame.
    Frames(1);
    target->GetTransform().SetPosition({5, 0, 10});  // it stays on its line
    const float gameSeconds = GameSecondsUntilEnded(w) + 0.02f;
    EXPECT_NEAR(gameSeconds, c.endsAt, 0.021f);
    // The lower bound keeps the blockable one from ending before its first send is due; the margin
    // covers the rounding of summed frame times.
    EXPECT_GE(gameSeconds, 0.1f - 1e-4f);
    EXPECT_NEAR(w.GetTransform().Position().x, 0, 1e-4f);
    // The target has stood 5 units off the line since the first frame, yet the sends go on: they
    // follow the clock and do not need the warhead to touch it.
    EXPECT_EQ(Offers(100).size(), c.effects);
    // The next case aims its launch at the target's position, so the target goes back to its place
    // on the line.
    target->GetTransform().SetPosition({0, 0, 10});
  }
}

// The cast delay of 0.5 s is 25 frames. After 10 the warhead is still waiting and faces the moved
// target; after 26 it has just started.
TEST_F(WarHeadKindsTest, ADistanceWarheadWaitingForItsFlightTurnsTowardItsMovingTarget) {
  Template<WarHeadBaseOnDistance>("turner", DamageJudgeTypes::BaseOnCollider_Distance, [](AttackBehaviour& b) {
    b.MoveDistance = 5;
    b.CastTime = 0.5f;
    b.FollowTargetBeforeLanuch = true;
  });
  WarHead& w = Launch("turner");
  target->GetTransform().SetPosition({10, 0, 0});
  Frames(10);
  EXPECT_TRUE(Vector3::Approximately(w.GetTransform().Forward(), {1, 0, 0}));
  EXPECT_FALSE(w.Guidance()->IsLaunched());
  Frames(16);
  EXPECT_TRUE(w.Guidance()->IsLaunched());
  // Moved once more after the start: the direction is settled by then, so the flight stays on x
  // and the target's new place has no influence.
  target->GetTransform().SetPosition({0, 0, 10});
  Frames(40);  // 0.5 s of flight: it ends after 5 units along x
  EXPECT_TRUE(w.IsEnded());
  EXPECT_NEAR(w.GetTransform().Position().z, 0, 1e-3f);
}

// The travel time is 10 units at 10 a second, so 1 s, and it runs from the launch itself. The cast
// delay does not lengthen it.
TEST_F(WarHeadKindsTest, APositionWarheadLandsAfterTheTravelTimeMeasuredAtItsLaunch) {
  // Half a second of cast delay: the flight has covered 5 of its 10 units
  // when the measured second is up; the warhead is put on the point.
  Template<WarHeadBaseOnPosition>("mortar", DamageJudgeTypes::BaseOnPosition, [](AttackBehaviour& b) { b.CastTime = 0.5f; });
  WarHead& w = Launch("mortar", false);
  EXPECT_FLOAT_EQ(static_cast<WarHeadBaseOnPosition&>(w).Duration(), 1.0f);
  // 45 frames are 0.9 s, just short of the measured second. The ten further down make it 1.1 s.
  Frames(45);
  EXPECT_FALSE(w.IsEnded());
  EXPECT_TRUE(Offers(100).empty());
  Frames(10);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});
  // Compared exactly: the warhead is set on the point, where a flight stopped halfway would leave
  // it at 5.
  EXPECT_EQ(w.GetTransform().Position(), Vector3(0, 0, 10));
}

TEST_F(WarHeadKindsTest, ASpreadWarheadSendsAtOnceFreezesItsVisualAndEndsOnlyByTheBaseEvents) {
  // The visual needs an animator, because freezing and starting the spread show up as its speed
  // going from 0 to 1.
  pool->builders["fx"] = [](SceneObject& o) { o.AddComponent<zarn::engine::Animator>(); };
  Template<WarHeadBaseOnSpread>("spread", DamageJudgeTypes::BaseOnSpread);
  WarHead& w = Launch("spread");
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});
  auto* animator = w.Launcher()->WarHeadSceneObject()->GetComponent<zarn::engine::Animator>();
  EXPECT_FLOAT_EQ(animator->Speed(), 0);
  static_cast<WarHeadBaseOnSpread&>(w).StartSpread();
  EXPECT_FLOAT_EQ(animator->Speed(), 1);
  // Four seconds without an end: neither the send at the launch nor StartSpread begins a clock
  // that would end this kind.
  Frames(200);
  EXPECT_FALSE(w.IsEnded());
  Post(Events::PLAY_AGAIN);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_TRUE(Offers(101).empty());  // no disappear effect on a replay

  // A DestroyWarHeadTimePoint on its template is no life of this kind.
  Template<WarHeadBaseOnSpread>("spread with a value", DamageJudgeTypes::BaseOnSpread, [](AttackBehaviour& b) { b.DestroyWarHeadTimePoint = 1; });
  WarHead& other = Launch("spread with a value");
  // Two seconds pass, twice the value on the template, and the warhead is still there.
  Frames(100);
  EXPECT_FALSE(other.IsEnded());
  NotificationCenter::GetInstance().PostNotification(Events::CLEAR_ALL_BATTLE_EFFECT);
  EXPECT_TRUE(other.IsEnded());
  EXPECT_TRUE(Offers(101).empty());
}

// What decides is the judge type on the template, not the warhead's class. The last three rows use
// the same spread class with different types and differ in whether the value arrives.
TEST_F(WarHeadKindsTest, OnlyTheKindsThatUseDestroyWarHeadTimePointAreGivenIt) {
  const auto thirty = [](AttackBehaviour& b) { b.DestroyWarHeadTimePoint = 30; };
  const auto linear = BallisticCurveType::Linear;
  struct Case {
    const char* name;
    std::function<void()> make;
    bool given;
  };
  // The lambdas put off registering a template until its own case runs. The last row uses a number
  // without a named kind, which must be treated like None and not like a neighbouring kind.
  const Case cases[] = {
      {"contact", [&] { Template<WarHeadBaseOnCollider>("contact", DamageJudgeTypes::BaseOnCollider, thirty, linear, 1); }, true},
      {"timed", [&] { Template<WarHeadBaseOnTime>("timed", DamageJudgeTypes::BaseOnTime, thirty, linear, 1); }, true},
      {"link passage",
       [&] { Template<WarHeadBaseOnLinkPassage>("link passage", DamageJudgeTypes::WarHeadBaseOnLinkPassage, thirty, linear, 1); }, true},
      {"distance", [&] { Template<WarHeadBaseOnDistance>("distance", DamageJudgeTypes::BaseOnCollider_Distance, thirty, linear, 1); }, false},
      {"eject", [&] { Template<WarHeadBaseOnEject>("eject", DamageJudgeTypes::BaseOnCollider_Eject, thirty, linear, 1); }, false},
      {"position", [&] { Template<WarHeadBaseOnPosition>("position", DamageJudgeTypes::BaseOnPosition, thirty, linear, 1); }, false},
      {"spread", [&] { Template<WarHeadBaseOnSpread>("spread", DamageJudgeTypes::BaseOnSpread, thirty, linear, 1); }, false},
      {"no kind", [&] { Template<WarHeadBaseOnSpread>("no kind", DamageJudgeTypes::None, thirty, linear, 1); }, false},
      {"the last kind",
       [&] { Template<WarHeadBaseOnSpread>("the last kind", DamageJudgeTypes::WarHeadBaseOnChainBind, thirty, linear, 1); }, true},
      {"an unknown kind",
       [&] { Template<WarHeadBaseOnSpread>("an unknown kind", static_cast<DamageJudgeTypes>(17), thirty, linear, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    WarHead& w = Launch(c.name);
    EXPECT_FLOAT_EQ(w.DestroyWarHeadTimePoint, c.given ? 30.0f : 0.0f);
    // Several of these warheads would live on by themselves, so each is ended by hand before the
    // next case launches.
    w.DestoryWarHead(w.GetTransform().Position(), false, 0);
  }
}

class WarHeadBaseTest : public WarHeadKindsTest {};

TEST_F(WarHeadBaseTest, AFlightStartsInsideTheLaunchOrAfterItsDelayWithTheWarningMarkerShownFirst) {
  // Zero and a negative delay both start the flight inside the launch call. A delay of 0.3 s is 15
  // frames, which the checks after 14 and 16 frames enclose.
  for (const float delay : {0.0f, -1.0f, 0.3f}) {
    SCOPED_TRACE(delay);
    const std::string name = "marked " + std::to_string(delay);
    Template<WarHeadBaseOnTime>(name, DamageJudgeTypes::BaseOnTime, [delay](AttackBehaviour& b) {
      b.CastTime = delay;
      // Life and effect time lie far beyond the 16 frames stepped here, so the clearing event
      // below is what ends the warhead.
      b.DestroyWarHeadTimePoint = 5;
      b.DamageTimePoint = 5;
      b.TargetWarningTemplate = "mark";
    });
    WarHead& w = Launch(name, false);
    // Checked before a frame has run: the marker is there right after the launch, also when the
    // flight itself has to wait.
    ASSERT_NE(w.TargetWarning(), nullptr);
    EXPECT_EQ(w.TargetWarning()->GetTransform().Position(), Vector3(0, 0, 10));  // the aimed point
    EXPECT_EQ(w.Guidance()->IsLaunched(), delay <= 0);
    Frames(14);
    EXPECT_EQ(w.Guidance()->IsLaunched(), delay <= 0);
    Frames(2);
    EXPECT_TRUE(w.Guidance()->IsLaunched());
    Post(Events::CLEAR_ALL_BATTLE_EFFECT);
    EXPECT_TRUE(w.IsEnded());
    EXPECT_EQ(w.TargetWarning(), nullptr);
  }
  // The returns add up over the loop, one marker for each of the three delays.
  EXPECT_EQ(pool->ReturnsOf("mark").size(), 3u);
}

// A template copy that arrives after its launch (its template was still
// loading) is filled in with that launch's own settings, whichever launch's
// copy comes first; one that arrives after the battle's warhead service was
// replaced goes back to the pool unstarted.
TEST_F(WarHeadBaseTest, ACopyThatArrivesLaterTakesItsOwnLaunchAndOneForReplacedServicesGoesBack) {
  Body(*target);
  Template<WarHeadBaseOnCollider>("bolt", DamageJudgeTypes::BaseOnCollider);
  // From here on the pool holds its copies back in `waiting`, and a requester gets its copy when
  // Deliver is called with that entry's index.
  pool->deferred = true;
  auto launch = [&](int explosion) {
    WarheadLaunch l;
    l.Template = "bolt";
    l.Position = attacker->GetTransform().Position();
    l.Attacker = &attacker->Object();
    l.CurrentSkill = skill;
    l.OldTargetPos = target->GetTransform().Position();
    l.AttackTarget = target;
    l.ExplosionFlag = explosion;
    Actor::Services().Warheads->Launch(l);
    // The copy already exists while it waits. Reading the newest entry gives the behaviour that
    // belongs to this launch before its settings have been filled in.
    return pool->waiting.back().first->GetComponent<AttackBehaviour>();
  };
  AttackBehaviour* first = launch(1);
  AttackBehaviour* second = launch(2);
  ASSERT_NE(first, second);
  // The second launch's copy arrives first. Settings kept in one shared place, or matched by order
  // of arrival, would end up swapped. Going from the higher index down also keeps index 0 on the
  // first launch's copy.
  pool->Deliver(1);
  pool->Deliver(0);
  EXPECT_EQ(first->ExplosionFlag, 1);
  EXPECT_EQ(second->ExplosionFlag, 2);
  EXPECT_EQ(first->AttackTarget.Get(), target);
  EXPECT_EQ(second->Attacker.Get(), &attacker->Object());
  EXPECT_TRUE(pool->returns.empty());

  // (The launches' own visuals wait in the pool too: the bolt is the last.)
  AttackBehaviour* stale = launch(3);
  // The launch was made through the old service; replacing it here makes the waiting copy a
  // leftover of a battle setup that is gone.
  Actor::Services().Warheads = std::make_shared<ActorWarheads>();
  pool->Deliver(pool->waiting.size() - 1);
  // The copy still lacks this launch's flag, so it went back without being filled in.
  EXPECT_NE(stale->ExplosionFlag, 3);
  ASSERT_EQ(pool->returns.size(), 1u);
  EXPECT_EQ(pool->returns[0].name, "bolt");
  EXPECT_EQ(pool->returns[0].delay, 0.0f);
}

// Any component may ask the warhead service for a copy on its behalf: the
// copy reaches it only while it lives and still wants the copy of the
// generation it asked at; otherwise the copy goes back to the pool at once.
struct CopyRequester : zarn::engine::Component {
  // Stands for what the owner wants at present. Raising it makes a request made at an older number
  // outdated.
  std::uint64_t generation = 1;
  // Copies that were handed over, in order of arrival; it stays empty when the service sends a
  // copy back instead.
  std::vector<SceneObject*> arrived;
};

TEST_F(WarHeadBaseTest, ACopyAskedForByAComponentReachesItOnlyWhileItLivesAndStillWantsIt) {
  enum class Meanwhile { Nothing, NextGeneration, OwnerDestroyed, ServiceReplaced };
  const struct {
    Meanwhile meanwhile;
    bool reaches;
  } cases[] = {
      {Meanwhile::Nothing, true},
      {Meanwhile::NextGeneration, false},
      {Meanwhile::OwnerDestroyed, false},
      {Meanwhile::ServiceReplaced, false},
  };
  // The owner arrives as a plain component. The cast holds because this predicate is passed along
  // with a CopyRequester and nothing else.
  const ActorWarheads::StillWanted wanted = [](const zarn::engine::Component& owner, std::uint64_t generation) {
    return static_cast<const CopyRequester&>(owner).generation == generation;
  };
  pool->deferred = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.meanwhile));
    pool->returns.clear();
    SceneObject& holder = SceneObject::Create("holder");
    // A handle and not a pointer, because one case destroys the owner and the check at the end
    // must be able to tell that it is gone.
    zarn::engine::Handle<CopyRequester> requester(holder.AddComponent<CopyRequester>());
    ActorWarheads& service = *Actor::Services().Warheads;
    // The callback holds a raw pointer to the owner, so it must not run once the owner is
    // destroyed. The service has to find that out before calling it.
    service.SpawnFor(*requester, wanted, requester->generation, "glow", Vector3(), zarn::engine::Quaternion::Identity(), nullptr,
                     true, [r = requester.Get()](SceneObject* copy) { r->arrived.push_back(copy); });
    ASSERT_EQ(pool->waiting.size(), 1u);
    switch (c.meanwhile) {
      case Meanwhile::Nothing: break;
      case Meanwhile::NextGeneration: ++requester->generation; break;
      case Meanwhile::OwnerDestroyed:
        SceneObject::Destroy(&holder);
        // A frame follows so that the destruction is complete before the copy is delivered.
        engine->Frame(zarn::engine::Time::kFixedDeltaTime);
        break;
      case Meanwhile::ServiceReplaced: Actor::Services().Warheads = std::make_shared<ActorWarheads>(); break;
    }
    SceneObject* copy = pool->waiting.front().first;
    pool->Deliver(0);
    // With the owner destroyed there is no list left to look at; for that case the return to the
    // pool below is the evidence.
    if (const CopyRequester* r = requester.Get()) {
      EXPECT_EQ(r->arrived, c.reaches ? std::vector<SceneObject*>{copy} : std::vector<SceneObject*>{});
    }
    // A copy is either handed over or returned: one that reached its owner must not also go back,
    // and a refused one goes back exactly once.
    EXPECT_EQ(pool->ReturnsOf("glow").size(), c.reaches ? 0u : 1u);
  }
}

TEST_F(WarHeadBaseTest, ADetonationMatchesTheSkillsConfigurationIdAndTheOwnerAndTheEndTellsTheInstanceId) {
  Load(Json::array({Json{{"id", 1}, {"operateTypes", records_test::Ints({2})}, {"warheadDisEffect", records_test::IntRows({{11}})}}}),
       Json::array({Effect(11, 2, 101)}),
       Json::array({Json{{"id", 101}}}));
  skill = GiveSkill(*attacker, 1);
  ASSERT_TRUE(skill->Item->CanTrigger);
  std::vector<std::pair<int, int>> detonated;
  // This token identifies the handler and bounds its life. The handler writes to a local vector by
  // reference, and the weak pointer expires together with the test's locals.
  auto life = std::make_shared<int>();
  NotificationCenter::GetInstance().AddEventHandler(
      Events::WARHEAD_WAS_DETONATED,
      ZarnNotification::EventHandler({life.get(), nullptr}, std::weak_ptr<const void>(life), [&](const std::any*, ZarnEventArgs* e) {
        detonated.emplace_back(*e->Data().Get(ArgKeys::skillId), *e->Data().Get(ArgKeys::actorId));
      }));
  // A spread warhead has no clock that ends it, so an end seen in the loop comes from the
  // detonation event.
  Template<WarHeadBaseOnSpread>("spread", DamageJudgeTypes::BaseOnSpread);
  WarHead& w = Launch("spread");
  struct Case {
    const char* name;
    int skillId, actorId;
    bool ends;
  };
  // One warhead goes through all the rows, so the row that ends it must come last. Should the
  // instance id happen to be 1, like the configuration id, 99 takes its place so that the row
  // still holds a wrong id.
  const Case cases[] = {
      {"another skill", 2, attacker->ActorId, false},
      {"another actor", 1, target->ActorId, false},
      {"the instance id is not the configuration id", skill->InstanceID() == 1 ? 99 : skill->InstanceID(), attacker->ActorId, false},
      {"its skill and owner", 1, attacker->ActorId, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Post(Events::START_DETONATE_WARHEAD, c.skillId, c.actorId);
    EXPECT_EQ(w.IsEnded(), c.ends);
  }
  // The request matches on configuration id 1, but the message sent back carries the skill's
  // instance id. It is sent once, for the matching row.
  EXPECT_EQ(detonated, (std::vector<std::pair<int, int>>{{skill->InstanceID(), attacker->ActorId}}));
  EXPECT_EQ(Offers(101), std::vector<int>{attacker->ActorId});
}

TEST_F(WarHeadBaseTest, EndingAgainDoesNothingAndEveryEndReturnsWhatTheLaunchSpawned) {
  // Two particle events: the later one's visual, curve and explosion win;
  // both visuals go back at the end.
  pool->builders["two visuals"] = [](SceneObject& o) {
    o.AddComponent<OvixAI::Parabolic>();
    o.AddComponent<GuidanceSystem>();
    o.AddComponent<WarHeadBaseOnCollider>();
    for (const char* fx : {"fx", "fx2"}) {
      auto* e = SceneObject::Create(fx, &o).AddComponent<AttackEvent>();
      e->Type = AttackEventTypes::PlayParticleFX;
      e->ParticleFXTemplate = fx;
      e->ExplosionFXTemplate = std::string(fx) + " boom";
      e->BallisticType = fx == std::string("fx") ? BallisticCurveType::Linear : BallisticCurveType::Parabolic;
      e->FlyingSpeed = fx == std::string("fx") ? 3.0f : 7.0f;
    }
    auto* none = SceneObject::Create("sound", &o).AddComponent<AttackEvent>();
    none->Type = AttackEventTypes::PlayParticleFX;  // a visual without curve kind
    none->ParticleFXTemplate = "fx3";
    none->ExplosionFXTemplate = "fx3 boom";
    o.AddComponent<AttackBehaviour>()->DamageJudgeType = DamageJudgeTypes::BaseOnCollider;
  };
  WarHead& w = Launch("two visuals");
  EXPECT_EQ(w.Guidance()->BallisticType, BallisticCurveType::None);  // the last event sets None
  EXPECT_FLOAT_EQ(w.Guidance()->Speed, 7);                            // and leaves the speed
  EXPECT_EQ(w.Launcher()->WarHeadSceneObject()->Name(), "fx3");
  const std::size_t live = pool->Live();
  // The warhead and its three visuals. Earlier visuals are replaced in the launcher but stay in
  // use, so the end has to return those too.
  EXPECT_EQ(live, 4u);
  w.DestoryWarHead(Vector3(1, 0, 1), true, 0);
  // The first call has done everything. This one and the replay event must add no explosion, no
  // disappear effect and no second return.
  w.DestoryWarHead(Vector3(1, 0, 1), true, 0);
  Post(Events::PLAY_AGAIN);
  EXPECT_EQ(pool->ReturnsOf("fx3 boom").size(), 1u);
  EXPECT_EQ(pool->ReturnsOf("two visuals").size(), 1u);
  EXPECT_EQ(Offers(101).size(), 1u);
  EXPECT_EQ(pool->repeatedReturns, 0);
  EXPECT_EQ(pool->Live(), 0u);
  // Objects appear in the order the pool made them: the template, its visuals in event order and
  // at the end the one explosion, that of the last event.
  EXPECT_EQ(pool->made, (std::vector<std::string>{"two visuals", "fx", "fx2", "fx3", "fx3 boom"}));
}

TEST_F(WarHeadBaseTest, AContactWarheadEndsWithItsDisappearEffectsWhenItsTargetDiesAndItsBodyLeavesTheField) {
  // The target gets no body in this test, so contact cannot be the reason for the end.
  Template<WarHeadBaseOnCollider>("bolt", DamageJudgeTypes::BaseOnCollider, {}, BallisticCurveType::Linear, 2);
  WarHead& w = Launch("bolt");
  Frames(10);
  EXPECT_FALSE(w.IsEnded());
  target->SetActorToDead();
  // The death is noticed on the next frame, and the disappear effect still goes to the caster.
  Frames(1);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(Offers(101), std::vector<int>{attacker->ActorId});
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(WarHeadBaseTest, ACollideDisappearWarheadEndsOnlyOnTouchingACollideNormalOne) {
  struct Case {
    const char* name;
    WarHeadColliderType self, other;
    bool ends;
  };
  // The rule is one-sided: the touched warhead must be a CollideNormal one, and the one that
  // touches must be CollideDisappear. Two of the same kind leave each other alone.
  const Case cases[] = {
      {"disappear touches normal", WarHeadColliderType::CollideDisappear, WarHeadColliderType::CollideNormal, true},
      {"disappear touches disappear", WarHeadColliderType::CollideDisappear, WarHeadColliderType::CollideDisappear, false},
      {"normal touches normal", WarHeadColliderType::CollideNormal, WarHeadColliderType::CollideNormal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Template<WarHeadBaseOnSpread>(c.name, DamageJudgeTypes::BaseOnSpread, [c](AttackBehaviour& b) { b.ColliderType = c.self; });
    WarHead& w = Launch(c.name);
    SceneObject& other = SceneObject::Create("other");
    other.AddComponent<WarHead>()->ColliderType = c.other;
    // The contact is handed over directly, without a physics step, so this checks the warhead's
    // own decision and not which pairs the world reports.
    w.OnContactEntered(*other.AddComponent<zarn::engine::SphereVolume>());
    EXPECT_EQ(w.IsEnded(), c.ends);
    // A plain actor is no reason to end.
    Body(*target);
    w.OnContactEntered(*target->GetComponent<zarn::engine::CapsuleVolume>());
    EXPECT_EQ(w.IsEnded(), c.ends);
    // A touched actor is remembered even though it does not change whether the warhead has ended;
    // in the first case the warhead is already over and still records it.
    EXPECT_EQ(w.TriggerActor(), target);
    // The next case gives the target a body again. Removing this one and running a frame keeps it
    // from carrying two.
    zarn::engine::Component::Destroy(target->GetComponent<zarn::engine::CapsuleVolume>());
    Frames(1);
  }
}

TEST_F(WarHeadBaseTest, WarheadsInOnePlaceTouchEachOtherOnlyWhereACollideDisappearOneCanEnd) {
  struct Case {
    const char* name;
    WarHeadColliderType first, second;
    bool touching;  // after the step, when neither ended (an ended one has left the world)
    bool firstEnds, secondEnds;
  };
  using enum WarHeadColliderType;
  // A pair touches when at least one of the two is CollideDisappear. In the mixed normal rows that
  // one has ended and left the world, so no touch remains to be seen after the step.
  const Case cases[] = {
      {"plain ones", None, None, false, false, false},
      {"normal ones", CollideNormal, CollideNormal, false, false, false},
      {"a normal one and a plain one", CollideNormal, None, false, false, false},
      {"a disappearing one and a normal one", CollideDisappear, CollideNormal, false, true, false},
      {"a normal one and a disappearing one", CollideNormal, CollideDisappear, false, false, true},
      {"disappearing ones", CollideDisappear, CollideDisappear, true, false, false},
      {"a disappearing one and a plain one", CollideDisappear, None, true, false, false},
  };
  // The warheads start at the caster, so its body serves as a control: leaving out warhead pairs
  // must not leave out contacts with actors.
  Body(*attacker);
  const auto* body = attacker->GetComponent<zarn::engine::CapsuleVolume>();
  const zarn::engine::PhysicsWorld& physics = zarn::engine::PhysicsWorld::Current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = std::string(c.name) + " 1", second = std::string(c.name) + " 2";
    Template<WarHeadBaseOnSpread>(first, DamageJudgeTypes::BaseOnSpread, [c](AttackBehaviour& b) { b.ColliderType = c.first; });
    Template<WarHeadBaseOnSpread>(second, DamageJudgeTypes::BaseOnSpread, [c](AttackBehaviour& b) { b.ColliderType = c.second; });
    WarHead& a = Launch(first);
    WarHead& b = Launch(second);
    Frames(1);
    const auto* va = a.GetComponent<zarn::engine::SphereVolume>();
    const auto* vb = b.GetComponent<zarn::engine::SphereVolume>();
    EXPECT_EQ(physics.Touching(*va, *vb), c.touching);
    EXPECT_EQ(a.IsEnded(), c.firstEnds);
    EXPECT_EQ(b.IsEnded(), c.secondEnds);
    // Every warhead still in the air touches the actor it started in.
    for (const auto* v : {va, vb}) {
      // An ended warhead has its volume switched off and touches nothing, so it is passed over.
      if (v->IsActiveAndEnabled()) {
        EXPECT_TRUE(physics.Touching(*v, *body));
      }
    }
    // Ends whatever survived this pair; otherwise those warheads would lie in the same place as
    // the next one.
    Post(Events::CLEAR_ALL_BATTLE_EFFECT);
    Frames(1);
  }
}

TEST_F(WarHeadBaseTest, EveryEndPathShakesTheCameraOfAShakingTemplate) {
  Template<WarHeadBaseOnSpread>("shaker", DamageJudgeTypes::BaseOnSpread, [](AttackBehaviour& b) {
    b.IsNeedShakeCamera = true;
    b.ShakeRange = 0.7f;
  });
  // The camera's shakes are not held by this test, so the check counts what is added to those
  // already there.
  const std::size_t before = zarn::engine::Presentation::Camera().Shakes().Entries().size();
  for (const std::string_view event : {Events::PLAY_AGAIN, Events::CLEAR_ALL_BATTLE_EFFECT}) {
    Launch("shaker");
    Post(event);
  }
  const auto shakes = zarn::engine::Presentation::Camera().Shakes().Entries();
  // One shake for each of the two events: a single end must not shake the camera twice.
  ASSERT_EQ(shakes.size(), before + 2);
  EXPECT_FLOAT_EQ(shakes.back().range, 0.7f);
}

class ServerControlTest : public WarHeadKindsTest {
protected:
  void SetUp() override {
    // The base setup runs first so that nothing it prepares can put the battle flag back.
    WarHeadKindsTest::SetUp();
    battle->clientBattle = false;  // a server-driven battle: warheads only show the flight
  }
  ActorWarheads& Registry() { return *Actor::Services().Warheads; }
};

TEST_F(ServerControlTest, OnlySteeredKindsTakeABulletKeyAndAnEndingWarheadLeavesTheRegistry) {
  struct Case {
    const char* name;
    DamageJudgeTypes type;
    bool blockable, registered;
  };
  const Case cases[] = {
      {"a distance warhead that cannot be blocked", DamageJudgeTypes::BaseOnCollider_Distance, false, false},
      {"a contact warhead", DamageJudgeTypes::BaseOnCollider, false, false},
      {"a blockable distance warhead", DamageJudgeTypes::BaseOnCollider_Distance, true, true},
  };
  // Follows the skill's own counter. The first two cases take no key, so the blockable warhead
  // gets key 0 and moves the counter to 1.
  int nextKey = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Template<WarHeadBaseOnDistance>(c.name, c.type, [c](AttackBehaviour& b) {
      b.MoveDistance = 50;
      b.IsCanBeBlocked = c.blockable;
    });
    WarHead& w = Launch(c.name);
    EXPECT_EQ(Registry().ControlledBullet(nextKey) == &w, c.registered);
    if (c.registered) ++nextKey;
    EXPECT_EQ(skill->OriginationBulletKey, nextKey);
    // The registered warhead is kept, because the server's empty list is tried on it below.
    if (!c.registered) w.DestoryWarHead({}, false, 0);
  }
  // The server's empty list ends the steered warhead on the next frame.
  WarHead* steered = Registry().ControlledBullet(0);
  Registry().ChangeBulletTarget(0, {});
  EXPECT_EQ(Registry().ControlledCount(), 0u);
  Frames(2);
  EXPECT_TRUE(steered->IsEnded());

  // A warhead that ends leaves its entry, unless a later one took the key.
  WarHead& first = Launch("a blockable distance warhead");
  EXPECT_EQ(Registry().ControlledBullet(1), &first);
  first.DestoryWarHead({}, false, 0);
  EXPECT_EQ(Registry().ControlledCount(), 0u);
  // Setting the counter back by hand makes two warheads ask for key 2, and the newer one takes
  // over the entry.
  skill->OriginationBulletKey = 2;
  WarHead& older = Launch("a blockable distance warhead");
  skill->OriginationBulletKey = 2;
  WarHead& newer = Launch("a blockable distance warhead");
  // The older warhead must compare the entry with itself before removing it; clearing by key alone
  // would cut the newer one off from the server.
  older.DestoryWarHead({}, false, 0);
  EXPECT_EQ(Registry().ControlledBullet(2), &newer);
}

TEST_F(ServerControlTest, TheServersBulletKeyIsUsedOnceThenTheSkillsOwnKeys) {
  auto* launcher = SceneObject::Create("launcher").AddComponent<AttackBehaviour>();
  EXPECT_EQ(launcher->GenerateBulletKey(), 0);  // no skill
  launcher->CurrentSkill = skill;
  // The server's 7 is used up by the first call and does not move the skill's counter, so the
  // following keys are 0 and 1.
  launcher->BulletKey = 7;
  EXPECT_EQ(launcher->GenerateBulletKey(), 7);
  EXPECT_EQ(launcher->GenerateBulletKey(), 0);
  EXPECT_EQ(launcher->GenerateBulletKey(), 1);
}

TEST_F(ServerControlTest, TheServerRetargetsASteeredDistanceWarhead) {
  Template<WarHeadBaseOnDistance>("steered", DamageJudgeTypes::BaseOnCollider_Distance, [](AttackBehaviour& b) {
    b.MoveDistance = 50;
    b.IsCanBeBlocked = true;
  });
  WarHead& w = Launch("steered");
  Actor* other = Caster(BattleSide::Player, 3, 3);
  // The new target is taken within this call, with no frame needed, and the warhead keeps its key
  // for further lists.
  Registry().ChangeBulletTarget(0, {other->ActorId});
  EXPECT_EQ(w.Target.Get(), other);
  EXPECT_EQ(Registry().ControlledBullet(0), &w);
}

TEST_F(WarHeadKindsTest, ARangedActionLaunchesItsWarheadsWhichHitAndGoBackToThePool) {
  Body(*target);
  Template<WarHeadBaseOnCollider>("arrow", DamageJudgeTypes::BaseOnCollider);
  auto* action = SceneObject::Create("action").AddComponent<LongRangeSkill>();
  action->SkillType = SkillTypes::DirectOneShot;
  action->TimeOfOutput = 5;
  action->WarHeadTemplates = {"arrow"};
  action->InitAttackerData(attacker->Object());
  for (int volley = 0; volley < 2; ++volley) {
    SCOPED_TRACE(volley);
    action->StartPerforming(skill, {target});
    action->StartSkillAttack();
    // Checked right after the attack starts: the launch has already taken the warhead and its
    // visual from the pool.
    ASSERT_EQ(pool->Live(), 2u);  // the warhead and its visual
    // 60 frames are 1.2 s, enough for the 10 units at 10 a second.
    Frames(60);
    // The offers are not cleared between volleys, so the expected total grows by one each time.
    EXPECT_EQ(Offers(100).size(), static_cast<std::size_t>(volley + 1));
    EXPECT_EQ(pool->Live(), 0u);
  }
  EXPECT_EQ(pool->made, (std::vector<std::string>{"arrow", "fx", "boom"}));  // the second volley reused them
}

}  // namespace
}  // namespace actors_test
