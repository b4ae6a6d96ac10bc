/*
 * Drives one unit through a battle with a coarse State and a set of battle bits, several of which
 * can be on together. Turning a bit on clears the bits it excludes and then runs its entry code,
 * which may turn on the next bit. Timed routines and movement callbacks end a bit and ask
 * ActorBehaviourAI for a new order, while CheckActorState does the continuous work of the bits
 * that are on. The search, attack and release paths share CurrentSkill, the locked targets and the
 * default target. Birth has to come first, as it makes the locators that moves steer to.
 */
#include "battle/actors/ClientActor.h"

#include "battle/actors/ActorBehaviourAI.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/TriggerSkillAI.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/actors/locomotion/ActorSeparation.h"
#include "battle/actors/locomotion/FollowPath.h"
#include "battle/actors/locomotion/Movable.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace ZarnGamePlay {

ZARN_COMPONENT(ClientActor);

using AILocomotion::ActorMovement;
using AILocomotion::ActorSeparation;
using AILocomotion::FollowPath;
using AILocomotion::Movable;
using AILocomotion::MovableBehaviourID;
using zarn::engine::Handle;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnAux::CtrlUtilities;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

// Some branches test for A and others for B, so a third mode would take mixed paths:
// StartCheckPointBattle would begin the approach as in A, while StartArrivalMovable would walk to
// PositionLocator as in B.
constexpr int kModeA = 1;
constexpr int kModeB = 2;

// The bits each bit switches off when it is turned on (Idle, which every bit
// but Idle excludes, is added by ArrangeBattleStates).
constexpr Actor::InCheckPointBattleState Excluded(Actor::InCheckPointBattleState state) {
  using S = Actor::InCheckPointBattleState;
  // The two attacks and the interval switch each other off, which keeps the attack rhythm in one
  // phase at a time. The interval does not exclude MovingTowardTarget, so a unit can walk back
  // into range while its pause runs.
  switch (state) {
    case S::MovingAroundTarget: return S::StopAroundTarget;
    case S::StopAroundTarget: return S::MovingAroundTarget;
    case S::NormalAttacking: return S::SkillAttacking | S::InAttackinterval | S::MovingTowardTarget;
    case S::SkillAttacking: return S::NormalAttacking | S::InAttackinterval | S::MovingTowardTarget;
    case S::InAttackinterval: return S::NormalAttacking | S::SkillAttacking;
    case S::StrategyMoving: return S::MovingAroundTarget;
    default: return S::None;
  }
}

// The order in which excluded bits are left; it matters because leaving a bit runs exit code.
// Every bit that Excluded can return must be listed here, or ArrangeBattleStates would leave it
// on.
constexpr Actor::InCheckPointBattleState kExclusionOrder[] = {
    Actor::InCheckPointBattleState::MovingTowardTarget, Actor::InCheckPointBattleState::MovingAroundTarget,
    Actor::InCheckPointBattleState::StopAroundTarget,   Actor::InCheckPointBattleState::NormalAttacking,
    Actor::InCheckPointBattleState::SkillAttacking,     Actor::InCheckPointBattleState::InAttackinterval,
};

// True when the two sets share at least one bit, so either side may be a mask of several bits, as
// in CheckActorState.
bool Has(Actor::InCheckPointBattleState set, Actor::InCheckPointBattleState bit) {
  return (static_cast<int>(set) & static_cast<int>(bit)) != 0;
}

// The bits InCheckPointBattle acts on (with a slide move, it acts without any).
constexpr Actor::InCheckPointBattleState kCheckPointWork =
    Actor::InCheckPointBattleState::MovingTowardTarget | Actor::InCheckPointBattleState::MovingToTargetPosition |
    Actor::InCheckPointBattleState::NormalAttacking | Actor::InCheckPointBattleState::SkillAttacking |
    Actor::InCheckPointBattleState::InAttackinterval | Actor::InCheckPointBattleState::MovingAroundTarget |
    Actor::InCheckPointBattleState::StopAroundTarget;

bool IsAlive(const Actor* actor) { return actor && !actor->IsDead(); }

SceneObject* ObjectOf(zarn::engine::Transform* t) { return t ? &t->Object() : nullptr; }

}  // namespace

// --- creation

namespace {

constexpr std::string_view kPositionLocatorSuffix = "_PositionLocator";
constexpr std::string_view kMoveObjectPrefix = "actor_move_";
// Room in a reserved locator's name: the longer text and the digits of any int.
constexpr std::size_t kLocatorNameRoom = 32;

// "<prefix><id><suffix>", written into the storage of a reserved locator's
// name (or a new object's when none was reserved).
SceneObject& LocatorNamed(zarn::engine::Handle<SceneObject>& reserved, std::string_view prefix, int actorId,
                          std::string_view suffix) {
  // Id 42 gives "42_PositionLocator" and "actor_move_42". The longest case is the 11 characters of
  // the lowest 32-bit int plus the 16 of the suffix, 27 in all, which is why the copies below need
  // no bounds check.
  char text[kLocatorNameRoom + 16];
  char* end = std::copy(prefix.begin(), prefix.end(), text);
  end = std::to_chars(end, text + sizeof text, actorId).ptr;
  end = std::copy(suffix.begin(), suffix.end(), end);
  const std::string_view name(text, static_cast<std::size_t>(end - text));
  SceneObject* object = reserved.Get();
  // The reservation is used up here. From now on the object belongs to the unit, and
  // DropReservedForBirth no longer reaches it.
  reserved.Reset();
  if (!object) return SceneObject::Create(std::string(name));
  object->AssignName(name);
  return *object;
}

// Moving the string hands over its reserved capacity; a copy of an empty string need not keep any.
SceneObject& ReservedLocator() {
  std::string name;
  name.reserve(kLocatorNameRoom);
  return SceneObject::Create(std::move(name));
}

}  // namespace

// May be called again: a locator that is still reserved is kept, and only an empty handle gets a
// new one.
void ClientActor::ReserveForBirth() {
  Actor::ReserveForBirth();
  if (!_reservedPositionLocator) _reservedPositionLocator = ReservedLocator();
  if (!_reservedMoveObject) _reservedMoveObject = ReservedLocator();
}

// Gives back the locators that no Birth has taken. After a Birth both handles are empty, so the
// ones in use stay.
void ClientActor::DropReservedForBirth() {
  SceneObject::Destroy(_reservedPositionLocator.Get());
  SceneObject::Destroy(_reservedMoveObject.Get());
  _reservedPositionLocator.Reset();
  _reservedMoveObject.Reset();
}

// The hero is set first because InitBirthData takes the avatar's item id from it, and the locators
// exist before the birth is announced to the other units.
void ClientActor::Birth(BattleSide side, int actorId, std::shared_ptr<Hero> hero, bool needBirthParticleFX, AvatarCallback callBack) {
  SetHero(std::move(hero));
  Type = ActorType::Actor;
  _positionLocatorObject = &LocatorNamed(_reservedPositionLocator, {}, actorId, kPositionLocatorSuffix);
  PositionLocator = &_positionLocatorObject->GetTransform();
  _moveObject = &LocatorNamed(_reservedMoveObject, kMoveObjectPrefix, actorId, {});
  MoveTransform = &_moveObject->GetTransform();
  InitBirthData(side, actorId, std::move(callBack), needBirthParticleFX);
}

