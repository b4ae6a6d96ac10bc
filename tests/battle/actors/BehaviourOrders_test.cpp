// The order tables of the behaviour component, and the client actor's state
// machine: exclusions, exit actions, the idle pause and skill charges.
#include "ActorFixture.h"

#include "battle/actors/ActorBehaviourAI.h"
#include "battle/actors/ActorBindings.h"
#include "battle/actors/ClientActor.h"
#include "battle/actors/locomotion/ActorSeparation.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

using Order = ActorBehaviourAI::Order;

// The order depends on the mode and the whole state value together, so both must match: 36 means
// Attack in mode 1 but no order in mode 2, while 32 is the reverse. Value 3 gives Idle in modes 1
// and 2 and nothing in mode 0. A combination expected to yield None is listed as deliberately as
// the others, because a new rule that matched bits too loosely would show up there first.
TEST(BehaviourOrders, EveryListedSituationHasItsOrderAndTheOthersNone) {
  const struct {
    int mode;
    int state;
    Order order;
  } cases[] = {
      // Mode A.
      {1, 3, Order::Idle}, {1, 21, Order::Idle}, {1, 26, Order::Idle}, {1, 37, Order::Idle}, {1, 42, Order::Idle},
      {1, 24, Order::MoveTowardTarget}, {1, 25, Order::MoveTowardTarget}, {1, 40, Order::MoveTowardTarget},
      {1, 41, Order::MoveTowardTarget}, {1, 36, Order::Attack},
      // A rooted unit in range with its interval over gets no order.
      {1, 38, Order::None},
      {1, 20, Order::None}, {1, 22, Order::None}, {1, 0, Order::None}, {1, 32, Order::None},
      // Mode B.
      {2, 3, Order::Idle}, {2, 32, Order::Attack}, {2, 34, Order::Attack}, {2, 96, Order::Attack},
      // Nor one rooted while circling with its interval over.
      {2, 98, Order::None},
      {2, 81, Order::MoveAroundTarget}, {2, 97, Order::MoveAroundTarget},
      {2, 145, Order::StrategyMoving}, {2, 161, Order::StrategyMoving},
      {2, 144, Order::None}, {2, 160, Order::None}, {2, 16, Order::None}, {2, 36, Order::None},
      // No battle mode.
      {0, 36, Order::None}, {0, 3, Order::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ActorBehaviourAI::OrderOf(c.mode, c.state), c.order) << "mode " << c.mode << " value " << c.state;
}

using Bit = Actor::InCheckPointBattleState;

class ClientActorTest : public ActorTest {
protected:
  ClientActor* Client(BattleSide side, float x) {
    // The object name, the hero and the actor id all use the same nextId; it is raised only where
    // ActorId is set, so a use added after that line would get the next unit's number.
    SceneObject& object = SceneObject::Create("client" + std::to_string(nextId));
    object.SetTag(side == BattleSide::Player ? "Player" : "Enemy");
    object.GetTransform().SetPosition(Vector3(x, 0, 0));
    object.AddComponent<ActorBehaviourAI>();
    auto* actor = object.AddComponent<ClientActor>();
    object.AddComponent<FindAttackTargetsAI>()->SetAttacker(actor);
    actor->SetHero(InstanceDataObject::Create<Hero>(nextId));
    actor->Side = side;
    actor->ActorId = nextId++;
    actor->Type = ActorType::Actor;
    // Plain counters stand in for a buff manager, which lets a test root or disarm the unit by
    // writing a number through Buffs().
    actor->SetBuffState(std::make_shared<BuffStateCounters>());
    (side == BattleSide::Player ? battle->players : battle->enemies).push_back(actor);
    // The state is assigned directly instead of through SetActorState, so a test starts in the
    // fight without that method's transition work.
    actor->State = Actor::States::InCheckPointBattle;
    return actor;
  }
};

// At every step of a check-point battle a unit in the fight turns toward its
// attack while it attacks (normal or skill), and does nothing of the fight
// without such a bit or outside a check-point battle. The unit starts turned
// a quarter away from its attack rotation, with a target locked.
TEST_F(ClientActorTest, AnAttackingUnitTurnsAtEveryStepOfACheckPointBattleOnly) {
  const struct {
    const char* what;
    Bit bits;
    bool checkPoint;
    bool turns;
  } cases[] = {
      {"normal attack", Bit::NormalAttacking, true, true},
      {"skill attack", Bit::SkillAttacking, true, true},
      {"attack among other bits", Bit::NormalAttacking | Bit::FindTarget, true, true},
      {"no bit", Bit::None, true, false},
      {"idle and looking for a target", Bit::Idle | Bit::FindTarget, true, false},
      {"normal attack outside a check-point battle", Bit::NormalAttacking, false, false},
  };
  // The units of earlier rows stay in the scene, so each pair is placed 10 further along x, with
  // its own target 3 away.
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClientActor* a = Client(BattleSide::Player, x);
    ClientActor* target = Client(BattleSide::Enemy, x + 3);
    x += 10;
    a->GetTransform().SetRotation(zarn::engine::Quaternion::Euler(0, 90, 0));
    a->SetLockedTargets({target});
    a->Actor::TurnOnBattleState(c.bits);  // the bits alone, without their entry actions
    // The battle object is shared by all rows, so the flag is written in each one; otherwise the
    // last row's false would depend on what the row before it left.
    battle->checkPointBattle = c.checkPoint;
    // The rotation is sampled after the set-up and compared two steps later. More than one degree
    // of difference counts as turning, so rounding in the quaternions does not.
    const zarn::engine::Quaternion before = a->GetTransform().Rotation();
    Steps(2);
    EXPECT_EQ(zarn::engine::Quaternion::Angle(before, a->GetTransform().Rotation()) > 1.0f, c.turns);
  }
}

