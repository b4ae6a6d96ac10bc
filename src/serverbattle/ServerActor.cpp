/*
 * Shows on one battle unit what the server reported. Birth sets up identity, hero and avatar; the
 * move methods place the unit and hand its target to the movement service; the damage methods
 * store the reported values instead of computing them. Birth comes first, since it makes the hero
 * and, in MPVE, the locator that circling needs. A timed move shares _targetPos, _speed and
 * _moveDuration with its later re-issue, done by the physics step in RPVP and by a routine
 * elsewhere. In the other direction, a skill command is stored as two ids and sent to the room
 * while the battle runs.
 */
#include "serverbattle/ServerActor.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/flow/BattleEndServices.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "serverbattle/ServerBuffManager.h"
#include "serverbattle/ServerHero.h"
#include "serverbattle/ServerTeamSoulActor.h"
#include "serverbattle/ServerUnitHandlers.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>

namespace ZarnServerBattle {

ZARN_COMPONENT(ServerActor);

using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnAux::CtrlUtilities;
using ZarnGamePlay::ActorType;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleSide;
using ZarnGamePlay::BattleTypes;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

constexpr const char* kAllianceBossDeadPanel = "AllianceBossPlayerDeadPanel";

// Without a coordinator the type is None, so callers can compare the result without a null check
// of their own.
BattleTypes TypeOf(const BattleManager* coordinator) {
  return coordinator ? coordinator->CurrentBattleType() : BattleTypes::None;
}

bool IsAllianceBoss(const BattleManager* coordinator) {
  return coordinator && coordinator->CurrentBattleModule() == BattleModules::MPVE_ALLIANCEBOSS;
}

// The flattened direction from `from` to `to` turned `degrees` about the
// vertical axis (clockwise from above for positive values); zero when the
// points coincide on the ground.
Vector3 TurnedDirection(const Vector3& from, const Vector3& to, float degrees) {
  // Height is dropped before measuring, and the small limit keeps the normalisation from dividing
  // by almost nothing. From (0, 0, 0) to (0, 5, 2) with 90 degrees: d is (0, 0, 2), normalised (0,
  // 0, 1), turned to (1, 0, 0).
  Vector3 d(to.x - from.x, 0, to.z - from.z);
  if (d.Magnitude() <= 1e-6f) return {};
  return Quaternion::Euler(0, degrees, 0) * d.Normalized();
}

}  // namespace

ServerBattleManager* ServerActor::Manager() { return ServerBattleManager::Instance.Get(); }
BattleManager* ServerActor::Coordinator() { return BattleManager::Instance.Get(); }

// Null when there is no hero or it is of another class; the checked cast is why callers test the
// result.
ServerHero* ServerActor::GetServerHero() const { return dynamic_cast<ServerHero*>(GetHero().get()); }

void ServerActor::OnCreated() {
  // Set before the base step, so that anything there asking for the buff state finds this one. The
  // factory's ServerBuffManager is what GetServerBuffManager casts back to.
  SetBuffState(std::make_shared<ZarnGamePlay::ActorBuffCarrier>(
      *this, [](ZarnGamePlay::BuffCarrier& carrier) { return std::make_shared<ServerBuffManager>(&carrier); }));
  Actor::OnCreated();
}

ServerBuffManager* ServerActor::GetServerBuffManager() const {
  const auto* carrier = ZarnGamePlay::ActorBuffCarrier::Of(this);
  return carrier ? dynamic_cast<ServerBuffManager*>(carrier->Manager().get()) : nullptr;
}

// --- birth, revival and death