// Shared by Birth and ResetState: a revival can therefore also post ACTOR_IS_BIRTH, but it keeps
// the locators it has. Without a hero the avatar is requested with item id 0.
void ClientActor::InitBirthData(BattleSide side, int actorId, AvatarCallback callBack, bool needBirthParticleFX) {
  Side = side;
  ActorId = actorId;
  SetActorState(States::Born);
  InstantiateAvatar(_hero ? _hero->ItemID() : 0, true, std::move(callBack), needBirthParticleFX);
  ZarnNotification::ZarnEventArgs args;
  // The arguments live on this stack frame, so a handler must not keep the pointer it is given.
  args.Data().Add(ArgKeys::actorId, ActorId);
  NotificationCenter::GetInstance().PostNotification(Events::ACTOR_IS_BIRTH, nullptr, &args);
}

// --- scene hooks

void ClientActor::OnCreated() {
  Actor::OnCreated();
  _actorBehaviourAI = GetComponent<ActorBehaviourAI>();
}

// Each handler added here has its counterpart in OnDeactivated with the same event and method. A
// new event needs a line in both, or the unit would stay registered after it is switched off.
void ClientActor::OnActivated() {
  Actor::OnActivated();
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&ClientActor::AnyOneIsDead>(this));
  center.AddEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&ClientActor::OnActorIsBirth>(this));
  center.AddEventHandler(Events::BATTLE_IS_WIN, EventHandler::Bind<&ClientActor::OnBattleWin>(this));
  center.AddEventHandler(Events::BATTLE_IS_END, EventHandler::Bind<&ClientActor::OnBattleEnd>(this));
  center.AddEventHandler(Events::BATTLE_MODE_QUIT, EventHandler::Bind<&ClientActor::OnBattleModeQuit>(this));
}

void ClientActor::OnDeactivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.RemoveEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&ClientActor::AnyOneIsDead>(this));
  center.RemoveEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&ClientActor::OnActorIsBirth>(this));
  center.RemoveEventHandler(Events::BATTLE_IS_WIN, EventHandler::Bind<&ClientActor::OnBattleWin>(this));
  center.RemoveEventHandler(Events::BATTLE_IS_END, EventHandler::Bind<&ClientActor::OnBattleEnd>(this));
  center.RemoveEventHandler(Events::BATTLE_MODE_QUIT, EventHandler::Bind<&ClientActor::OnBattleModeQuit>(this));
  Actor::OnDeactivated();
  // A handle left over here could make InIdleState take its wait for running and start none after
  // the next activation.
  _waitForNormalAttackEndRoutine = _waitForSkillAttackEndRoutine = _waitFofValideInterruptTime = {};
  _waitForAttackIntervalEndRoutine = _waitForIdleStateEndRoutine = {};
}

void ClientActor::OnPhysicsStep() {
  if (State == States::None) return;
  // PrepareForFight made these routines without starting them; they are held no longer than until
  // this step.
  if (!_warmRoutines.empty()) _warmRoutines.clear();
  Actor::OnPhysicsStep();
  // Charge and beat-back are moved on after the base step, each only while its own flag is up.
  if (_needRefreshChageState) RefreshChargeState();
  RefreshActorBeatBack();
  if (_isAroundingTarget) NeedSingleEffectCheckSelf();
}

void ClientActor::OnFrame() {
  if (State != States::InCheckPointBattle) return;
  if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) skills->ActivateBuffSkills(SkillTriggerCondition::None);
}

// --- helpers

BuffManager* ClientActor::Buffs() const {
  const ActorBuffCarrier* carrier = ActorBuffCarrier::Of(this);
  return carrier ? carrier->Manager().get() : nullptr;
}

// The buff manager decides if there is one, and _buffState is asked only without it. A unit with
// neither counts as free to move; Disarmed works the same way for attacks.
bool ClientActor::Rooted() const {
  if (const BuffManager* buffs = Buffs()) return buffs->CanNotMove();
  return _buffState && _buffState->IsCanNotMove();
}

bool ClientActor::Disarmed() const {
  if (const BuffManager* buffs = Buffs()) return buffs->CanNotAttack();
  return _buffState && _buffState->IsCanNotAttack();
}

bool ClientActor::CharacterCanMove() const { return _hero && _hero->CharacterItem.IsBuilt() && _hero->CharacterItem->CanMove; }

bool ClientActor::IsModeB() const { return Services().Battle->CurrentBattleMode() == kModeB; }

// Caches the component once found. A unit without one is searched again at each call and gets
// null, which callers have to check.
ActorSeparation* ClientActor::Separation() {
  if (ActorSeparation* known = _separation.Get()) return known;
  ActorSeparation* found = GetComponent<ActorSeparation>();
  if (found) _separation = found;
  return found;
}

// Emptying the handle is part of the job, because a filled slot means that a wait is running. A
// routine that reaches its end empties its own slot itself, before it changes any state.
void ClientActor::StopRoutineSlot(zarn::engine::RoutineHandle& handle) {
  if (handle) StopRoutine(handle);
  handle = {};
}

// --- the state machine

void ClientActor::TurnOnBattleState(Bit state) {
  if (state == Bit::None) return;
  Actor::TurnOnBattleState(state);
  ArrangeBattleStates(state);
  EnterBattleState(state);
}

// Exit code runs only for a bit that was on. The bit is cleared before it, so exit code that comes
// back here for the same bit returns at once.
void ClientActor::TurnOffBattleState(Bit state) {
  if (state == Bit::None || !IsTurnedOn(state)) return;
  Actor::TurnOffBattleState(state);
  ExitBattleState(state);
}

// Idle clears nothing, and every other bit ends Idle along with its wait, so a pending idle end
// cannot give a new order in the middle of an action.
void ClientActor::ArrangeBattleStates(Bit state) {
  if (state == Bit::Idle) return;
  TurnOffBattleState(Bit::Idle);
  // Excluded names only the circling for this bit, so a running attack has to be ended here.
  if (state == Bit::StrategyMoving) StopSkillAttack();
  const Bit excluded = Excluded(state);
  for (Bit bit : kExclusionOrder) {
    if (Has(excluded, bit)) TurnOffBattleState(bit);
  }
}

void ClientActor::EnterBattleState(Bit state) {
  switch (state) {
    case Bit::Idle: InIdleState(); break;
    case Bit::FindTarget: FindTarget(); break;
    case Bit::MovingTowardTarget:
      // Lowered so that the next MovingTowardTarget step issues a fresh move; StartArrivalMovable
      // raises it again to issue just one. _isMovingToTargetPos below plays the same part for its
      // bit.
      _isMovingToTarget = false;
      if (auto* separation = Separation()) separation->DisableSeperation();
      break;
    case Bit::GoToBattlePosition: GoToBattlePosition(); break;
    case Bit::NormalAttacking: NormalAttack(); break;
    case Bit::SkillAttacking: SkillAttacking(); break;
    case Bit::InAttackinterval: InAttackInterval(); break;
    case Bit::StrategyMoving: StrategyMoving(); break;
    case Bit::MovingToTargetPosition: _isMovingToTargetPos = false; break;
    default: break;
  }
}

