// The steering components: the mover's arrival, stop callbacks and delayed
// stop, the separation of crowded neighbours, and the patrol path follower.
#include "ActorFixture.h"

#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/actors/locomotion/ActorSeparation.h"
#include "battle/actors/locomotion/FollowPath.h"
#include "battle/actors/locomotion/Movable.h"
#include "battle/actors/locomotion/MovableBehaviour.h"
#include "platform/engine/Animator.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace actors_test {
namespace {

using AILocomotion::ActorMovement;
using AILocomotion::ActorSeparation;
using AILocomotion::FollowPath;
using AILocomotion::Movable;
using AILocomotion::MovableBehaviourID;
using records_test::Json;

class LocomotionTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    // 10 walks in melee, 11 may not move, 12 fights from afar.
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}, {"canMove", 1}, {"attackRangeType", 1}},
                                                              Json{{"id", 11}, {"heroType", 1}, {"canMove", 0}, {"attackRangeType", 1}},
                                                              Json{{"id", 12}, {"heroType", 1}, {"canMove", 1}, {"attackRangeType", 2}}})}});
  }
  // A unit with its avatar and steering components bound.
  Actor* Unit(BattleSide side, float x, float z = 0, int character = 10) {
    Actor* a = Make(side, x, z, character, side == BattleSide::Player ? "Player" : "Enemy");
    a->InstantiateAvatar(1, true, nullptr, false);
    a->Object().AddComponent<ActorMovement>()->InitData();
    auto* movable = a->Object().AddComponent<Movable>();
    a->Object().AddComponent<AILocomotion::Arrival>();
    a->Object().AddComponent<FollowPath>();
    movable->InitData();
    return a;
  }
  static ActorMovement& Mover(Actor& a) { return *a.GetComponent<ActorMovement>(); }
  static float Speed(Actor& a) { return a.ActorAnimator()->GetFloat("Speed"); }
};

TEST_F(LocomotionTest, AMoveWithinOneStepArrivesInsideTheCall) {
  Actor* a = Unit(BattleSide::Enemy, 0, 0);
  int arrivals = 0;
  Mover(*a).Move(Vector3(0.03f, 0, 0.02f), 4, [&] { ++arrivals; }, nullptr);
  EXPECT_EQ(arrivals, 1);
  EXPECT_FALSE(Mover(*a).IsMoving());
  EXPECT_FLOAT_EQ(a->GetTransform().Position().x, 0.03f);
  EXPECT_FLOAT_EQ(a->GetTransform().Position().z, 0.02f);
  EXPECT_EQ(Speed(*a), 0.0f);
}

TEST_F(LocomotionTest, ALongerMoveWalksAtItsSpeedAndArrivesOnce) {
  Actor* a = Unit(BattleSide::Enemy, 0, 0);
  int arrivals = 0;
  Mover(*a).Move(Vector3(0, 0, 2), 4, [&] { ++arrivals; }, nullptr);
  EXPECT_EQ(arrivals, 0);
  EXPECT_EQ(Speed(*a), 1.0f);
  Steps(10);  // 0.2 s at 4 u/s: 0.8 of the 2 units
  EXPECT_NEAR(a->GetTransform().Position().z, 0.88f, 0.05f) << "the first step ran inside Move";
  Steps(40);
  EXPECT_EQ(arrivals, 1);
  EXPECT_NEAR(a->GetTransform().Position().z, 2.0f, 0.1f) << "within the tenth the distances are measured in";
}

TEST_F(LocomotionTest, TheStoredCallbackRunsAtEveryStopUntilRemoved) {
  Actor* a = Unit(BattleSide::Enemy, 0, 0);
  int arrivals = 0;
  Mover(*a).Move(Vector3(0, 0, 5), 4, [&] { ++arrivals; }, nullptr);
  Mover(*a).StopMove(true);
  Mover(*a).StopMove(true);
  EXPECT_EQ(arrivals, 2);
  Mover(*a).StopMove(false);
  Mover(*a).RemoveCallBack();
  Mover(*a).StopMove(true);
  EXPECT_EQ(arrivals, 2);
}