void ServerActor::Birth(const Data::ActorBirthData& data, bool isRevive) {
  // Stored first because later steps read them: ActorId names the locator, _ownerUID finds the
  // team's centre, and _currentBuffs waits for InstantiateServerActorCallBack.
  ActorId = data.ActorId;
  TeamTag = data.TeamTag;
  _ownerUID = data.OwnerUid;
  _survivalTime = data.SurvivalTime;
  _currentBuffs = data.Buffs;
  _isRevive = isRevive;
  _isHideHp = data.IsHideHp;
  ServerHero* hero = GetServerHero();
  // A revival that finds no hero takes the other branch and gets a new one, so hero is set on both
  // paths.
  if (isRevive && hero) {
    hero->ResetHeroData();
    ResetActorState();
  } else {
    auto made = ZarnGamePlay::InstanceDataObject::Create<ServerHero>(ActorId);
    const auto speedIndex = static_cast<std::size_t>(ZarnGamePlay::HeroAttributes::MoveSpeed);
    // The reported speed replaces the hero's own only if the attribute list reaches that index; a
    // shorter list is left alone rather than written past its end.
    if (made->BattleStartAttributes && speedIndex < made->BattleStartAttributes->size())
      (*made->BattleStartAttributes)[speedIndex] = data.Speed;
    made->SetSkinId(data.SkinId);
    // The raw pointer is taken before the move below, which may leave made empty.
    hero = made.get();
    SetHero(std::move(made));
  }
  hero->SetMapEnemyId(data.MapEnemyId);
  // Must follow ResetActorState, which looks for Dying or Dead in State to finish the old death;
  // set earlier, this would hide it.
  SetActorState(States::InCheckPointBattle);
  const BattleManager* coordinator = Coordinator();
  if (TypeOf(coordinator) == BattleTypes::MPVE) {
    // A locator of an earlier birth is replaced; it goes with its unit's object.
    if (_positionLocatorObject) SceneObject::Destroy(_positionLocatorObject);
    _positionLocatorObject = &SceneObject::Create(std::to_string(ActorId) + "_PositionLocator");
    _positionLocatorObject->GetTransform().SetPosition(GetTransform().Position());
    // Points into the object just made, so the two members have to be replaced together.
    PositionLocator = &_positionLocatorObject->GetTransform();
  }
  // A survival time above 0 makes a summon: 12 gives Summon, 0 gives Actor. Summons are not
  // entered in the battle camp below and never take the born-dead branch.
  Type = data.SurvivalTime > 0 ? ActorType::Summon : ActorType::Actor;
  const ServerBattleManager* manager = Manager();
  // Without a manager the camp cannot be compared, and the unit counts as an enemy.
  Side = manager && data.Camp == manager->MyCamp ? BattleSide::Player : BattleSide::Enemy;
  // A revival is left out because it reuses a unit that went through this at its first birth.
  if (!isRevive && Type == ActorType::Actor && Coordinator()) Coordinator()->InsertTargetToBattleCamp(*this);
  if (data.HP == 0 && Type == ActorType::Actor) {
    // Born dead: no avatar; the skills and the avatar-ready step still run.
    _canMove = false;
    _isDead = true;
    SetActorState(States::Dead);
    // The callback may come after the unit's object is gone, so it holds a Handle and asks for the
    // unit again instead of using this.
    Actor::Services().Skills->InitActorSkills(*this, [self = zarn::engine::Handle<ServerActor>(this)] {
      if (ServerActor* unit = self.Get()) unit->InstantiateServerActorCallBack(unit);
    });
  } else {
    InstantiateAvatar(data.ItemId, true, [](Actor* actor) {
      if (auto* unit = dynamic_cast<ServerActor*>(actor)) unit->InstantiateServerActorCallBack(actor);
    }, false);
  }
  if (manager && manager->AllianceMovingState) {
    const auto team = manager->AllianceMovingState->find(_ownerUID);
    if (team != manager->AllianceMovingState->end()) RecordPosInfoToCenter(team->second.Pos);
  }
}