// Cleans up after a bit, whether it ended by itself or was pushed out by another: its waits are
// stopped, its movement is halted and its flags go back. Whatever a new bit starts and leaves
// running needs its counterpart here.
void ClientActor::ExitBattleState(Bit state) {
  switch (state) {
    case Bit::Idle: StopRoutineSlot(_waitForIdleStateEndRoutine); break;
    case Bit::MovingTowardTarget:
      if (auto* separation = Separation()) separation->DisableSeperation();
      if (auto* movable = GetComponent<Movable>()) movable->StopMove(MovableBehaviourID::Arrival);
      _isMovingToTarget = false;
      break;
    case Bit::MovingAroundTarget:
      _isAroundingTarget = false;
      SetAnimatorMoveDirection(0);
      NotifySingleEffectCheckSelf();
      break;
    case Bit::GoToBattlePosition:
      // Set on every way out, including a walk cut short by a rooting buff in AddAbnormalState. It
      // tells that this phase is over, not that the spot was reached.
      IsInBattlePostion = true;
      _isGoingToBattlePosition = false;
      break;
    case Bit::NormalAttacking: StopRoutineSlot(_waitForNormalAttackEndRoutine); break;
    case Bit::SkillAttacking:
      StopRoutineSlot(_waitForSkillAttackEndRoutine);
      StopRoutineSlot(_waitFofValideInterruptTime);
      // The window routine leaves this false once its time is up, and a routine stopped early does
      // not touch it again, so it is put back here for the next action.
      IsValideInterruptCurrentSkill = true;
      break;
    case Bit::InAttackinterval:
      StopRoutineSlot(_waitForAttackIntervalEndRoutine);
      if (auto* separation = Separation()) separation->DisableSeperation();
      _isBeHitting = false;
      break;
    case Bit::StrategyMoving: OnStrategyMovingEnd(); break;
    case Bit::MovingToTargetPosition:
      if (auto* movement = GetComponent<ActorMovement>()) movement->StopMove(false);
      _isMovingToTargetPos = false;
      break;
    default: break;
  }
}

// The bits are turned off while State still holds the old value, so their exit code runs as part
// of the battle. Entering InCheckPointBattle from itself clears them too.
void ClientActor::SetActorState(States newState) {
  if (State == States::InCheckPointBattle) TurnOffAllBattleState(Bit::None);
  State = newState;
}

void ClientActor::CheckActorState() {
  if (State == States::Dead || State == States::Dying) Actor::CheckActorState();
  // The battle is asked only when InCheckPointBattle has something to do.
  if (State == States::InCheckPointBattle && (Has(BattleStateBits(), kCheckPointWork) || _isSlideMove) &&
      Services().Battle->IsCheckPointBattle())
    InCheckPointBattle();
}

// Each bit is tested at its own turn, because earlier work can change the set. MovingTowardTarget,
// once in range, ends its bit and may lead to an attack through the behaviour AI; the tests for
// the attacks below then see it in the same step.
void ClientActor::InCheckPointBattle() {
  if (IsTurnedOn(Bit::MovingTowardTarget)) MovingTowardTarget();
  if (IsTurnedOn(Bit::MovingToTargetPosition)) MovingToTargetPosition();
  if (IsTurnedOn(Bit::NormalAttacking)) RotationToTarget();
  if (IsTurnedOn(Bit::SkillAttacking)) RotationToTarget();
  if (IsTurnedOn(Bit::InAttackinterval) && Object().CompareTag("Boss")) RotationToDefault();
  if (IsTurnedOn(Bit::MovingAroundTarget)) MovingAroundTarget();
  else if (_isSlideMove) DoSlideAroundJob();
  if (IsTurnedOn(Bit::StopAroundTarget)) InStopAroundTarget();
}

// The common end of waits and moves: the behaviour AI picks what comes next. Outside
// InCheckPointBattle it does nothing, so callers need not test State. The component is looked up
// again in case OnCreated found none.
void ClientActor::AdjustActorBehaviour() {
  if (!_actorBehaviourAI) _actorBehaviourAI = GetComponent<ActorBehaviourAI>();
  if (State != States::InCheckPointBattle || !_actorBehaviourAI) return;
  _actorBehaviourAI->AssignBehaviourOrder();
}

// --- commands of the battle flow

void ClientActor::StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex) {
  StartPatrolling(pathIndex, posIndex, std::move(callBackFunc), wayPointIndex, {});
}

// callBackFunc is handed on only when the move starts. A dead unit, or one without FollowPath or
// Movable, returns without calling it, so a caller must not count on it alone.
void ClientActor::StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex,
                                  zarn::engine::Handle<const zarn::engine::detail::Tracked> guard) {
  if (_isDead) return;
  SetActorState(States::Patrolling);
  InitActorData();
  StopSkillAttack();
  auto* path = GetComponent<FollowPath>();
  auto* movable = GetComponent<Movable>();
  if (!path || !movable) {
    zarn::engine::Log::Error("actor {}: no path follower to patrol with", ActorId);
    return;
  }
  // The path is chosen before the PathFollowing move starts, and the guide is looked up with the
  // same three indices, so that both speak of the same waypoint.
  path->SetMovePaths(pathIndex, wayPointIndex, posIndex);
  zarn::engine::Transform* guide = Services().Battle->PlayerPositionGuide(pathIndex, wayPointIndex, posIndex, Side);
  movable->Move(MovableBehaviourID::PathFollowing, ObjectOf(guide), ActorSpeed(), std::move(callBackFunc), std::move(guard));
}

// Does work ahead of the fight. The target search, TriggerSkillAI and the death arguments are
// prepared at each call, but the routines only once until ResetState lowers _routinesWarmed. They
// are created and not started; OnPhysicsStep drops them at its next run.
void ClientActor::PrepareForFight(std::size_t units) {
  if (FindAttackTargetsAI* search = GetFindAttackTargetsAI()) search->ReserveForBattle(units);
  TriggerSkillAI::ReserveFor(*this);
  PrepareDeathArgs();
  if (_routinesWarmed) return;
  _routinesWarmed = true;
  _warmRoutines.clear();
  _warmRoutines.push_back(WaitForNormalAttackEnd());
  _warmRoutines.push_back(WaitForSkillAttackEnd());
  _warmRoutines.push_back(WaitFofValideInterruptTime());
  _warmRoutines.push_back(WaitForAttackIntervalEnd());
  _warmRoutines.push_back(WaitForIdleStateEnd());
  _warmRoutines.push_back(WaitForSetDissolvingState());
  _warmRoutines.push_back(WaitForDeathEvent(0));
  _warmRoutines.push_back(OnActorBeHitEnd());
  // Room for all eight routines above at the same time.
  ReserveRoutines(_warmRoutines.size());
}

