/*
 * Decides what a client actor does next in a fight. AssignBehaviourOrder stores the current battle
 * mode and lets a forced move from a buff go first. Otherwise CheckBehaviourState stores the
 * situation value, OrderOf turns it into an order and Carry acts on it. The mode must be stored
 * before the value is computed, because UsesModeATable decides from it which bits go in. Carry and
 * CheckBehaviourState use _clientActor without a test, so Owner() has to have succeeded first.
 */
#include "battle/actors/ActorBehaviourAI.h"

#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/ClientActor.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(ActorBehaviourAI);

using State = Actor::InCheckPointBattleState;

namespace {

constexpr int kModeA = 1;
constexpr int kModeB = 2;

}  // namespace

// The cases are sums of ActorBehaviourState bits. In mode A, 36 is 4 + 32, in range with the
// interval over, so the unit attacks; 40 is 8 + 32, out of range, so it walks. Adding CanNotAttack
// gives 41, which still walks, while adding CanNotMove gives 42, which idles. Renumbering a bit
// means recomputing the cases.
ActorBehaviourAI::Order ActorBehaviourAI::OrderOf(int mode, int state) noexcept {
  if (mode == kModeA) {
    switch (state) {
      case 3: case 21: case 26: case 37: case 42: return Order::Idle;
      case 24: case 25: case 40: case 41: return Order::MoveTowardTarget;
      // 38 (rooted in range with the interval over) gets no order: the unit
      // waits for its next decision (a death on the field, an abnormal state
      // removed).
      case 36: return Order::Attack;
      default: return Order::None;
    }
  }
  // No range bits occur here. 97 is 1 + 32 + 64, so a disarmed circling unit keeps circling, and
  // 161 is 1 + 32 + 128, so a disarmed strategy move goes on.
  if (mode == kModeB) {
    switch (state) {
      case 3: return Order::Idle;
      // 98 (rooted while circling with the interval over) gets no order.
      case 32: case 34: case 96: return Order::Attack;
      case 81: case 97: return Order::MoveAroundTarget;
      case 145: case 161: return Order::StrategyMoving;
      default: return Order::None;
    }
  }
  return Order::None;
}

void ActorBehaviourAI::OnCreated() { _clientActor = GetComponent<ClientActor>(); }

ClientActor* ActorBehaviourAI::Owner() {
  // Either component may be added first.
  if (!_clientActor) _clientActor = GetComponent<ClientActor>();
  return _clientActor;
}

bool ActorBehaviourAI::UsesModeATable() const {
  return _battleMode == kModeA || (_battleMode == kModeB && _clientActor->UseAttackRangeInModeB);
}

void ActorBehaviourAI::AssignBehaviourOrder() {
  if (!Owner()) return;
  _battleMode = Actor::Services().Battle->CurrentBattleMode();
  const BuffManager* buffs = _clientActor->Buffs();
  // A buff's forced move outranks both tables, unless the actor is also rooted. _behaviourState
  // keeps its former value on this path.
  if (buffs && buffs->IsMovingToTarget() && !buffs->CanNotMove()) {
    _clientActor->TurnOnBattleState(State::MovingToTargetPosition);
    return;
  }
  CheckBehaviourState();
  // The table test comes first because a mode B actor with UseAttackRangeInModeB also follows mode
  // A's table.
  if (UsesModeATable()) OrdersInBattleModeA();
  else if (_battleMode == kModeB) OrdersInBattleModeB();
}

int ActorBehaviourAI::CheckBehaviourState() {
  int state = 0;
  if (_clientActor->Disarmed()) state |= CanNotAttack;
  if (_clientActor->Rooted()) state |= CanNotMove;
  // Both tables list the bare 3. With an interval bit added it would become 19 or 35, which
  // neither lists, and the actor would not be told to idle.
  if (state == (CanNotAttack | CanNotMove)) return _behaviourState = state;
  state |= _clientActor->IsTurnedOn(State::InAttackinterval) ? InAttackInterval : OutAttackInterval;
  if (_battleMode == kModeB && !_clientActor->UseAttackRangeInModeB) {
    if (_clientActor->IsTurnedOn(State::MovingAroundTarget)) state |= IsAroundingTarget;
    if (_clientActor->IsTurnedOn(State::StrategyMoving)) state |= IsStrategyMoving;
    return _behaviourState = state;
  }
  if (UsesModeATable()) {
    const Hero* hero = _clientActor->GetHero().get();
    // Without a hero the range tested is 0.
    const bool inRange = _clientActor->IsInAttackRange(_clientActor->GetDefaultAttackTarget(), hero ? hero->AttackRange() : 0);
    state |= inRange ? InAttackRange : OutAttackRange;
  }
  return _behaviourState = state;
}