void ServerActor::ResetActorState() {
  // A revival keeps the same object, so each flag left over from the last life has to be cleared
  // by hand.
  _canMove = _isAroundingTarget = _isDead = _isCurrentBattleEnd = _isMovingToTarget = _isDying = _isDissolving = false;
  _isStartPerforming = _isBeHitting = _isInstantiated = _isHintAndRun = _isBirth = false;
  // The animator is tested because a unit can be without one: one born dead got no avatar.
  if (ActorAnimator()) SetAnimatorMoveDirection(0);
  _canBeAttack = true;
  _intervalTimecounter = 0;
  _beHitTime = 0.8f;
  _stopAroundTimer = 0;
  _dissolvingInterval = 0.5f;
  // A unit still dying or dead completes its death clean-up first.
  if (State == States::Dying || State == States::Dead) ActorIsDead();
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, ActorId);
  NotificationCenter::GetInstance().PostNotification(Events::ACTOR_IS_BIRTH, nullptr, &args);
}

void ServerActor::InstantiateServerActorCallBack(Actor*) {
  // Second half of Birth, run once the avatar or the skills are ready. It relies on _currentBuffs,
  // _isRevive and _isHideHp, which Birth stored before starting the load.
  if (ServerHero* hero = GetServerHero()) hero->ConfigSkillData();
  BattleManager* coordinator = Coordinator();
  if (coordinator) coordinator->RefreshAvatarLoadedState();
  // The birth buffs reach the buff mirror through the unit handlers.
  if (ServerBattleManager* manager = Manager(); manager && !_currentBuffs.empty())
    manager->Units().AddBirthBuffs(*this, _currentBuffs);
  ZarnGamePlay::ActorSkillManager* skills = ZarnGamePlay::ActorSkillManager::Of(*this);
  if (IsAllianceBoss(coordinator) && Type == ActorType::Actor) {
    if (Object().CompareTag("Player")) {
      if (const auto panel = coordinator->BattleUI()) panel->InsertSkillButtons({this});
      // Ends the reviving state that SetActorDead began when the player's own unit died in this
      // kind of battle.
      if (ServerBattleManager* manager = Manager()) manager->IsInRevivingState = false;
    }
    // Revivals are excluded here because the next block starts their skills; without the test they
    // would be started twice.
    if (!_isRevive && skills) skills->StartUpSkills();
  }
  if (_isRevive) {
    if (Type == ActorType::Actor && skills) skills->StartUpSkills();
    if (coordinator) coordinator->Landing().SingleActorStartLanding(*this, nullptr, true, 0, false);
  }
  // Written on each birth, not just for hidden units, so a unit hidden in one life and shown in
  // the next goes back from 0 to 1.
  const float alpha = _isHideHp ? 0.0f : 1.0f;
  Actor::Services().Hud->SetNumberFloatingAlpha(*this, alpha);
  Actor::Services().Hud->SetStatusBarAlpha(*this, alpha);
}

void ServerActor::SetActorDead() {
  _canMove = false;
  // A re-issue still waiting would otherwise set the dead unit moving again when its time is up.
  StopWaitForStopMove();
  // The animator's speed, the attack's end, the dead mark, Dying, the status
  // bar, the death effect and sound and ACTOR_IS_DEAD.
  SetActorToDead();
  const ServerBattleManager* manager = Manager();
  BattleManager* coordinator = Coordinator();
  // What follows concerns the local player's team only: summons and units of other owners are done
  // here.
  if (!manager || !coordinator || Type != ActorType::Actor || _ownerUID != manager->Services().PlayerUid()) return;
  const auto soul = manager->TeamSoulActors.find(_ownerUID);
  ServerTeamSoulActor* own = soul == manager->TeamSoulActors.end() ? nullptr : soul->second;
  if (IsAllianceBoss(coordinator)) {
    // Manager() is asked again because the local pointer is const. The flag stays until the
    // callback of a unit tagged Player clears it.
    Manager()->IsInRevivingState = true;
    if (own) own->StopMoveAround();
    coordinator->Services().End->ShowTipPanel(kAllianceBossDeadPanel, {});
  } else if (TypeOf(coordinator) != BattleTypes::RPVP && !Actor::Services().Battle->CanMoveTeamInBattle()) {
    if (own) own->StopMoveAround();
  }
}