void ClientActor::StartCheckPointBattle() {
  SetActorState(States::InCheckPointBattle);
  // A unit that enters the fight without hit points (a maximum of 0) would
  // stand at 0 forever, since only damage runs the death check: it dies now.
  if (_hero && _hero->HP() <= 0) {
    // State is already InCheckPointBattle at this point. If the check declares the unit dead,
    // nothing below may run, or a dead unit would get targets, skills and orders.
    CheckActorDeadState(nullptr);
    if (_isDead) return;
  }
  ConfirmDefaultAttackTarget();
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  // Holds for one life: later battles skip the start-up of the skills until ResetState lowers the
  // flag. Auras of "Player" units are therefore enabled once here, those of "Enemy" units further
  // down at every start.
  if (!_isCheckedBattle) {
    _isCheckedBattle = true;
    PrepareForFight();
    if (skills) {
      skills->StartUpSkills();
      if (Object().CompareTag("Player")) skills->EnableAuraSkills();
    }
  }
  // Removes the callback of an earlier move, so that its arrival cannot set off old orders during
  // the fight.
  if (auto* movement = GetComponent<ActorMovement>()) movement->RemoveCallBack();
  // Outside mode B each unit begins with the approach. In mode B the player's own units and
  // hostages first walk to their battle position, and the others ask the behaviour AI straight
  // away.
  if (!IsModeB()) {
    TurnOnBattleState(Bit::MovingTowardTarget);
  } else if (Side == BattleSide::Player && (Object().CompareTag("Player") || Object().CompareTag("Hostage"))) {
    TurnOnBattleState(Bit::GoToBattlePosition);
  } else {
    AdjustActorBehaviour();
  }
  if (skills) {
    skills->RefreshBossSkillTimer(nullptr);
    if (Object().CompareTag("Enemy")) skills->EnableAuraSkills();
  }
  if (_buffState) {
    _buffState->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_TeamMemberNum);
    _buffState->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_EnemysNum);
  }
}

// --- idle, targets and the attack rhythm

void ClientActor::InIdleState() {
  // One idle wait at a time: turning Idle on again keeps the running wait and its end time.
  if (!_waitForIdleStateEndRoutine) _waitForIdleStateEndRoutine = StartRoutine(WaitForIdleStateEnd());
}

zarn::engine::Routine ClientActor::WaitForIdleStateEnd() {
  co_await zarn::engine::WaitSeconds(kIdleSeconds);
  _waitForIdleStateEndRoutine = {};
  TurnOffBattleState(Bit::Idle);
  // A living target is sought before the behaviour AI is asked, so that its order does not rest on
  // a dead one.
  if (!IsAlive(_defaultAttackTarget)) ConfirmDefaultAttackTarget();
  AdjustActorBehaviour();
}

void ClientActor::FindTarget() {
  FindAttackTargetsAI* search = GetFindAttackTargetsAI();
  // A shared copy, because turning bits on or off below runs code that may replace CurrentSkill.
  const std::shared_ptr<Skill> skill = CurrentSkill;
  if (skill && search) SetLockedTargets(search->FindAttackTargets(*skill->Item, skill->TargetCount));
  else _lockedTargets.clear();
  // Outside the battle the search only refreshes the locked targets and changes no bits.
  if (State != States::InCheckPointBattle) return;
  // With nothing to attack or no skill the unit goes idle; when the idle wait ends, the behaviour
  // AI is asked again, which makes this a retry.
  if (_lockedTargets.empty() || !skill) {
    TurnOffAllBattleState(Bit::MovingAroundTarget);
    TurnOnBattleState(Bit::Idle);
    return;
  }
  // No attack bit excludes FindTarget, so it has to be turned off by hand before the attack
  // begins.
  TurnOffBattleState(Bit::FindTarget);
  TurnOnBattleState(skill->Item->ReleaseType == SkillReleaseTypes::JobSkill ? Bit::NormalAttacking : Bit::SkillAttacking);
}

void ClientActor::NormalAttack() {
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  // The job skill replaces whatever CurrentSkill held, so the wait below is timed by the job
  // skill.
  CurrentSkill = skills ? skills->JobSkill() : nullptr;
  if (!CurrentSkill) {
    zarn::engine::Log::Error("actor {}: no normal attack skill", ActorId);
    TurnOffBattleState(Bit::NormalAttacking);
    TurnOnBattleState(Bit::Idle);
    return;
  }
  // Taken anew for each attack: a change of attack speed counts from the next attack on.
  CurrentSkill->ExpediteSpeed = GetAttackSpeed();
  StartNormalAttack();
  StopRoutineSlot(_waitForNormalAttackEndRoutine);
  _waitForNormalAttackEndRoutine = StartRoutine(WaitForNormalAttackEnd());
}

zarn::engine::Routine ClientActor::WaitForNormalAttackEnd() {
  co_await zarn::engine::WaitSeconds(CurrentSkill ? GetSkillReleaseRate(*CurrentSkill) : 0.0f);
  // Emptied before the state changes. The next line turns NormalAttacking off, and its exit code
  // would otherwise stop the very routine that is running it. The other waits keep the same order.
  _waitForNormalAttackEndRoutine = {};
  TurnOnBattleState(Bit::InAttackinterval);
  SetAnimatorAttackSpeed(1);
}

// Ends the attack ahead of its timer. The wait needs no separate stop, since the exit code of
// NormalAttacking does that.
void ClientActor::OnNormalAttackEnd() {
  TurnOnBattleState(Bit::InAttackinterval);
  SetAnimatorAttackSpeed(1);
}

void ClientActor::SkillAttacking() {
  RotationToTarget();
  StartPerformingSkill(0);
  // A repeated charge enters here again without passing through ExitBattleState, so waits left
  // from the previous performance are stopped first. An old interrupt window could otherwise close
  // the new one early.
  StopRoutineSlot(_waitForSkillAttackEndRoutine);
  StopRoutineSlot(_waitFofValideInterruptTime);
  _waitForSkillAttackEndRoutine = StartRoutine(WaitForSkillAttackEnd());
  _waitFofValideInterruptTime = StartRoutine(WaitFofValideInterruptTime());
  if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) skills->RefreshBossSkillTimer(CurrentSkill);
  const SkillReleaseTypes kind = CurrentSkill ? CurrentSkill->Item->ReleaseType : SkillReleaseTypes::None;
  if ((kind == SkillReleaseTypes::SmallSkill || kind == SkillReleaseTypes::BigSkill) && _buffState)
    _buffState->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_CastSkill);
}

zarn::engine::Routine ClientActor::WaitForSkillAttackEnd() {
  co_await zarn::engine::WaitSeconds(CurrentSkill ? GetSkillReleaseRate(*CurrentSkill) : 0.0f);
  _waitForSkillAttackEndRoutine = {};
  SetAnimatorAttackSpeed(1);
  // A unit that has left the battle in the meantime neither uses up a charge nor starts another
  // performance.
  if (State == States::InCheckPointBattle) OnSkillAttackEnd();
}

