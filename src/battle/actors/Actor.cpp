/*
 * Holds the base behaviour of a battle unit: its links to the services it works through, its
 * targets, its attack timing and its battle states. The constructor reserves room for the target
 * lists, OnCreated reads the attack limits, and OnActivated and OnDeactivated pair up to add and
 * remove the event handlers. While active, OnPhysicsStep drives the unit according to State, which
 * the standby methods use to pause it. Battle, movement and skill questions go through Services(),
 * whose entries are used without null checks, so SetServices fills the gaps first.
 */
#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"

#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/LocatingActor.h"
#include "battle/actors/PoolAvatarSource.h"
#include "battle/actors/locomotion/ComponentLocomotion.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "config/GlobalSetting.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"
#include "shell/Tags.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>

namespace ZarnGamePlay {

namespace {

// The battle modules in which both sides field heroes.
constexpr int kBothSidesHeroModules[] = {3, 13, 14, 28, 29, 31, 32, 45};

constexpr Actor::InCheckPointBattleState kAllBattleStates[] = {
    Actor::InCheckPointBattleState::None,           Actor::InCheckPointBattleState::Idle,
    Actor::InCheckPointBattleState::FindTarget,     Actor::InCheckPointBattleState::MovingTowardTarget,
    Actor::InCheckPointBattleState::MovingAroundTarget, Actor::InCheckPointBattleState::StopAroundTarget,
    Actor::InCheckPointBattleState::GoToBattlePosition, Actor::InCheckPointBattleState::NormalAttacking,
    Actor::InCheckPointBattleState::SkillAttacking, Actor::InCheckPointBattleState::InAttackinterval,
    Actor::InCheckPointBattleState::StrategyMoving, Actor::InCheckPointBattleState::MovingToTargetPosition,
};

}  // namespace

ActorServices Actor::DefaultServices() {
  ActorServices s;
  s.Markers = std::make_shared<LocatingActorPool>();
  s.Avatars = std::make_shared<PoolAvatarSource>();
  s.Movement = std::make_shared<AILocomotion::ComponentLocomotion>();
  return s;
}

// A caller may pass just the services it wants to replace. Each null entry gets a default before
// the set is stored, because the unit's methods dereference entries directly.
void Actor::SetServices(ActorServices services) {
  if (!services.Battle) services.Battle = std::make_shared<ActorBattleServices>();
  if (!services.Hud) services.Hud = std::make_shared<ActorHud>();
  if (!services.Skills) services.Skills = std::make_shared<ActorSkills>();
  if (!services.Movement) services.Movement = std::make_shared<AILocomotion::ComponentLocomotion>();
  if (!services.Panels) services.Panels = std::make_shared<ActorPanels>();
  if (!services.Markers) services.Markers = std::make_shared<LocatingActorPool>();
  if (!services.Avatars) services.Avatars = std::make_shared<PoolAvatarSource>();
  Services() = std::move(services);
}

Actor::Actor() {
  _lockedTargets.reserve(kLockedTargetRoom);
  // Made now rather than at the unit's first cast in the fight.
  _targetCasters.reserve(kLockedTargetRoom);
  _hintTargets.reserve(kLockedTargetRoom);
  // The skill manager fills them when it is created.
  PlayerAuraAttributes.reserve(BattleAttributeManager::AttributesCount);
  EnemyAuraAttributes.reserve(BattleAttributeManager::AttributesCount);
  static_cast<void>(CasterView());
  _buffState = std::make_shared<ActorBuffCarrier>(*this);
}

void Actor::OnCreated() {
  _controller = GetComponent<zarn::engine::CharacterController>();
  const ZarnAux::GlobalSetting& settings = ZarnAux::GlobalSetting::GetInstance();
  // Copied once here, so GetAttackSpeed works from these values and not from the settings object.
  _minAttackIntervalBonus = settings.MinAttackIntervalBonus;
  _maxAttackIntervalBonus = settings.MaxAttackIntervalBonus;
  if (!_buffState) _buffState = std::make_shared<ActorBuffCarrier>(*this);
}

namespace {
using ZarnNotification::EventHandler;
using ZarnNotification::NotificationCenter;
using ZarnNotification::Events;
}  // namespace

// The handlers hold a pointer to this unit, so each one added here needs its matching removal in
// OnDeactivated.
void Actor::OnActivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.AddEventHandler(Events::SKILL_RELEASED, EventHandler::Bind<&Actor::onSkillRelease>(this));
  center.AddEventHandler(Events::RETARGET_ACTOR_DEFAULT_TARGET, EventHandler::Bind<&Actor::OnRetargetDefaultTarget>(this));
  center.AddEventHandler(Events::CHANGE_ALLIANCE_RENDERER_STATE, EventHandler::Bind<&Actor::OnChangeAllianceRenderState>(this));
  if (_buffState) _buffState->OnActivated();
}