// --- moves

Vector3 ServerActor::AtOwnHeight(float x, float z) const { return {x, GetTransform().Position().y, z}; }

void ServerActor::MoveTo(const Vector3& target, float speed) {
  // The earlier completion goes first, so that the one registered by StartMoveToTargetPosition
  // does not run at the end of this unrelated move.
  Actor::Services().Movement->RemoveCallBack(*this);
  Actor::Services().Movement->Move(*this, target, speed, nullptr);
}

void ServerActor::StopWaitForStopMove() {
  // The list also holds routines that have already ended, since nothing but this method takes
  // handles out.
  for (const zarn::engine::RoutineHandle& routine : _waitForStopMove) StopRoutine(routine);
  _waitForStopMove.clear();
}

void ServerActor::StartMove(const Data::ActorMoveData& data) {
  _moveDuration = data.MoveTime;
  // The record has ground coordinates only, so the unit's present height is filled in: at height
  // 2, (5, 8) becomes (5, 2, 8).
  _currentPos = AtOwnHeight(data.CurrentPosX, data.CurrentPosZ);
  _targetPos = AtOwnHeight(data.TargetPosX, data.TargetPosZ);
  // Written as a negated comparison so that a NaN duration lands here too; a test for <= 0 would
  // let it through.
  if (!(data.MoveTime > 0)) {
    // No duration: the unit stands at its target at once (a speed from a
    // division by the duration would be infinite or undefined).
    if (!_toldNoMoveTime) {
      _toldNoMoveTime = true;
      Log::Warning("server actor {}: a timed move of {} s; the unit is placed at its target (told once a unit)", ActorId,
                   data.MoveTime);
    }
    _speed = 0;
    _canMove = false;
    GetTransform().SetPosition(_targetPos);
    return;
  }
  // Over the ground from (0, 0) to (3, 4) in 2 s: distance 5, speed 2.5.
  _speed = Vector3::Distance(_currentPos, _targetPos) / data.MoveTime;
  // The unit is put at the reported start first, because the speed was worked out for the distance
  // from there.
  GetTransform().SetPosition(_currentPos);
  MoveTo(_targetPos, _speed);
  if (TypeOf(Coordinator()) == BattleTypes::RPVP) {
    // In RPVP, _canMove switches on the count in OnPhysicsStep, which starts from 0 for each move;
    // other battles wait in a routine.
    _canMove = true;
    _moveTimer = 0;
  } else if (IsActiveAndEnabled()) {
    _waitForStopMove.push_back(StartRoutine(WaitForStopMove()));
  }
}

zarn::engine::Routine ServerActor::WaitForStopMove() {
  co_await zarn::engine::WaitSeconds(_moveDuration);
  // Target and speed are read after the wait, so if another StartMove came in meanwhile, this
  // repeats the newer move, not the one that started the routine.
  MoveTo(_targetPos, _speed);
}

void ServerActor::StopMove(const Data::ActorStopMoveData& data) {
  _canMove = false;
  StopWaitForStopMove();
  _targetPos = AtOwnHeight(data.TargetPosX, data.TargetPosZ);
  zarn::engine::Transform& transform = GetTransform();
  // The unit jumps to the reported stop point, wherever its own movement had got to, and only then
  // is the movement ended.
  transform.SetPosition(_targetPos);
  Actor::Services().Movement->StopArrival(*this);
  const BattleManager* coordinator = Coordinator();
  const Actor* towards = coordinator ? coordinator->GetActorByActorId(data.TowardsId) : nullptr;
  // An unknown id leaves the rotation as it is, and so does the unit's own id, which would give no
  // direction to look in.
  if (towards && towards != this) {
    transform.SetRotation(CtrlUtilities::LookRotationForXZ(towards->GetTransform().Position(), transform.Position()));
    _rotation = transform.Rotation();
  }
}