// The skill can be interrupted from its start until this time has passed. The flag then stays
// false until the bit is left or the next charge starts this routine again.
zarn::engine::Routine ClientActor::WaitFofValideInterruptTime() {
  IsValideInterruptCurrentSkill = true;
  co_await zarn::engine::WaitSeconds(CurrentSkill ? GetSkillValideInterruptTime(*CurrentSkill) : 0.0f);
  _waitFofValideInterruptTime = {};
  IsValideInterruptCurrentSkill = false;
}

// Decides between another charge and the pause. With CastCount 3 and SkillCastCount starting at 1,
// the ends of the performances raise it to 2, 3 and 4; only 4 exceeds 3, so the skill is performed
// three times. Accepted interruptions and the end of a charge run come through here as well and
// use up a charge. CanReleaseAll repeats on the same targets, other skills search again.
void ClientActor::OnSkillAttackEnd() {
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  if (!skills || !CurrentSkill) {
    TurnOnBattleState(Bit::InAttackinterval);
    return;
  }
  skills->SkillCastCount += 1;
  // A skill performs at most the charges it held when it was released.
  if (skills->SkillCastCount > CurrentSkill->CastCount) TurnOnBattleState(Bit::InAttackinterval);
  else if (CurrentSkill->Item->CanReleaseAll) TurnOnBattleState(Bit::SkillAttacking);
  else TurnOnBattleState(Bit::FindTarget);
}

void ClientActor::InAttackInterval() {
  if (Services().Battle->CurrentBattleMode() == kModeA) {
    if (IsAlive(_defaultAttackTarget) && CharacterCanMove()) {
      if (auto* separation = Separation()) separation->EnableSeperation();
    }
    // The walk and the pause run side by side. Entering MovingTowardTarget disables separation
    // again, so what was enabled above lasts only if the unit does not have to walk.
    if (!Rooted() && _hero && !IsInAttackRange(_defaultAttackTarget, _hero->AttackRange()))
      TurnOnBattleState(Bit::MovingTowardTarget);
  }
  _isStartPerforming = false;
  StopRoutineSlot(_waitForAttackIntervalEndRoutine);
  _waitForAttackIntervalEndRoutine = StartRoutine(WaitForAttackIntervalEnd());
}

zarn::engine::Routine ClientActor::WaitForAttackIntervalEnd() {
  // The interval is read once, when the wait starts; a later change of attack speed or buffs does
  // not move its end.
  co_await zarn::engine::WaitSeconds(GetAttackInterval());
  _waitForAttackIntervalEndRoutine = {};
  TurnOffBattleState(Bit::InAttackinterval);
  AdjustActorBehaviour();
}

// Cuts the pause short: leaving the bit stops the wait, so the behaviour AI is not asked a second
// time when that would have ended.
void ClientActor::OnAttackIntervalEnd() {
  TurnOffBattleState(Bit::InAttackinterval);
  AdjustActorBehaviour();
}

// --- approach and battle position

void ClientActor::MovingTowardTarget() {
  if (State != States::InCheckPointBattle) return;
  // Out of range, each step comes back here until the target is reached. Without a target or a
  // hero the approach simply ends.
  if (_defaultAttackTarget && _hero && !IsInAttackRange(_defaultAttackTarget, _hero->AttackRange())) {
    StartArrivalMovable();
    return;
  }
  TurnOffBattleState(Bit::MovingTowardTarget);
  // Without UseAttackRangeInModeB the next order waits for the end of Idle; with it the behaviour
  // AI is asked in this same step.
  if (!UseAttackRangeInModeB) {
    TurnOnBattleState(Bit::Idle);
    return;
  }
  if (!IsAlive(_defaultAttackTarget)) ConfirmDefaultAttackTarget();
  AdjustActorBehaviour();
}

// Called at every step of the approach. For a long-range unit the goal is set anew each time, but
// the move itself is issued once, until _isMovingToTarget falls.
void ClientActor::StartArrivalMovable() {
  Vector3 forward = Services().Battle->BattleDirectionForward();
  // Units with these tags take the opposite of the battle's forward direction.
  if (Object().CompareTag("Player") || Object().CompareTag("Npc") || Object().CompareTag("Hostage")) forward = forward * -1.0f;
  const bool longRange = _hero && _hero->CharacterItem.IsBuilt() && _hero->CharacterItem->AttackRangeType == AttackRangeType::LongRange;
  if (longRange && MoveTransform && _defaultAttackTarget) {
    float rowDistance = kMiddleToFront;
    if (FormationSequence == "MiddleRowA") rowDistance = kMiddleAToFront;
    else if (FormationSequence == "MiddleRowB") rowDistance = kMiddleBToFront;
    else if (FormationSequence == "BackRow") rowDistance = kBackToFront;
    const float self2Enemy = GetSelf2EnemyDistance();
    // A target no farther away than the row's distance leaves MoveTransform where it was.
    if (rowDistance < self2Enemy) {
      const Vector3 position = GetTransform().Position();
      // More than 90 degrees means that the target lies behind this direction, so it is turned
      // round and the goal below falls on the target's side. If the target is 10 away and
      // kMiddleToFront were 4, the goal would lie 6 from the unit.
      if (CtrlUtilities::AngleForXZ(forward, _defaultAttackTarget->GetTransform().Position() - position) > 90.0f) forward = forward * -1.0f;
      // The middle row's distance for every row: the row's own only decides whether to walk.
      MoveTransform->SetPosition(position + forward * (self2Enemy - kMiddleToFront));
    }
  }
  if (_isMovingToTarget) return;
  _isMovingToTarget = true;
  auto* movable = GetComponent<Movable>();
  if (!movable) return;
  const float speed = ActorSpeed();
  if (Services().Battle->CurrentBattleMode() == kModeA) {
    if (longRange) {
      // The goal can shift while the unit walks. Lowering the flag on arrival lets the next step
      // issue another move if the target is still out of range. The handle covers a unit that is
      // gone by then.
      movable->Move(MovableBehaviourID::Arrival, ObjectOf(MoveTransform), speed, [self = Handle<ClientActor>(this)] {
        if (ClientActor* actor = self.Get()) actor->_isMovingToTarget = false;
      });
    } else {
      movable->Move(MovableBehaviourID::Arrival, _defaultAttackTarget ? &_defaultAttackTarget->Object() : nullptr, speed, nullptr);
    }
    return;
  }
  // In the other modes the unit walks to its place in the formation, whatever its attack range
  // type.
  movable->Move(MovableBehaviourID::Arrival, ObjectOf(PositionLocator), speed, nullptr);
}

void ClientActor::GoToBattlePosition() {
  // A unit that cannot move counts as arrived: leaving the bit sets IsInBattlePostion, and the
  // next order follows at once.
  if (!CharacterCanMove()) {
    TurnOffBattleState(Bit::GoToBattlePosition);
    AdjustActorBehaviour();
    return;
  }
  // A walk already under way is not issued a second time.
  if (_isGoingToBattlePosition || !PositionLocator) return;
  _isGoingToBattlePosition = true;
  if (auto* movable = GetComponent<Movable>()) {
    // Guarded by the unit, so that the callback holds a plain pointer and is
    // stored without an allocation.
    movable->Move(MovableBehaviourID::Arrival, ObjectOf(PositionLocator), ActorSpeed(), [this] { OnReachBattlePos(); },
                  Handle<const zarn::engine::detail::Tracked>(this));
  }
}