void ActorBehaviourAI::OrdersInBattleModeA() { Carry(OrderOf(kModeA, _behaviourState)); }

void ActorBehaviourAI::OrdersInBattleModeB() { Carry(OrderOf(kModeB, _behaviourState)); }

void ActorBehaviourAI::Carry(Order order) {
  switch (order) {
    case Order::Idle: _clientActor->TurnOnBattleState(State::Idle); break;
    case Order::MoveTowardTarget: _clientActor->TurnOnBattleState(State::MovingTowardTarget); break;
    case Order::MoveAroundTarget: _clientActor->TurnOnBattleState(State::MovingAroundTarget); break;
    case Order::StrategyMoving: _clientActor->TurnOnBattleState(State::StrategyMoving); break;
    case Order::Attack:
      // The flag is cleared before the wait starts, so the delay applies to one attack decision
      // only.
      if (UsesModeATable() && _isFirstAttacking && _clientActor->Object().CompareTag("Enemy")) {
        _isFirstAttacking = false;
        StaggerEnemiesAttackRhythm();
      } else {
        ActorReadyToAttack();
      }
      break;
    case Order::None: break;
  }
}

void ActorBehaviourAI::ActorReadyToAttack() {
  if (!Owner()) return;
  ActorSkillManager* skills = ActorSkillManager::Of(*_clientActor);
  // Trigger skills are checked before the disarm test, so being disarmed does not prevent that
  // check.
  if (skills && skills->CheckTriggerSkill()) return;
  if (_clientActor->Disarmed()) return;
  const std::shared_ptr<Skill> job = skills ? skills->JobSkill() : nullptr;
  // A circling actor attacks only if its job skill's item has CanMoveAttack; otherwise it drops to
  // Idle, as it does with no job skill.
  if (!job || (_clientActor->IsTurnedOn(State::MovingAroundTarget) && !job->Item->CanMoveAttack)) {
    _clientActor->TurnOnBattleState(State::Idle);
    return;
  }
  // The skill is set before FindTarget is turned on, so it is already in place when the state
  // changes.
  _clientActor->CurrentSkill = job;
  _clientActor->TurnOnBattleState(State::FindTarget);
}

void ActorBehaviourAI::StaggerEnemiesAttackRhythm() { StartRoutine(WaitForAttack()); }

zarn::engine::Routine ActorBehaviourAI::WaitForAttack() {
  co_await zarn::engine::WaitSeconds(Actor::Services().Battle->Random().Range(0.0f, 1.0f));
  ActorReadyToAttack();
}

void ActorBehaviourAI::CheckActorAroundState(float direction) {
  if (Owner()) _clientActor->StartAroundTarget(direction * 0.5f);
}

void ActorBehaviourAI::CheckActorAroundState() {
  if (!Owner()) return;
  zarn::engine::RandomStream& random = Actor::Services().Battle->Random();
  // Draws come in a fixed order: chance, sense, duration. A failed chance takes one draw and
  // stops, so reordering these lines shifts the later results of the shared stream.
  if (random.Value() > kAroundChance) return;
  const float sense = random.Value() < 0.5f ? -1.0f : 1.0f;
  _clientActor->StartAroundTarget(sense * 0.5f);
  StartRoutine(WatiForStopAround(random.Range(0.5f, 4.0f)));
}

zarn::engine::Routine ActorBehaviourAI::WatiForStopAround(float seconds) {
  co_await zarn::engine::WaitSeconds(seconds);
  if (_clientActor) _clientActor->StopAroundTarget();
}

}  // namespace ZarnGamePlay