void ServerActor::StartSimpleMove(const Data::ActorSimpleMoveData& data) {
  // Waiting re-issues of a timed move are cancelled, or they would replace this move later. The
  // record gives the speed itself, so no duration is needed and nothing is re-issued.
  StopWaitForStopMove();
  _currentPos = AtOwnHeight(data.CurrentPosX, data.CurrentPosZ);
  _targetPos = AtOwnHeight(data.TargetPosX, data.TargetPosZ);
  GetTransform().SetPosition(_currentPos);
  MoveTo(_targetPos, data.Speed);
}

void ServerActor::InterruptSimpleMove() {
  // Unlike StopMove, this leaves the unit where it stands and does not turn it.
  StopWaitForStopMove();
  Actor::Services().Movement->StopArrival(*this);
}

// --- the physics step

void ServerActor::OnPhysicsStep() {
  // In State None even the base step is skipped; Birth is what moves a unit on to
  // InCheckPointBattle.
  if (State == States::None) return;
  Actor::OnPhysicsStep();
  if (_canMove && TypeOf(Coordinator()) == BattleTypes::RPVP) {
    _moveTimer += zarn::engine::Time::FixedDeltaTime();
    // With a step of 0.02 s and a duration of 1 s this is reached after about 50 steps. Clearing
    // _canMove then limits the re-issue to one for each StartMove.
    if (_moveTimer >= _moveDuration) {
      MoveTo(_targetPos, _speed);
      _canMove = false;
    }
  }
  StepInBattle();
}

void ServerActor::StepInBattle() {
  // TurnOnBattleState keeps SkillAttacking and InAttackinterval apart, so slots set through it do
  // not ask for both rotations in one step.
  if (IsTurnedOn(Bit::SkillAttacking)) RotationToTarget();
  if (IsTurnedOn(Bit::StopAroundTarget)) InStopAroundTarget();
  if (IsTurnedOn(Bit::InAttackinterval) && Object().CompareTag("Boss")) RotationToDefault();
}

// --- state slots

void ServerActor::TurnOnBattleState(Bit state) {
  // The new slot is set first, then its opposite is cleared: moving around against standing still,
  // attacking against the interval. A walk to a position has no opposite and starts its movement
  // instead.
  Actor::TurnOnBattleState(state);
  switch (state) {
    case Bit::MovingAroundTarget: Actor::TurnOffBattleState(Bit::StopAroundTarget); break;
    case Bit::StopAroundTarget: Actor::TurnOffBattleState(Bit::MovingAroundTarget); break;
    case Bit::SkillAttacking: Actor::TurnOffBattleState(Bit::InAttackinterval); break;
    case Bit::InAttackinterval: Actor::TurnOffBattleState(Bit::SkillAttacking); break;
    case Bit::MovingToTargetPosition: StartMoveToTargetPosition(); break;
    default: break;
  }
}

void ServerActor::TurnOffBattleState(Bit state) {
  // Turning off a slot that is not on does nothing, so a repeated call cannot stop a movement
  // begun for another reason.
  if (!IsTurnedOn(state)) return;
  Actor::TurnOffBattleState(state);
  if (state != Bit::MovingToTargetPosition) return;
  // The completion is removed before the movement is stopped, so that breaking off the walk does
  // not count as an arrival and turn on Idle.
  Actor::Services().Movement->RemoveCallBack(*this);
  Actor::Services().Movement->StopArrival(*this);
  _isMovingToTarget = false;
}