void ClientActor::OnReachBattlePos() {
  TurnOffBattleState(Bit::GoToBattlePosition);
  AdjustActorBehaviour();
}

// --- circling and strategy moves (battle mode B)

void ClientActor::StartAroundTarget(float direction) {
  if (!CharacterCanMove()) return;
  // During a slide the current skill goes on; the tests below apply only to ordinary circling.
  if (Services().Battle->TeamSoulIsSliding()) {
    _isSlideMove = true;
  } else {
    _isSlideMove = false;
    if (CurrentSkill) {
      const bool starts = !_isAroundingTarget;
      // Direction 1 against an AroundDirection of -1 is a reversal; a direction of 0 is not. The
      // comparison needs the old AroundDirection, so the base call comes last.
      const bool reverses = (direction > 0 && AroundDirection < 0) || (direction < 0 && AroundDirection > 0);
      const SkillItem& item = CurrentSkill->Item;
      // A skill without CanMoveAttack is stopped in any case. One with it is stopped only when the
      // circling starts or turns round, and not even then with CanMoveAttackAlways. The interval
      // that follows leads to the next order.
      if (!item->CanMoveAttack || ((starts || reverses) && !item->CanMoveAttackAlways)) {
        StopSkillAttack();
        TurnOnBattleState(Bit::InAttackinterval);
      }
    }
  }
  Actor::StartAroundTarget(direction);
}

void ClientActor::StartAroundTargetInModeB(float direction) {
  if (!_actorBehaviourAI) _actorBehaviourAI = GetComponent<ActorBehaviourAI>();
  if (_actorBehaviourAI) _actorBehaviourAI->CheckActorAroundState(direction);
}

void ClientActor::MovingAroundTarget() {
  if (_isDead) return;
  if (PositionLocator && !Rooted()) DoMoveAroundJob();
  SetInTeamFormation();
}

// Takes effect once after each departure: SetActorToTeleSport lowers InTeamFormation, and the
// first circling step after it picks a new default target.
void ClientActor::SetInTeamFormation() {
  if (InTeamFormation) return;
  InTeamFormation = true;
  if (FindAttackTargetsAI* search = GetFindAttackTargetsAI()) _defaultAttackTarget = search->FindDefaultTarget();
}

void ClientActor::StartStrategyMoving(int mode) {
  _strategyMode = mode;
  // Stays 0 when StrategyMoving finds no boss or no locator to measure from.
  _aroundRadius = 0;
  TurnOnBattleState(Bit::StrategyMoving);
}

// Entry code that ends its own bit: unless the unit is rooted, the exit code runs
// OnStrategyMovingEnd and the unit is at its new place before StartStrategyMoving returns. A
// rooted unit keeps the bit until something else turns it off.
void ClientActor::StrategyMoving() {
  const Actor* boss = Services().Battle->CurrentBossActor();
  if (PositionLocator && boss) _aroundRadius = CtrlUtilities::DistanceForXZ(PositionLocator->Position(), boss->GetTransform().Position());
  if (!Rooted()) TurnOffBattleState(Bit::StrategyMoving);
}

void ClientActor::OnStrategyMovingEnd() {
  zarn::engine::Transform* foot = GetActorPartByIndex(static_cast<int>(Locators::Foot));
  if (ActorAvatarSource* source = Services().Avatars.get(); source && foot) {
    source->Instantiate(kStrategyFxTemplate, foot->Position(), GetTransform().Rotation(), &foot->Object(), true,
                        [self = Handle<ClientActor>(this), source](SceneObject* fx) {
                          if (!fx) return;
                          if (ClientActor* actor = self.Get()) actor->_strategyParticleFx = fx;
                          // Done even if the unit is gone by now, so the effect does not depend on
                          // its owner to be put away.
                          source->Store(fx, kStrategyFxSeconds);
                        });
  }
  // The jump comes before the new order, so that ranges are judged from the new place.
  if (PositionLocator) GetTransform().SetPosition(PositionLocator->Position());
  AdjustActorBehaviour();
}

// --- moving to a target position

void ClientActor::MovingToTargetPosition() {
  if (_isMovingToTargetPos) return;
  // Raised at the first step; the later ones return above while the move runs. Entering or leaving
  // the bit lowers it.
  _isMovingToTargetPos = true;
  if (CurrentSkill && !CurrentSkill->Item->CanMoveAttack) StopSkillAttack();
  zarn::engine::Transform& t = GetTransform();
  const Vector3 look = MoveToTargetPos - t.Position();
  // A zero vector has no direction, so a unit that already stands on the spot keeps its rotation.
  if (look.Magnitude() > 0) t.SetRotation(Quaternion::LookRotation(look));
  if (auto* movement = GetComponent<ActorMovement>()) {
    movement->Move(MoveToTargetPos, ActorSpeed(), [self = Handle<ClientActor>(this)] {
      if (ClientActor* actor = self.Get()) actor->HandleMoveToTargetCallBack();
    }, nullptr);
  }
}

void ClientActor::HandleMoveToTargetCallBack() {
  TurnOffBattleState(Bit::MovingTowardTarget);
  TurnOnBattleState(Bit::Idle);
  if (BuffManager* buffs = Buffs()) buffs->Moving_To_Target_Pos_Counter = 0;
}

// --- skill releases from outside

void ClientActor::PrepareRelease(const std::shared_ptr<Skill>& skill) {
  // The running action is ended while CurrentSkill still names its skill; only then is the new one
  // put in.
  StopSkillAttack();
  CurrentSkill = skill;
  skill->ExpediteSpeed = GetAttackSpeed();
  // All charges in a row: as many as the skill holds now, never fewer than none.
  if (skill->Item->CanReleaseAll) skill->CastCount = std::max(skill->ReleaseCount, 0);
}

// For skills without an action duration: no battle bit changes and no wait starts, so the unit
// goes on with what it is doing. The number of releases is fixed before the loop, whatever a
// release does to ReleaseCount. A CanReleaseAll skill holding 3 is released three times, one
// holding none not at all.
void ClientActor::ReleaseAtOnce(const std::shared_ptr<Skill>& skill, const ActorList& targets) {
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  if (!skills) return;
  const int releases = skill->Item->CanReleaseAll ? std::max(skill->ReleaseCount, 0) : 1;
  const SkillReleaseTypes kind = skill->Item->ReleaseType;
  for (int i = 0; i < releases; ++i) {
    skill->SetToCDState(false);
    skills->ReleaseBuffSkill(skill, &targets, GetAttackSpeed());
    if ((kind == SkillReleaseTypes::SmallSkill || kind == SkillReleaseTypes::BigSkill) && _buffState)
      _buffState->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_CastSkill);
  }
}