// Removal passes freshly bound handlers, not stored ones, so each must name the same event, method
// and object as in OnActivated. A mismatch would leave the centre calling a unit that is no longer
// active.
void Actor::OnDeactivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.RemoveEventHandler(Events::SKILL_RELEASED, EventHandler::Bind<&Actor::onSkillRelease>(this));
  center.RemoveEventHandler(Events::RETARGET_ACTOR_DEFAULT_TARGET, EventHandler::Bind<&Actor::OnRetargetDefaultTarget>(this));
  center.RemoveEventHandler(Events::CHANGE_ALLIANCE_RENDERER_STATE, EventHandler::Bind<&Actor::OnChangeAllianceRenderState>(this));
  if (_buffState) _buffState->OnDeactivated();
  StopAllRoutines();
}

// Only a unit that currently targets itself chooses again; one with another target, or none,
// ignores the event.
void Actor::OnRetargetDefaultTarget(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (_defaultAttackTarget == this) ConfirmDefaultAttackTarget();
}

// Hides an ally by moving its avatar to the pool layer, and shows it by moving it back to the
// units layer. An event without the flag leaves the layer as it is.
void Actor::OnChangeAllianceRenderState(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!IsAlliance || !_avatar || !e) return;
  const bool* shown = e->Data().Get(ZarnNotification::ArgKeys::isRenderer);
  if (!shown) return;
  PoolManager::ChangeLayers(_avatar, *shown ? static_cast<int>(ZarnAux::LayersID::Units) : PoolManager::ObjectPoolLayer);
}

// Standby suspends everything below, including rotation and soaring. Dying and dead units still
// pass, since CheckActorState has to run their handling on each step.
void Actor::OnPhysicsStep() {
  if (State == States::None || State == States::StandBy) return;
  CheckActorState();
  RefreshPositionLocator();
  if (_isSelfRotating) InSelfRotation();
  if (_isSoar) SoarFlying();
}

// Only a found component is cached. After a miss the next call searches again, so a component
// added later is still picked up.
FindAttackTargetsAI* Actor::GetFindAttackTargetsAI() const {
  if (!_findAttackTargetsAI) _findAttackTargetsAI = GetComponent<FindAttackTargetsAI>();
  return _findAttackTargetsAI;
}

bool Actor::IsTeamSoulUnit() const { return _hero && !_hero->CharacterItem.IsBuilt(); }

float Actor::ActorHeight() const { return _controller ? _controller->Height() : 0.0f; }

float Actor::ActorSpeed() const { return _hero ? _hero->MoveSpeed() : 0.0f; }

bool Actor::CanBeRenderer() const { return !IsAlliance || Services().Battle->CanRendererAlliance(); }

void Actor::TurnOnBattleState(InCheckPointBattleState state) { _inCheckPointBattleState = _inCheckPointBattleState | state; }

// States are bit flags, so the mask clears the given bits and leaves the others on.
void Actor::TurnOffBattleState(InCheckPointBattleState state) {
  _inCheckPointBattleState = static_cast<InCheckPointBattleState>(static_cast<int>(_inCheckPointBattleState) & ~static_cast<int>(state));
}

// Keeps exceptState only if it was already on; it is never switched on here. With Idle and
// FindTarget on, excepting Idle leaves Idle alone, while excepting NormalAttacking leaves None.
void Actor::TurnOffAllBattleState(InCheckPointBattleState exceptState) {
  // Must be read before the clearing below, which wipes this flag as well.
  const bool keep = exceptState != InCheckPointBattleState::None && IsTurnedOn(exceptState);
  for (InCheckPointBattleState s : kAllBattleStates) {
    if (s != exceptState) TurnOffBattleState(s);
  }
  _inCheckPointBattleState = InCheckPointBattleState::None;
  if (keep) TurnOnBattleState(exceptState);
}

void Actor::CheckActorState() {
  if (State == States::Dead) {
    ActorIsDead();
  } else if (State == States::Dying) {
    ActorIsDying();
  }
}

// A dead unit is left alone, as StandBy would replace its state and stop its death handling in
// OnPhysicsStep.
void Actor::StartStandby() {
  if (_isDead) return;
  SetActorState(States::StandBy);
  StopSkillAttack();
  Services().Movement->StopArrival(*this);
}

