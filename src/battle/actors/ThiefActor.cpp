/*
 * Runs a thief along its path until it escapes or turns to fight. StartMove bans its attacks and
 * Move walks to way point _currentIndex, with MoveCallback stepping the index and calling Move
 * again. At the end the attack type decides between fighting and escaping, and a thief of the
 * other type fights as soon as damage gets through. _isStopedMoving ends the run for good, while a
 * root only interrupts it.
 */
#include "battle/actors/ThiefActor.h"

#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(ThiefActor);

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {
constexpr std::size_t kPathColumn = 3;
constexpr std::size_t kAttackTypeColumn = 5;
}  // namespace

void ThiefActor::BirthThiefPlayer(BattleSide side, int actorId, std::shared_ptr<Hero> hero, const std::vector<int>& param,
                                  bool needBirthParticleFX, AvatarCallback callBack) {
  // A short row is logged but the thief is still born, with an empty path and its default attack
  // type.
  if (param.size() <= kAttackTypeColumn) {
    zarn::engine::Log::Error("thief {}: its row has {} values, the path and attack type need {}", actorId, param.size(),
                             kAttackTypeColumn + 1);
  } else {
    _pathList = Services().Battle->BattleThiefPath(param[kPathColumn]);
    const int type = param[kAttackTypeColumn];
    // The range is checked before the cast, so an unknown number never becomes an enum value.
    if (type >= 0 && type <= static_cast<int>(ThiefAttackType::ReachEndPositionAttack)) _thiefAttackType = static_cast<ThiefAttackType>(type);
    else zarn::engine::Log::Error("thief {}: unknown attack type {}; it fights when hurt", actorId, type);
  }
  _currentIndex = 0;
  _wayPointCount = static_cast<int>(_pathList.size());
  _isStopedMoving = false;
  FormationSequence = "BackRow";
  Birth(side, actorId, std::move(hero), needBirthParticleFX, std::move(callBack));
}

void ThiefActor::OnActivated() {
  ClientActor::OnActivated();
  NotificationCenter::GetInstance().AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&ThiefActor::AnyOneIsDead>(this));
}

void ThiefActor::OnDeactivated() {
  NotificationCenter::GetInstance().RemoveEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&ThiefActor::AnyOneIsDead>(this));
  ClientActor::OnDeactivated();
}

// --- the run

void ThiefActor::StartMove() {
  BuffManager* buffs = Buffs();
  if (buffs && !_isAttackBanned) {
    // Raised by one, not set: a ban a buff holds meanwhile outlasts the run.
    buffs->CanNotAttack_Counter += 1;
    // Remembers the thief's own ban: a repeated StartMove does not raise the counter again, and
    // TurnToFight lowers it once.
    _isAttackBanned = true;
  }
  SetActorState(States::InCheckPointBattle);
  Move();
}

void ThiefActor::Move() {
  if (_isStopedMoving || _isDead) return;
  // With three way points the indices 0 to 2 are walked and 3 is the end. An empty path is at its
  // end at once.
  if (_currentIndex >= _wayPointCount) {
    _currentIndex = 0;
    OnReachEndPos();
    return;
  }
  zarn::engine::Transform* wayPoint = _pathList[static_cast<std::size_t>(_currentIndex)];
  if (!wayPoint) {
    zarn::engine::Log::Error("thief {}: way point {} of its path is missing", ActorId, _currentIndex);
    return;
  }
  Services().Movement->Move(*this, wayPoint->Position(), ActorSpeed(), [self = zarn::engine::Handle<ThiefActor>(this)] {
    if (ThiefActor* thief = self.Get()) thief->MoveCallback();
  });
}

void ThiefActor::MoveCallback() {
  // The index is not raised, so RemoveAbnormalState sends the thief to the same way point again.
  if (Rooted()) return;  // the run goes on when the root ends
  ++_currentIndex;
  Move();
}

void ThiefActor::OnReachEndPos() {
  // Set first, so that neither Move nor StopMove can act on the run again.
  _isStopedMoving = true;
  if (_thiefAttackType == ThiefAttackType::ReachEndPositionAttack) {
    TurnToFight();
    return;
  }
  Services().Battle->AddEscapeThiefCount();
  SetActorToDead();
}

void ThiefActor::StopMove() {
  if (_isStopedMoving) return;
  _isStopedMoving = true;
  if (auto* movement = GetComponent<AILocomotion::ActorMovement>()) movement->StopMove(true);
  TurnToFight();
}

void ThiefActor::TurnToFight() {
  BuffManager* buffs = Buffs();
  // Takes back only the thief's own share: with one buff ban the counter falls from 2 to 1 and
  // attacks stay banned.
  if (buffs && _isAttackBanned) buffs->CanNotAttack_Counter -= 1;
  _isAttackBanned = false;
  StartCheckPointBattle();
}

// --- damage, roots and deaths

void ThiefActor::GetDamage(float& damage, Actor* attacker, DamageResultTypes damageResultType, BuffEffectType buffEffectType) {
  ClientActor::GetDamage(damage, attacker, damageResultType, buffEffectType);
  // Read after the base call, which gets damage by reference and may change it; a hit reduced to 0
  // does not stop the run.
  if (_thiefAttackType == ThiefAttackType::GetDamageAttack && damage > 0) StopMove();
}

void ThiefActor::AddAbnormalState(const std::string& actionName) {
  ClientActor::AddAbnormalState(actionName);
  // Checked after the base call, so that the state just added counts.
  if (Rooted()) Services().Movement->StopArrival(*this);
}

void ThiefActor::RemoveAbnormalState() {
  ClientActor::RemoveAbnormalState();
  // Move itself returns for a dead thief or one that has stopped running, so a fighting thief does
  // not resume its run.
  if (!Rooted()) Move();
}

void ThiefActor::AnyOneIsDead(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // The event comes for any unit's death; this part acts only once the thief itself is dead, and
  // the target check below follows every death.
  if (_isDead) {
    _isStopedMoving = true;
    if (auto* movement = GetComponent<AILocomotion::ActorMovement>()) movement->StopMove(true);
  }
  if (!_defaultAttackTarget || _defaultAttackTarget->IsDead()) ConfirmDefaultAttackTarget();
}

}  // namespace ZarnGamePlay