// Exclusion works one way per bit. Turning on InAttackinterval over NormalAttacking,
// SkillAttacking and MovingTowardTarget removes both attacks but keeps the walk, and Idle removes
// nothing from a walking unit. The two circling bits replace each other.
TEST_F(ClientActorTest, TurningABitOnSwitchesOffTheBitsItExcludes) {
  const struct {
    Bit on;
    Bit before;
    Bit after;
  } cases[] = {
      {Bit::NormalAttacking, Bit::Idle | Bit::SkillAttacking | Bit::MovingTowardTarget | Bit::MovingAroundTarget,
       Bit::NormalAttacking | Bit::MovingAroundTarget},
      {Bit::InAttackinterval, Bit::NormalAttacking | Bit::SkillAttacking | Bit::MovingTowardTarget,
       Bit::InAttackinterval | Bit::MovingTowardTarget},
      {Bit::MovingAroundTarget, Bit::StopAroundTarget | Bit::Idle, Bit::MovingAroundTarget},
      {Bit::StopAroundTarget, Bit::MovingAroundTarget, Bit::StopAroundTarget},
      {Bit::Idle, Bit::MovingTowardTarget, Bit::MovingTowardTarget | Bit::Idle},
  };
  for (const auto& c : cases) {
    ClientActor* a = Client(BattleSide::Player, 0);
    // The qualified call uses the base class's version, so the starting bits can be set together,
    // even pairs that the client actor would not let stand side by side. The unqualified call
    // further down is the one under test.
    a->Actor::TurnOnBattleState(c.before);
    if (c.on == Bit::NormalAttacking) battle->stateRuns = true;
    a->TurnOnBattleState(c.on);
    // A normal attack without a job skill gives up at once and idles.
    const Bit expected = c.on == Bit::NormalAttacking ? (Bit::Idle | Bit::MovingAroundTarget) : c.after;
    EXPECT_EQ(static_cast<int>(a->BattleStateBits()), static_cast<int>(expected)) << "turning on " << static_cast<int>(c.on);
  }
}

// The exit action hangs on the change from on to off, not on the call. IsInBattlePostion makes
// this visible: it stays false after the first call, when the bit was never on, and becomes true
// after the second, when it was.
TEST_F(ClientActorTest, TurningOffABitThatIsOffRunsNoExitAction) {
  ClientActor* a = Client(BattleSide::Player, 0);
  a->IsInBattlePostion = false;
  a->TurnOffBattleState(Bit::GoToBattlePosition);
  EXPECT_FALSE(a->IsInBattlePostion);
  a->Actor::TurnOnBattleState(Bit::GoToBattlePosition);
  a->TurnOffBattleState(Bit::GoToBattlePosition);
  EXPECT_TRUE(a->IsInBattlePostion) << "the exit action marks the battle position reached";
}

TEST_F(ClientActorTest, TheIdlePauseRunsOnceAndEndsATenthOfASecondAfterItBegan) {
  battle->battleMode = 0;  // no order follows the pause
  ClientActor* a = Client(BattleSide::Player, 0);
  a->TurnOnBattleState(Bit::Idle);
  EXPECT_TRUE(a->IsIdlePauseRunning());
  Steps(2);  // 0.04 s
  // Asking for Idle again in the middle of a pause must not restart the clock. A restarted pause
  // would last until 0.04 + 0.1 = 0.14 s and would still be running at the 0.12 s check below.
  a->TurnOnBattleState(Bit::Idle);
  Steps(2);
  EXPECT_TRUE(a->IsTurnedOn(Bit::Idle)) << "0.08 s";
  Steps(2);
  EXPECT_FALSE(a->IsTurnedOn(Bit::Idle)) << "0.12 s: the first pause ended, not a second one begun at 0.04 s";
  EXPECT_FALSE(a->IsIdlePauseRunning());
}