// Unlike StartStandby, this has no check for death and does not stop a skill attack. The callback
// is dropped before the arrival is stopped, so it is already gone when the movement ends.
void Actor::StartStandByForTeach() {
  SetActorState(States::StandBy);
  ActorLocomotion& movement = *Services().Movement;
  movement.RemoveCallBack(*this);
  movement.StopArrival(*this);
}

void Actor::InitActorData() {
  _defaultAttackTarget = nullptr;
  _isDissolving = false;
  IsInBattlePostion = false;
  _isBeHitting = false;
  _isMovingToTarget = false;
  _isSelfRotating = false;
  InTeamFormation = true;
  _lockedTargets.clear();
}

void Actor::SetLockedTargets(const ActorList& targets) {
  // Assigning a list from its own iterators is not allowed, so passing the unit's own list back
  // must do nothing.
  if (&targets == &_lockedTargets) return;
  _lockedTargets.assign(targets.begin(), targets.end());
}

// In the last section the target stays null. ForcetRefreshDefaultAttackTarget skips that check and
// searches in any section.
void Actor::ConfirmDefaultAttackTarget() {
  _defaultAttackTarget = nullptr;
  if (Services().Battle->IsLastSection()) return;
  ForcetRefreshDefaultAttackTarget();
}

void Actor::ForcetRefreshDefaultAttackTarget() {
  FindAttackTargetsAI* ai = GetFindAttackTargetsAI();
  _defaultAttackTarget = ai ? ai->FindDefaultTarget() : nullptr;
}

// Limits the hero's bonus and adds it to a base speed of 1. With limits of -0.5 and 2, a bonus of
// 0.25 gives 1.25, 3 gives 3 and -0.8 gives 0.5, before the floor below. Without a hero the bonus
// counts as 0.
float Actor::GetAttackSpeed() const {
  const float p = _hero ? _hero->AttackIntervalPercent() : 0.0f;
  const float speed = p > _maxAttackIntervalBonus ? 1.0f + _maxAttackIntervalBonus : 1.0f + std::max(p, _minAttackIntervalBonus);
  // A lower limit of -1 or below would make the speed 0 or negative and the
  // attack interval infinite or negative.
  return std::max(speed, kMinAttackSpeed);
}

// A higher speed shortens the wait: an interval of 2 at speed 1.25 becomes 1.6. The floor in
// GetAttackSpeed keeps the divisor above zero.
float Actor::GetAttackInterval() const {
  const float interval = _hero ? _hero->AttackInterval() : 0.0f;
  return interval / GetAttackSpeed();
}

// In a listed module such as 13, an Actor on either side counts; in module 5, which is not listed,
// only one on the player's side does. Other unit types never count.
bool Actor::CheckIsPlayerHero() const {
  if (Type != ActorType::Actor) return false;
  const int module = Services().Battle->CurrentBattleModule();
  if (std::ranges::find(kBothSidesHeroModules, module) != std::end(kBothSidesHeroModules)) return true;
  return Side == BattleSide::Player;
}

// Searches the unit's own skills before its buff skills, and the first match wins. When neither
// list has the id, the job skill is returned whatever its id, so a result does not prove a match.
std::shared_ptr<Skill> Actor::GetSkillByID(int id) const {
  const ActorSkills& skills = *Services().Skills;
  for (const auto& list : {skills.Skills(*this), skills.BuffSkills(*this)}) {
    for (const auto& skill : list) {
      if (skill && skill->ItemID() == id) return skill;
    }
  }
  return skills.JobSkill(*this);
}

// An index out of range also falls back to the unit's own transform, so the result is never null.
zarn::engine::Transform* Actor::GetActorPartByIndex(int index) const {
  // A part the avatar does not author (entry 0 always, any other left empty)
  // is the unit's own place, as for a unit without locators: effects and
  // widgets placed on it then follow the unit instead of nothing.
  if (_transformLocator && index >= 0 && index < ComponentLocator::kLocatorCount) {
    if (zarn::engine::Transform* part = (*_transformLocator)[index]) return part;
  }
  return &GetTransform();
}

// Ties the callback to the life of the guarded object, which is checked when the callback fires
// and not when patrolling starts. An empty callback is passed on empty, not wrapped, so the other
// overload can still tell that there is none.
void Actor::StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex,
                            zarn::engine::Handle<const zarn::engine::detail::Tracked> guard) {
  if (callBackFunc) {
    callBackFunc = [callBack = std::move(callBackFunc), guard = std::move(guard)] {
      if (guard.Get()) callBack();
    };
  }
  StartPatrolling(pathIndex, posIndex, std::move(callBackFunc), wayPointIndex);
}

}  // namespace ZarnGamePlay