// The stored callback runs in place (not as a copy) and may change the move
// it belongs to while it runs: what it does then decides what the next stop runs.
TEST_F(LocomotionTest, ACallbackThatChangesItsOwnMoveWhileItRunsKeepsTheStoredOneRight) {
  struct Counts {
    int first = 0;
    int second = 0;
  };
  struct Case {
    const char* name;
    std::function<void(ActorMovement&, Counts&)> during;  // run inside the first callback's first run
    int firstRuns;   // after the first stop and the next one
    int secondRuns;
  };
  const std::vector<Case> cases = {
      {"starts the next move", [](ActorMovement& m, Counts& n) { m.Move(Vector3(0, 0, 9), 4, [&n] { ++n.second; }, nullptr); }, 1, 1},
      {"ends its move again", [](ActorMovement& m, Counts&) { m.StopMove(true); }, 3, 0},
      {"removes itself", [](ActorMovement& m, Counts&) { m.RemoveCallBack(); }, 1, 0},
      {"removes itself, then ends again", [](ActorMovement& m, Counts&) { m.RemoveCallBack(); m.StopMove(true); }, 1, 0},
      {"throws", [](ActorMovement&, Counts&) { throw std::runtime_error("callback failed"); }, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* a = Unit(BattleSide::Enemy, 0, 0);
    ActorMovement& m = Mover(*a);
    Counts n;
    // The capture lives on the heap: reading it after the callback replaced
    // itself fails under the sanitizers if the running callback was destroyed.
    const std::string label(64, 'x');
    bool intact = true;
    m.Move(Vector3(0, 0, 5), 4, [&m, &n, &c, &intact, label] {
      if (++n.first == 1) c.during(m, n);
      intact = intact && label == std::string(64, 'x');
    }, nullptr);
    try {
      m.StopMove(true);
    } catch (const std::runtime_error&) {
    }
    m.StopMove(true);
    EXPECT_EQ(n.first, c.firstRuns);
    EXPECT_EQ(n.second, c.secondRuns);
    EXPECT_TRUE(intact);
  }
}

// A callback given with a guard runs at every stop while the guard's object
// lives, and never once it is gone, also when it ends the move itself.
TEST_F(LocomotionTest, AGuardedCallbackRunsOnlyWhileItsGuardLives) {
  for (const bool stopFirst : {true, false}) {
    SCOPED_TRACE(stopFirst ? "stopped, then its guard goes" : "its guard goes while it walks");
    Actor* a = Unit(BattleSide::Enemy, 0, 0);
    ActorMovement& m = Mover(*a);
    SceneObject& goal = SceneObject::Create("goal");
    goal.GetTransform().SetPosition(Vector3(0, 0, 2));
    auto* guard = a->GetComponent<FollowPath>();
    int runs = 0;
    m.Move(&goal, 4, [&runs] { ++runs; }, ActorMovement::Guard(guard), nullptr);
    if (stopFirst) m.StopMove(true);
    const int before = stopFirst ? 1 : 0;
    EXPECT_EQ(runs, before);
    zarn::engine::Component::Destroy(guard);
    Steps(60);  // past the arrival at 0.5 s
    m.StopMove(true);
    EXPECT_EQ(runs, before) << "its guard is gone";
  }
}

// The arrival behaviour hands its guard on to the mover: a move's callback
// runs at the arrival while the guard's object lives, and not once it is gone.
TEST_F(LocomotionTest, AnArrivalWithAGuardCallsBackOnlyWhileItsGuardLives) {
  for (const bool guardGoes : {false, true}) {
    SCOPED_TRACE(guardGoes ? "its guard goes while it walks" : "its guard lives");
    Actor* a = Unit(BattleSide::Enemy, 0, 0);
    SceneObject& goal = SceneObject::Create("goal");
    goal.GetTransform().SetPosition(Vector3(0, 0, 2));
    SceneObject& owner = SceneObject::Create("owner");
    int arrivals = 0;
    a->GetComponent<Movable>()->Move(MovableBehaviourID::Arrival, &goal, 4, [&arrivals] { ++arrivals; },
                                     ActorMovement::Guard(&owner));
    EXPECT_EQ(arrivals, 0);
    if (guardGoes) SceneObject::Destroy(&owner);
    Steps(60);  // past the arrival at 0.5 s
    EXPECT_NEAR(a->GetTransform().Position().z, 2.0f, 0.1f) << "the walk itself ends";
    EXPECT_EQ(arrivals, guardGoes ? 0 : 1);
  }
}

// A unit that may not walk stays where it is and never arrives (its
// StopMove is ignored too); a walk at no speed, or a negative one, would never
// arrive either, so it ends at once where the unit stands, with its callback.
TEST_F(LocomotionTest, AUnitThatCannotWalkStaysWhereItIs) {
  const struct {
    int character;
    float speed;
    int arrivals;
  } cases[] = {{11, 4, 0}, {11, 0, 0}, {10, 0, 1}, {10, -1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << c.character << " speed " << c.speed);
    Actor* a = Unit(BattleSide::Enemy, 1, 2, c.character);
    int arrivals = 0;
    Mover(*a).Move(Vector3(3, 0, 4), c.speed, [&] { ++arrivals; }, nullptr);
    EXPECT_EQ(arrivals, c.arrivals) << "inside the move";
    Steps(50);
    EXPECT_EQ(arrivals, c.arrivals) << "a second later";
    Mover(*a).StopMove(true);
    EXPECT_EQ(arrivals, 2 * c.arrivals) << "a stop runs the stored callback again, for a unit that may walk only";
    EXPECT_FLOAT_EQ(a->GetTransform().Position().x, 1.0f);
    EXPECT_FLOAT_EQ(a->GetTransform().Position().z, 2.0f);
    EXPECT_EQ(Speed(*a), 0.0f) << "no walk animation";
  }
}

// The patrol's leg watchdog places a blocked unit on its way point, but not
// one that may not move: it stays at the start of its path.
TEST_F(LocomotionTest, AUnitThatCannotWalkIsNotPlacedAlongItsPatrol) {
  battle->wayPoints.assign(1, {});
  battle->guides.assign(1, {});
  for (int i = 0; i < 2; ++i) {
    SceneObject& point = SceneObject::Create("way" + std::to_string(i));
    point.GetTransform().SetPosition(Vector3(0, 0, 2.0f * static_cast<float>(i + 1)));
    battle->wayPoints[0].push_back(&point.GetTransform());
    battle->guides[0].push_back({&point.GetTransform()});
  }
  Actor* a = Unit(BattleSide::Player, 0, 0, 11);
  a->State = Actor::States::Patrolling;
  int callbacks = 0;
  a->GetComponent<FollowPath>()->SetMovePaths(0, 0, 0);
  a->GetComponent<Movable>()->Move(MovableBehaviourID::PathFollowing, &battle->guides[0][0][0]->Object(), 5, [&] { ++callbacks; });
  Steps(500);  // ten seconds, far beyond the watchdog's limit
  EXPECT_EQ(callbacks, 0);
  EXPECT_FLOAT_EQ(a->GetTransform().Position().z, 0.0f);
}

TEST_F(LocomotionTest, InPvpAShortMoveKeepsItsWalkAnimationForTwoTenthsOfASecond) {
  battle->battleType = 3;
  Actor* a = Unit(BattleSide::Enemy, 0, 0);
  Mover(*a).Move(Vector3(0, 0, 5), 4, nullptr, nullptr);
  Steps(4);  // 0.1 s of walking
  Mover(*a).StopMove(false);
  EXPECT_EQ(Speed(*a), 1.0f);
  Steps(3);
  EXPECT_EQ(Speed(*a), 1.0f) << "0.16 s since the move began";
  Steps(3);
  EXPECT_EQ(Speed(*a), 0.0f);
}

TEST_F(LocomotionTest, TheSimpleMovePlacesTheUnitAndStartsTheWalkOnce) {
  Actor* a = Unit(BattleSide::Player, 0, 0);
  Movable& movable = *a->GetComponent<Movable>();
  movable.SimpleMove(Vector3(1, 0, 1));
  EXPECT_TRUE(movable.IsRunState());
  EXPECT_EQ(Speed(*a), 1.0f);
  EXPECT_FLOAT_EQ(a->GetTransform().Position().x, 1.0f);
  movable.StopSimpleMove();
  EXPECT_FALSE(movable.IsRunState());
  EXPECT_EQ(Speed(*a), 0.0f);
  int arrivals = 0;
  movable.Move(MovableBehaviourID::Seek, &a->Object(), 4, [&] { ++arrivals; });
  movable.StopMove(MovableBehaviourID::Seek);
  EXPECT_EQ(arrivals, 0) << "no behaviour under Seek";
}

// --- separation

class SeparationTest : public LocomotionTest {
protected:
  // A unit at `x`, 3 in front of a target at the origin (z = -3 is the unit's side).
  ActorSeparation& Separating(Actor& a, Actor& target) {
    a.SetActorDefaultTarget(&target);
    auto* separation = a.Object().AddComponent<ActorSeparation>();
    separation->Interval = 0;
    separation->EnableSeperation();
    return *separation;
  }
};

TEST_F(SeparationTest, OnlyATotalOverlapAboveATenthMovesAndTheSpeedIsCappedAtNormal) {
  Actor* target = Unit(BattleSide::Enemy, 0, 0);
  // Radii 0.5 + 0.5 + 0.1 gap: a neighbour 1.0 away pushes 1 - 1 / 1.1 (0.09).
  Actor* a = Unit(BattleSide::Player, 0, -3);
  Unit(BattleSide::Player, 1.0f, -3);
  ActorSeparation& light = Separating(*a, *target);
  light.CalculateRecieveForce();
  EXPECT_NEAR(light.TotalForce(), 0.0909f, 1e-3f);
  EXPECT_FALSE(Mover(*a).IsMoving());

  // Two neighbours 0.1 away on the same side: 0.91 each, clamped to 1.
  Actor* b = Unit(BattleSide::Player, 10, -3);
  Unit(BattleSide::Player, 10.1f, -3);
  Unit(BattleSide::Player, 10.1f, -3.05f);
  Actor* far = Unit(BattleSide::Enemy, 10, 0);
  ActorSeparation& crowded = Separating(*b, *far);
  crowded.CalculateRecieveForce();
  EXPECT_FLOAT_EQ(std::fabs(crowded.TotalForce()), 1.0f);
  EXPECT_TRUE(Mover(*b).IsMoving());
  EXPECT_FLOAT_EQ(Mover(*b).MoveSpeed(), 5.5f);
  // On the circle of the first distance, by the angle the radius subtends.
  const Vector3 d = crowded.DestinationPos();
  EXPECT_NEAR(std::hypot(d.x - 10, d.z), 3.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(std::atan2(d.x - 10, -d.z)) * 57.29578f, std::atan2(0.5f, 3.0f) * 57.29578f, 0.01f);
}

TEST_F(SeparationTest, NeighboursInLineWithTheTargetArePushedTheSameWay) {
  Actor* target = Unit(BattleSide::Enemy, 0, 0);
  Actor* a = Unit(BattleSide::Player, 0, -3);
  Actor* b = Unit(BattleSide::Player, 0, -3.5f);
  ActorSeparation& first = Separating(*a, *target);
  first.CalculateRecieveForce();
  // Back in line before the other one's turn.
  Mover(*a).StopMove(false);
  a->GetTransform().SetPosition(Vector3(0, 0, -3));
  ActorSeparation& second = Separating(*b, *target);
  second.CalculateRecieveForce();
  EXPECT_LT(first.TotalForce(), 0);
  EXPECT_LT(second.TotalForce(), 0);
}

TEST_F(SeparationTest, ASeparationSwitchedOffMovesNobodyUntilSwitchedOnAgain) {
  // A neighbour 0.1 away: each step of a checking separation would push the unit.
  Actor* target = Unit(BattleSide::Enemy, 0, 0);
  Actor* a = Unit(BattleSide::Player, 0, -3);
  Unit(BattleSide::Player, 0.1f, -3);
  ActorSeparation& separation = Separating(*a, *target);
  separation.DisableSeperation();
  Steps(10);
  EXPECT_FALSE(separation.IsChecking());
  EXPECT_EQ(separation.TotalForce(), 0.0f);
  EXPECT_FALSE(Mover(*a).IsMoving());
  separation.EnableSeperation();
  Steps(1);
  EXPECT_TRUE(separation.IsChecking());
  EXPECT_NEAR(std::fabs(separation.TotalForce()), 1 - 0.1f / 1.1f, 1e-3f);
  EXPECT_TRUE(Mover(*a).IsMoving());
}

TEST_F(SeparationTest, EnemyMeleeUnitsSeparateOnlyInTeamsOfAtMostFive) {
  const struct {
    int enemies;
    int character;
    bool separates;
  } cases[] = {{5, 10, true}, {6, 10, false}, {6, 12, true}};
  for (const auto& c : cases) {
    battle->enemies.clear();
    Actor* a = Unit(BattleSide::Enemy, 0, 0, c.character);
    while (static_cast<int>(battle->enemies.size()) < c.enemies) Unit(BattleSide::Enemy, 5, 5);
    Actor* target = Unit(BattleSide::Player, 0, 3);
    EXPECT_EQ(Separating(*a, *target).IsChecking(), c.separates) << c.enemies << " enemies, character " << c.character;
  }
}

// --- patrol

class PatrolTest : public LocomotionTest {
protected:
  // Path 0 of `n` way points 2 apart along z, each with one guide point tagged by `rows`.
  void MakePath(int n, const std::vector<std::string>& rows) {
    battle->wayPoints.assign(1, {});
    battle->guides.assign(1, {});
    for (int i = 0; i < n; ++i) {
      SceneObject& point = SceneObject::Create("way" + std::to_string(i));
      point.GetTransform().SetPosition(Vector3(0, 0, 2.0f * static_cast<float>(i + 1)));
      point.GetTransform().SetRotation(zarn::engine::Quaternion::Euler(0, 30.0f * static_cast<float>(i), 0));
      SceneObject& guide = SceneObject::Create("guide" + std::to_string(i));
      guide.SetTag(rows[static_cast<std::size_t>(i) % rows.size()]);
      guide.GetTransform().SetPosition(point.GetTransform().Position());
      battle->wayPoints[0].push_back(&point.GetTransform());
      battle->guides[0].push_back({&guide.GetTransform()});
    }
  }
  // Walks from way point k; records the legs started and the callbacks.
  void Walk(Actor& a, int k, int& callbacks) {
    a.State = Actor::States::Patrolling;
    auto* path = a.GetComponent<FollowPath>();
    path->SetMovePaths(0, k, 0);
    a.GetComponent<Movable>()->Move(MovableBehaviourID::PathFollowing, &battle->guides[0][k][0]->Object(), 5, [&] { ++callbacks; });
  }
};

TEST_F(PatrolTest, APatrolFromWayPointKWalksTheRemainingLegsAndCallsBackOnceTurnedLikeTheLast) {
  for (int k : {0, 2}) {
    MakePath(4, {"FrontRow", "BackRow", "MiddleRowA", "MiddleRowB"});
    Actor* a = Unit(BattleSide::Player, 0, 0);
    int callbacks = 0;
    int legs = 1;
    int lastIndex = k + 1;
    Walk(*a, k, callbacks);
    for (int i = 0; i < 300 && callbacks == 0; ++i) {
      Steps(1);
      const int index = a->GetComponent<FollowPath>()->CurrentIndex();
      if (index != lastIndex) {
        ++legs;
        lastIndex = index;
      }
    }
    EXPECT_EQ(legs, 4 - k) << "from way point " << k;
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(a->FormationSequence, "MiddleRowB") << "the row of the last guide point";
    EXPECT_TRUE(zarn::engine::Quaternion::Approximately(a->GetTransform().Rotation(), battle->wayPoints[0][3]->Rotation(), 1e-3f));
    Steps(20);
    EXPECT_EQ(callbacks, 1);
  }
}

TEST_F(PatrolTest, TheEndOfAPatrolCallsNobackWhenTheBattleStateIsNone) {
  MakePath(2, {"FrontRow"});
  battle->stateRuns = false;
  Actor* a = Unit(BattleSide::Player, 0, 0);
  int callbacks = 0;
  Walk(*a, 0, callbacks);
  Steps(200);
  EXPECT_EQ(callbacks, 0);
  EXPECT_NEAR(a->GetTransform().Position().z, 4.0f, 1e-3f) << "the walk itself ends";
}

TEST_F(PatrolTest, AUnitBlockedOnALegIsPlacedOnItsWayPointAndStillFinishes) {
  MakePath(3, {"FrontRow"});
  zarn::engine::PhysicsWorld::Current().SetControllersBlockEachOther(true);
  Actor* a = Unit(BattleSide::Player, 0, 0);
  Unit(BattleSide::Enemy, 0, 1.2f);  // stands on the first leg
  int callbacks = 0;
  Walk(*a, 0, callbacks);
  for (int i = 0; i < 1000 && callbacks == 0; ++i) Steps(1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_NEAR(a->GetTransform().Position().z, 6.0f, 1e-3f);
}

// A patrol's callback given with a guard keeps its guard over every leg: it
// runs once at the end of the path while the guard's object lives, and not
// at all once that object is gone, whichever leg the unit is on then.
TEST_F(PatrolTest, AGuardedPatrolCallsBackAtItsEndOnlyWhileItsGuardLives) {
  // The unit walks 5 u/s, 2 units a leg: `steps` of 0.02 s end on the first
  // leg of one, on the second of three.
  const struct {
    int wayPoints;
    int steps;
    bool guardGoes;
    int callbacks;
  } cases[] = {{1, 10, false, 1}, {1, 10, true, 0}, {3, 30, false, 1}, {3, 30, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wayPoints) + (c.guardGoes ? " way points, the guard goes" : " way points"));
    MakePath(c.wayPoints, {"FrontRow"});
    Actor* a = Unit(BattleSide::Player, 0, 0);
    SceneObject& owner = SceneObject::Create("owner");
    a->State = Actor::States::Patrolling;
    a->GetComponent<FollowPath>()->SetMovePaths(0, 0, 0);
    int callbacks = 0;
    a->GetComponent<Movable>()->Move(MovableBehaviourID::PathFollowing, &battle->guides[0][0][0]->Object(), 5,
                                     [&callbacks] { ++callbacks; }, ActorMovement::Guard(&owner));
    Steps(c.steps);
    EXPECT_EQ(a->GetComponent<FollowPath>()->CurrentIndex(), c.wayPoints == 1 ? 1 : 2) << "the leg walked";
    EXPECT_EQ(callbacks, 0);
    if (c.guardGoes) SceneObject::Destroy(&owner);
    Steps(200);
    EXPECT_NEAR(a->GetTransform().Position().z, 2.0f * static_cast<float>(c.wayPoints), 0.1f) << "the walk itself ends";
    EXPECT_EQ(callbacks, c.callbacks);
  }
}

// A kind of unit that patrols in a way of its own gets a guarded patrol as
// its own patrol, with the guard folded into the callback: the callback it
// is handed runs the caller's only while the guard's object lives.
TEST_F(PatrolTest, AGuardedPatrolOfAUnitWithAWalkOfItsOwnFoldsTheGuardIntoTheCallback) {
  struct Recorder : Actor {
    std::function<void()> callBack;
    int patrols = 0;
    int posIndex = -1;
    int wayPointIndex = -1;
    void StartPatrolling(int, int pos, std::function<void()> given, int wayPoint) override {
      ++patrols;
      posIndex = pos;
      wayPointIndex = wayPoint;
      callBack = std::move(given);
    }
  };
  const struct {
    bool withCallBack;
    bool guardGoes;
    int runs;
  } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.withCallBack ? "a callback" : "no callback") + (c.guardGoes ? ", the guard goes" : ""));
    auto* walker = SceneObject::Create("walker").AddComponent<Recorder>();
    SceneObject& owner = SceneObject::Create("owner");
    int runs = 0;
    std::function<void()> callBack;
    if (c.withCallBack) callBack = [&runs] { ++runs; };
    static_cast<Actor*>(walker)->StartPatrolling(0, 3, callBack, 2, ActorMovement::Guard(&owner));
    EXPECT_EQ(walker->patrols, 1);
    EXPECT_EQ(walker->posIndex, 3);
    EXPECT_EQ(walker->wayPointIndex, 2);
    EXPECT_EQ(static_cast<bool>(walker->callBack), c.withCallBack);
    if (c.guardGoes) {
      SceneObject::Destroy(&owner);
      Steps(1);
    }
    if (walker->callBack) walker->callBack();
    EXPECT_EQ(runs, c.runs);
  }
}

// The last leg of a patrol whose follower is gone ends without its callback.
TEST_F(PatrolTest, ThePatrolOfARemovedFollowerEndsWithoutItsCallback) {
  MakePath(1, {"FrontRow"});
  Actor* a = Unit(BattleSide::Player, 0, 0);
  int callbacks = 0;
  Walk(*a, 0, callbacks);
  zarn::engine::Component::Destroy(a->GetComponent<FollowPath>());
  Steps(200);
  Mover(*a).StopMove(true);
  EXPECT_EQ(callbacks, 0);
  EXPECT_NEAR(a->GetTransform().Position().z, 2.0f, 0.1f) << "the walk itself ends";
}

}  // namespace
}  // namespace actors_test