void ServerActor::StartMoveToTargetPosition() {
  _isMovingToTarget = true;
  zarn::engine::Transform& transform = GetTransform();
  const Vector3 to = MoveToTargetPos - transform.Position();
  // A unit already at its target has no direction to look in and keeps its rotation.
  if (to.Magnitude() > 1e-6f) transform.SetRotation(Quaternion::LookRotation(to.Normalized(), Vector3::Up()));
  // Without a hero the move is still issued, at speed 0.
  const float speed = GetHero() ? GetHero()->MoveSpeed() : 0.0f;
  // Runs on arrival. The unit may be destroyed during the walk, so the Handle is checked before
  // any member is touched.
  Actor::Services().Movement->Move(*this, MoveToTargetPos, speed, [self = zarn::engine::Handle<ServerActor>(this)] {
    ServerActor* unit = self.Get();
    if (!unit) return;
    unit->_isMovingToTarget = false;
    unit->Actor::TurnOffBattleState(Bit::MovingTowardTarget);
    unit->TurnOnBattleState(Bit::Idle);
    unit->BuffMovesToTarget = false;
  });
}

void ServerActor::AddAbnormalState(const std::string& actionName) {
  Actor::AddAbnormalState(actionName);
  StartAbnormalAction();
}

void ServerActor::GetSkillInterrupted() {
  // Outside a skill or normal attack there is nothing to break off, and the base method is not
  // run.
  if (IsTurnedOn(Bit::SkillAttacking) || IsTurnedOn(Bit::NormalAttacking)) Actor::GetSkillInterrupted();
}

// --- circling

bool ServerActor::Rooted() const { return BuffState() && BuffState()->IsCanNotMove(); }

void ServerActor::StartAroundTarget(float direction) {
  // Stored even if a dead or rooted unit returns below, because RefreshPositionLocator reads it to
  // choose between sliding and ordinary circling.
  _isSlideMove = false;
  if (IsDead() || Rooted()) return;
  // The reported direction is halved, so 1 is passed on as 0.5; the slide and the start by speed
  // pass their values unchanged.
  Actor::StartAroundTarget(direction * 0.5f);
}

void ServerActor::StartAroundTargetBySpeed(float speed) {
  _isSlideMove = false;
  if (IsDead() || Rooted()) return;
  Actor::StartAroundTarget(speed);
}

void ServerActor::StartSlideMoveAroundTarget(float direction) {
  _isSlideMove = true;
  if (IsDead() || Rooted()) return;
  Actor::StartSlideMoveAroundTarget(direction);
}

void ServerActor::StopAroundTarget(float posX, float posZ) {
  _isSlideMove = false;
  const Vector3 at = AtOwnHeight(posX, posZ);
  GetTransform().SetPosition(at);
  // The locator gets the same point, so no distance is left between it and the unit for later
  // circling to make up.
  if (PositionLocator) PositionLocator->SetPosition(at);
  Actor::StopAroundTarget();
}

void ServerActor::PlaceLocatorAroundCentre(const Vector3& centre) {
  const BattleManager* coordinator = Coordinator();
  const SceneObject* boss = coordinator ? coordinator->CurrentBoss() : nullptr;
  if (!boss || !PositionLocator) return;
  const Vector3 b = boss->GetTransform().Position();
  // With the boss at the origin, the centre at (0, 0, 10), an angle of 90 and a radius of 4, the
  // place is (4, 0, 0). A centre right on the boss gives a zero direction, hence the boss's own
  // position.
  Vector3 place = b + TurnedDirection(b, centre, _aroundAngle) * _aroundRadius;
  // Only the ground position comes from the boss; the locator stays at the unit's height.
  place.y = GetTransform().Position().y;
  PositionLocator->SetPosition(place);
}