void ClientActor::onSkillRelease(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!e) return;
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const int* skillId = e->Data().Get(ArgKeys::skillId);
  // Every listening unit can get the event, so one that names another actor is passed over in
  // silence.
  if (!actorId || !skillId || *actorId != ActorId) return;
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  const std::shared_ptr<Skill>* found = skills ? skills->Skills().Find(*skillId) : nullptr;
  if (!found || !*found) {
    zarn::engine::Log::Warning("actor {}: released skill {} is not one of its skills", ActorId, *skillId);
    return;
  }
  // Keeps the skill alive on its own, whatever happens to the skill table during the release. A
  // hit also implies that `skills` is set, which is why it is used unchecked below.
  const std::shared_ptr<Skill> skill = *found;
  if (skill->ActionDuration != 0) {
    PrepareRelease(skill);
    if (skill->Item->CanReleaseAll && skill->CastCount == 0) return;
    if (State == States::InCheckPointBattle) {
      // Stands for the performance about to begin. It is set first because turning on FindTarget
      // can start that performance before returning.
      skills->SkillCastCount = 1;
      TurnOnBattleState(Bit::FindTarget);
    }
    return;
  }
  ActorList targets;
  const auto actions = skill->Item.IsBuilt() && _hero ? skill->Item.SkillActionBySkin(_hero->SkinId()) : nullptr;
  FindAttackTargetsAI* search = GetFindAttackTargetsAI();
  // Targets are sought only for a skill that has an action for the hero's skin; otherwise it is
  // released with an empty list.
  if (actions && !actions->empty() && search) targets = search->FindAttackTargets(*skill->Item, skill->TargetCount);
  ReleaseAtOnce(skill, targets);
}

// The chosen target takes the place of the search, so the unit goes straight to SkillAttacking
// without FindTarget.
void ClientActor::ReleaseSkillToChoosedTarget(Actor& target) {
  const std::shared_ptr<Skill> skill = Services().Battle->CastingSkill();
  if (!skill) return;
  const ActorList chosen{&target};
  if (skill->ActionDuration == 0) {
    ReleaseAtOnce(skill, chosen);
    return;
  }
  PrepareRelease(skill);
  if (skill->Item->CanReleaseAll && skill->CastCount == 0) return;
  SetLockedTargets(chosen);
  TurnOnBattleState(Bit::SkillAttacking);
  if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) skills->SkillCastCount = 1;
}

void ClientActor::StopSkillAttack() {
  // Asked before the base call, which may let go of the behaviour.
  const bool performing = CurrentSkillBehaviour() != nullptr;
  Actor::StopSkillAttack();
  // Turning the bits off also stops the attack's waits. No new order is given here: callers have
  // to turn on a bit or ask the behaviour AI if the unit is to go on.
  if (performing) {
    TurnOffBattleState(Bit::NormalAttacking);
    TurnOffBattleState(Bit::SkillAttacking);
  }
  _currentSkillBehaviour = nullptr;
}

// --- motion slots of the buffs

void ClientActor::SetActorToCharge(int buffKey) {
  _currentBuffKey = buffKey;
  auto* movable = GetComponent<Movable>();
  if (!movable) return;
  if (IsModeB()) {
    movable->Move(MovableBehaviourID::Arrival, ObjectOf(PositionLocator), kChargeSpeed, [self = Handle<ClientActor>(this)] {
      if (ClientActor* actor = self.Get()) actor->OnChargeEnd();
    });
    return;
  }
  if (_lockedTargets.empty()) return;
  _needRefreshChageState = true;
  movable->Move(MovableBehaviourID::Arrival, &_lockedTargets.front()->Object(), kChargeSpeed, nullptr);
}

void ClientActor::RefreshChargeState() {
  if (!_needRefreshChageState) return;
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  const std::shared_ptr<Skill> job = skills ? skills->JobSkill() : nullptr;
  if (_lockedTargets.empty() || !job) return;
  // The range of the job skill counts, not that of the skill that started the charge: the run ends
  // where a normal attack reaches.
  if (!IsInAttackRange(_lockedTargets.front(), job->Item->AttackRange)) return;
  if (auto* movable = GetComponent<Movable>()) movable->StopMove(MovableBehaviourID::Arrival);
  OnChargeEnd();
}

// Lowers the flag first, so the next physics step does not end the charge again. The end counts as
// the end of a performance, so remaining charges may follow.
void ClientActor::OnChargeEnd() {
  _needRefreshChageState = false;
  if (BuffManager* buffs = Buffs()) {
    if (SingleBuff* charge = buffs->FindBuffByKey(_currentBuffKey)) charge->StopWork();
  }
  OnSkillAttackEnd();
  if (_isGoingToBattlePosition) TurnOffBattleState(Bit::GoToBattlePosition);
}

void ClientActor::SetActorBeatBackState(float distance) {
  zarn::engine::Transform& t = GetTransform();
  // Backwards along the unit's own facing: at z 10, looking along +z, a distance of 3 gives z 7.
  // RefreshActorBeatBack does the moving.
  _beatBackPosition = t.Position() - t.Forward() * distance;
  _beatBackFlag = true;
  StopSkillAttack();
}

void ClientActor::RefreshActorBeatBack() {
  if (!_beatBackFlag) return;
  zarn::engine::Transform& t = GetTransform();
  // Each step covers a share of what is left: with a step of 0.02 s a tenth, so 3 becomes 2.7 and
  // then 2.43. The goal is approached ever more slowly and not quite met, hence the limit of 0.1.
  // Height does not count.
  if (CtrlUtilities::DistanceForXZ(t.Position(), _beatBackPosition) > 0.1f) {
    t.SetPosition(Vector3::Lerp(t.Position(), _beatBackPosition, zarn::engine::Time::FixedDeltaTime() * 5.0f));
    return;
  }
  _beatBackFlag = false;
}

void ClientActor::SetActorToTeleSport(float value, Actor* target) {
  if (!target) return;
  if (target->Side != Side) StopSkillAttack();
  // The unit itself as target stands for its first locked target; any other target becomes the
  // locked one.
  if (target == this) {
    if (_lockedTargets.empty()) return;
    target = _lockedTargets.front();
  } else {
    SetLockedTargets(ActorList{target});
  }
  _defaultAttackTarget = target;
  zarn::engine::Transform* foot = target->GetActorPartByIndex(static_cast<int>(Locators::Foot));
  zarn::engine::Transform& t = GetTransform();
  const Vector3 place = foot ? foot->Position() : target->GetTransform().Position();
  t.SetPosition(place);
  // Usually negative, which turns the direction below round. With the foot at the target's own
  // position and radii of 0.5 each, d is -2: a value of 0 puts the unit 2 in front of the target,
  // any other value 2 behind it.
  const float d = CtrlUtilities::DistanceForXZ(t.Position(), target->GetTransform().Position()) - ActorRadius() - target->ActorRadius() - 1.0f;
  const Vector3 along = target->GetTransform().Forward() * (value != 0 ? 1.0f : -1.0f);
  t.SetPosition(t.Position() + along * d);
  NotifySingleEffectCheckSelf();
  t.SetRotation(CtrlUtilities::LookRotationForXZ(place, t.Position()));
  InTeamFormation = false;
  // The interval does not exclude the approach, so it is ended by hand. In mode A the interval's
  // entry code starts it again if the new place is out of range.
  TurnOffBattleState(Bit::MovingTowardTarget);
  TurnOnBattleState(Bit::InAttackinterval);
}