TEST_F(ClientActorTest, LeavingTheFightSwitchesEveryBitOffWithItsExitAction) {
  ClientActor* a = Client(BattleSide::Player, 0);
  a->Actor::TurnOnBattleState(Bit::GoToBattlePosition | Bit::MovingAroundTarget);
  // SetActorState is what clears the fight here: it has to turn off both bits and run the exit
  // action of each, which the battle position and circling checks observe.
  a->SetActorState(Actor::States::StandBy);
  EXPECT_EQ(a->BattleStateBits(), Bit::None);
  EXPECT_TRUE(a->IsInBattlePostion);
  EXPECT_FALSE(a->IsAroundingTarget());
}

// Leaving the walk toward the target stops the separation: that of the
// separation component the unit has now, also after it was replaced.
TEST_F(ClientActorTest, LeavingTheWalkTowardTheTargetStopsTheSeparationTheUnitHasNow) {
  ClientActor* a = Client(BattleSide::Player, 0);
  auto* first = a->Object().AddComponent<AILocomotion::ActorSeparation>();
  first->EnableSeperation();
  ASSERT_TRUE(first->IsChecking());
  // Only the bit is set here, without the entry action, so the separation that gets stopped is the
  // one the test enabled by hand.
  a->Actor::TurnOnBattleState(Bit::MovingTowardTarget);
  a->TurnOffBattleState(Bit::MovingTowardTarget);
  EXPECT_FALSE(first->IsChecking());

  // The first component is gone before the second is added. An actor that kept the pointer from
  // its first exit would now reach a destroyed component and leave the new one checking, so the
  // lookup has to follow the replacement.
  zarn::engine::Component::Destroy(first);
  Steps(1);
  auto* second = a->Object().AddComponent<AILocomotion::ActorSeparation>();
  second->EnableSeperation();
  ASSERT_TRUE(second->IsChecking());
  a->Actor::TurnOnBattleState(Bit::MovingTowardTarget);
  a->TurnOffBattleState(Bit::MovingTowardTarget);
  EXPECT_FALSE(second->IsChecking()) << "the separation found before was destroyed; the new one is stopped";
}

TEST_F(ClientActorTest, ARootedAndDisarmedActorHasNoBitUntilItsStateIsRemoved) {
  ClientActor* a = Client(BattleSide::Player, 0);
  a->Actor::TurnOnBattleState(Bit::MovingTowardTarget | Bit::InAttackinterval);
  // Both counters are needed for the unit to be unable to walk or attack; AddAbnormalState then
  // drops the walk and the interval that were on.
  Buffs(*a).CanNotMove = 1;
  Buffs(*a).CanNotAttack = 1;
  a->AddAbnormalState("Stun");
  EXPECT_EQ(a->BattleStateBits(), Bit::None);
  Buffs(*a).CanNotMove = 0;
  Buffs(*a).CanNotAttack = 0;
  // The counters and the mode must be in place before RemoveAbnormalState, because the new order
  // is chosen inside that call and no step runs before the check. Mode 0 would give no order.
  battle->battleMode = 1;
  a->RemoveAbnormalState();
  EXPECT_NE(a->BattleStateBits(), Bit::None) << "a new order at once";
}

TEST_F(ClientActorTest, ScriptsSetTheCirclingSenseAndAskForAnOrder) {
  ClientActor* a = Client(BattleSide::Player, 0);
  battle->battleMode = 1;
  zarn::script::State state;
  RegisterActorBindings(state.L());
  // Push leaves the actor on the Lua stack and lua_setglobal pops it into the global that the
  // script reads. The script's assignment must reach the C++ field, and its method call must
  // change the bits before Run returns.
  zarn::script::Stack<Actor*>::Push(state.L(), a);
  lua_setglobal(state.L(), "actor");
  ASSERT_TRUE(state.Run(R"(
    actor.MoveAroundBuffDirection = -1.5
    actor:AdjustActorBehaviour()
  )", "test"));
  EXPECT_FLOAT_EQ(a->MoveAroundBuffDirection, -1.5f);
  EXPECT_TRUE(a->IsTurnedOn(Bit::MovingTowardTarget)) << "out of range with the interval over: approach";
}

}  // namespace
}  // namespace actors_test