void ServerActor::RefreshPositionLocator() {
  const ServerBattleManager* manager = Manager();
  if (!_isAroundingTarget || IsDead() || !manager || !manager->IsBattleStart || !PositionLocator) return;
  if (manager->AllianceMovingState) {
    const auto team = manager->AllianceMovingState->find(_ownerUID);
    // A centre reported for the owner's team takes precedence: the return below keeps the buff's
    // own circling from moving the locator a second time.
    if (team != manager->AllianceMovingState->end()) {
      PlaceLocatorAroundCentre(team->second.Pos);
      if (_isSlideMove) DoSlideAroundJob();
      else DoMoveAroundJob();
      return;
    }
  }
  const BattleManager* coordinator = Coordinator();
  const SceneObject* boss = coordinator ? coordinator->CurrentBoss() : nullptr;
  if (!BuffCirclesBoss || !boss) return;
  const Vector3 b = boss->GetTransform().Position();
  // Each call turns the locator AroundDirection degrees further from where it is now, at a
  // constant radius. With 2 degrees a call, 45 calls make a quarter turn.
  Vector3 place = b + TurnedDirection(b, PositionLocator->Position(), AroundDirection) * _aroundRadius;
  place.y = GetTransform().Position().y;
  PositionLocator->SetPosition(place);
  DoMoveAroundJob();
}

void ServerActor::AdjustActorPosition() {
  const ServerBattleManager* manager = Manager();
  if (IsDead() || !manager || !manager->AllianceMovingState || !PositionLocator) return;
  const auto team = manager->AllianceMovingState->find(_ownerUID);
  if (team == manager->AllianceMovingState->end()) return;
  PlaceLocatorAroundCentre(team->second.Pos);
  // A rooted unit stays where it is, but its locator has already been moved to the corrected
  // place.
  if (Rooted()) return;
  const Vector3 locator = PositionLocator->Position();
  GetTransform().SetPosition(AtOwnHeight(locator.x, locator.z));
}

Vector3 ServerActor::GetRotateTargetPos() const {
  const ServerBattleManager* manager = Manager();
  // With no centre for RotateTargetUID the result is the zero vector, which a caller cannot tell
  // from a centre at the origin.
  if (!manager || !manager->AllianceMovingState) return {};
  const auto team = manager->AllianceMovingState->find(RotateTargetUID);
  return team == manager->AllianceMovingState->end() ? Vector3{} : team->second.Pos;
}

// --- damage, shields and teleport

void ServerActor::GetDamage(float damage, float hp, Actor* attacker, ZarnGamePlay::DamageResultTypes damageType,
                            ZarnGamePlay::BuffEffectType buffEffectType) {
  ShowDamageFloatingNumber(damage, damageType, attacker, buffEffectType);
  // The reported hp is the final value, so nothing is subtracted: damage 30 with hp 70 shows 30
  // and sets 70.
  if (GetHero()) GetHero()->SetHP(hp);
  if (Actor::Services().Hud->HasStatusInfoBar(*this)) SetHpProgressValue();
}

// Damage above 0 was absorbed (shown) and leaves hp; 0 or less sets up a shield of hp.
template <class Shield>
void ServerActor::TakeShieldReport(Shield& shield, float damage, float hp, Actor* attacker) {
  // A report of (0, 200) sets value and maximum to 200; a following (50, 150) shows 50 absorbed
  // and leaves 150 of 200, the maximum unchanged.
  if (damage > 0) {
    ShowShieldAbsorbDamage(damage, attacker);
    shield.ShieldValue = hp;
  } else {
    shield.ShieldValue = shield.MaxShieldValue = hp;
  }
  SetProgressValue();
}

void ServerActor::GetShieldDamage(float damage, float hp, Actor* attacker, ZarnGamePlay::DamageResultTypes, int type) {
  if (!GetHero()) return;
  // Set before the report is applied, because that ends by refreshing the progress display.
  GetHero()->ShieldData.ShieldType = type;
  TakeShieldReport(GetHero()->ShieldData, damage, hp, attacker);
}

void ServerActor::UpdateSuckCureShieldData(float damage, float hp, Actor* attacker) {
  if (GetHero()) TakeShieldReport(GetHero()->ShieldSuckCureData, damage, hp, attacker);
}