// Begins a fresh normal attack without a new search, so the locked targets stay as they are.
void ClientActor::SetActorResetNormalAttack() {
  StopSkillAttack();
  TurnOnBattleState(Bit::NormalAttacking);
}

// --- abnormal states and interruption

bool ClientActor::NeedStopSkillAttack() const {
  const BuffManager* buffs = Buffs();
  if (!buffs) return Disarmed();
  return buffs->CanNotAttack() || (buffs->CanNotCast() && IsTurnedOn(Bit::SkillAttacking));
}

void ClientActor::AddAbnormalState(const std::string& actionName) {
  Actor::AddAbnormalState(actionName);
  if (NeedStopSkillAttack()) {
    // Reported before StopSkillAttack, which can turn off the bit that is tested here.
    if (CurrentSkill && IsTurnedOn(Bit::SkillAttacking)) {
      if (_buffState) _buffState->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_Skill_Interrupt);
      Services().Battle->AddInterruptCount(*CurrentSkill);
    }
    StopSkillAttack();
    _isStartPerforming = false;
    StartAbnormalAction();
  }
  // Only the walking is ended: in mode B the way to the battle position and any simple move,
  // otherwise the approach. A rooted unit may still attack from where it stands.
  if (Rooted()) {
    if (IsModeB()) {
      if (IsTurnedOn(Bit::GoToBattlePosition)) {
        if (auto* movement = GetComponent<ActorMovement>()) movement->StopMove(false);
        TurnOffBattleState(Bit::GoToBattlePosition);
      }
      Services().Movement->StopSimpleMove(*this);
    } else {
      TurnOffBattleState(Bit::MovingTowardTarget);
    }
  }
  // Neither moving nor attacking is possible, so the bits are cleared; RemoveAbnormalState asks
  // for a new order later.
  if (Rooted() && Disarmed()) TurnOffAllBattleState(Bit::None);
}

void ClientActor::RemoveAbnormalState() {
  Actor::RemoveAbnormalState();
  const BuffManager* buffs = Buffs();
  // If a circling buff is still active and the unit may move again, the circling is taken up in
  // the buff's direction before the next order is given.
  if (buffs && buffs->IsMovingAroundTarget() && !buffs->CanNotMove()) StartAroundTargetInModeB(MoveAroundBuffDirection);
  AdjustActorBehaviour();
}

void ClientActor::GetSkillInterrupted() {
  if (!IsTurnedOn(Bit::NormalAttacking) && !IsTurnedOn(Bit::SkillAttacking)) return;
  Actor::GetSkillInterrupted();
  // An interruption that goes through ends this performance, not necessarily the skill:
  // OnSkillAttackEnd may start the next charge.
  if (CurrentSkill && CurrentSkill->Item->CanBeInterrupt && CurrentSkill->CanbeInterruptByInterruptCount()) {
    OnSkillAttackEnd();
    if (_buffState) _buffState->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_Skill_Interrupt);
  }
}

// Unlike GetSkillInterrupted, it does not ask for CanBeInterrupt, but the skill's interrupt count
// still has a say.
void ClientActor::GetSkillInterruptedForce() {
  if (!IsTurnedOn(Bit::NormalAttacking) && !IsTurnedOn(Bit::SkillAttacking)) return;
  Actor::GetSkillInterruptedForce();
  if (CurrentSkill && CurrentSkill->CanbeInterruptByInterruptCount()) {
    OnSkillAttackEnd();
    if (_buffState) _buffState->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_Skill_Interrupt);
  }
}

// --- battle events

void ClientActor::AnyOneIsDead(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (State != States::InCheckPointBattle) return;
  // Who died is not read from the event; only the unit's own default target matters.
  if (IsAlive(_defaultAttackTarget)) return;
  ConfirmDefaultAttackTarget();
  // An attack under way runs to its end, which brings the next order by itself.
  if (!IsTurnedOn(Bit::NormalAttacking) && !IsTurnedOn(Bit::SkillAttacking)) AdjustActorBehaviour();
}

void ClientActor::OnActorIsBirth(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (State == States::InCheckPointBattle && !_defaultAttackTarget) ConfirmDefaultAttackTarget();
}

void ClientActor::OnBattleWin(const std::any*, ZarnNotification::ZarnEventArgs*) { StopSkillAttack(); }

void ClientActor::OnBattleModeQuit(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // Comes first: once State is StandBy, AdjustActorBehaviour gives no orders, even if the removal
  // of a buff leads there.
  SetActorState(States::StandBy);
  if (!_hero) return;
  if (BuffManager* buffs = Buffs()) {
    buffs->ClearAllBuffs();
    buffs->ResetData();
  } else if (_buffState) {
    _buffState->ClearAllBuffs();
  }
  _hero->ClearBattleData();
}

// --- revival

void ClientActor::ResetState(AvatarCallback callBack) {
  // Lowering these two makes the next StartCheckPointBattle go through its first-battle
  // preparation again.
  _isCheckedBattle = false;
  _routinesWarmed = false;
  _isDead = false;
  _canBeAttack = false;
  _isDying = false;
  _isDissolving = false;
  _defaultAttackTarget = nullptr;
  if (_buffState) _buffState->ClearAllBuffs();
  if (_hero) _hero->InitHeroInfo(Side, true);
  InitAvatarData();
  InitActorData();
  if (Services().Hud->HasStatusInfoBar(*this)) Services().Hud->SetHPProgressValue(*this);
  if (_animator) _animator->SetBool("Isdead", false);
  // Both ways below depend on the state before the revival, so it is saved before State changes.
  const States previous = State;
  State = States::Born;
  // From None or Dead the avatar is requested anew, with callBack going along to the request; a
  // boss puts its old avatar away first. From any other state the present avatar is kept, and
  // callBack runs before this method returns.
  if (previous == States::None || previous == States::Dead) {
    if (Object().CompareTag("Boss")) StoreAvatar();
    InitBirthData(Side, ActorId, std::move(callBack), false);
    return;
  }
  Services().Hud->InitStatusInfoBar(*this, [] {});
  if (previous != States::Dying) StopSkillAttack();
  if (_animator) _animator->SetTrigger("Idle");
  _isInstantiated = true;
  _isDissolving = false;
  if (SceneObject* avatar = Avatar()) {
    // Puts the avatar back under the unit at zero offset, wherever it was left.
    avatar->SetParent(&Object());
    avatar->GetTransform().SetLocalPosition(Vector3());
  }
  if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) skills->EnableAuraSkills();
  if (callBack) callBack(this);
}

}  // namespace ZarnGamePlay