void ServerActor::SetActorToTeleSport(const std::vector<double>& effectValue, Actor* target) {
  ServerBattleManager* manager = Manager();
  // Indices 1 and 2 are read below, so three values are the least that will do.
  if (effectValue.size() < 3 || !manager) {
    Log::Error("server actor {}: a teleport without a position ({} values); the unit stays", ActorId, effectValue.size());
    return;
  }
  const Vector3 at = manager->CalculateBattlePosition(static_cast<float>(effectValue[1]), static_cast<float>(effectValue[2]));
  zarn::engine::Transform& transform = GetTransform();
  transform.SetPosition(AtOwnHeight(at.x, at.z));
  // The first locked target goes before the one passed in; if the choice is null or the unit
  // itself, the rotation stays.
  const Actor* face = GetLockedTargets().empty() ? target : GetLockedTargets().front();
  if (face && face != this)
    transform.SetRotation(CtrlUtilities::LookRotationForXZ(face->GetTransform().Position(), transform.Position()));
}

// --- skills and the command

void ServerActor::StopSkillAttack() {
  Actor::StopSkillAttack();
  TurnOffBattleState(Bit::SkillAttacking);
}

void ServerActor::StopAttack() {
  _isStartPerforming = false;
  StopSkillAttack();
}

void ServerActor::PlaySkillEffect() {
  const BattleManager* coordinator = Coordinator();
  const ServerBattleManager* manager = Manager();
  const BattleTypes type = TypeOf(coordinator);
  const bool own = manager && _ownerUID == manager->Services().PlayerUid();
  // In MPVE only units of the local player show the effect, in RPVP those of both sides, and in
  // other battle types none.
  if ((type == BattleTypes::MPVE && own) || type == BattleTypes::RPVP) Actor::PlaySkillEffect();
}

void ServerActor::ReleaseSkillToChoosedTarget(Actor& target) {
  const BattleManager* coordinator = Coordinator();
  const auto& skill = coordinator ? coordinator->CastingSkill() : nullptr;
  // No message goes out unless a skill is being cast and its record has been built.
  if (!skill || !skill->Item.IsBuilt()) return;
  _releaseSkillId = skill->Item->ItemID;
  _releaseTargetId = target.ActorId;
  SendReleaseSkillRequest();
}

void ServerActor::onSkillRelease(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!e) return;
  const auto skillId = e->Data().Get(ArgKeys::skillId);
  const auto actorId = e->Data().Get(ArgKeys::actorId);
  // The skill id is kept even when the event names another unit; the actor id check below lets
  // only the named unit send.
  if (skillId) _releaseSkillId = *skillId;
  if (!actorId || *actorId != ActorId) return;
  // No target was chosen with this command, so the id left by an earlier
  // ReleaseSkillToChoosedTarget must not go out with it.
  _releaseTargetId = 0;
  SendReleaseSkillRequest();
}

const zarn::io::Json& ServerActor::ReleaseSkillMessage() {
  // One member object is reused, so the returned reference shows the next command's values once
  // this is called again.
  _sendSkillData.clear();
  _sendSkillData["act"] = static_cast<int>(ServerBattleUDPClient::BattleAction::CastSkill);
  _sendSkillData["cid"] = ActorId;
  _sendSkillData["skillId"] = _releaseSkillId;
  _sendSkillData["targetId"] = _releaseTargetId;
  return _sendSkillData;
}

void ServerActor::SendReleaseSkillRequest() {
  const ServerBattleManager* manager = Manager();
  ServerBattleUDPClient& room = ServerBattleUDPClient::Instance();
  // A command given before the battle starts or without a room client is dropped, not queued for
  // later.
  if (!manager || !manager->IsBattleStart || !room.UdpClient()) return;
  room.SendAct(ReleaseSkillMessage());
}

}  // namespace ZarnServerBattle
